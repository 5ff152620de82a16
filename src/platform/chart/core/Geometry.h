#pragma once
// Where a chart draws: the plot area inside the margins, the front face and
// depth of the 3D view, the mapping between values and pixels on each axis,
// and the steps at which axes are labelled. Pixels are int64; a value far off
// the axis lands a bounded distance beyond the plot, so that no coordinate
// overflows on its way to the painter.

#include <cstdint>
#include <vector>

#include "platform/chart/core/Codes.h"

namespace chart {

class Model;

struct PixelPoint {
    int64_t x = 0;
    int64_t y = 0;
    bool operator==(const PixelPoint&) const = default;
};

struct PixelRect {
    int64_t left = 0;
    int64_t top = 0;
    int64_t width = 0;
    int64_t height = 0;
    int64_t right() const { return left + width; }
    int64_t bottom() const { return top + height; }
    // The edges belong to the rectangle: the frame of the plot is drawn on them.
    bool contains(PixelPoint p) const { return p.x >= left && p.x <= right() && p.y >= top && p.y <= bottom(); }
    bool operator==(const PixelRect&) const = default;
};

// One axis range laid over a span of pixels; Y spans run upwards.
class AxisMap {
public:
    // How far beyond its span a pixel may land.
    static constexpr int64_t kReach = int64_t(1) << 20;

    AxisMap() = default;
    AxisMap(double min, double max, int64_t first, int64_t length, bool upwards);

    int64_t pixel(double value) const;
    double value(int64_t pixel) const;
    double min() const { return m_min; }
    double max() const { return m_max; }

private:
    double m_min = 0.0;
    double m_max = 1.0;
    int64_t m_first = 0;
    int64_t m_length = 1;
    bool m_upwards = false;
};

struct Layout {
    PixelRect client;
    // Inside the margins; in the 3D view the box of front face and depth.
    PixelRect plot;
    // Where values are drawn: the plot itself in 2D, the box's front in 3D.
    PixelRect front;
    // The offset of the box's back from its front (0 in 2D).
    PixelPoint depth;

    static Layout compute(const Model& model, int64_t width, int64_t height);
    // A pixel on the front (z = 0) moved towards the back (z = 1).
    PixelPoint project(PixelPoint front, double z) const;
};

// The axis maps of a chart laid out.
struct Mapping {
    Layout layout;
    AxisMap x;
    AxisMap main;
    AxisMap secondary;

    static Mapping compute(const Model& model, int64_t width, int64_t height);
    const AxisMap& y(YAxis axis) const { return axis == YAxis::Secondary ? secondary : main; }
    PixelPoint pixel(double xValue, double yValue, YAxis axis) const {
        return {x.pixel(xValue), y(axis).pixel(yValue)};
    }
};

// The step an axis is labelled at: the one given when it leaves a sensible
// number of labels, else a round step giving about eight.
double axisStep(double min, double max, double given);
// Multiples of the step within [min, max], ends included when they fall on it.
std::vector<double> axisTicks(double min, double max, double step);
// Decimals that show every multiple of the step exactly.
int stepDecimals(double step);

}  // namespace chart
