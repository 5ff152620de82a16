// The time scroll bar under a chart: a click on the track pages the chart's
// window, a drag notifies as it goes, and the panes show one or two lines.

#include <QTest>
#include <gtest/gtest.h>

#include "PlotTesting.h"

namespace {

using plottest::kTen;
using Code = CChartWnd::ParentCode;

class ScrollBarTest : public plottest::PlotFixture, public ::testing::Test {
protected:
    ScrollBarTest() {
        CCurve* flow = curve("FI1", "Flow", CCurve::LeftAxis, 0x00FFFF00);
        fill(flow, kTen, 241, 60, [](int i) { return double(i % 17); });  // four hours
        chart.AddCurve(flow);
        chart.SetVisibleRange(kTen + 3600, kTen + 7200);
        told.clear();
    }
    CAdvancedScrollBar& bar() { return *chart.GetScrollBar(); }
    int y() { return bar().height() / 2; }
};

TEST_F(ScrollBarTest, ClicksBesideThePanesPageTheChart) {
    const CTimeScroll& state = bar().GetState();
    const int right = int(state.GetPane(CTimeScroll::Pane::Right).Right());
    QTest::mouseClick(&bar(), Qt::LeftButton, {}, QPoint(right + 10, y()));
    EXPECT_EQ(chart.GetVisibleWindow().start, kTen + 7200);
    EXPECT_EQ(chart.GetVisibleWindow().Span(), 3600);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].code, Code::VisibleWindowChanged);
    // The chart shows the new window: its first point is at 12:00.
    EXPECT_EQ(widget().xValueOf(0, 0), 0.0);
    EXPECT_EQ(widget().model().value(0, 0), double(120 % 17));

    const int left = int(state.GetPane(CTimeScroll::Pane::Left).Left());
    QTest::mouseClick(&bar(), Qt::LeftButton, {}, QPoint(left - 10, y()));
    QTest::mouseClick(&bar(), Qt::LeftButton, {}, QPoint(int(state.GetPane(CTimeScroll::Pane::Left).Left()) - 10, y()));
    EXPECT_EQ(chart.GetVisibleWindow().start, kTen);
}

TEST_F(ScrollBarTest, DraggingTheMiddlePaneMovesTheWindowAndSnapsIt) {
    const CTimeScroll& state = bar().GetState();
    const int from = int(state.GetPane(CTimeScroll::Pane::Middle).Left()) + 5;
    const int width = bar().width();
    QTest::mousePress(&bar(), Qt::LeftButton, {}, QPoint(from, y()));
    for (int dx = 10; dx <= width / 5; dx += 10) {
        QMouseEvent move(QEvent::MouseMove, QPointF(from + dx, y()), QPointF(bar().mapToGlobal(QPoint(from + dx, y()))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar(), &move);
    }
    EXPECT_EQ(told.size(), 1u);  // one tenth of the width moved: one notification so far
    QTest::mouseRelease(&bar(), Qt::LeftButton, {}, QPoint(from + width / 5, y()));
    EXPECT_EQ(told.size(), 2u);
    // The window moved as it was, snapped to the minute grid of an hour's span.
    EXPECT_GT(chart.GetVisibleWindow().start, kTen + 3600);
    EXPECT_EQ(chart.GetVisibleWindow().start % 60, 0);
    EXPECT_EQ(chart.GetVisibleWindow().Span(), 3600);
}

TEST_F(ScrollBarTest, PanesShowTwoLinesOnlyAcrossMidnight) {
    const int oneLine = bar().GetHeight();
    chart.SetVisibleRange(kTen - 11 * 3600, kTen + 3600);  // from the day before
    EXPECT_EQ(bar().GetState().GetPane(CTimeScroll::Pane::Left).GetLines(), CScrollBarPane::Lines::TimeOverDate);
    EXPECT_GT(bar().GetHeight(), oneLine);
    // The chart window gave the taller bar its room.
    EXPECT_EQ(bar().height(), bar().GetHeight());
}

}  // namespace
