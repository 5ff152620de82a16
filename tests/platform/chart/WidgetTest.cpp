// The chart widget: renders of fixed data sets against reviewed reference
// images (lines broken at the no-value marker, step lines, both Y axes with
// titles, the 3D view), what the renders must show whatever the references
// say, the paint information, codes kept as set, printing through paint(),
// and the notifications of a click.

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "fixtures/ui/UiTesting.h"
#include "platform/chart/view/Widget.h"

namespace {

using chart::AxisValue;
using chart::kNoValue;

// Colours hold red in the low byte, then green, then blue. 0x00FFFF00 is therefore red 0, green
// 255, blue 255, and 0x0000FFFF is red 255, green 255, blue 0.
constexpr uint32_t kCyan = 0x00FFFF00;
constexpr uint32_t kYellow = 0x0000FFFF;
const QSize kRenderSize(320, 240);

struct Point {
    double x;
    double y;
};
using Series = std::vector<Point>;

class ChartWidgetTest : public uitest::WithApplication, public ::testing::Test {
protected:
    // Size, font and axis steps are pinned because the reference images depend on them. The font
    // size is given in pixels, so it does not vary with the screen's resolution.
    ChartWidgetTest() {
        chart.resize(kRenderSize);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        for (int e = 0; e < chart::kElementCount; ++e)
            chart.setElementFont(chart::Element(e), font);
        chart.setAxisValue(AxisValue::XMax, 60);
        chart.setAxisValue(AxisValue::XStep, 10);
        chart.setAxisValue(AxisValue::MainStep, 20);
    }

    // Makes a rectangular data set as wide as the longest series. With 7 and 5 points it opens 2 x
    // 7, and the last two places of the shorter series are never set, so they stay without a
    // value. The count starts at 1 so that empty series still ask for one point.
    void fill(const std::vector<Series>& data) {
        size_t points = 1;
        for (const Series& s : data)
            points = std::max(points, s.size());
        chart.openData(chart::DataKind::Values, int(data.size()), int(points));
        // The dimensions must equal those of the call above: opening X values with other
        // dimensions would clear the Y values too.
        chart.openData(chart::DataKind::XValues, int(data.size()), int(points));
        for (size_t s = 0; s < data.size(); ++s)
            for (size_t p = 0; p < data[s].size(); ++p) {
                chart.setValue(int(s), int(p), data[s][p].y);
                chart.setXValue(int(s), int(p), data[s][p].x);
            }
        chart.closeData(chart::DataKind::Values, chart::Close::Repaint);
        // Both colours are set even when the data has one series, since properties of series that
        // are not shown are kept.
        chart.setSeriesColour(0, kCyan);
        chart.setSeriesColour(1, kYellow);
    }

    // Paints straight into an image, so the widget need not be shown. A new QImage has undefined
    // pixels, so the comparison depends on paint() covering the whole rectangle.
    QImage render() {
        QImage image(kRenderSize, QImage::Format_RGB32);
        QPainter painter(&image);
        chart.paint(painter, image.rect());
        return image;
    }

    // Asks the chart at each call, so the rectangle follows changes of margins, titles or view.
    QRect plot() const { return QRect(chart.plotOrigin(), chart.plotSize()); }

