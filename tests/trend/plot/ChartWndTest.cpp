// The chart window: curves in and out, axis scaling, following new values,
// zoom with the rubber band and back, point information and the time cursor
// from clicks, the queued colour change, layout rules, the chart settings
// file through the window, printing, time labels kept inside the chart on
// screen and on paper, and a reviewed render of the time labels.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QRubberBand>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "PlotTesting.h"
#include "trend/model/ChartSettings.h"
#include "trend/model/SettingsArchive.h"

namespace {

using plottest::kDay;
using plottest::kTen;
using Code = CChartWnd::ParentCode;
using chart::AxisValue;

double rising(int i) { return 10.0 + i; }
double wave(int i) { return 50.0 + 40.0 * std::sin(i / 10.0); }

class ChartWndTest : public plottest::PlotFixture, public ::testing::Test {};

TEST_F(ChartWndTest, CurvesComeAndGo) {
    EXPECT_FALSE(chart.GetScrollBar()->isVisible());  // no curve yet
    CCurve* flow = curve("FI1", "Flow", CCurve::LeftAxis, 0x00FFFF00);
    fill(flow, kTen, 61, 60, rising);  // 10 to 70 over an hour
    ASSERT_TRUE(chart.AddCurve(flow));
    EXPECT_TRUE(chart.GetScrollBar()->isVisible());
    EXPECT_EQ(chart.GetCurveCount(), 1);
    EXPECT_EQ(widget().model().seriesLegend(0), "Flow bar");
    // The range and the visible window are the data's.
    EXPECT_EQ(chart.GetVisibleWindow().start, kTen);
    EXPECT_EQ(chart.GetVisibleWindow().end, kTen + 3600);
    // The left axis is rounded to the step of its range: 10 to 70 has step 10.
    EXPECT_EQ(widget().axisValue(AxisValue::MainMin), 0.0);
    EXPECT_EQ(widget().axisValue(AxisValue::MainMax), 70.0);
    EXPECT_EQ(widget().axisValue(AxisValue::XMax), 3600.0);
    EXPECT_EQ(widget().axisValue(AxisValue::XStep), 600.0);
    EXPECT_EQ(widget().model().pointCount(), 61);

    CCurve* level = curve("LI2", "Level", CCurve::RightAxis, 0x0000FFFF);
    fill(level, kTen, 31, 120, [](int i) { return 0.5 + i / 100.0; });
    chart.AddCurve(level);
    EXPECT_EQ(widget().model().seriesAxis(1), chart::YAxis::Secondary);
    EXPECT_EQ(widget().axisValue(AxisValue::SecondaryMax), 0.8);
    EXPECT_EQ(chart.FindSeries(level), 1);
    EXPECT_EQ(chart.GetCurve(2), nullptr);

    EXPECT_TRUE(chart.RemoveCurve(flow));
    EXPECT_FALSE(chart.RemoveCurve(flow));
    EXPECT_EQ(chart.FindSeries(level), 0);
    EXPECT_EQ(widget().model().seriesLegend(0), "Level bar");
    chart.RemoveCurve(level);
    // No curve: one series of one point, no scroll bar.
    EXPECT_EQ(widget().seriesCount(), 1);
    EXPECT_EQ(widget().model().pointCount(), 1);
    EXPECT_FALSE(chart.GetScrollBar()->isVisible());
    // The time labels are drawn still, so the chart must not add its own.
    int labelAnswer = 0;
    QObject::connect(&widget(), &chart::Widget::notified, [&](chart::Notice& notice) {
        if (notice.code == chart::notify::XLabelRequest)
            labelAnswer = notice.answer;
    });
    QImage image(widget().size(), QImage::Format_RGB32);
    QPainter painter(&image);
    widget().paint(painter, image.rect());
    EXPECT_EQ(labelAnswer, 1);
}

TEST_F(ChartWndTest, NewValuesMoveTheWindowOrExtendTheAxis) {
    CCurve* flow = curve("FI1", "Flow", CCurve::LeftAxis, 0x00FFFF00);
    fill(flow, kTen, 61, 60, rising);
    chart.AddCurve(flow);
    told.clear();
    // Later than the visible end: the window ends two label steps after it.
    flow->AddValue(CValue(kTen + 3700, 20, ValueStatus::Good));
    chart.OnNewValue(flow);
    EXPECT_EQ(chart.GetVisibleWindow().end, kTen + 3700 + 2 * 600);
    EXPECT_EQ(chart.GetVisibleWindow().Span(), 3600);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().code, Code::VisibleWindowChanged);

