#pragma once
// The data a chart shows of its curves for a visible time window: which
// values fall in the window, and the points of the time-scaled gallery, at
// most 800 per curve. A long curve is thinned to buckets of equal time, each
// giving the last value where the curve turns (rising to falling or back;
// equal values make no turn), so that peaks stay visible; a short one with
// step lines gets a step point before each value. A value before the window
// is moved to its start, and a value beyond it gives a last point at its end.

#include <cstdint>
#include <vector>

class CCurve;

// The visible window, UTC seconds.
struct TimeWindow {
    int64_t start = 0;
    int64_t end = 0;
    int64_t Span() const { return end - start; }
};

namespace chartdata {

inline constexpr int kMaxPoints = 800;
// Curves with fewer rows than this get step points.
inline constexpr int kStepRowsBelow = 101;

struct Rows {
    int first = 0;  // the last value at or before the start; 0 when none
    int last = 0;   // the last value at or before the end; 0 when none
    // last - first + 1, and one more when a value follows beyond the end.
    int count = 1;
};
Rows RowsInView(const CCurve& curve, TimeWindow window);

// The points per series: the most rows of any curve, at most kMaxPoints;
// doubled below kStepRowsBelow with step lines.
int ScatterPointCount(const std::vector<const CCurve*>& curves, TimeWindow window, bool stepLines);

struct SeriesPoints {
    std::vector<double> y;  // the hidden value where a point has none
    std::vector<double> x;  // seconds from the window's start
    // The last point written for a value older than the last refresh, where
    // the repaint of new points begins; -1 for none.
    int firstNew = -1;
    int last = -1;  // the last point written; -1 for none
};
// n points of the curve in the window; nothing for a hidden curve.
SeriesPoints FillSeries(const CCurve& curve, int n, TimeWindow window, bool stepLines, int64_t lastRefresh);

// The number of values within the window, ends included.
int CountInView(const CCurve& curve, TimeWindow window);
// The number of the last value at or before t, whatever its status; the
// hidden value when there is none.
double SampleAt(const CCurve& curve, int64_t t);

// Whether the curve has a value in the window: the last one at or before its
// end is not earlier than its start.
bool HasValueInView(const CCurve& curve, TimeWindow window);

}  // namespace chartdata
