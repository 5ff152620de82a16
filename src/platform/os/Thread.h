#pragma once
// Naming and identifying the calling thread, for diagnostics.

#include <string_view>

namespace os {

// The kernel's thread id (gettid).
int currentThreadId();

// Shows the name in ps, top and debuggers; the kernel keeps the first 15 bytes.
void setCurrentThreadName(std::string_view name);

}  // namespace os
