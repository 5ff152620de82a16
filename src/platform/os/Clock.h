#pragma once
// The monotonic millisecond clock of every deadline below the GUI (the port's
// time-outs, paced writes, waits). It never jumps with the wall clock.

#include <cstdint>

namespace os {

// Milliseconds of std::chrono::steady_clock.
int64_t steadyMs();

}  // namespace os
