// The time scroll bar's state: snapping to the time grid, keeping the
// windows consistent, placing the panes, times and pixels over long ranges,
// dragging panes against the edges and paging by a click on the track.

#include <gtest/gtest.h>

#include "fixtures/TempDir.h"
#include "trend/model/TimeScroll.h"

namespace {

constexpr int64_t kDay = 1709596800;  // 2024-03-05 00:00:00 UTC
constexpr int64_t kTen = kDay + 10 * 3600;
using Pane = CTimeScroll::Pane;
using Event = CTimeScroll::Event;

class TimeScrollTest : public ::testing::Test {
protected:
    TimeScrollTest() : zone("TZ", "UTC"), bar(kTen) {
        tzset();
        bar.SetClientWidth(1000);
        bar.SetPaneSize(100, 30);
    }
    ~TimeScrollTest() override { tzset(); }

    void show(int64_t rangeStart, int64_t rangeEnd, int64_t visibleStart, int64_t visibleEnd) {
        bar.SetRangeStart(rangeStart);
        bar.SetRangeEnd(rangeEnd);
        bar.SetVisibleStart(visibleStart);
        bar.SetVisibleEnd(visibleEnd);
        recalc();
    }
    void recalc() {
        bar.Normalize();
        bar.UpdateLines();
        bar.PlacePanes();
    }
    const CScrollBarPane& pane(Pane p) const { return bar.GetPane(p); }

