#pragma once
// Paints a chart: backgrounds, grid, the series (lines broken where a point
// has no value, step lines, the 3D box with one ribbon per series, or the
// bars of the count view), frame, axis labels and titles.

#include <QFont>
#include <QRect>
#include <array>

#include "platform/chart/core/ChartModel.h"
#include "platform/chart/core/Geometry.h"

class QPainter;

namespace chart {

using ElementFonts = std::array<QFont, kElementCount>;

struct RenderOptions {
    // False when the program asked for no X labels of the chart's own.
    bool xLabels = true;
};

void drawChart(QPainter& painter, const Model& model, const ElementFonts& fonts, const Mapping& mapping,
               RenderOptions options);

// The box of an X label centred on x, moved back inside the area where it
// would run past either edge: a label on the plot's edge stays whole whatever
// its font and whatever the rectangle painted into.
QRect xLabelBox(const QRect& area, int x, int top, QSize size);

// The X pixel of a point in the gallery shown: its X value in the scatter
// gallery, else its index spread over the plot.
AxisMap pointAxis(const Model& model, const Mapping& mapping);
double pointX(const Model& model, int series, int point);

}  // namespace chart