    // Compares with the reviewed image: the plot holds no text, so its pixels
    // must match but for a few; text outside may differ by font rendering.
    void expectLikeReference(const QImage& image, const char* name) {
        const QString path = QStringLiteral(QM_CHART_REFERENCES "/%1.png").arg(QLatin1String(name));
        // With this variable set the render becomes the new reference and nothing is compared.
        // Such a run says nothing about whether the drawing is still right.
        if (std::getenv("QM_UPDATE_REFERENCES")) {
            ASSERT_TRUE(image.save(path));
            return;
        }
        QImage reference(path);
        // A failed ASSERT leaves this helper but not the test that called it, which is why the
        // calls stand at the end of the tests.
        ASSERT_FALSE(reference.isNull()) << "no reference " << path.toStdString();
        reference = reference.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(reference.size(), image.size());
        const QRect inside = plot();
        int differentInside = 0, differentOutside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor a = image.pixelColor(x, y), b = reference.pixelColor(x, y);
                // The largest difference of the three channels decides, so a strong change in one
                // channel is not averaged away. A pixel that is off by 40 still counts as equal,
                // one off by 41 does not.
                const int d = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                        std::abs(a.blue() - b.blue())});
                if (d > 40)
                    ++(inside.contains(x, y) ? differentInside : differentOutside);
            }
        EXPECT_LE(differentInside, 3) << name;
        // A fiftieth of the image may differ outside the plot: 320 * 240 / 50 is 1536 pixels.
        EXPECT_LE(differentOutside, image.width() * image.height() / 50) << name;
    }

    // Pixels of the colour within the rectangle.
    static int count(const QImage& image, const QRect& area, uint32_t colour) {
        // The match is exact, so pixels blended with the background at a line's edge are not
        // counted. kCyan becomes qRgb(0, 255, 255).
        const QRgb wanted = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixel(x, y) == wanted;
        return n;
    }

    chart::Widget chart;
};

TEST_F(ChartWidgetTest, TheNoValueMarkerBreaksTheLine) {
    fill({{{0, 20}, {10, 60}, {20, 40}, {30, kNoValue}, {40, 70}, {50, 30}, {60, 50}},
          {{0, 80}, {15, 90}, {30, 85}, {45, 95}, {60, 88}}});
    const QImage image = render();
    // The missing value is at 30, so both segments that touch it must go: the one from 20 and the
    // one to 40. The gap runs between those two neighbours, not just around 30.
    const int from = chart.pixelOfValue(20, 0).x(), to = chart.pixelOfValue(40, 0).x();
    // Two pixels are left off at either side, because the lines that end at 20 and start again at
    // 40 have some width there. One row is left off at the top and bottom.
    const QRect gap(from + 2, plot().top() + 1, to - from - 4, plot().height() - 2);
    EXPECT_EQ(count(image, gap, kCyan), 0);
    // The line must still be drawn on both sides of the gap. Without these two checks a chart that
    // drew no cyan at all would pass.
    EXPECT_GT(count(image, QRect(plot().left(), plot().top(), from - plot().left(), plot().height()), kCyan), 20);
    EXPECT_GT(count(image, QRect(to, plot().top(), plot().right() - to, plot().height()), kCyan), 20);
    EXPECT_GT(count(image, gap, kYellow), 10);  // the other series runs through
    expectLikeReference(image, "lines_gap_grid");
}

TEST_F(ChartWidgetTest, StepLinesHoldEachValueUntilTheNext) {
    fill({{{0, 20}, {20, 60}, {40, 30}, {60, 80}}});
    chart.setFlags(chart::flags::StepLines);
    // The grid is switched off so that its lines cannot cover the single pixels tested below.
    chart.setGridWord(0);
    const QImage image = render();
    // From (0, 20) to (20, 60) a plain line would be at 40 when X is 10. A step line is still at
    // 20 there and climbs when X reaches 20.
    const QPoint heldAt = chart.pixelOfValue(10, 20);  // the first value, held
    const QPoint diagonal = chart.pixelOfValue(10, 40);  // where a plain line would pass
    EXPECT_EQ(count(image, QRect(heldAt, QSize(1, 1)), kCyan), 1);
    // A 5 x 5 square centred on the diagonal is searched, so a plain line a pixel or two off would
    // be caught as well.
    EXPECT_EQ(count(image, QRect(diagonal - QPoint(2, 2), QSize(5, 5)), kCyan), 0);
    const QPoint rise = chart.pixelOfValue(20, 40);  // the vertical at the second value's time
    EXPECT_EQ(count(image, QRect(rise, QSize(1, 1)), kCyan), 1);
    expectLikeReference(image, "step_lines");
}

