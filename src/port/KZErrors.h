#pragma once
// The port library's own catalogue, module "kz".

#include "base/QuandleError.h"

enum class KZErr {
    NoError,          // 0 ""
    Timeout,          // 1 "timeout": a transmit ended by its time-out, a cancelled device read or write
    ReqPending,       // 2 "req pending"
    BuffIsZero,       // 3 "buff is zero"
    LenIsZero,        // 4 "len is zero"
    ZeroBytesCopied,  // 5 "zero bytes copied"
    Overcopied,       // 6 "overcopied": a device reported more bytes than were asked for
    NotWorking,       // 7 "not working": a break while no serial port is open
    InternalError,    // 8 "internal error"
    PortClosed,       // 9 "port closed error"
    PortNotOpen,      // 9 "port is not open" (equal to PortClosed: same code)
};

const QuandleError& kzError(KZErr which);
