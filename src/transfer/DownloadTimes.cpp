/*
 * Turns line counts and seconds into the texts of the progress display.
 */
#include "transfer/DownloadTimes.h"

#include <cstdio>

namespace transfer {

std::string FormatSpan(int64_t seconds) {
    if (seconds < 0)
        return "???";
    constexpr int64_t kDay = 24 * 3600;
    // Whole days drop out: 90000 seconds give "01:00:00".
    const int64_t withinDay = seconds % kDay;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(withinDay / 3600),
                  static_cast<int>(withinDay / 60 % 60), static_cast<int>(withinDay % 60));
    return text;
}

DownloadTimes EstimateTimes(int totalLines, int linesDone, int64_t elapsedSeconds) {
    DownloadTimes times{FormatSpan(elapsedSeconds), "???", "???"};
    if (linesDone > 0) {
        // Multiplied in 64 bits before dividing, to keep precision: 50 of 200 lines in 30 seconds
        // give 120 in total and 90 remaining.
        const int64_t total = static_cast<int64_t>(totalLines) * elapsedSeconds / linesDone;
        times.remaining = FormatSpan(total - elapsedSeconds);
        times.total = FormatSpan(total);
    }
    return times;
}

}  // namespace transfer
