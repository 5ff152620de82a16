/*
 * Turns a model's margins, view angles and axis ranges into pixel positions, and picks the values
 * at which an axis is labelled. Mapping::compute needs the layout first, because it lays the X
 * axis and both Y axes over the front rectangle; in the 3D view Layout::project then shifts such a
 * pixel into the depth. axisStep, axisTicks and stepDecimals work on plain numbers, and a step
 * from the first suits the other two.
 */
#include "platform/chart/core/Geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/core/ChartModel.h"

namespace chart {

namespace {

constexpr int kMostTicks = 100;
constexpr double kTickTolerance = 1e-9;

// Clamped before rounding, since llround gives no defined result for a double beyond its range.
int64_t toPixel(double offset, int64_t first, int64_t length) {
    const double bounded = std::clamp(offset, -double(AxisMap::kReach), double(length + AxisMap::kReach));
    return first + std::llround(bounded);
}

double degrees(int32_t angles, int shift) { return double((angles >> shift) & 0xFFFF) * M_PI / 180.0; }

}  // namespace

AxisMap::AxisMap(double min, double max, int64_t first, int64_t length, bool upwards)
    : m_min(min), m_max(max), m_first(first), m_length(std::max<int64_t>(length, 1)), m_upwards(upwards) {
    // Negated so that a NaN enters the branch too; an empty or reversed range is replaced by one
    // reaching from min to min + 1.
    if (!(m_max > m_min) || !std::isfinite(m_max - m_min))
        m_max = m_min + 1.0;
}

int64_t AxisMap::pixel(double v) const {
    const double offset = (v - m_min) * double(m_length) / (m_max - m_min);
    // std::clamp would pass a NaN on to llround.
    if (std::isnan(offset))
        return m_first;
    // Rows count downwards, so an upward axis subtracts from its lower end: with 0 to 100 over 368
    // pixels from 62, the value 25 lies at 430 - 92 = 338.
    return m_upwards ? m_first + m_length - (toPixel(offset, 0, m_length)) : toPixel(offset, m_first, m_length);
}

double AxisMap::value(int64_t p) const {
    const double offset = m_upwards ? double(m_first + m_length - p) : double(p - m_first);
    return m_min + offset * (m_max - m_min) / double(m_length);
}

Layout Layout::compute(const Model& model, int64_t width, int64_t height) {
    Layout out;
    out.client = {0, 0, std::max<int64_t>(width, 1), std::max<int64_t>(height, 1)};
    const int64_t left = std::max(0, model.margin(Margin::Left));
    const int64_t right = std::max(0, model.margin(Margin::Right));
    const int64_t top = std::max(0, model.margin(Margin::Top));
    const int64_t bottom = std::max(0, model.margin(Margin::Bottom));
    out.plot = {left, top, std::max<int64_t>(out.client.width - left - right, 1),
                std::max<int64_t>(out.client.height - top - bottom, 1)};
    out.front = out.plot;
    if (!model.is3D())
        return out;
    const int32_t angles = model.effectiveViewAngles();
    // The depth reaches at most a quarter of the plot's shorter side. A 370 by 400 plot at the
    // default angles has reach 92.5, dx 80 and up 32, leaving a front of 290 by 368.
    const double reach = double(std::min(out.plot.width, out.plot.height)) / 4.0;
    const int64_t dx = std::llround(reach * std::cos(degrees(angles, 16)));
    const int64_t up = std::llround(reach * std::sin(degrees(angles, 0)));
    out.depth = {dx, -up};
    out.front.width = std::max<int64_t>(out.plot.width - std::abs(dx), 1);
    out.front.height = std::max<int64_t>(out.plot.height - std::abs(up), 1);
    // The back lies to the left here, so the front moves right to keep both inside the plot;
    // below, it moves down for a back that lies higher.
    if (dx < 0)
        out.front.left = out.plot.left - dx;
    if (up > 0)
        out.front.top = out.plot.top + up;
    return out;
}

PixelPoint Layout::project(PixelPoint p, double z) const {
    return {p.x + std::llround(z * double(depth.x)), p.y + std::llround(z * double(depth.y))};
}

Mapping Mapping::compute(const Model& model, int64_t width, int64_t height) {
    Mapping out;
    out.layout = Layout::compute(model, width, height);
    const PixelRect& f = out.layout.front;
    out.x = AxisMap(model.axisValue(AxisValue::XMin), model.axisValue(AxisValue::XMax), f.left, f.width, false);
    out.main = AxisMap(model.axisValue(AxisValue::MainMin), model.axisValue(AxisValue::MainMax), f.top, f.height, true);
    out.secondary = AxisMap(model.axisValue(AxisValue::SecondaryMin), model.axisValue(AxisValue::SecondaryMax), f.top,
                            f.height, true);
    return out;
}

double axisStep(double min, double max, double given) {
    const double range = max - min;
    if (!(range > 0) || !std::isfinite(range))
        return 1.0;
    if (given > 0 && range / given <= kMostTicks)
        return given;
    // An eighth of the range, rounded up to 1, 2, 5 or 10 times a power of ten: a range of 100
    // gives 12.5 and a step of 20, a range of 60 gives 7.5 and 10.
    const double raw = range / 8.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0})
        if (factor * magnitude >= raw)
            return factor * magnitude;
    return 10.0 * magnitude;
}

std::vector<double> axisTicks(double min, double max, double step) {
    std::vector<double> ticks;
    if (!(step > 0) || !(max >= min) || (max - min) / step > kMostTicks)
        return ticks;
    // Multiples by index, so that no error piles up from adding.
    const double first = std::ceil(min / step - kTickTolerance);
    for (double k = first;; k += 1.0) {
        const double tick = k * step;
        if (tick > max + step * kTickTolerance)
            break;
        // Also turns the -0.0 that ceil yields for a min between -step and 0 into a plain 0.
        ticks.push_back(std::abs(tick) < step * kTickTolerance ? 0.0 : tick);
    }
    return ticks;
}

// Adds decimals until the scaled step is whole to within a millionth of itself, stopping at 10:
// 0.25 becomes 2.5, then 25, so 2.
int stepDecimals(double step) {
    int decimals = 0;
    while (decimals < 10 && std::abs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) >
                                1e-6 * step * std::pow(10.0, decimals))
        ++decimals;
    return decimals;
}

}  // namespace chart
