#include "platform/os/ErrnoText.h"

#include "platform/codepage/Codepage.h"

#include <string.h>

namespace os {

std::string errnoText(int errnoValue) {
    char buffer[256] = {};
    // GNU strerror_r: the result may point into the buffer or at a static text.
    const char* text = strerror_r(errnoValue, buffer, sizeof buffer);
    return text ? codepage::fromLocale(text) : std::string();
}

}  // namespace os
