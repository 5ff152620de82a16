#pragma once
// Socket failures as the Windows Sockets library numbered and worded them, so
// that users see the texts they know from the program on Windows.

#include "base/QuandleError.h"

namespace io {

// Module "CWinSocket": the Windows Sockets number with its text
// (" Connection refused "); an errno without a number keeps its value and gets
// an empty text.
QuandleError socketError(int errnoValue);

}  // namespace io