    fixtures::ScopedEnv zone;
    CTimeScroll bar;
};

TEST_F(TimeScrollTest, RoundToGrid) {
    struct Case {
        int64_t time, span;
        CTimeScroll::Rounding mode;
        int64_t roundedTime, roundedSpan;
    } cases[] = {
        {kTen + 7 * 60 + 40, 3600, CTimeScroll::Rounding::Nearest, kTen + 8 * 60, 3600},  // grid 60 s
        {kTen + 7 * 60 + 40, 3500, CTimeScroll::Rounding::Nearest, kTen + 8 * 60, 3600},  // 6 x 600
        {kTen + 7 * 60 + 30, 3600, CTimeScroll::Rounding::Nearest, kTen + 7 * 60, 3600},  // half way rounds down
        {kTen + 7 * 60, 3600, CTimeScroll::Rounding::Up, kTen + 8 * 60, 3600},            // up also from the grid
        {kTen + 7 * 60 + 59, 3600, CTimeScroll::Rounding::Down, kTen + 7 * 60, 3600},
        {kTen + 1, 3, CTimeScroll::Rounding::Nearest, kTen + 1, 6},                       // 6 x grid 1
        {kTen + 2, 120, CTimeScroll::Rounding::Nearest, kTen + 2, 120},
        {kTen + 2, 121, CTimeScroll::Rounding::Nearest, kTen, 120},                       // grid 5
        {kTen + 1000, 86400 * 30, CTimeScroll::Rounding::Nearest, kDay, 86400 * 30},      // grid a day
        {kTen + 43201, 86400 * 30, CTimeScroll::Rounding::Nearest, kDay + 86400, 86400 * 30},
    };
    for (const Case& c : cases) {
        int64_t time = c.time, span = c.span;
        CTimeScroll::RoundToGrid(time, span, c.mode);
        EXPECT_EQ(time, c.roundedTime) << c.time - kDay << " span " << c.span;
        EXPECT_EQ(span, c.roundedSpan) << c.time - kDay << " span " << c.span;
    }
}

TEST_F(TimeScrollTest, RecalcKeepsBothWindowsAtLeastAMinuteLong) {
    show(kTen, kTen + 10, kTen, kTen + 10);
    EXPECT_EQ(bar.GetVisibleSpan(), 60);
    EXPECT_EQ(bar.GetRangeEnd(), kTen + 60);
    // A visible window beyond the range extends the range.
    show(kTen, kTen + 600, kTen - 300, kTen + 900);
    EXPECT_EQ(bar.GetRangeStart(), kTen - 300);
    EXPECT_EQ(bar.GetRangeEnd(), kTen + 900);
    // A visible start after the range end is pulled back a minute before it.
    show(kTen, kTen + 600, kTen + 700, kTen + 700);
    EXPECT_EQ(bar.GetVisibleStart(), kTen + 640);
    EXPECT_EQ(bar.GetVisibleEnd(), kTen + 700);
}

TEST_F(TimeScrollTest, PanesShowTheVisibleWindowOnTheTrack) {
    show(kTen, kTen + 8000, kTen + 2000, kTen + 4000);
    // 800 pixels for 8000 s between the margins.
    EXPECT_EQ(pane(Pane::Left).Left(), 200);
    EXPECT_EQ(pane(Pane::Left).Right(), 300);
    EXPECT_EQ(pane(Pane::Middle).Left(), 300);
    EXPECT_EQ(pane(Pane::Middle).Right(), 500);
    EXPECT_EQ(pane(Pane::Middle).MinWidth(), 6);  // 60 s
    EXPECT_EQ(pane(Pane::Right).Left(), 500);
    EXPECT_EQ(pane(Pane::Right).Width(), 100);
    // Within one day one line; across midnight time over date.
    EXPECT_EQ(pane(Pane::Left).GetLines(), CScrollBarPane::Lines::Time);
    show(kDay - 3600, kDay + 3600, kDay - 1800, kDay + 1800);
    EXPECT_EQ(pane(Pane::Right).GetLines(), CScrollBarPane::Lines::TimeOverDate);
}

TEST_F(TimeScrollTest, PixelsOverFourHundredDaysDoNotOverflow) {
    bar.SetClientWidth(2000);
    const int64_t days400 = 400 * 86400;
    show(kDay, kDay + days400, kDay, kDay + 86400);
    EXPECT_EQ(bar.TimeToPixel(kDay), 100);
    EXPECT_EQ(bar.TimeToPixel(kDay + days400), 1900);
    EXPECT_EQ(bar.TimeToPixel(kDay + days400 / 2), 1000);
    EXPECT_EQ(bar.PixelToTime(1900), kDay + days400);
    EXPECT_EQ(bar.PixelToTime(1000), kDay + days400 / 2);
    EXPECT_EQ(bar.PixelToTime(101), kDay + days400 / 1800);
    bar.SetClientWidth(0);
    EXPECT_EQ(bar.TimeToPixel(kDay), 0);
    EXPECT_EQ(bar.PixelToTime(500), 0);
}

TEST_F(TimeScrollTest, DraggedPanesStopAtTheEdgesOfTheRow) {
    show(kTen, kTen + 8000, kTen + 2000, kTen + 4000);
    // The left pane far to the left: it stops at the bar's left edge and the
    // middle pane stretches.
    bar.Press(250);
    bar.Move(-400);
    EXPECT_EQ(pane(Pane::Left).Left(), 0);
    EXPECT_EQ(pane(Pane::Middle).Left(), 100);
    EXPECT_EQ(pane(Pane::Right).Left(), 500);
    EXPECT_EQ(bar.GetVisibleStart(), kTen);
    EXPECT_EQ(bar.Release(-400), Event::Released);
    // Snapped: a span of 4000 s becomes six whole tens of minutes plus one grid unit.
    EXPECT_EQ(bar.GetVisibleStart(), kTen);
    EXPECT_EQ(bar.GetVisibleSpan(), 4320);

    // Far to the right: it stops where the middle pane keeps its minimum width.
    show(kTen, kTen + 8000, kTen + 2000, kTen + 4000);
    bar.Press(250);
    bar.Move(2000);
    EXPECT_EQ(pane(Pane::Middle).Width(), pane(Pane::Middle).MinWidth());
    EXPECT_EQ(pane(Pane::Right).Left(), 500);
    bar.Release(2000);

    // The middle pane moves the whole row until the right pane meets the edge;
    // the span stays.
    show(kTen, kTen + 8000, kTen + 2000, kTen + 4000);
    bar.Press(400);
    bar.Move(1400);
    EXPECT_EQ(pane(Pane::Right).Right(), 1000);
    EXPECT_EQ(pane(Pane::Middle).Width(), 200);
    EXPECT_EQ(bar.GetVisibleEnd(), kTen + 8000);
    EXPECT_EQ(bar.GetVisibleSpan(), 2000);
}

TEST_F(TimeScrollTest, DragsNotifyEveryTenthOfTheWidthAndSnapWhenReleased) {
    show(kTen, kTen + 8000, kTen + 2000, kTen + 4000);
    bar.Press(550);  // the right pane
    EXPECT_EQ(bar.Move(560), Event::None);
    EXPECT_EQ(bar.Move(651), Event::Dragging);  // 101 pixels
    EXPECT_EQ(bar.Move(700), Event::None);
    EXPECT_EQ(bar.Release(707), Event::Released);
    // The end was dragged to 10:00 + 5570 s; the span 3570 s snaps to 3600 on
    // a grid of 60 s, so the end rounds to the minute and the start follows.
    EXPECT_EQ(bar.GetVisibleEnd(), kTen + 5580);
    EXPECT_EQ(bar.GetVisibleSpan(), 3600);
    EXPECT_FALSE(bar.IsDragging());
}

TEST_F(TimeScrollTest, ClicksOnTheTrackPageByOneVisibleSpan) {
    show(kTen - 60, kTen + 3600, kTen, kTen + 600);
    bar.Press(5);  // left of the left pane
    EXPECT_EQ(bar.Release(5), Event::Released);
    // Back before the range start; the span snaps to six grid units of 15 s
    // above a sixth of it, and recalculating extends the range.
    EXPECT_EQ(bar.GetVisibleStart(), kTen - 600);
    EXPECT_EQ(bar.GetVisibleSpan(), 630);
    recalc();
    EXPECT_EQ(bar.GetRangeStart(), kTen - 600);

    const int64_t right = pane(Pane::Right).Right();
    bar.Press(right + 5);
    EXPECT_EQ(bar.Release(right + 5), Event::Released);
    EXPECT_EQ(bar.GetVisibleStart(), kTen + 30);
    EXPECT_EQ(bar.GetVisibleSpan(), 630);
    // A click with no press before it does nothing.
    EXPECT_EQ(bar.Release(right + 5), Event::None);
}

TEST_F(TimeScrollTest, SpanTexts) {
    const std::pair<int64_t, const char*> cases[] = {{59, "00:00:59"},
                                                     {3600, "01:00:00"},
                                                     {86399, "23:59:59"},
                                                     {86400, "1 Day 00:00:00"},
                                                     {90061, "1 Day 01:01:01"},
                                                     {172800, "2 Days 00:00:00"},
                                                     {400 * 86400 + 5, "400 Days 00:00:05"}};
    for (const auto& [span, text] : cases)
        EXPECT_EQ(CTimeScroll::SpanText(span, "Day", "Days"), text) << span;
}

}  // namespace
