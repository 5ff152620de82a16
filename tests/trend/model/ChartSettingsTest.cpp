// Chart.cfg: the field layout byte for byte, a round trip through a chart,
// per-series blocks of another series count, the shape block field 7 calls
// for, the version rule, and the element fonts of the settings file.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Bytes.h"
#include "fixtures/TempDir.h"
#include "platform/ini/AppProfile.h"
#include "trend/model/ChartFonts.h"
#include "trend/model/ChartSettings.h"
#include "trend/model/SettingsArchive.h"

namespace {

// A chart that keeps every property as a plain field.
struct FakeChart : IChartProperties {
    explicit FakeChart(int series = 1) : types(series, -1), shapes(series, -1) {}

    int32_t GetTypeWord() const override { return type; }
    void SetGallery(int32_t gallery) override {
        type = (type & ~ChartType::GalleryMask) | (gallery & ChartType::GalleryMask);
    }
    void ReplaceTypeWord(int32_t word) override { type = word; }
    int32_t GetFlags() const override { return flags; }
    void SetFlags(int32_t value) override { flags = value; }
    int32_t GetGrid() const override { return grid; }
    void SetGrid(int32_t value) override { grid = value; }
    int32_t GetColourScheme() const override { return scheme; }
    void SetColourScheme(int32_t value) override { scheme = value; }
    int GetSeriesCount() const override { return static_cast<int>(types.size()); }
    int32_t GetSeriesType(int s) const override { return types[size_t(s)]; }
    void SetSeriesType(int s, int32_t value) override { types[size_t(s)] = value; }
    int32_t GetSeriesShape(int s) const override { return shapes[size_t(s)]; }
    void SetSeriesShape(int s, int32_t value) override { shapes[size_t(s)] = value; }
    int32_t GetChartShape() const override { return chartShape; }
    void SetChartShape(int32_t value) override { chartShape = value; }
    std::optional<int32_t> GetViewAngles() const override { return angles; }
    void SetViewAngles(std::optional<int32_t> value) override { angles = value; }
    std::string GetTitle(ChartTitle t) const override { return titles.count(t) ? titles.at(t) : ""; }
    void SetTitle(ChartTitle t, const std::string& text) override { titles[t] = text; }
    uint32_t GetBackground(ChartBackground b) const override { return backgrounds.count(b) ? backgrounds.at(b) : 0; }
    void SetBackground(ChartBackground b, uint32_t colour) override { backgrounds[b] = colour; }
    double GetAxisValue(ChartAxisValue a) const override { return axes.count(a) ? axes.at(a) : 0.0; }
    void SetAxisValue(ChartAxisValue a, double value) override { axes[a] = value; }
    bool AreCurveLabelsShown() const override { return labels; }
    void ShowCurveLabels(bool shown) override { labels = shown; }
    int32_t GetMargin(ChartMargin m) const override { return margins.count(m) ? margins.at(m) : 0; }
    void SetMargin(ChartMargin m, int32_t pixels) override { margins[m] = pixels; }

