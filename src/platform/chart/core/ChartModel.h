#pragma once
// What a chart holds: its properties by the meaning the program gives their
// codes, the values it keeps for codes it gives no meaning to (returned as
// they were set, so a settings file round-trips), and its data: per series
// and point a Y value and an X value, kNoValue where there is none.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/chart/core/Codes.h"

namespace chart {

// A pair of arguments the chart keeps for a code it only stores.
struct Stored {
    int32_t first = 0;
    int32_t second = 0;
    bool operator==(const Stored&) const = default;
};

class Model {
public:
    // Data transfers refuse more than this many points in all.
    static constexpr int64_t kMaxCells = int64_t(1) << 22;
    // Two angles in degrees: the elevation in the low, the rotation in the high 16 bits.
    static constexpr int32_t kDefaultViewAngles = 20 | 30 << 16;

    Model();

    int32_t typeWord() const { return m_type; }
    void setTypeWord(int32_t word) { m_type = word; }
    void addTypeBits(int32_t bits) { m_type |= bits; }
    void removeTypeBits(int32_t bits) { m_type &= ~bits; }
    int gallery() const { return m_type & type::GalleryMask; }
    void setGallery(int g) { m_type = (m_type & ~type::GalleryMask) | (g & type::GalleryMask); }
    bool is3D() const { return (m_type & type::ThreeD) != 0; }

    int32_t flags() const { return m_flags; }
    void setFlags(int32_t flags) { m_flags = flags; }
    bool stepLines() const { return (m_flags & flags::StepLines) != 0; }
    int32_t gridWord() const { return m_grid; }
    void setGridWord(int32_t grid) { m_grid = grid; }

    int32_t margin(Margin which) const { return m_margins[index(which)]; }
    void setMargin(Margin which, int32_t pixels) { m_margins[index(which)] = pixels; }
    const std::string& title(Title which) const { return m_titles[index(which)]; }
    void setTitle(Title which, std::string text) { m_titles[index(which)] = std::move(text); }
    // Colours are 0x00BBGGRR.
    uint32_t background(Background which) const { return m_backgrounds[backgroundIndex(which)]; }
    void setBackground(Background which, uint32_t colour) { m_backgrounds[backgroundIndex(which)] = colour; }
    // The explicit view angles; without them the 3D view uses kDefaultViewAngles.
    std::optional<int32_t> viewAngles() const { return m_viewAngles; }
    void setViewAngles(std::optional<int32_t> angles) { m_viewAngles = angles; }
    int32_t effectiveViewAngles() const { return m_viewAngles.value_or(kDefaultViewAngles); }
    uint32_t elementColour(Element which) const { return m_elementColours[index(which)]; }
    void setElementColour(Element which, uint32_t colour) { m_elementColours[index(which)] = colour; }

    double axisValue(AxisValue which) const { return m_axis[index(which)]; }
    void setAxisValue(AxisValue which, double value) { m_axis[index(which)] = value; }

    // The text of the balloon and the answer to an X-label request.
    const std::string& infoText() const { return m_infoText; }
    void setInfoText(std::string text) { m_infoText = std::move(text); }
    // Labels of the points in the sampled gallery; empty where none is set.
    std::string pointLabel(int point) const;
    void setPointLabel(int point, std::string text);

    // Codes the chart only keeps.
    int32_t colourScheme() const { return m_colourScheme; }
    void setColourScheme(int32_t scheme) { m_colourScheme = scheme; }
    int32_t chartShape() const { return m_chartShape; }
    void setChartShape(int32_t shape) { m_chartShape = shape; }
    int32_t toolbarMask() const { return m_toolbarMask; }
    void setToolbarMask(int32_t mask) { m_toolbarMask = mask; }
    int32_t toolWindowSize() const { return m_toolWindowSize; }
    void setToolWindowSize(int32_t size) { m_toolWindowSize = size; }
    Stored axisLabelOptions() const { return m_axisLabelOptions; }
    void setAxisLabelOptions(Stored value) { m_axisLabelOptions = value; }
    Stored toolbarStyle() const { return m_toolbarStyle; }
    void setToolbarStyle(Stored value) { m_toolbarStyle = value; }
    Stored galleryChoices() const { return m_galleryChoices; }
    void setGalleryChoices(Stored value) { m_galleryChoices = value; }
    Stored notificationTarget() const { return m_notificationTarget; }
    void setNotificationTarget(Stored value) { m_notificationTarget = value; }
    Stored legendDocking() const { return m_legendDocking; }
    void setLegendDocking(Stored value) { m_legendDocking = value; }

    // Series properties. They outlive a smaller data set; an index never
    // dimensioned reads the defaults and is not stored.
    int seriesCount() const { return m_series; }
    uint32_t seriesColour(int series) const;
    void setSeriesColour(int series, uint32_t colour);
    YAxis seriesAxis(int series) const;
    void setSeriesAxis(int series, YAxis axis);
    // A series below 0 puts every series on the axis.
    void setAllSeriesAxis(YAxis axis);
    bool anySeriesOnSecondary() const;
    const std::string& seriesLegend(int series) const;
    void setSeriesLegend(int series, std::string text);
    // -1 where the series has none.
    int32_t seriesType(int series) const;
    void setSeriesType(int series, int32_t type);
    int32_t seriesShape(int series) const;
    void setSeriesShape(int series, int32_t shape);

    // Data. Opening either set with other dimensions re-dimensions both and
    // clears them; with the same dimensions only the set opened is cleared. False for
    // dimensions below one or beyond kMaxCells, which leave the data as it was.
    bool openData(DataKind kind, int series, int points);
    int pointCount() const { return m_points; }
    // Outside the data: ignored, and kNoValue read.
    void setValue(int series, int point, double value);
    void setXValue(int series, int point, double value);
    double value(int series, int point) const;
    double xValue(int series, int point) const;

private:
    struct SeriesProperties {
        uint32_t colour = 0;
        YAxis axis = YAxis::Main;
        std::string legend;
        int32_t type = -1;
        int32_t shape = -1;
    };

    template <class E>
    static size_t index(E which) { return static_cast<size_t>(which); }
    static size_t backgroundIndex(Background which) { return static_cast<size_t>(which) - 26; }
    bool inData(int series, int point) const;
    size_t cell(int series, int point) const { return size_t(series) * size_t(m_points) + size_t(point); }
    SeriesProperties* seriesAt(int series);
    const SeriesProperties& seriesOr(int series) const;

    int32_t m_type = gallery::Scatter | type::Always;
    int32_t m_flags = 0;
    int32_t m_grid = grid::Horizontal | grid::Vertical;
    std::array<int32_t, kMarginCount> m_margins;
    std::array<std::string, kTitleCount> m_titles;
    std::array<uint32_t, 3> m_backgrounds;
    std::optional<int32_t> m_viewAngles;
    std::array<uint32_t, kElementCount> m_elementColours{};
    std::array<double, kAxisValueCount> m_axis{};
    std::string m_infoText;
    std::vector<std::string> m_pointLabels;
    int32_t m_colourScheme = 0;
    int32_t m_chartShape = 0;
    int32_t m_toolbarMask = 0;
    int32_t m_toolWindowSize = 0;
    Stored m_axisLabelOptions, m_toolbarStyle, m_galleryChoices, m_notificationTarget, m_legendDocking;

    // Dimensioned to one series of one point by the constructor.
    int m_series = 0;
    int m_points = 0;
    std::vector<SeriesProperties> m_seriesProperties;
    std::vector<double> m_values;
    std::vector<double> m_xValues;
};

}  // namespace chart