TEST_F(ChartWidgetTest, BothYAxesWithTitles) {
    // The values of the second series lie between 0 and 1. On the main axis they would run along
    // the bottom, so finding yellow half way up shows that the secondary axis is used.
    fill({{{0, 10}, {30, 50}, {60, 90}}, {{0, 0.25}, {30, 0.5}, {60, 0.75}}});
    chart.setSeriesAxis(1, chart::YAxis::Secondary);
    chart.setAxisValue(AxisValue::SecondaryMax, 1.0);
    chart.setAxisValue(AxisValue::SecondaryStep, 0.25);
    chart.setTitle(chart::Title::Top, "Top title");
    chart.setTitle(chart::Title::Bottom, "Bottom title");
    chart.setTitle(chart::Title::Left, "Left");
    chart.setTitle(chart::Title::Right, "Right");
    const QImage image = render();
    // Half way up the secondary axis is half way up the plot.
    const QPoint middle(chart.pixelOfValue(30, 0).x(), plot().top() + plot().height() / 2);
    EXPECT_GT(count(image, QRect(middle - QPoint(1, 1), QSize(3, 3)), kYellow), 0);
    // The conversion axis decides which Y axis yValueOfPixel() answers for. The tolerance allows
    // for the rounding of the middle to a whole pixel.
    chart.setConversionAxis(chart::YAxis::Secondary);
    EXPECT_NEAR(chart.yValueOfPixel(middle.y()), 0.5, 0.01);
    expectLikeReference(image, "two_axes_titles");
}

TEST_F(ChartWidgetTest, ThreeDViewDrawsABoxWithARibbonPerSeries) {
    fill({{{0, 20}, {20, 60}, {40, 40}, {60, 70}}, {{0, 50}, {30, 30}, {60, 60}}});
    // The view must be set before rendering and before the conversions below, as the depth of the
    // box changes the layout.
    chart.addTypeBits(chart::type::ThreeD);
    const QImage image = render();
    // The back of the box lies up and to the right of its front.
    const QPoint front = chart.frontPixelOfValue(0, 100), back = chart.backPixelOfValue(0, 100);
    // Pixel rows count downwards, so a back that lies higher has the smaller y.
    EXPECT_GT(back.x(), front.x());
    EXPECT_LT(back.y(), front.y());
    expectLikeReference(image, "pseudo_3d");
}

TEST_F(ChartWidgetTest, PixelsAndValuesRoundTripOnBothAxes) {
    // The two ranges differ widely in scale, 200 against 0.001, so a conversion that used the
    // wrong axis or rounded too coarsely would miss the pixel. Nothing is rendered first: the
    // conversions must work before a paint.
    chart.setAxisValue(AxisValue::MainMin, -50);
    chart.setAxisValue(AxisValue::MainMax, 150);
    chart.setAxisValue(AxisValue::SecondaryMin, 0.001);
    chart.setAxisValue(AxisValue::SecondaryMax, 0.002);
    for (chart::YAxis axis : {chart::YAxis::Main, chart::YAxis::Secondary}) {
        chart.setConversionAxis(axis);
        // The end is top + height, one row below QRect::bottom(), because an axis of that length
        // has both of its end pixels on it.
        for (int y = plot().top(); y <= plot().top() + plot().height(); y += 7) {
            const double value = chart.yValueOfPixel(y);
            // The X value is 0 only to fill the argument, as just y is compared. The loop over x
            // below does the same with Y.
            EXPECT_EQ(chart.pixelOfValue(0, value).y(), y);
        }
    }
    for (int x = plot().left(); x <= plot().left() + plot().width(); x += 5)
        EXPECT_EQ(chart.pixelOfValue(chart.xValueOfPixel(x), 0).x(), x);
}

