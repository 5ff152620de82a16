// The time figures of the progress display.

#include <gtest/gtest.h>

#include "transfer/DownloadTimes.h"

namespace {

// Remaining time is elapsed * (total - done) / done: 10 * 750 / 250 = 30, and 1 * 1 / 2 drops to
// 0. Without a done line there is no rate, hence the question marks. In the last row 86399 + 86399
// = 172798 seconds, which leaves 86398 after a whole day is taken off, shown as 23:59:58.
TEST(DownloadTimesTest, EstimateTable) {
    const struct {
        const char* name;
        int total, done;
        int64_t elapsed;
        const char *elapsedText, *remaining, *totalText;
    } cases[] = {
        {"a quarter after ten seconds", 1000, 250, 10, "00:00:10", "00:00:30", "00:00:40"},
        {"rounded toward zero", 3, 2, 1, "00:00:01", "00:00:00", "00:00:01"},
        {"no line done", 1000, 0, 10, "00:00:10", "???", "???"},
        {"no valid line at all", -1, -1, 4, "00:00:04", "???", "???"},
        {"25 hours show the hours within the day", 10, 10, 25 * 3600, "01:00:00", "00:00:00", "01:00:00"},
        {"over the day", 2, 1, 23 * 3600 + 59 * 60 + 59, "23:59:59", "23:59:59", "23:59:58"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const transfer::DownloadTimes times = transfer::EstimateTimes(c.total, c.done, c.elapsed);
        EXPECT_EQ(times.elapsed, c.elapsedText);
        EXPECT_EQ(times.remaining, c.remaining);
        EXPECT_EQ(times.total, c.totalText);
    }
    // A negative span stands for an unknown time.
    EXPECT_EQ(transfer::FormatSpan(-1), "???");
}

}  // namespace
