#pragma once
// Rates without a termios constant (14400, 28800, ...). termios2 cannot share a
// translation unit with <termios.h>, so it lives in one of its own.

#include <cstdint>

namespace io {

// Sets input and output rate of the terminal to any value (BOTHER), leaving
// every other setting; -1 with errno on failure.
int setArbitraryRate(int fd, uint32_t rate);

}  // namespace io