TEST_F(ChartWidgetTest, CodesWithoutMeaningComeBackAsSet) {
    // The values are arbitrary, and what matters is that the getters return them bit for bit.
    // Masking or clamping in a setter would fail the comparisons below.
    chart.setColourScheme(0x12345678);
    chart.setChartShape(-7);
    chart.setToolbarMask(0xFFFFFF);
    chart.setToolWindowSize(0x2001);
    chart.setAxisLabelOptions({17, 0});
    chart.setToolbarStyle({2, 0x00C30002});
    chart.setGalleryChoices({0, 0});
    chart.setNotificationTarget({chart::kControlId, 0x464});
    chart.setLegendDocking({1, 2});
    chart.setTypeWord(8 | chart::type::Always | 0x40000 | 0x800 | 0x100000);
    // Bits 1 to 30 are set here and bits 2 to 30 in the grid word, so a bit dropped in between
    // would show.
    chart.setFlags(0x7FFFFFFE);
    chart.setGridWord(0x7FFFFFFC);
    chart.setSeriesType(0, 0x06A0400F);
    chart.setSeriesShape(0, 42);
    EXPECT_EQ(chart.colourScheme(), 0x12345678);
    EXPECT_EQ(chart.chartShape(), -7);
    EXPECT_EQ(chart.toolbarMask(), 0xFFFFFF);
    EXPECT_EQ(chart.toolWindowSize(), 0x2001);
    EXPECT_EQ(chart.axisLabelOptions(), (chart::Stored{17, 0}));
    EXPECT_EQ(chart.toolbarStyle(), (chart::Stored{2, 0x00C30002}));
    EXPECT_EQ(chart.galleryChoices(), (chart::Stored{0, 0}));
    EXPECT_EQ(chart.notificationTarget(), (chart::Stored{chart::kControlId, 0x464}));
    EXPECT_EQ(chart.legendDocking(), (chart::Stored{1, 2}));
    EXPECT_EQ(chart.typeWord(), 8 | chart::type::Always | 0x40000 | 0x800 | 0x100000);
    EXPECT_EQ(chart.flags(), 0x7FFFFFFE);
    EXPECT_EQ(chart.gridWord(), 0x7FFFFFFC);
    EXPECT_EQ(chart.seriesType(0), 0x06A0400F);
    EXPECT_EQ(chart.seriesShape(0), 42);
    render();  // drawing leaves them as they are
    EXPECT_EQ(chart.flags(), 0x7FFFFFFE);
}

// The program's drawing after a paint sees the painter and the layout of the
// rectangle painted into; a printer's resolution scales the layout up.
TEST_F(ChartWidgetTest, PaintIntoAnyRectangleLetsTheProgramDrawOnTop) {
    // Both lists are filled during the paint, because the layout and the printing state seen there
    // belong to the rectangle being painted.
    std::vector<QPoint> origins;
    std::vector<bool> printing;
    QObject::connect(&chart, &chart::Widget::notified, [&](chart::Notice& notice) {
        if (notice.code != chart::notify::AfterPaint)
            return;
        // The painter can be reached only while paint() runs: it is set here and null again after
        // the call. In a lambda a failed ASSERT returns from the lambda alone.
        ASSERT_NE(chart.paintContext(), nullptr);
        origins.push_back(chart.plotOrigin());
        printing.push_back(chart.isPrinting());
        chart.paintContext()->fillRect(QRect(chart.plotOrigin(), QSize(4, 4)), Qt::magenta);
    });
    QImage page(640, 480, QImage::Format_RGB32);
    // 7559 dots per metre times 0.0254 is 192 dots per inch, rounded, which is twice 96.
    page.setDotsPerMeterX(7559);  // 192 dpi
    page.setDotsPerMeterY(7559);
    chart.addTypeBits(chart::type::Printing);
    {
        // The painter lives in its own scope so that it has finished with the page before pixels
        // are read from it.
        QPainter painter(&page);
        chart.paint(painter, QRect(0, 0, 640, 480));
    }
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_TRUE(printing[0]);
    EXPECT_EQ(chart.paintContext(), nullptr);
    // Layout pixels at twice the device's: the margins' 60 and 30 become 120 and 60.
    EXPECT_EQ(page.pixelColor(121, 61), QColor(Qt::magenta));
    // The printing state ends with the paint, so the type bit added above does not make later
    // screen paints count as printing.
    EXPECT_FALSE(chart.isPrinting());
}

