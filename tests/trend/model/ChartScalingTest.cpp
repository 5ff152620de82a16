// Rounding the Y axis bounds: the step of a range, and multiples judged with
// a tolerance where binary floating point would misjudge them.

#include <gtest/gtest.h>

#include "trend/model/ChartScaling.h"

namespace {

using chartscale::RoundDown;
using chartscale::RoundUp;

TEST(ChartScalingTest, TheStepFollowsTheRange) {
    const std::pair<double, double> cases[] = {{0.999, 0.1}, {1, 1}, {9.99, 1}, {10, 5}, {49.9, 5}, {50, 10},
                                               {499, 10},    {500, 50}, {999, 50}, {1000, 100}, {1e9, 100}};
    for (const auto& [range, step] : cases)
        EXPECT_DOUBLE_EQ(chartscale::Step(range), step) << range;
}

TEST(ChartScalingTest, RoundingDownAndUp) {
    struct Case {
        double v, lo, hi, down, up;
    } cases[] = {
        {25, 0, 30, 20, 25},          // a multiple: strictly below, and itself above
        {-2.5, -3, 1, -3, 0},         // below 0: at or below; up from below 0 is 0
        {-1, -3, 1, -1, 0},
        {0, -3, 1, 0, 0},
        {0.9, 0, 0.9, 0.8, 0.9},      // 0.9 / 0.1 is 9.000000000000002
        {0.3, 0, 0.5, 0.2, 0.3},      // 0.3 / 0.1 is 2.9999999999999996
        {0.1 + 0.2, 0, 0.5, 0.2, 0.3},  // 0.30000000000000004 is still 0.3
        {0.7, 0, 0.9, 0.6, 0.7},
        {0.05, 0, 0.5, 0, 0.1},       // never below 0 from above it
        {-0.3, -0.5, 0, -0.3, 0},
        {999, 0, 999, 950, 1000},
        {1234, 0, 1234, 1200, 1300},
        {100, 0, 100, 90, 100},
        {7.25, 0, 7.25, 7, 8},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(RoundDown(c.v, c.lo, c.hi), c.down) << c.v << " in " << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(RoundUp(c.v, c.lo, c.hi), c.up) << c.v << " in " << c.lo << ".." << c.hi;
    }
}

}  // namespace