    int32_t type = 8 | ChartType::Always;
    int32_t flags = 0, grid = 3, scheme = 0, chartShape = 0;
    std::vector<int32_t> types, shapes;
    std::optional<int32_t> angles;
    std::map<ChartTitle, std::string> titles;
    std::map<ChartBackground, uint32_t> backgrounds;
    std::map<ChartAxisValue, double> axes;
    bool labels = false;
    std::map<ChartMargin, int32_t> margins;
};

// A 3D chart of three series, every field set apart from its neighbours.
FakeChart decorated() {
    FakeChart chart(3);
    chart.type = 8 | ChartType::ThreeD | ChartType::Always | 0x01C80000;
    chart.flags = 1;
    chart.grid = 5;
    chart.scheme = 2;
    chart.types = {0x7FFFFFFF, 4, 0};
    chart.shapes = {1, 2, 3};
    chart.angles = 30 | 60 << 16;
    chart.titles = {{ChartTitle::Top, "top"}, {ChartTitle::Bottom, "bottom"}, {ChartTitle::Left, "left"},
                    {ChartTitle::Right, "right"}};
    chart.backgrounds = {{ChartBackground::First, 0x00101010}, {ChartBackground::Second2D, 0x00202020},
                         {ChartBackground::Second3D, 0x00303030}};
    chart.axes = {{ChartAxisValue::MainMin, -10},   {ChartAxisValue::MainMax, 90},
                  {ChartAxisValue::SecondaryMin, 1}, {ChartAxisValue::SecondaryMax, 2},
                  {ChartAxisValue::MainStep, 10},   {ChartAxisValue::SecondaryStep, 0.5}};
    chart.labels = true;
    chart.margins = {{ChartMargin::Right, 11}, {ChartMargin::Bottom, 22}, {ChartMargin::Left, 33},
                     {ChartMargin::Top, 44}};
    return chart;
}

std::string saved(const FakeChart& chart) {
    CSettingsArchive archive;
    chartcfg::Save(archive, chart);
    return archive.GetBytes();
}

using bytes::le32;
using bytes::le64;
using bytes::shortString;

TEST(ChartSettingsTest, FieldsInTheirOrder) {
    const int32_t type = 8 | ChartType::ThreeD | ChartType::Always | 0x01C80000;
    const std::string expected =
        le32(8) + le32(type) + le32(1) + le32(5) +                           // gallery, type, flags, grid
        le32(1) + le32(3) + le32(0x06A0400F) + le32(4) + le32(0) +           // per-series types, masked
        le32(2) +                                                            // colour scheme
        le32(1) + le32(3) + le32(1) + le32(2) + le32(3) +                    // per-series shapes
        le32(1) + le32(30 | 60 << 16) +                                      // 3D angles
        shortString("top") + shortString("bottom") + shortString("left") + shortString("right") +
        le32(0x00101010) + le32(0x00303030) +                                // backgrounds: 3D
        le64(-10) + le64(90) + le64(1) + le64(2) + le64(10) + le64(0.5) +    // main, secondary, steps
        le32(1) + le32(11) + le32(22) + le32(33) + le32(44);                 // labels, margins
    EXPECT_EQ(saved(decorated()), expected);

    // Without per-series values and angles: the chart-wide shape, no angles,
    // the 2D background.
    FakeChart plain(2);
    plain.types = {0, -1};
    plain.shapes = {4, -1};
    plain.chartShape = 9;
    plain.angles = 45;  // set, but not a 3D chart
    const std::string head = le32(8) + le32(plain.type) + le32(0) + le32(3) + le32(0) + le32(0) + le32(0) + le32(9) +
                             le32(0) + le32(45) + std::string(4, '\0');
    const std::string bytes = saved(plain);
    EXPECT_EQ(bytes.substr(0, head.size()), head);
}

TEST(ChartSettingsTest, RoundTripThroughAChart) {
    const FakeChart original = decorated();
    const std::string file = saved(original);
    FakeChart loaded(3);
    CSettingsArchive in(file);
    chartcfg::Load(in, loaded, chartcfg::kVersion);
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(loaded.type, original.type);
    EXPECT_EQ(loaded.types, (std::vector<int32_t>{0x06A0400F, 4, 0}));
    EXPECT_EQ(loaded.shapes, original.shapes);
    EXPECT_EQ(loaded.angles, original.angles);
    EXPECT_EQ(loaded.titles, original.titles);
    EXPECT_EQ(loaded.backgrounds.at(ChartBackground::Second3D), 0x00303030u);
    EXPECT_EQ(loaded.backgrounds.count(ChartBackground::Second2D), 0u);
    EXPECT_EQ(loaded.axes, original.axes);
    EXPECT_TRUE(loaded.labels);
    EXPECT_EQ(loaded.margins, original.margins);
    EXPECT_EQ(saved(loaded), file);
}

TEST(ChartSettingsTest, MoreStoredSeriesThanTheChartHasAreReadAndDropped) {
    FakeChart wide(5);
    wide.types = {1, 2, 3, 4, 5};
    wide.shapes = {6, 7, 8, 9, 10};
    wide.titles[ChartTitle::Top] = "after the blocks";
    wide.margins[ChartMargin::Top] = 99;
    const std::string file = saved(wide);
    FakeChart narrow(2);
    CSettingsArchive in(file);
    chartcfg::Load(in, narrow, chartcfg::kVersion);
    EXPECT_EQ(narrow.types, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(narrow.shapes, (std::vector<int32_t>{6, 7}));
    EXPECT_EQ(narrow.titles[ChartTitle::Top], "after the blocks");
    EXPECT_EQ(narrow.margins[ChartMargin::Top], 99);
    EXPECT_EQ(in.GetRemaining(), 0u);

    // Fewer stored than the chart has: the others keep theirs.
    FakeChart wider(7);
    CSettingsArchive again(file);
    chartcfg::Load(again, wider, chartcfg::kVersion);
    EXPECT_EQ(wider.types, (std::vector<int32_t>{1, 2, 3, 4, 5, -1, -1}));
}

TEST(ChartSettingsTest, UpToVersionOneThePerSeriesBlocksAreNotRead) {
    // A file of the older layout: the flags of fields 5 and 7, but no blocks.
    const std::string old = le32(2) + le32(2) + le32(0) + le32(3) + le32(1) + le32(4) + le32(1) + le32(0) + le32(0) +
                            shortString("T") + shortString("") + shortString("") + shortString("") + le32(1) +
                            le32(2) + std::string(6 * 8, '\0') + le32(0) + le32(1) + le32(2) + le32(3) + le32(4);
    FakeChart chart(2);
    CSettingsArchive in(old);
    chartcfg::Load(in, chart, 1.0);
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(chart.scheme, 4);
    EXPECT_EQ(chart.types, (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(chart.titles[ChartTitle::Top], "T");
    EXPECT_EQ(chart.type, 2 | ChartType::Always);
    EXPECT_FALSE(chart.angles);
    EXPECT_EQ(chart.margins[ChartMargin::Top], 4);
}

TEST(ChartSettingsTest, FieldSevenDecidesWhetherTheShapesOrTheChartShapeFollow) {
    struct Case {
        const char* name;
        int32_t everyShape;  // field 7
        std::string block;   // what follows it
        std::vector<int32_t> shapes;
        int32_t chartShape;
    } cases[] = {
        {"0: the chart-wide shape", 0, le32(9), {-1, -1}, 9},
        {"1: a shape per series", 1, le32(2) + le32(6) + le32(7), {6, 7}, 0},
        {"2: neither", 2, "", {-1, -1}, 0},
        {"-1: neither", -1, "", {-1, -1}, 0},
    };
    for (const Case& c : cases) {
        const std::string file = le32(8) + le32(8) + le32(0) + le32(3) + le32(0) + le32(4) + le32(c.everyShape) +
                                 c.block + le32(0) + le32(0) + shortString("T") + shortString("") + shortString("") +
                                 shortString("") + le32(1) + le32(2) + std::string(6 * 8, '\0') + le32(0) + le32(1) +
                                 le32(2) + le32(3) + le32(4);
        FakeChart chart(2);
        CSettingsArchive in(file);
        chartcfg::Load(in, chart, chartcfg::kVersion);
        EXPECT_EQ(in.GetRemaining(), 0u) << c.name;
        EXPECT_EQ(chart.shapes, c.shapes) << c.name;
        EXPECT_EQ(chart.chartShape, c.chartShape) << c.name;
        EXPECT_EQ(chart.titles[ChartTitle::Top], "T") << c.name;
        EXPECT_EQ(chart.margins[ChartMargin::Top], 4) << c.name;
    }
}

TEST(ChartSettingsTest, DamagedFilesStopTheLoad) {
    std::string file = saved(decorated());
    // A series count that the bytes cannot hold is refused before its values.
    std::string hostile = file;
    hostile.replace(20, 4, le32(0x40000000));
    FakeChart chart(3);
    CSettingsArchive in(hostile);
    EXPECT_THROW(chartcfg::Load(in, chart, chartcfg::kVersion), ArchiveError);
    EXPECT_EQ(chart.grid, 5);  // what came before stays applied

    CSettingsArchive cut(std::string_view(file).substr(0, file.size() - 2));
    FakeChart other(3);
    EXPECT_THROW(chartcfg::Load(cut, other, chartcfg::kVersion), ArchiveError);
    EXPECT_EQ(other.titles[ChartTitle::Right], "right");
}

TEST(ChartFontsTest, ElementFontsFromTheSettingsFile) {
    fixtures::TempDir dir;
    const std::string face40(40, 'F');
    dir.write("Quillmar.ini", "[XAxis]\nLFHeight=-13\nLFWeight=700\nLFItalic=257\nLFFaceName=" + face40 +
                                  "\nTextColor=255\n[YAxis]\n[Legend]\nLFFaceName=DejaVu Sans\nLFPitchAndFamily=x\n");
    const ini::AppProfile profile(dir.file("Quillmar.ini"));

    const ChartElementFont defaults;
    EXPECT_EQ(LoadChartElementFont(profile, int(ChartElement::YAxis)), defaults);  // a section without keys
    EXPECT_EQ(defaults.faceName, "Arial");
    EXPECT_EQ(defaults.weight, 400);
    EXPECT_EQ(defaults.pitchAndFamily, 2);
    EXPECT_EQ(defaults.textColor, 0u);

    const ChartElementFont axis = LoadChartElementFont(profile, int(ChartElement::XAxis));
    EXPECT_EQ(axis.height, -13);
    EXPECT_EQ(axis.weight, 700);
    EXPECT_EQ(axis.italic, 1);  // the low byte
    EXPECT_EQ(axis.faceName, face40.substr(0, 31));
    EXPECT_EQ(axis.textColor, 255u);

    const ChartElementFont legend = LoadChartElementFont(profile, int(ChartElement::Legend));
    EXPECT_EQ(legend.faceName, "DejaVu Sans");
    EXPECT_EQ(legend.pitchAndFamily, 0);  // no number

    EXPECT_EQ(LoadChartElementFont(profile, 7), defaults);
    EXPECT_FALSE(ChartElementSection(9));
    const char* sections[] = {"BottomTitle", "TopTitle", "LeftTitle", "RightTitle", "XAxis",
                              "YAxis",       "PointNames", "Values",  "Scrollbar",  "Legend"};
    int i = 0;
    for (ChartElement element : kChartElements)
        EXPECT_EQ(ChartElementSection(int(element)), sections[i++]);
}

}  // namespace
