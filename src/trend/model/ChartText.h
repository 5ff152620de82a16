#pragma once
// The texts of the chart window: the time labels under the plot (the time
// alone, the date with it where a new day begins, the date alone above ten
// days), how many labels fit, the point information, the curve labels and
// the text export of the visible data.

#include <cstdint>
#include <string>
#include <vector>

#include "trend/model/ChartData.h"

class CCurve;
class CDateTimeFormat;

namespace charttext {

// Above this span the labels show dates alone.
inline constexpr int64_t kDatesOnlyAbove = 864000;
inline constexpr int kLabelCount = 7;

// A sixth of the span, in whole seconds; 6 for a span below 1 s.
int64_t LabelStep(int64_t span);

struct AxisLabel {
    std::string text;
    std::string date;
    std::string time;
};
// The label at t: the date, two blanks and the time where the label before
// it falls before the window or on another day; else the time alone; the
// date alone above kDatesOnlyAbove.
AxisLabel FormatAxisLabel(int64_t t, TimeWindow window, const CDateTimeFormat& format);

// Every how many labels one is drawn, when the widest part of a label is
// widest pixels and the labels share width pixels; at least 2 in a 3D view
// turned nearly side-on.
int LabelSkip(int64_t widest, int64_t span, int64_t width, bool threeD, int secondAngle);

// The description; "Time: " and "Date: " with the pictures; the value text
// and the unit.
std::string PointInfoText(int64_t time, const CCurve& curve, const std::string& valueText,
                          const CDateTimeFormat& format);
// "< description" on the left axis, "description >" on the right.
std::string CurveLabelText(const CCurve& curve);

// Three header lines (descriptions, names, "Date/Time", unit, " QA"), then
// one line per value row, three tab-ended fields per curve (time, value,
// status), CR LF at each end. The rows run from the last value at or before
// the window's start to the last at or before its end, both included; a curve
// with no value in the window gives three tabs on each line.
std::string ExportText(const std::vector<const CCurve*>& curves, TimeWindow window, const CDateTimeFormat& format);

}  // namespace charttext