    // Within the window but above the axis: the maximum is rounded up.
    flow->AddValue(CValue(kTen + 3710, 123, ValueStatus::Good));
    chart.OnNewValue(flow);
    EXPECT_EQ(widget().axisValue(AxisValue::MainMax), 130.0);

    // Paused, nothing follows; resuming scrolls to the end.
    chart.SetPaused(true);
    flow->AddValue(CValue(kTen + 9000, 20, ValueStatus::Good));
    chart.OnNewValue(flow);
    EXPECT_EQ(chart.GetVisibleWindow().end, kTen + 4900);
    chart.SetPaused(false);
    EXPECT_EQ(chart.GetVisibleWindow().end, kTen + 9000 + 1200);
}

// The time of each series' last point; none: the visible start less one.
std::vector<int64_t> drawnUpTo(CChartWnd& chart) {
    const chart::Widget& widget = *chart.GetChartWidget();
    std::vector<int64_t> ends;
    for (int s = 0; s < widget.model().seriesCount(); ++s) {
        double end = -1;
        for (int p = 0; p < widget.model().pointCount(); ++p)
            if (chart::hasValue(widget.model().value(s, p)))
                end = widget.model().xValue(s, p);
        ends.push_back(chart.GetVisibleWindow().start + int64_t(std::llround(end)));
    }
    return ends;
}

TEST_F(ChartWndTest, CurvesAnsweredInOneSecondAreAllDrawnOnceTheRefreshIntervalHasPassed) {
    std::vector<CCurve*> three = {curve("TI1", "Temp", CCurve::LeftAxis, 0x00FFFF00),
                                  curve("FI2", "Flow", CCurve::LeftAxis, 0x000000FF),
                                  curve("PI3", "Pressure", CCurve::RightAxis, 0x0000FF00)};
    for (CCurve* c : three) {
        fill(c, kTen - 300, 100, 3, [](int) { return 20.0; });
        chart.AddCurve(c);
    }
    auto round = [&](int64_t second) {
        now = second;
        for (CCurve* c : three) {
            c->AddValue(CValue(second, 20.0, ValueStatus::Good));
            chart.OnNewValue(c);
        }
    };
    using Times = std::vector<int64_t>;
    QTimer* pending = chart.findChild<QTimer*>(QStringLiteral("pendingValues"));
    ASSERT_TRUE(pending);
    // The first answer of the second is drawn; the others wait until the
    // clock has passed the refresh interval, and are drawn then.
    round(kTen);
    EXPECT_EQ(drawnUpTo(chart), (Times{kTen, kTen - 3, kTen - 3}));
    ASSERT_TRUE(pending->isActive());
    now = kTen + 1;
    QMetaObject::invokeMethod(pending, "timeout");
    EXPECT_EQ(drawnUpTo(chart), (Times{kTen, kTen - 3, kTen - 3}));
    EXPECT_TRUE(pending->isActive());
    now = kTen + 2;
    QMetaObject::invokeMethod(pending, "timeout");
    EXPECT_EQ(drawnUpTo(chart), Times(3, kTen));
    EXPECT_FALSE(pending->isActive());
    // Stopping the acquisition draws what waits, whatever the clock.
    round(kTen + 3);
    EXPECT_EQ(drawnUpTo(chart), (Times{kTen + 3, kTen, kTen}));
    chart.DrawPending();
    EXPECT_EQ(drawnUpTo(chart), Times(3, kTen + 3));
    EXPECT_FALSE(pending->isActive());
    // A value after the refresh interval is drawn at once.
    now = kTen + 6;
    three[1]->AddValue(CValue(now, 20.0, ValueStatus::Good));
    chart.OnNewValue(three[1]);
    EXPECT_EQ(drawnUpTo(chart), (Times{kTen + 3, kTen + 6, kTen + 3}));
}

