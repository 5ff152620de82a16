// The chart data of a curve for the visible window: thinning that keeps the
// turning points, step points, values moved to the window's edges, the
// repaint mark of new values, and the counts and samples of the other
// galleries.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/chart/core/Codes.h"
#include "trend/model/ChartData.h"
#include "trend/model/Curve.h"

namespace {

constexpr int64_t kT = 1700000000;
using chartdata::FillSeries;
using chart::kNoValue;

void add(CCurve& curve, int64_t time, double value, int32_t status = ValueStatus::Good) {
    ASSERT_TRUE(curve.AddValue(CValue(time, value, status)));
}

std::vector<double> drawn(const chartdata::SeriesPoints& points) {
    std::vector<double> out;
    for (double y : points.y)
        if (y != kNoValue)
            out.push_back(y);
    return out;
}

// A triangle wave of period 50 s (0 up to 25 and back), with a spike up on a
// falling stretch and one down on a rising one: 5000 values thinned to 800
// points.
TEST(ChartDataTest, ThinningKeepsEveryTurningPoint) {
    CCurve curve;
    for (int i = 0; i < 5000; ++i) {
        const int phase = i % 50;
        double v = phase <= 25 ? phase : 50 - phase;
        if (i == 1234)
            v = 100;
        if (i == 3762)
            v = -100;
        add(curve, kT + i, v);
    }
    const TimeWindow window{kT, kT + 4999};
    const int n = chartdata::ScatterPointCount({&curve}, window, false);
    ASSERT_EQ(n, 800);
    const chartdata::SeriesPoints points = FillSeries(curve, n, window, false, 0);
    const std::vector<double> ys = drawn(points);
    EXPECT_EQ(ys.size(), 800u);
    EXPECT_EQ(points.last, 799);
    EXPECT_EQ(std::count(ys.begin(), ys.end(), 100.0), 1);
    EXPECT_EQ(std::count(ys.begin(), ys.end(), -100.0), 1);
    EXPECT_EQ(std::count(ys.begin(), ys.end(), 25.0), 100);  // every peak
    EXPECT_EQ(std::count(ys.begin(), ys.end(), 0.0), 100);   // every trough
    EXPECT_TRUE(std::is_sorted(points.x.begin(), points.x.end()));
    EXPECT_EQ(points.x.front(), 0.0);
    EXPECT_LE(points.x.back(), 4999.0);
}

// Equal neighbours make no turn: a flat top turns where it ends; a bucket
// without any turn gives its first value.
TEST(ChartDataTest, FlatStretchesTurnWhereTheyEnd) {
    CCurve curve;
    const double values[] = {1, 2, 3, 3, 3, 2, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 12; ++i)
        add(curve, kT + i, values[i]);
    const chartdata::SeriesPoints points = FillSeries(curve, 2, TimeWindow{kT, kT + 11}, false, 0);
    // Buckets (kT, kT + 5.5] and (kT + 5.5, kT + 11]: the top ends at index 4;
    // the second half never turns.
    EXPECT_EQ(points.x, (std::vector<double>{4, 6}));
    EXPECT_EQ(points.y, (std::vector<double>{3, 1}));
}

TEST(ChartDataTest, ValuesAtTheEdgesOfTheWindow) {
    // One value before the start and nothing after: no point.
    CCurve lone;
    add(lone, kT - 10, 5);
    const chartdata::SeriesPoints none = FillSeries(lone, 1, TimeWindow{kT, kT + 60}, false, 0);
    EXPECT_EQ(none.last, -1);
    EXPECT_EQ(none.y, (std::vector<double>{kNoValue}));

    // Before the start: moved to it, with the value the line has there; a
    // value after the end gives a last point at the end, on the line to it.
    CCurve curve;
    add(curve, kT - 10, 0);
    add(curve, kT + 10, 20);
    add(curve, kT + 30, 40);
    add(curve, kT + 70, 80);
    const TimeWindow window{kT, kT + 60};
    const chartdata::Rows rows = chartdata::RowsInView(curve, window);
    EXPECT_EQ(rows.first, 0);
    EXPECT_EQ(rows.last, 2);
    EXPECT_EQ(rows.count, 4);
    const chartdata::SeriesPoints points = FillSeries(curve, 4, window, false, 0);
    EXPECT_EQ(points.x, (std::vector<double>{0, 10, 30, 60}));
    EXPECT_EQ(points.y, (std::vector<double>{10, 20, 40, 70}));

    // A hidden curve gets no points at all.
    curve.SetHidden(true);
    EXPECT_EQ(FillSeries(curve, 4, window, false, 0).last, -1);
}

TEST(ChartDataTest, StepLinesBelowAHundredAndOneRowsGetAStepPointBeforeEachValue) {
    CCurve curve;
    for (int i = 0; i < 50; ++i)
        add(curve, kT + i, i % 2 ? 1.0 : 0.0);
    const TimeWindow window{kT, kT + 49};
    const int n = chartdata::ScatterPointCount({&curve}, window, true);
    EXPECT_EQ(n, 100);
    const chartdata::SeriesPoints points = FillSeries(curve, n, window, true, 0);
    EXPECT_EQ(points.last, 98);  // the first value, then a step point and a value for each other
    EXPECT_EQ(points.x[1], 1.0);
    EXPECT_EQ(points.y[1], 0.0);  // the previous value held to the next one's time
    EXPECT_EQ(points.y[2], 1.0);
    EXPECT_EQ(points.y[99], kNoValue);

    // With 101 rows the count is not doubled and no step points are made.
    CCurve longer;
    for (int i = 0; i < 101; ++i)
        add(longer, kT + i, i % 2);
    const TimeWindow wide{kT, kT + 100};
    EXPECT_EQ(chartdata::ScatterPointCount({&longer}, wide, true), 101);
    EXPECT_EQ(FillSeries(longer, 101, wide, true, 0).last, 100);
}

TEST(ChartDataTest, InvalidValuesBreakTheLineAndOlderValuesMarkWhereRepaintingStarts) {
    CCurve curve;
    add(curve, kT, 1);
    add(curve, kT + 10, 2, ValueStatus::CommError);
    add(curve, kT + 20, 3);
    add(curve, kT + 30, 4);
    const chartdata::SeriesPoints points = FillSeries(curve, 4, TimeWindow{kT, kT + 60}, false, kT + 30);
    EXPECT_EQ(points.y, (std::vector<double>{1, kNoValue, 3, 4}));
    EXPECT_EQ(points.x[1], kNoValue);
    // The newest value came at the last refresh: repainting starts at the point before it.
    EXPECT_EQ(points.firstNew, 2);
    EXPECT_EQ(points.last, 3);
}

TEST(ChartDataTest, CountsAndSamplesOfTheOtherGalleries) {
    CCurve curve;
    for (int i = 0; i < 10; ++i)
        add(curve, kT + 10 * i, i, i == 3 ? ValueStatus::NoNumber : ValueStatus::Good);
    EXPECT_EQ(chartdata::CountInView(curve, TimeWindow{kT + 10, kT + 40}), 4);
    EXPECT_EQ(chartdata::CountInView(curve, TimeWindow{kT + 11, kT + 39}), 2);
    EXPECT_EQ(chartdata::CountInView(curve, TimeWindow{kT - 100, kT - 1}), 0);
    EXPECT_EQ(chartdata::SampleAt(curve, kT + 35), 3.0);  // whatever its status
    EXPECT_EQ(chartdata::SampleAt(curve, kT - 1), kNoValue);
    EXPECT_TRUE(chartdata::HasValueInView(curve, TimeWindow{kT + 85, kT + 200}));
    EXPECT_FALSE(chartdata::HasValueInView(curve, TimeWindow{kT + 91, kT + 99}));
}

}  // namespace
