#pragma once
// The chart settings file "Chart.cfg": the look of the chart (gallery, type
// bits, grid, colours, 3D angles, titles, axis ranges, margins, curve labels),
// written and read field by field through a settings archive in binary mode.
// The fields come from and go to the chart window through IChartProperties,
// by the meaning the charting component gives its property codes; values the
// program does not interpret are stored as the component reports them.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/chart/core/Codes.h"

class CSettingsArchive;

// The chart's own numbers: type-word bits, title, margin and background
// indices, axis parameters.
namespace ChartType = chart::type;
using ChartTitle = chart::Title;
using ChartMargin = chart::Margin;
using ChartBackground = chart::Background;
using ChartAxisValue = chart::AxisValue;

// The parts of a per-series type (code 85) that the file keeps.
inline constexpr int32_t kSeriesTypeMask = 0x06A0400F;

// What the chart window offers the settings file. Setters apply at once.
class IChartProperties {
public:
    virtual ~IChartProperties() = default;

    // The type word (code 1); its low 4 bits are the gallery.
    virtual int32_t GetTypeWord() const = 0;
    virtual void SetGallery(int32_t gallery) = 0;
    virtual void ReplaceTypeWord(int32_t word) = 0;
    // The flags word (code 105; bit 0x01 step lines).
    virtual int32_t GetFlags() const = 0;
    virtual void SetFlags(int32_t flags) = 0;
    virtual int32_t GetGrid() const = 0;  // code 8
    virtual void SetGrid(int32_t grid) = 0;
    virtual int32_t GetColourScheme() const = 0;  // code 6
    virtual void SetColourScheme(int32_t scheme) = 0;

    // Code 69; never 0: a chart without curves keeps a dummy series.
    virtual int GetSeriesCount() const = 0;
    // Per-series type (code 85): below 0 when the series has none.
    virtual int32_t GetSeriesType(int series) const = 0;
    virtual void SetSeriesType(int series, int32_t type) = 0;
    // Per-series shape (code 86): -1 when the series has none.
    virtual int32_t GetSeriesShape(int series) const = 0;
    virtual void SetSeriesShape(int series, int32_t shape) = 0;
    virtual int32_t GetChartShape() const = 0;  // code 84
    virtual void SetChartShape(int32_t shape) = 0;

    // The explicit 3D view angles (code 14): the first angle in the low 16
    // bits, the second in the high 16 bits, in degrees; none when switched off.
    virtual std::optional<int32_t> GetViewAngles() const = 0;
    virtual void SetViewAngles(std::optional<int32_t> angles) = 0;

    virtual std::string GetTitle(ChartTitle title) const = 0;
    virtual void SetTitle(ChartTitle title, const std::string& text) = 0;
    // Colours 0x00BBGGRR.
    virtual uint32_t GetBackground(ChartBackground background) const = 0;
    virtual void SetBackground(ChartBackground background, uint32_t colour) = 0;
    virtual double GetAxisValue(ChartAxisValue which) const = 0;
    virtual void SetAxisValue(ChartAxisValue which, double value) = 0;
    // The chart window's own curve labels; showing them redraws the data.
    virtual bool AreCurveLabelsShown() const = 0;
    virtual void ShowCurveLabels(bool shown) = 0;
    virtual int32_t GetMargin(ChartMargin margin) const = 0;
    virtual void SetMargin(ChartMargin margin, int32_t pixels) = 0;
};

namespace chartcfg {

inline constexpr const char* kFileName = "Chart.cfg";
// The version a Trend/Watch view loads with; up to 1.0 the per-series blocks
// were not written.
inline constexpr double kVersion = 1.1;

void Save(CSettingsArchive& archive, const IChartProperties& chart);
// Applies each field as it is read, so what came before a failure stays
// applied. Per-series values beyond the chart's current series are read and
// dropped. Throws ArchiveError when the bytes end early or a stored series
// count exceeds what is left.
void Load(CSettingsArchive& archive, IChartProperties& chart, double version);

}  // namespace chartcfg