TEST_F(ChartWndTest, ZoomWithTheRubberBandAndBack) {
    QMdiArea area;
    area.resize(900, 600);
    QMdiSubWindow* frame = area.addSubWindow(&parent);
    frame->setWindowTitle(QStringLiteral("Trend1"));
    frame->resize(680, 460);
    area.show();
    CCurve* flow = curve("FI1", "Flow", CCurve::LeftAxis, 0x00FFFF00);
    fill(flow, kTen, 61, 60, wave);
    chart.AddCurve(flow);
    const TimeWindow before = chart.GetVisibleWindow();
    const double min = widget().axisValue(AxisValue::MainMin), max = widget().axisValue(AxisValue::MainMax);

    chart.SetZoomMode(true);
    const QRect p = plot();
    const QPoint from(p.left() + p.width() / 4, p.top() + p.height() / 4);
    const QPoint to(p.left() + p.width() / 2, p.top() + p.height() / 2);
    QTest::mousePress(&widget(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&widget(), to);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(widget().mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget(), &move);
    const QRubberBand* band = widget().findChild<QRubberBand*>();
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisible());
    EXPECT_EQ(band->geometry(), QRect(from, to).normalized());
    QTest::mouseRelease(&widget(), Qt::LeftButton, {}, to);
    EXPECT_FALSE(band->isVisible());
    // The window is the rectangle's: a quarter of the hour from a quarter on,
    // values from half to three quarters of the axis.
    EXPECT_NEAR(double(chart.GetVisibleWindow().start - before.start), 900, 20);
    EXPECT_NEAR(double(chart.GetVisibleWindow().Span()), 900, 20);
    EXPECT_NEAR(widget().axisValue(AxisValue::MainMax), min + 0.75 * (max - min), (max - min) / 100);
    EXPECT_NEAR(widget().axisValue(AxisValue::MainMin), min + 0.5 * (max - min), (max - min) / 100);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Trend1 [Zoom]"));

    // A rectangle 19 pixels wide is ignored.
    const double zoomedMax = widget().axisValue(AxisValue::MainMax);
    QTest::mousePress(&widget(), Qt::LeftButton, {}, from);
    QTest::mouseRelease(&widget(), Qt::LeftButton, {}, from + QPoint(19, 200));
    EXPECT_EQ(widget().axisValue(AxisValue::MainMax), zoomedMax);

    // Zooming deeper and deeper stops before the saved span is more than
    // 10000 times the new one.
    for (int i = 0; i < 6; ++i) {
        QTest::mousePress(&widget(), Qt::LeftButton, {}, p.topLeft() + QPoint(1, 1));
        QTest::mouseRelease(&widget(), Qt::LeftButton, {}, p.topLeft() + QPoint(40, 21));
    }
    EXPECT_LE((max - min) / (widget().axisValue(AxisValue::MainMax) - widget().axisValue(AxisValue::MainMin)), 10000.0);
    EXPECT_GT((max - min) / (widget().axisValue(AxisValue::MainMax) - widget().axisValue(AxisValue::MainMin)), 500.0);

    // Leaving zoom mode restores the window, the axes and the title.
    chart.SetZoomMode(false);
    EXPECT_EQ(chart.GetVisibleWindow().start, before.start);
    EXPECT_EQ(chart.GetVisibleWindow().end, before.end);
    EXPECT_EQ(widget().axisValue(AxisValue::MainMin), min);
    EXPECT_EQ(widget().axisValue(AxisValue::MainMax), max);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Trend1"));
    area.removeSubWindow(&parent);
    parent.setParent(nullptr);

    // Without zooming, leaving changes nothing.
    chart.SetZoomMode(true);
    chart.SetZoomMode(false);
    EXPECT_EQ(chart.GetVisibleWindow().start, before.start);
}

