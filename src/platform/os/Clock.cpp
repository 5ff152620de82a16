#include "platform/os/Clock.h"

#include <chrono>

namespace os {

int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace os
