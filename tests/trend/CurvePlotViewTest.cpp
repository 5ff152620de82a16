// The stand-in view that plots a profile's curves above their list: the
// chart follows the document's curves and values, and the list's commands
// reach the selected curve through the view.

#include <gtest/gtest.h>

#include "TrendWatchTestSupport.h"
#include "platform/chart/view/Widget.h"
#include "trend/CurveListView.h"
#include "trend/CurvePlotView.h"
#include "trend/plot/ChartWnd.h"

namespace {

class CurvePlotViewTest : public trendtest::DocumentOnStation, public testing::Test {
protected:
    CurvePlotViewTest() {
        EXPECT_TRUE(doc.AddCurve("Inlet", "TI101", "degC", 0, 1));
        plot = new CCurvePlotView;
        doc.AddView(plot);
        plot->OnInitialUpdate();
    }
    ~CurvePlotViewTest() override {
        doc.RemoveView(plot);
        delete plot;
    }
    CChartWnd& chart() { return *plot->GetChartWnd(); }

    CCurvePlotView* plot;
};

TEST_F(CurvePlotViewTest, TheChartFollowsTheDocument) {
    EXPECT_EQ(chart().GetCurveCount(), 1);
    ASSERT_TRUE(doc.AddCurve("Flow", "FI12", "m3/h", 1, 1));
    EXPECT_EQ(chart().GetCurveCount(), 2);
    EXPECT_EQ(plot->GetList()->topLevelItemCount(), 2);
    EXPECT_EQ(chart().GetChartWidget()->seriesColour(1), doc.GetCurve(1)->GetColor());

    replies = {{"TI101", "21.5"}, {"FI12", "3"}};
    doc.StartAcquisition();
    for (int64_t second = 1001; second <= 1010; ++second)
        pollAt(second);
    // The chart's first minute, on the acquisition's clock, holds them.
    EXPECT_EQ(chart().GetVisibleWindow().end, 1060);
    EXPECT_EQ(chart().GetChartWidget()->model().value(0, 0), 21.5);
    EXPECT_EQ(chart().GetChartWidget()->xValueOf(0, 0), 1.0);
    // A value after the window: it ends two label steps after the newest.
    pollAt(1070);
    EXPECT_EQ(chart().GetVisibleWindow().end, 1070 + 2 * 10);
    EXPECT_EQ(chart().GetChartWidget()->model().seriesAxis(1), chart::YAxis::Secondary);

    doc.DiscardCurveData(doc.GetCurve(0));
    EXPECT_EQ(chart().GetChartWidget()->model().value(0, 0), chart::kNoValue);
    doc.RemoveCurve(doc.GetCurve(0));
    EXPECT_EQ(chart().GetCurveCount(), 1);
    EXPECT_EQ(chart().GetCurve(0), doc.GetCurve(0));
}

TEST_F(CurvePlotViewTest, TheListsCommandsActOnItsSelectedCurve) {
    uitest::MessageBoxes boxes(ui::Answer::Yes);
    plot->GetList()->setCurrentItem(plot->GetList()->topLevelItem(0));
    EXPECT_TRUE(plot->UpdateCommand(trend::cmd::RemoveCurve).enabled());
    ASSERT_TRUE(plot->OnCmdMsg(trend::cmd::RemoveCurve, ui::CmdPhase::Execute, nullptr));
    EXPECT_EQ(doc.GetCurveCount(), 0);
    EXPECT_EQ(chart().GetCurveCount(), 0);
    // The document's own commands still reach it.
    EXPECT_TRUE(plot->UpdateCommand(trend::cmd::AddCurve).enabled());
}

}  // namespace