TEST_F(ChartWndTest, AClickShowsPointInformationAndMovesTheTimeCursor) {
    CCurve* flow = curve("FI1", "Flow", CCurve::LeftAxis, 0x00FFFF00);
    fill(flow, kTen, 61, 60, rising);
    chart.AddCurve(flow);
    told.clear();
    const QPoint point = widget().pixelOfPoint(0, 30);  // 10:30, 40.0
    QTest::mouseClick(&widget(), Qt::LeftButton, {}, point);
    EXPECT_EQ(widget().infoText(), "Flow\nTime: 10:30:00 Date: 05.03.2024\n 40 bar");
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front().code, Code::CursorTime);
    EXPECT_NEAR(double(told.front().argument), double(kTen + 1800), 10);
    EXPECT_EQ(chart.GetCursor().x(), point.x());
    // Outside the plot the cursor goes.
    QTest::mouseClick(&widget(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(chart.GetCursor().x(), -1);
}

TEST_F(ChartWndTest, AColourChangedInTheChartReachesTheCurveUnlessItWentMeanwhile) {
    CCurve* flow = curve("FI1", "Flow", CCurve::LeftAxis, 0x00FFFF00);
    CCurve* level = curve("LI2", "Level", CCurve::LeftAxis, 0x0000FFFF);
    fill(flow, kTen, 10, 60, rising);
    fill(level, kTen, 10, 60, rising);
    chart.AddCurve(flow);
    chart.AddCurve(level);
    told.clear();
    widget().setSeriesColour(1, 0x00123456);
    widget().sendNotice(chart::notify::ColourChanged, {int(chart::ColourChange::Series), 1});
    EXPECT_EQ(level->GetColor(), 0x0000FFFFu);  // queued
    QCoreApplication::processEvents();
    EXPECT_EQ(level->GetColor(), 0x00123456u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].code, Code::CurveColourChanged);

    // The series is removed before the queued call runs: nothing happens to
    // the curve now at its index.
    widget().setSeriesColour(0, 0x00ABCDEF);
    widget().sendNotice(chart::notify::ColourChanged, {int(chart::ColourChange::Series), 0});
    chart.RemoveCurve(flow);
    told.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(level->GetColor(), 0x00123456u);
    EXPECT_TRUE(told.empty());

    // Background changes go to the parent with their colour.
    widget().setBackground(chart::Background::Second2D, 0x00010203);
    widget().sendNotice(chart::notify::ColourChanged, {int(chart::ColourChange::Second2D), 0});
    QCoreApplication::processEvents();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].code, Code::SecondBackground);
    EXPECT_EQ(told[0].argument, 0x00010203);
}

TEST_F(ChartWndTest, LayoutRules) {
    CCurve* flow = curve("FI1", "Flow", CCurve::LeftAxis, 0x00FFFF00);
    fill(flow, kTen, 10, 60, rising);
    chart.AddCurve(flow);
    // A small parent still gives the chart 300 by 300.
    chart.resize(200, 150);
    EXPECT_EQ(widget().width(), 300);
    EXPECT_EQ(widget().height() + chart.GetScrollBar()->height(), 300);
    chart.resize(640, 400);
    // The count views hide the scroll bar.
    chart.SetGallery(chart::gallery::Counts);
    EXPECT_FALSE(chart.GetScrollBar()->isVisible());
    EXPECT_EQ(widget().height(), 400);
    EXPECT_EQ(widget().model().value(0, 0), 10.0);
    chart.SetGallery(chart::gallery::Scatter);
    EXPECT_TRUE(chart.GetScrollBar()->isVisible());
    // A bigger X axis font makes room for three of its lines below the plot.
    chart.SetElementFont(4, plottest::testFont(-20));
    EXPECT_EQ(widget().margin(chart::Margin::Bottom), 3 * QFontMetrics(widget().elementFont(chart::Element::XAxis)).height());
}

TEST_F(ChartWndTest, ElementFontsGoToTheirChartElements) {
    using chart::Element;
    const std::pair<int, Element> mapping[] = {
        {0, Element::BottomTitle}, {1, Element::TopTitle}, {2, Element::LeftTitle}, {3, Element::RightTitle},
        {4, Element::XAxis},       {5, Element::YAxis},    {6, Element::LegendBox}, {7, Element::FixedLabels},
        {8, Element::Values},      {9, Element::Points},   {11, Element::LegendBox},
    };
    for (const auto& [id, element] : mapping) {
        ChartElementFont font = plottest::testFont(-(20 + id));
        font.textColor = 0x00010000u * uint32_t(id + 1);
        chart.SetElementFont(id, font);
        EXPECT_EQ(widget().elementFont(element).pixelSize(), 20 + id) << id;
        EXPECT_EQ(widget().elementColour(element), font.textColor) << id;
        ChartElementFont read;
        ASSERT_TRUE(chart.GetElementFont(id, read)) << id;
        EXPECT_EQ(read.height, -(20 + id));
    }
    // The point names and the legend style one element; the last set wins.
    EXPECT_EQ(widget().elementFont(Element::LegendBox).pixelSize(), 31);
    // The scroll bar has a font of its own.
    chart.SetElementFont(10, plottest::testFont(-17));
    ChartElementFont bar;
    ASSERT_TRUE(chart.GetScrollBar()->GetFont(bar));
    EXPECT_EQ(bar.height, -17);
    EXPECT_NE(widget().elementFont(Element::XAxis).pixelSize(), 17);
    chart.SetElementFont(12, plottest::testFont(-17));  // no such element: nothing
    EXPECT_FALSE(chart.GetElementFont(12, bar));
}

