// The plot window: chart above legend with the bar between them, the
// legend's height as the legend needs it or as the bar is dragged, new
// values held while paused, the chart's notices, the legend at the time the
// cursor's box shows for as long as there is a cursor, and printing inside
// the page less 5 % on each side.

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "PlotTesting.h"
#include "trend/plot/LegendWnd.h"
#include "trend/plot/PlotWnd.h"

namespace {

using plottest::kTen;
using Code = CChartWnd::ParentCode;

TEST(PlotLayoutTest, TheChartKeepsThreeHundredPixels) {
    struct Case {
        QSize client;
        int legendHeight;
        int chartBottom;  // exclusive; the bar is the 5 pixels below
        int legendHeightGot;
    } cases[] = {
        {{640, 400}, 150, 295, 100},  // the legend gives way
        {{640, 600}, 150, 445, 150},
        {{640, 600}, 0, 595, 0},
        {{640, 200}, 50, 295, 0},  // a window lower than the chart's minimum
    };
    for (const Case& c : cases) {
        const CPlotWnd::Layout layout = CPlotWnd::ComputeLayout(c.client, c.legendHeight);
        EXPECT_EQ(layout.chart, QRect(0, 0, 640, c.chartBottom)) << c.client.height() << " " << c.legendHeight;
        EXPECT_EQ(layout.splitter, QRect(0, c.chartBottom, 640, 5));
        EXPECT_EQ(layout.legend.top(), c.chartBottom + 5);
        EXPECT_EQ(layout.legend.height(), c.legendHeightGot) << c.client.height() << " " << c.legendHeight;
    }
}

class PlotWndTest : public plottest::Zone, public uitest::WithApplication, public ::testing::Test {
protected:
    PlotWndTest() : plot([this] { return now; }) {
        parent.resize(640, 480);
        plot.Create(&parent, nullptr);
        for (int id : CPlotWnd::kFontIds)
            plot.ApplyFont(id, plottest::testFont());
        plot.SetParentMessage(CChartWnd::kPlotWindowMessage);
        QObject::connect(&plot, &CPlotWnd::parentNotified,
                         [this](int, Code code, qint64 argument) { told.emplace_back(code, argument); });
        parent.show();
    }
    CCurve* add(const char* name, int32_t axis = CCurve::LeftAxis) {
        curves.push_back(std::make_unique<CCurve>(name, name, "bar", axis));
        curves.back()->SetColor(0x0000FF00);
        plot.AddCurve(curves.back().get());
        return curves.back().get();
    }

    int64_t now = kTen;
    QWidget parent;
    CPlotWnd plot;
    std::vector<std::unique_ptr<CCurve>> curves;
    std::vector<std::pair<Code, qint64>> told;
};

TEST_F(PlotWndTest, CurvesReachChartAndLegendAndTheLegendGetsWhatItNeeds) {
    CLegendWnd& legend = *plot.GetLegendWnd();
    EXPECT_EQ(plot.GetLegendHeight(), 0);
    CCurve* inlet = add("Inlet");
    add("Flow", CCurve::RightAxis);
    EXPECT_EQ(plot.GetChartWnd()->GetCurveCount(), 2);
    EXPECT_EQ(legend.GetItemCount(), 2);
    EXPECT_EQ(plot.GetLegendHeight(), legend.GetPreferredHeight(640));
    EXPECT_EQ(legend.geometry(), CPlotWnd::ComputeLayout(plot.size(), plot.GetLegendHeight()).legend);
    plot.AddCurve(inlet);  // once only
    EXPECT_EQ(legend.GetItemCount(), 2);

    plot.ShowLegend(false);
    EXPECT_EQ(plot.GetLegendHeight(), 0);
    EXPECT_FALSE(legend.isVisible());
    plot.ShowLegend(true);
    EXPECT_EQ(plot.GetLegendHeight(), legend.GetPreferredHeight(640));

    plot.RemoveCurve(inlet);
    EXPECT_EQ(plot.GetChartWnd()->GetCurveCount(), 1);
    EXPECT_EQ(legend.GetItemCount(), 1);
}

TEST_F(PlotWndTest, DraggingTheBarGivesTheLegendAtMostWhatItNeeds) {
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H"})
        add(name);
    parent.resize(300, 600);  // narrow: one entry a row
    plot.resize(300, 600);
    const int needed = plot.GetLegendWnd()->GetPreferredHeight(300);
    ASSERT_GT(needed, 120);
    const int bar = CPlotWnd::ComputeLayout(plot.size(), plot.GetLegendHeight()).splitter.center().y();
    QTest::mousePress(&plot, Qt::LeftButton, {}, QPoint(100, bar));
    QTest::mouseMove(&plot, QPoint(100, 600 - 100));
    EXPECT_EQ(plot.GetLegendHeight(), 100);
    QTest::mouseMove(&plot, QPoint(100, 5));
    EXPECT_EQ(plot.GetLegendHeight(), needed);
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, QPoint(100, 5));
    QTest::mouseMove(&plot, QPoint(100, 500));  // no longer dragging
    EXPECT_EQ(plot.GetLegendHeight(), needed);
}

