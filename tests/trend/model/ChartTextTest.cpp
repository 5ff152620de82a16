// The chart window's texts: time labels across midnight and at long spans,
// how many labels fit, the point information, curve labels and the export of
// the visible data.

#include <gtest/gtest.h>

#include "fixtures/TempDir.h"
#include "platform/intl/ShortDate.h"
#include "trend/model/ChartText.h"
#include "trend/model/Curve.h"
#include "trend/model/DateTimeFormat.h"

namespace {

constexpr int64_t kDay = 1709596800;  // 2024-03-05 00:00:00 UTC
constexpr int64_t kTen = kDay + 10 * 3600;

// UTC, and the regional short date dd.MM.yyyy.
class ChartTextTest : public ::testing::Test {
protected:
    ChartTextTest() : zone("TZ", "UTC"), windowsDir("QUILLMAR_WINDOWS_DIR", windows.path()) {
        tzset();
        intl::setSystemShortDate({});
        windows.write("Quillmar.ini", "[intl]\nsShortDate=dd.MM.yyyy\n");
        format.ReadIntlSettings();
    }
    ~ChartTextTest() override { tzset(); }

    std::vector<std::string> labels(TimeWindow window) const {
        std::vector<std::string> out;
        const int64_t step = charttext::LabelStep(window.Span());
        for (int i = 0; i < charttext::kLabelCount; ++i)
            out.push_back(charttext::FormatAxisLabel(window.start + i * step, window, format).text);
        return out;
    }

    fixtures::ScopedEnv zone;
    fixtures::TempDir windows;
    fixtures::ScopedEnv windowsDir;
    CDateTimeFormat format;
};

TEST_F(ChartTextTest, LabelsShowTheDateWhereADayBegins) {
    EXPECT_EQ(labels({kTen, kTen + 3600}),
              (std::vector<std::string>{"05.03.2024  10:00:00", "10:10:00", "10:20:00", "10:30:00", "10:40:00",
                                        "10:50:00", "11:00:00"}));
    // Across midnight the first label of the new day carries its date.
    const int64_t late = kDay + 23 * 3600 + 30 * 60;
    EXPECT_EQ(labels({late, late + 3600}),
              (std::vector<std::string>{"05.03.2024  23:30:00", "23:40:00", "23:50:00", "06.03.2024  00:00:00",
                                        "00:10:00", "00:20:00", "00:30:00"}));
    // Ten days still show times; eleven show dates alone.
    EXPECT_EQ(labels({kDay, kDay + 864000})[1], "06.03.2024  16:00:00");
    EXPECT_EQ(labels({kDay, kDay + 11 * 86400}),
              (std::vector<std::string>{"05.03.2024", "06.03.2024", "08.03.2024", "10.03.2024", "12.03.2024",
                                        "14.03.2024", "16.03.2024"}));
    const charttext::AxisLabel parts = charttext::FormatAxisLabel(kTen, {kTen, kTen + 3600}, format);
    EXPECT_EQ(parts.date, "05.03.2024");
    EXPECT_EQ(parts.time, "10:00:00");
    EXPECT_EQ(charttext::LabelStep(0), 6);
}

TEST_F(ChartTextTest, LabelSkip) {
    struct Case {
        int64_t widest, width;
        bool threeD;
        int angle;
        int skip;
    } cases[] = {
        {60, 1000, false, 0, 1},  // 7 x 60 fit in 1000
        {150, 1000, false, 0, 2},
        {300, 700, false, 0, 4},
        {60, 1000, true, 90, 2},   // side-on in 3D
        {60, 1000, true, 60, 1},   // the limits themselves are not side-on
        {60, 1000, true, 250, 2},
        {60, 0, false, 0, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(charttext::LabelSkip(c.widest, 3600, c.width, c.threeD, c.angle), c.skip) << c.widest << " " << c.width;
}

TEST_F(ChartTextTest, PointInformationAndCurveLabels) {
    CCurve pressure("PI201", "Pressure", "bar", CCurve::RightAxis);
    EXPECT_EQ(charttext::PointInfoText(kTen + 5, pressure, " 3.5", format),
              "Pressure\nTime: 10:00:05 Date: 05.03.2024\n 3.5 bar");
    EXPECT_EQ(charttext::CurveLabelText(pressure), "Pressure >");
    pressure.SetAxis(CCurve::LeftAxis);
    EXPECT_EQ(charttext::CurveLabelText(pressure), "< Pressure");
}

TEST_F(ChartTextTest, ExportIncludesTheNewestVisibleValue) {
    CCurve flow("FI100", "Flow", "m3/h", CCurve::LeftAxis);
    for (int i = 0; i < 12; ++i)
        flow.AddValue(CValue(kTen + 60 * i, 1.5 * i, i == 6 ? ValueStatus::CommError : ValueStatus::Good));
    CCurve later("TI300", "Later", "degC", CCurve::LeftAxis);  // no value in view
    later.AddValue(CValue(kTen + 3600, 20, ValueStatus::Good));
    // Value 4 is the last at or before the start, value 9 the last before the end.
    const TimeWindow window{kTen + 4 * 60 + 30, kTen + 9 * 60 + 30};
    const std::string text = charttext::ExportText({&flow, &later}, window, format);
    std::string expected =
        "Flow\t\t\tLater\t\t\t\r\n"
        "FI100\t\t\tTI300\t\t\t\r\n"
        "Date/Time\tm3/h\t QA\tDate/Time\tdegC\t QA\t\r\n";
    for (int i = 4; i <= 9; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "10:%02d:00", i);
        expected += std::string("05.03.2024 ") + time + "\t" + (i == 6 ? "" : CValue(0, 1.5 * i, 0).GetValueText(2)) +
                    "\t" + (i == 6 ? "? Comm" : "") + "\t\t\t\t\r\n";
    }
    EXPECT_EQ(text, expected);

    // Long texts and huge numbers do not cut the export.
    CCurve huge(std::string(300, 'N'), std::string(500, 'D'), "u", CCurve::LeftAxis);
    huge.AddValue(CValue(kTen, 1e300, ValueStatus::Good));
    const std::string big = charttext::ExportText({&huge}, TimeWindow{kTen, kTen + 60}, format);
    EXPECT_NE(big.find(std::string(500, 'D')), std::string::npos);
    const std::string hugeText = CValue(kTen, 1e300, ValueStatus::Good).GetValueText(2);
    EXPECT_GT(hugeText.size(), 300u);
    EXPECT_NE(big.find(hugeText), std::string::npos);
    EXPECT_EQ(big.substr(big.size() - 2), "\r\n");
}

}  // namespace
