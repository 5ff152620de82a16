#pragma once
// Where the chart's visible window goes when the user asks for another width
// or pages through the data. The data's range bounds every result.

#include <cstdint>
#include <optional>

#include "trend/model/ChartData.h"

namespace visiblespan {

// The window widened (or narrowed) to width seconds around its middle: half
// the change on each side; what would pass the data's end goes to the left,
// what would pass its start to the right. The same window when the width is
// the present one.
TimeWindow Resize(TimeWindow visible, TimeWindow data, int64_t width);

// How the window pages through the data, keeping its width.
enum class Scroll : int { ToStart = 0, ToEnd = 1, PageEarlier = 2, PageLater = 3 };

// None for a code that is no Scroll.
std::optional<TimeWindow> Scrolled(TimeWindow visible, TimeWindow data, int where);

}  // namespace visiblespan
