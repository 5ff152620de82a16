// Where a chart draws: value <-> pixel on both axes and in the 3D view,
// pixels of values far off the axis, axis steps and their labels.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/chart/core/ChartModel.h"
#include "platform/chart/core/Geometry.h"

namespace {

using chart::AxisMap;
using chart::AxisValue;

TEST(ChartGeometryTest, PixelsAndValuesRoundTrip) {
    struct Case {
        double min, max;
        int64_t first, length;
        bool upwards;
    } cases[] = {
        {0, 100, 60, 200, true},         // a main Y axis
        {-3.5, 1e-3, 30, 181, true},     // small values, odd length
        {0, 86400 * 400.0, 60, 1480, false},  // 400 days of X
        {1e9, 1e9 + 1, 0, 700, false},   // a narrow range far from 0
    };
    for (const Case& c : cases) {
        const AxisMap axis(c.min, c.max, c.first, c.length, c.upwards);
        for (int64_t p = c.first; p <= c.first + c.length; ++p)
            ASSERT_EQ(axis.pixel(axis.value(p)), p) << c.min << ".." << c.max;
        const double halfPixel = (c.max - c.min) / double(c.length) / 2;
        for (int i = 0; i <= 50; ++i) {
            const double v = c.min + (c.max - c.min) * i / 50;
            ASSERT_NEAR(axis.value(axis.pixel(v)), v, halfPixel * 1.0001) << c.min << ".." << c.max;
        }
        EXPECT_EQ(axis.pixel(c.min), c.upwards ? c.first + c.length : c.first);
        EXPECT_EQ(axis.pixel(c.max), c.upwards ? c.first : c.first + c.length);
    }
}

TEST(ChartGeometryTest, ValuesFarOffTheAxisLandABoundedDistanceAway) {
    const AxisMap axis(0, 100, 30, 200, true);
    for (double v : {1e300, -1e300, 3.4028234663852886e38, HUGE_VAL, -HUGE_VAL}) {
        const int64_t p = axis.pixel(v);
        EXPECT_LE(std::abs(p), AxisMap::kReach + 300) << v;
    }
    EXPECT_EQ(axis.pixel(NAN), 30);
    // An empty or reversed range maps as a range of one.
    EXPECT_EQ(AxisMap(5, 5, 0, 100, false).pixel(6), 100);
}

TEST(ChartGeometryTest, TheThreeDViewDrawsOnAFrontFaceWithTheBackBehindIt) {
    chart::Model model;
    model.addTypeBits(chart::type::ThreeD);
    const chart::Mapping map = chart::Mapping::compute(model, 400, 300);
    const chart::PixelRect& plot = map.layout.plot;
    const chart::PixelRect& front = map.layout.front;
    // The box fills the plot: its back, moved up and right, ends at the plot's corner.
    EXPECT_EQ(front.left, plot.left);
    EXPECT_EQ(front.right() + map.layout.depth.x, plot.right());
    EXPECT_EQ(front.top + map.layout.depth.y, plot.top);
    EXPECT_EQ(front.bottom(), plot.bottom());
    EXPECT_EQ(map.pixel(0, 0, chart::YAxis::Main), (chart::PixelPoint{front.left, front.bottom()}));
    // A rotation past 90 degrees turns the depth to the left.
    model.setViewAngles(20 | 150 << 16);
    const chart::Mapping turned = chart::Mapping::compute(model, 400, 300);
    EXPECT_LT(turned.layout.depth.x, 0);
    EXPECT_EQ(turned.layout.front.right(), turned.layout.plot.right());
    EXPECT_EQ(turned.layout.front.left + turned.layout.depth.x, turned.layout.plot.left);
}

TEST(ChartGeometryTest, AxisStepsAndTheirTicks) {
    EXPECT_DOUBLE_EQ(chart::axisStep(0, 100, 20), 20);
    EXPECT_DOUBLE_EQ(chart::axisStep(0, 100, 0), 20);      // none given: about eight labels
    EXPECT_DOUBLE_EQ(chart::axisStep(0, 100, 0.01), 20);   // too many to label
    EXPECT_DOUBLE_EQ(chart::axisStep(0, 0.9, 0), 0.2);
    const std::vector<double> ticks = chart::axisTicks(0, 1, 0.1);
    ASSERT_EQ(ticks.size(), 11u);  // 1.0 is not lost to rounding
    EXPECT_DOUBLE_EQ(ticks[3], 0.30000000000000004);
    EXPECT_EQ(chart::axisTicks(-0.25, 0.25, 0.25), (std::vector<double>{-0.25, 0.0, 0.25}));
    EXPECT_EQ(chart::stepDecimals(20), 0);
    EXPECT_EQ(chart::stepDecimals(0.25), 2);
    EXPECT_EQ(chart::stepDecimals(0.1), 1);
}

}  // namespace
