#include "trend/model/ChartSettings.h"


#include "trend/model/SettingsArchive.h"

namespace chartcfg {

namespace {

constexpr ChartTitle kTitleOrder[] = {ChartTitle::Top, ChartTitle::Bottom, ChartTitle::Left, ChartTitle::Right};
constexpr ChartAxisValue kAxisOrder[] = {ChartAxisValue::MainMin,      ChartAxisValue::MainMax,
                                         ChartAxisValue::SecondaryMin, ChartAxisValue::SecondaryMax,
                                         ChartAxisValue::MainStep,     ChartAxisValue::SecondaryStep};
constexpr ChartMargin kMarginOrder[] = {ChartMargin::Right, ChartMargin::Bottom, ChartMargin::Left, ChartMargin::Top};

ChartBackground secondBackground(int32_t typeWord) {
    return typeWord & ChartType::ThreeD ? ChartBackground::Second3D : ChartBackground::Second2D;
}

// A stored per-series block: its count, then one long per series. The count
// is checked against the bytes left before anything is read into memory.
template <class Apply>
void loadSeriesBlock(CSettingsArchive& archive, int currentSeries, Apply apply) {
    int32_t count = 0;
    archive.ReadLong(count);
    if (count < 0 || static_cast<size_t>(count) > archive.GetRemaining() / 4)
        throw ArchiveError("a series count larger than the file");
    for (int32_t series = 0; series < count; ++series) {
        int32_t value = 0;
        archive.ReadLong(value);
        if (series < currentSeries)
            apply(series, value);
    }
}

template <class Read>
void saveSeriesBlock(CSettingsArchive& archive, int count, Read read) {
    archive.WriteLong(count);
    for (int series = 0; series < count; ++series)
        archive.WriteLong(read(series));
}

}  // namespace

void Save(CSettingsArchive& archive, const IChartProperties& chart) {
    const int32_t type = chart.GetTypeWord();
    const int count = chart.GetSeriesCount();
    archive.WriteLong(type & ChartType::GalleryMask).WriteLong(type);
    archive.WriteLong(chart.GetFlags()).WriteLong(chart.GetGrid());

    bool everyType = true;
    bool everyShape = true;
    for (int series = 0; series < count; ++series) {
        everyType = everyType && chart.GetSeriesType(series) >= 0;
        everyShape = everyShape && chart.GetSeriesShape(series) != -1;
    }
    archive.WriteInt(everyType ? 1 : 0);
    if (everyType)
        saveSeriesBlock(archive, count, [&](int s) { return chart.GetSeriesType(s) & kSeriesTypeMask; });
    archive.WriteLong(chart.GetColourScheme());
    archive.WriteInt(everyShape ? 1 : 0);
    if (everyShape)
        saveSeriesBlock(archive, count, [&](int s) { return chart.GetSeriesShape(s); });
    else
        archive.WriteLong(chart.GetChartShape());

    const std::optional<int32_t> angles = chart.GetViewAngles();
    archive.WriteInt((type & ChartType::ThreeD) && angles ? 1 : 0).WriteLong(angles.value_or(0));
    for (ChartTitle title : kTitleOrder)
        archive.WriteString(chart.GetTitle(title));
    archive.WriteDWord(chart.GetBackground(ChartBackground::First));
    archive.WriteDWord(chart.GetBackground(secondBackground(type)));
    for (ChartAxisValue which : kAxisOrder)
        archive.WriteDouble(chart.GetAxisValue(which));
    archive.WriteInt(chart.AreCurveLabelsShown() ? 1 : 0);
    for (ChartMargin margin : kMarginOrder)
        archive.WriteInt(chart.GetMargin(margin));
}

void Load(CSettingsArchive& archive, IChartProperties& chart, double version) {
    const bool seriesBlocks = version > 1.0;
    int32_t gallery = 0, type = 0, flags = 0, grid = 0;
    archive.ReadLong(gallery);
    chart.SetGallery(gallery);
    archive.ReadLong(type);
    type |= (chart.GetTypeWord() & ChartType::GalleryMask) | ChartType::Always;
    chart.ReplaceTypeWord(type);
    archive.ReadLong(flags);
    chart.SetFlags(flags);
    archive.ReadLong(grid);
    chart.SetGrid(grid);

    const int current = chart.GetSeriesCount();
    int32_t everyType = 0;
    archive.ReadInt(everyType);
    if (everyType == 1 && seriesBlocks)
        loadSeriesBlock(archive, current, [&](int s, int32_t value) { chart.SetSeriesType(s, value); });
    int32_t scheme = 0;
    archive.ReadLong(scheme);
    chart.SetColourScheme(scheme);
    int32_t everyShape = 0;
    archive.ReadInt(everyShape);
    // Any other flag is followed by neither.
    if (seriesBlocks && everyShape == 1) {
        loadSeriesBlock(archive, current, [&](int s, int32_t value) { chart.SetSeriesShape(s, value); });
    } else if (seriesBlocks && everyShape == 0) {
        int32_t shape = 0;
        archive.ReadLong(shape);
        chart.SetChartShape(shape);
    }

    int32_t anglesSet = 0, angles = 0;
    archive.ReadInt(anglesSet).ReadLong(angles);
    chart.SetViewAngles(anglesSet != 0 && angles > 0 ? std::optional<int32_t>(angles) : std::nullopt);
    for (ChartTitle title : kTitleOrder) {
        std::string text;
        archive.ReadString(text);
        chart.SetTitle(title, text);
    }
    uint32_t first = 0, second = 0;
    archive.ReadDWord(first);
    chart.SetBackground(ChartBackground::First, first);
    archive.ReadDWord(second);
    chart.SetBackground(secondBackground(type), second);
    for (ChartAxisValue which : kAxisOrder) {
        double value = 0.0;
        archive.ReadDouble(value);
        chart.SetAxisValue(which, value);
    }
    int32_t labels = 0;
    archive.ReadInt(labels);
    chart.ShowCurveLabels(labels != 0);
    for (ChartMargin margin : kMarginOrder) {
        int32_t pixels = 0;
        archive.ReadInt(pixels);
        chart.SetMargin(margin, pixels);
    }
}

}  // namespace chartcfg
