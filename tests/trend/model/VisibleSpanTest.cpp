// The visible window resized around its middle or paged through 100 minutes
// of data, never leaving the data.

#include <gtest/gtest.h>

#include "trend/model/VisibleSpan.h"

namespace {

constexpr int64_t kMinute = 60;
constexpr TimeWindow kData{0, 100 * kMinute};

TimeWindow minutes(int64_t from, int64_t to) { return {from * kMinute, to * kMinute}; }

TEST(VisibleSpan, ResizeSharesTheChangeAndKeepsInsideTheData) {
    struct Case {
        TimeWindow visible;
        int64_t width;
        TimeWindow expected;
    } cases[] = {
        {minutes(40, 60), 40 * kMinute, minutes(30, 70)},         // ten minutes on each side
        {minutes(80, 100), 40 * kMinute, minutes(60, 100)},       // at the end all to the left
        {minutes(0, 20), 40 * kMinute, minutes(0, 40)},           // at the start all to the right
        {minutes(5, 25), 40 * kMinute, minutes(0, 40)},           // partly
        {minutes(40, 60), 10 * kMinute, minutes(45, 55)},         // narrower
        {minutes(40, 60), 20 * kMinute, minutes(40, 60)},         // unchanged
        {minutes(40, 60), 200 * kMinute, minutes(0, 100)},        // wider than the data
        {minutes(40, 60), 20 * kMinute + 61, {2400 - 30, 3600 + 30}},  // odd seconds round toward zero
    };
    for (const Case& c : cases) {
        const TimeWindow got = visiblespan::Resize(c.visible, kData, c.width);
        EXPECT_EQ(got.start, c.expected.start) << c.visible.start << ".." << c.visible.end << " to " << c.width;
        EXPECT_EQ(got.end, c.expected.end) << c.visible.start << ".." << c.visible.end << " to " << c.width;
    }
}

TEST(VisibleSpan, ScrollingKeepsTheWidthAndStopsAtTheEdges) {
    using visiblespan::Scroll;
    struct Case {
        TimeWindow visible;
        Scroll where;
        TimeWindow expected;
    } cases[] = {
        {minutes(40, 60), Scroll::ToStart, minutes(0, 20)},
        {minutes(40, 60), Scroll::ToEnd, minutes(80, 100)},
        {minutes(40, 60), Scroll::PageEarlier, minutes(20, 40)},
        {minutes(10, 30), Scroll::PageEarlier, minutes(0, 20)},
        {minutes(40, 60), Scroll::PageLater, minutes(60, 80)},
        {minutes(80, 100), Scroll::PageLater, minutes(80, 100)},
    };
    for (const Case& c : cases) {
        const std::optional<TimeWindow> got = visiblespan::Scrolled(c.visible, kData, int(c.where));
        ASSERT_TRUE(got) << int(c.where);
        EXPECT_EQ(got->start, c.expected.start) << c.visible.start << " " << int(c.where);
        EXPECT_EQ(got->end, c.expected.end) << c.visible.start << " " << int(c.where);
    }
    EXPECT_FALSE(visiblespan::Scrolled(minutes(40, 60), kData, 4));
    EXPECT_FALSE(visiblespan::Scrolled(minutes(40, 60), kData, -1));
}

}  // namespace