TEST_F(PlotWndTest, PausedValuesWaitAndNoticesGoWhereTheyBelong) {
    CCurve* inlet = add("Inlet");
    inlet->AddValue(CValue(kTen, 1.0, ValueStatus::Good));
    plot.OnNewValue(inlet);
    const CLegendItem& item = *plot.GetLegendWnd()->FindItem(inlet);
    EXPECT_EQ(item.GetText(), " Inlet 1.00      bar  ");
    plot.SetPaused(true);
    EXPECT_TRUE(plot.GetChartWnd()->IsPaused());
    inlet->AddValue(CValue(kTen + 1, 2.0, ValueStatus::Good));
    plot.OnNewValue(inlet);
    EXPECT_EQ(plot.GetLegendWnd()->FindItem(inlet)->GetRect().width(), item.GetRect().width());
    plot.SetPaused(false);
    EXPECT_FALSE(plot.GetChartWnd()->IsPaused());

    // The cursor's time goes to the legend, a changed window to the parent.
    told.clear();
    emit plot.GetChartWnd()->parentNotified(CChartWnd::kPlotWindowMessage, Code::CursorTime, kTen);
    EXPECT_EQ(item.GetCursorTime(), kTen);
    EXPECT_TRUE(told.empty());
    emit plot.GetChartWnd()->parentNotified(CChartWnd::kPlotWindowMessage, Code::VisibleWindowChanged, 0);
    emit plot.GetChartWnd()->parentNotified(CChartWnd::kPlotWindowMessage, Code::FirstBackground, 7);
    emit plot.GetChartWnd()->parentNotified(CChartWnd::kPlotWindowMessage, Code::CurveColourChanged, 0);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].first, Code::VisibleWindowChanged);
    EXPECT_EQ(told[1].first, Code::CurveColourChanged);
}

