/*
 * Keeps the chart's data and series properties within bounds. openData sets m_series and m_points,
 * which size both value arrays and which inData checks before a cell is read or written, so values
 * set outside the dimensions last opened are dropped. Series properties have a bound of their own:
 * seriesAt for writing and seriesOr for reading go by the length of m_seriesProperties, which
 * grows in openData and never shrinks.
 */
#include "platform/chart/core/ChartModel.h"

#include <algorithm>
#include <iterator>

namespace chart {

namespace {

// Colours of series the program has not coloured yet: bright on the dark plot.
constexpr uint32_t kPalette[] = {0x00FFFF00, 0x0000FFFF, 0x0000FF00, 0x00FF00FF, 0x000080FF,
                                 0x00FFFFFF, 0x00FF8080, 0x0080FF80, 0x008080FF, 0x00C0C0C0};
constexpr int32_t kDefaultMargins[kMarginCount] = {60, 60, 30, 45};  // left, right, top, bottom
// In the order of Background, whose codes start at 26; backgroundIndex subtracts that.
constexpr uint32_t kDefaultBackgrounds[3] = {0x00C0C0C0, 0x00202020, 0x00303030};

}  // namespace

// m_margins and m_backgrounds have no initialisers, so both copies are needed. The axis steps stay
// 0, which axisStep treats as none given.
Model::Model() {
    std::copy(std::begin(kDefaultMargins), std::end(kDefaultMargins), m_margins.begin());
    std::copy(std::begin(kDefaultBackgrounds), std::end(kDefaultBackgrounds), m_backgrounds.begin());
    m_axis[index(AxisValue::MainMax)] = 100.0;
    m_axis[index(AxisValue::XMax)] = 60.0;
    m_axis[index(AxisValue::SecondaryMax)] = 100.0;
    // The dimensions are still 0, so this takes openData's full path and creates the first series'
    // properties too.
    openData(DataKind::Values, 1, 1);
}

std::string Model::pointLabel(int point) const {
    return point >= 0 && size_t(point) < m_pointLabels.size() ? m_pointLabels[size_t(point)] : std::string();
}

void Model::setPointLabel(int point, std::string text) {
    if (point < 0 || point >= m_points)
        return;
    if (m_pointLabels.size() <= size_t(point))
        m_pointLabels.resize(size_t(point) + 1);
    m_pointLabels[size_t(point)] = std::move(text);
}

Model::SeriesProperties* Model::seriesAt(int series) {
    return series >= 0 && size_t(series) < m_seriesProperties.size() ? &m_seriesProperties[size_t(series)] : nullptr;
}

// One shared default object, so that seriesLegend can return a reference for an unknown index as
// well.
const Model::SeriesProperties& Model::seriesOr(int series) const {
    static const SeriesProperties none;
    return series >= 0 && size_t(series) < m_seriesProperties.size() ? m_seriesProperties[size_t(series)] : none;
}

uint32_t Model::seriesColour(int series) const { return seriesOr(series).colour; }
void Model::setSeriesColour(int series, uint32_t colour) {
    if (SeriesProperties* s = seriesAt(series))
        s->colour = colour;
}
YAxis Model::seriesAxis(int series) const { return seriesOr(series).axis; }
void Model::setSeriesAxis(int series, YAxis axis) {
    if (SeriesProperties* s = seriesAt(series))
        s->axis = axis;
}
void Model::setAllSeriesAxis(YAxis axis) {
    for (SeriesProperties& s : m_seriesProperties)
        s.axis = axis;
}
// Goes up to m_series, not the vector's length: a series left out by a smaller data set does not
// count.
bool Model::anySeriesOnSecondary() const {
    for (int s = 0; s < m_series; ++s)
        if (m_seriesProperties[size_t(s)].axis == YAxis::Secondary)
            return true;
    return false;
}
const std::string& Model::seriesLegend(int series) const { return seriesOr(series).legend; }
void Model::setSeriesLegend(int series, std::string text) {
    if (SeriesProperties* s = seriesAt(series))
        s->legend = std::move(text);
}
int32_t Model::seriesType(int series) const { return seriesOr(series).type; }
void Model::setSeriesType(int series, int32_t value) {
    if (SeriesProperties* s = seriesAt(series))
        s->type = value;
}
int32_t Model::seriesShape(int series) const { return seriesOr(series).shape; }
void Model::setSeriesShape(int series, int32_t shape) {
    if (SeriesProperties* s = seriesAt(series))
        s->shape = shape;
}

bool Model::openData(DataKind kind, int series, int points) {
    // Widened before multiplying, as 65536 series of 65536 points would overflow an int. Exactly
    // 4194304 cells are still accepted.
    if (series < 1 || points < 1 || int64_t(series) * points > kMaxCells)
        return false;
    const size_t cells = size_t(series) * size_t(points);
    // Lets Values and XValues be opened and filled one after the other without the second call
    // wiping the first.
    if (series == m_series && points == m_points) {
        (kind == DataKind::Values ? m_values : m_xValues).assign(cells, kNoValue);
        return true;
    }
    // Properties outlive a smaller data set, so that a series keeps its colour
    // and axis while another gallery shows fewer.
    for (size_t s = m_seriesProperties.size(); s < size_t(series); ++s)
        m_seriesProperties.push_back({kPalette[s % std::size(kPalette)], YAxis::Main, {}, -1, -1});
    // cell() uses m_points as the row length, so a new point count moves the cells and both arrays
    // are refilled. With 3 points, point 2 of series 1 is cell 5.
    m_series = series;
    m_points = points;
    m_values.assign(cells, kNoValue);
    m_xValues.assign(cells, kNoValue);
    // Labels cut off here do not come back when the point count grows again.
    if (m_pointLabels.size() > size_t(points))
        m_pointLabels.resize(size_t(points));
    return true;
}

bool Model::inData(int series, int point) const {
    return series >= 0 && series < m_series && point >= 0 && point < m_points;
}

void Model::setValue(int series, int point, double v) {
    if (inData(series, point))
        m_values[cell(series, point)] = v;
}

void Model::setXValue(int series, int point, double v) {
    if (inData(series, point))
        m_xValues[cell(series, point)] = v;
}

double Model::value(int series, int point) const { return inData(series, point) ? m_values[cell(series, point)] : kNoValue; }

double Model::xValue(int series, int point) const {
    return inData(series, point) ? m_xValues[cell(series, point)] : kNoValue;
}

}  // namespace chart