TEST_F(ChartWndTest, TheSampledGalleryLabelsItsPointsWithTimes) {
    CCurve* flow = curve("FI1", "Flow", CCurve::LeftAxis, 0x00FFFF00);
    fill(flow, kTen, 61, 60, rising);
    flow->AddValue(CValue(kTen + 3660, 99, ValueStatus::NoNumber));
    chart.AddCurve(flow);
    chart.SetVisibleRange(kTen, kTen + 3600);
    chart.SetGallery(chart::gallery::Lines);
    const chart::Model& model = widget().model();
    ASSERT_EQ(model.pointCount(), 6);  // a point per label step
    EXPECT_EQ(model.pointLabel(0), "05.03.2024  10:00:00");
    EXPECT_EQ(model.pointLabel(1), "10:10:00");
    EXPECT_EQ(model.value(0, 1), 20.0);  // the value at 10:10
    chart.SetVisibleRange(kTen + 3000, kTen + 6600);
    EXPECT_EQ(model.value(0, 0), 60.0);
    EXPECT_EQ(model.value(0, 1), 70.0);
    EXPECT_EQ(model.value(0, 2), 99.0);  // the last value at or before 11:10, whatever its status
}

TEST_F(ChartWndTest, TheChartSettingsFileRoundTripsThroughTheWindow) {
    CCurve* flow = curve("FI1", "Flow", CCurve::LeftAxis, 0x00FFFF00);
    CCurve* level = curve("LI2", "Level", CCurve::RightAxis, 0x0000FFFF);
    chart.AddCurve(flow);
    chart.AddCurve(level);
    chart::IChartSurface& surface = *chart.GetChart();
    surface.addTypeBits(chart::type::ThreeD | 0x40000 | 0x800 | 0x100000);
    surface.setFlags(0x01 | 0x7700);
    surface.setGridWord(0x31);
    surface.setColourScheme(3);
    surface.setSeriesType(0, 0x06A0400F);
    surface.setSeriesType(1, 2);
    surface.setSeriesShape(0, 5);
    surface.setSeriesShape(1, 6);
    surface.setViewAngles(15 | 45 << 16);
    surface.setTitle(chart::Title::Left, "left");
    surface.setTitle(chart::Title::Top, "top");
    surface.setBackground(chart::Background::First, 0x00102030);
    surface.setBackground(chart::Background::Second3D, 0x00405060);
    surface.setAxisValue(AxisValue::MainStep, 12.5);
    surface.setMargin(chart::Margin::Left, 77);
    chart.ShowCurveLabels(true);
    CSettingsArchive out;
    chartcfg::Save(out, chart);

    plottest::PlotFixture other;
    CCurve* a = other.curve("A", "A", CCurve::LeftAxis, 0);
    CCurve* b = other.curve("B", "B", CCurve::LeftAxis, 0);
    other.chart.AddCurve(a);
    other.chart.AddCurve(b);
    CSettingsArchive in(out.GetBytes());
    chartcfg::Load(in, other.chart, chartcfg::kVersion);
    EXPECT_EQ(in.GetRemaining(), 0u);
    CSettingsArchive again;
    chartcfg::Save(again, other.chart);
    EXPECT_EQ(again.GetBytes(), out.GetBytes());
    EXPECT_TRUE(other.chart.AreCurveLabelsShown());
    EXPECT_EQ(other.widget().typeWord() & 0x40000, 0x40000);
}