TEST_F(PlotWndTest, TheLegendSpeaksOfTheTimeTheCursorsBoxShowsUntilTheCursorGoes) {
    CCurve* flow = add("Flow");
    for (int i = 0; i <= 60; ++i)
        flow->AddValue(CValue(kTen + i * 60, 10.0 + i, ValueStatus::Good));
    CChartWnd& chart = *plot.GetChartWnd();
    chart.ResetRange();
    chart::Widget& widget = *chart.GetChartWidget();
    const CLegendWnd& legend = *plot.GetLegendWnd();
    const CLegendItem& entry = *legend.FindItem(flow);
    const QRect area(widget.plotOrigin(), widget.plotSize());
    auto click = [&](int64_t secondsIntoView) {
        const QPoint at(widget.pixelOfValue(double(secondsIntoView), 0).x(), area.center().y());
        QTest::mouseClick(&widget, Qt::LeftButton, {}, at);
    };
    // The legend's time is the one written in the cursor's box, and the entry
    // shows the value then.
    auto speaksOfTheBoxsTime = [&]() -> ::testing::AssertionResult {
        const int64_t t = legend.GetCursorTime();
        if (t == 0 || chart.GetCursor().x() < 0)
            return ::testing::AssertionFailure() << "no cursor";
        plottest::TextPage page(widget.size(), 96);
        {
            QPainter painter(&page);
            widget.paint(painter, widget.rect());
        }
        const QString time = QString::fromStdString(CDateTimeFormat::Format(t, CDateTimeFormat::GetTimePicture()));
        bool shown = false;
        for (const plottest::TextPage::Text& text : page.texts())
            shown = shown || (text.text == time && std::abs(text.box.center().x() - chart.GetCursor().x()) < 3);
        if (!shown)
            return ::testing::AssertionFailure() << "the box does not show " << time.toStdString();
        if (entry.GetText() != CLegendItem::EntryText(*flow, t))
            return ::testing::AssertionFailure() << "the entry reads " << entry.GetText();
        return ::testing::AssertionSuccess();
    };
    auto newest = [&] { return CLegendItem::EntryText(*flow, 0); };

    click(900);
    EXPECT_TRUE(speaksOfTheBoxsTime());
    EXPECT_NE(entry.GetText(), newest());
    // The chart scrolls under the cursor, which keeps its pixel.
    const int x = chart.GetCursor().x();
    const int64_t before = legend.GetCursorTime();
    flow->AddValue(CValue(kTen + 3700, 80.0, ValueStatus::Good));
    plot.OnNewValue(flow);
    EXPECT_EQ(chart.GetCursor().x(), x);
    EXPECT_NE(legend.GetCursorTime(), before);
    EXPECT_TRUE(speaksOfTheBoxsTime());
    chart.SetVisibleRange(kTen + 600, kTen + 4200);
    EXPECT_TRUE(speaksOfTheBoxsTime());
    // Placed after the newest value: the newest value holds there.
    click(chart.GetVisibleWindow().Span() - 10);
    EXPECT_TRUE(speaksOfTheBoxsTime());
    EXPECT_EQ(entry.GetText(), newest());
    // The 3D view has no cursor; back in 2D there is none either.
    chart.ReplaceTypeWord(chart.GetTypeWord() | chart::type::ThreeD);
    EXPECT_EQ(chart.GetCursor().x(), -1);
    EXPECT_EQ(legend.GetCursorTime(), 0);
    EXPECT_EQ(entry.GetText(), newest());
    chart.ReplaceTypeWord(chart.GetTypeWord() & ~chart::type::ThreeD);
    EXPECT_EQ(chart.GetCursor().x(), -1);
    // A click outside the plot takes it away.
    click(900);
    EXPECT_TRUE(speaksOfTheBoxsTime());
    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(legend.GetCursorTime(), 0);
    EXPECT_EQ(entry.GetText(), newest());
}

TEST_F(PlotWndTest, PrintingLeavesAMarginOfAFifthOfATenth) {
    CCurve* inlet = add("Inlet");
    for (int i = 0; i < 60; ++i)
        inlet->AddValue(CValue(kTen + i * 60, i, ValueStatus::Good));
    plot.GetChartWnd()->ResetRange();
    QImage page(2000, 1000, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        plot.Print(painter, QRect(0, 0, 2000, 1000));
    }
    auto whiteOutside = [&page] {
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 2000; ++x)
                if (!QRect(100, 50, 1800, 900).contains(x, y) && page.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    };
    EXPECT_TRUE(whiteOutside());
    EXPECT_NE(page.pixel(1000, 500), qRgb(255, 255, 255));  // the chart fills the rest
}

}  // namespace
