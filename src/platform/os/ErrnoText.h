#pragma once
// The system's message for an errno value, in cp1252.

#include <string>

namespace os {

// strerror_r's text through the locale conversion; empty when the system has none.
std::string errnoText(int errnoValue);

}  // namespace os
