// The chart's data and series properties across re-dimensioning.

#include <gtest/gtest.h>

#include "platform/chart/core/ChartModel.h"

namespace {

using chart::DataKind;
using chart::kNoValue;

TEST(ChartModelTest, OpeningDataClearsWhatItOpens) {
    chart::Model model;
    EXPECT_EQ(model.seriesCount(), 1);  // never none
    ASSERT_TRUE(model.openData(DataKind::Values, 2, 3));
    model.setValue(1, 2, 5.0);
    model.setXValue(1, 2, 7.0);
    ASSERT_TRUE(model.openData(DataKind::XValues, 2, 3));  // same dimensions: the X values only
    EXPECT_EQ(model.value(1, 2), 5.0);
    EXPECT_EQ(model.xValue(1, 2), kNoValue);
    model.setXValue(1, 2, 7.0);
    ASSERT_TRUE(model.openData(DataKind::Values, 2, 3));
    EXPECT_EQ(model.value(1, 2), kNoValue);
    EXPECT_EQ(model.xValue(1, 2), 7.0);
    ASSERT_TRUE(model.openData(DataKind::XValues, 2, 4));  // other dimensions: both
    EXPECT_EQ(model.xValue(1, 2), kNoValue);
    EXPECT_EQ(model.pointCount(), 4);

    // Outside the data nothing is stored and nothing is read.
    model.setValue(2, 0, 1.0);
    model.setValue(0, 4, 1.0);
    model.setValue(-1, 0, 1.0);
    EXPECT_EQ(model.value(2, 0), kNoValue);
    EXPECT_EQ(model.value(0, -1), kNoValue);

    // Refused dimensions leave the data as it was.
    model.setValue(0, 0, 3.0);
    EXPECT_FALSE(model.openData(DataKind::Values, 0, 5));
    EXPECT_FALSE(model.openData(DataKind::Values, 1 << 12, 1 << 12));
    EXPECT_EQ(model.value(0, 0), 3.0);
    EXPECT_EQ(model.seriesCount(), 2);
}

TEST(ChartModelTest, SeriesKeepTheirPropertiesWhileFewerAreShown) {
    chart::Model model;
    model.openData(DataKind::Values, 3, 1);
    model.setSeriesColour(2, 0x00123456);
    model.setSeriesAxis(2, chart::YAxis::Secondary);
    EXPECT_TRUE(model.anySeriesOnSecondary());
    model.openData(DataKind::Values, 1, 3);  // the count view: one series
    EXPECT_FALSE(model.anySeriesOnSecondary());
    EXPECT_EQ(model.seriesColour(2), 0x00123456u);  // still colours bar 2
    model.openData(DataKind::Values, 3, 10);
    EXPECT_EQ(model.seriesAxis(2), chart::YAxis::Secondary);
    EXPECT_EQ(model.seriesType(2), -1);
    EXPECT_EQ(model.seriesShape(2), -1);
    model.setAllSeriesAxis(chart::YAxis::Main);
    EXPECT_FALSE(model.anySeriesOnSecondary());
    // Point labels go with the points.
    model.setPointLabel(9, "last");
    model.openData(DataKind::Values, 3, 5);
    EXPECT_EQ(model.pointLabel(9), "");
}

}  // namespace
