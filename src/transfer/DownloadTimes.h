#pragma once
// The time figures of a download's progress: elapsed, remaining and total
// time in whole seconds, estimated from the lines done so far.

#include <cstdint>
#include <string>

namespace transfer {

struct DownloadTimes {
    std::string elapsed;
    std::string remaining;
    std::string total;
};

// "%H:%M:%S" with the hours within the day; "???" for a negative span.
std::string FormatSpan(int64_t seconds);

// Total = total lines x elapsed / lines done, rounded toward zero; without a
// line done the remaining and total time are "???".
DownloadTimes EstimateTimes(int totalLines, int linesDone, int64_t elapsedSeconds);

}  // namespace transfer