TEST_F(ChartWndTest, PrintingPaintsWithoutHandlingEvents) {
    CCurve* flow = curve("FI1", "Flow", CCurve::LeftAxis, 0x00FFFF00);
    fill(flow, kTen, 61, 60, rising);
    chart.AddCurve(flow);
    chart.ShowCurveLabels(true);
    bool ran = false;
    QMetaObject::invokeMethod(&chart, [&] { ran = true; }, Qt::QueuedConnection);
    QImage page(1280, 800, QImage::Format_RGB32);
    page.setDotsPerMeterX(7559);
    page.setDotsPerMeterY(7559);
    page.fill(Qt::white);
    chart.BeginPrinting();
    {
        QPainter painter(&page);
        chart.Print(painter, page.rect());
    }
    chart.EndPrinting();
    EXPECT_FALSE(ran);
    EXPECT_EQ(widget().typeWord() & chart::type::Printing, 0);
    EXPECT_TRUE(chart.AreCurveLabelsShown());
    // The curve is on the page, scaled to its resolution.
    int cyan = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            cyan += page.pixel(x, y) == qRgb(0, 255, 255);
    EXPECT_GT(cyan, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

// The first label is centred on the plot's left edge and the last on its
// right edge; with a large font, or the printer's larger copies, they reach
// past the margins, and must still stay whole inside the chart, as must the
// date line below the plot.
TEST_F(ChartWndTest, TimeLabelsStayInsideTheChartOnScreenAndOnPaper) {
    CCurve* flow = curve("FI1", "Flow", CCurve::LeftAxis, 0x00FFFF00);
    fill(flow, kTen, 61, 60, rising);
    chart.AddCurve(flow);
    struct Case {
        const char* name;
        int fontHeight;
        bool print;
        int64_t span;  // above ten days the labels are dates alone
    } cases[] = {
        {"screen, a large font", -30, false, 3600},
        {"paper", -18, true, 3600},
        {"paper, dates only", -18, true, 11 * 86400},
    };
    for (const Case& c : cases) {
        chart.SetElementFont(4, plottest::testFont(c.fontHeight));
        chart.SetVisibleRange(kTen, kTen + c.span);
        const QRect area = c.print ? QRect(64, 40, 1152, 720) : widget().rect();
        plottest::TextPage page(c.print ? QSize(1280, 800) : widget().size(), c.print ? 192 : 96);
        {
            QPainter painter(&page);
            if (c.print) {
                chart.BeginPrinting();
                chart.Print(painter, area);
                chart.EndPrinting();
            } else {
                widget().paint(painter, area);
            }
        }
        bool dated = false;
        for (const plottest::TextPage::Text& text : page.texts()) {
            dated = dated || text.text == QStringLiteral("05.03.2024");
            const QRectF& box = text.box;
            EXPECT_TRUE(QRectF(area).contains(box)) << c.name << ": \"" << text.text.toStdString() << "\" at x "
                                                    << box.left() << ".." << box.right() << ", y " << box.top() << ".."
                                                    << box.bottom();
        }
        EXPECT_TRUE(dated) << c.name;
    }
}

// Two curves across midnight on both axes, with the time labels, the date
// where the new day begins, a gap and the time cursor.
TEST_F(ChartWndTest, RenderWithTimeLabels) {
    CCurve* flow = curve("FI1", "Flow", CCurve::LeftAxis, 0x00FFFF00);
    CCurve* level = curve("LI2", "Level", CCurve::RightAxis, 0x0000FFFF);
    const int64_t late = kDay + 23 * 3600 + 30 * 60;
    for (int i = 0; i < 61; ++i) {
        flow->AddValue(CValue(late + 60 * i, wave(i), i >= 20 && i < 25 ? ValueStatus::CommError : ValueStatus::Good));
        level->AddValue(CValue(late + 60 * i, 0.2 + (i % 20) / 40.0, ValueStatus::Good));
    }
    chart.AddCurve(flow);
    chart.AddCurve(level);
    chart.SetSeriesColors();
    QTest::mouseClick(&widget(), Qt::LeftButton, {}, QPoint(widget().pixelOfValue(2700, 0).x(), plot().center().y()));
    QImage image(widget().size(), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        widget().paint(painter, image.rect());
    }
    const QString path = QStringLiteral(QM_PLOT_REFERENCES "/chart_window.png");
    if (std::getenv("QM_UPDATE_REFERENCES")) {
        ASSERT_TRUE(image.save(path));
        return;
    }
    QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), image.size());
    const QRect inside = plot().adjusted(1, 1, -1, -1);
    int differentInside = 0, differentOutside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor a = image.pixelColor(x, y), b = reference.pixelColor(x, y);
            if (std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())}) > 40)
                ++(inside.contains(x, y) ? differentInside : differentOutside);
        }
    EXPECT_LE(differentInside, 3);
    EXPECT_LE(differentOutside, image.width() * image.height() / 50);
}

}  // namespace