TEST_F(ChartWidgetTest, AClickNearAPointAsksForItsInformation) {
    fill({{{0, 20}, {30, 50}, {60, 80}}});
    chart.setSeriesLegend(0, "Flow");
    std::vector<int> codes;
    std::string infoAsked;
    QObject::connect(&chart, &chart::Widget::notified, [&](chart::Notice& notice) {
        if (notice.code == chart::notify::AfterPaint || notice.code == chart::notify::XLabelRequest)
            return;
        codes.push_back(notice.code);
        if (notice.code == chart::notify::PointInfo) {
            // The low argument is the series and the high one the point, both counted from 0: the
            // click was at (30, 50), point 1 of series 0.
            EXPECT_EQ(notice.arguments.low, 0);
            EXPECT_EQ(notice.arguments.high, 1);
            // The chart has its own text ready before it notifies. The handler can read it and put
            // another in its place, and the replacement is what infoText() returns afterwards.
            infoAsked = chart.infoText();
            chart.setInfoText("answered");
        }
    });
    const QPoint point = chart.pixelOfPoint(0, 1);
    // The click is two pixels right of and two above the point, so the search must accept a near
    // miss.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, point + QPoint(2, -2));
    EXPECT_EQ(codes, (std::vector<int>{chart::notify::MouseDown, chart::notify::MouseUp, chart::notify::Click,
                                       chart::notify::PointInfo}));
    EXPECT_EQ(infoAsked, "Flow\nX: 30\nY: 50");
    EXPECT_EQ(chart.infoText(), "answered");
    EXPECT_EQ(chart.mousePosition(), point + QPoint(2, -2));

    // Far from any point: the click alone.
    codes.clear();
    // At X 45 the line is at 65, so the click at 90 is well above it and away from the points on
    // either side.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.pixelOfValue(45, 90));
    // PointInfo would come after Click, so Click as the last code shows that no point was found.
    EXPECT_EQ(codes.back(), chart::notify::Click);
}

TEST_F(ChartWidgetTest, AnsweredMouseNotificationsTakeTheClickAway) {
    fill({{{0, 20}, {30, 50}, {60, 80}}});
    std::vector<int> codes;
    QObject::connect(&chart, &chart::Widget::notified, [&](chart::Notice& notice) {
        // An answer to MouseDown cancels the Click and the PointInfo, but MouseUp still arrives.
        // The click hits a point exactly, so without the answer both would have followed.
        if (notice.code == chart::notify::MouseDown)
            notice.answer = 1;
        if (notice.code != chart::notify::AfterPaint && notice.code != chart::notify::XLabelRequest)
            codes.push_back(notice.code);
    });
    QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.pixelOfPoint(0, 1));
    EXPECT_EQ(codes, (std::vector<int>{chart::notify::MouseDown, chart::notify::MouseUp}));
}

TEST_F(ChartWidgetTest, AnEmptyAnswerToTheLabelRequestDrawsNoXLabels) {
    fill({{{0, 20}, {60, 80}}});
    chart.setGridWord(0);
    // QRect::bottom() is the last row of the plot, so the strip starts one row clear of it. It is
    // 16 rows high, room for labels in the 10 pixel font.
    const QRect below(plot().left(), plot().bottom() + 2, plot().width(), 16);
    // This render must come before the handler is connected, as it shows that labels appear when
    // the request goes unanswered.
    const QImage with = render();
    QObject::connect(&chart, &chart::Widget::notified, [&](chart::Notice& notice) {
        // The empty text is an answer in itself and suppresses the labels. Leaving the text alone,
        // as in the first render, lets the chart draw its own.
        if (notice.code == chart::notify::XLabelRequest)
            chart.setInfoText("");
    });
    const QImage without = render();
    EXPECT_GT(count(with, below, 0), 0);  // black label text
    EXPECT_EQ(count(without, below, 0), 0);
}

}  // namespace
