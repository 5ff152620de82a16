#include "trend/model/VisibleSpan.h"

#include <algorithm>

namespace visiblespan {

TimeWindow Resize(TimeWindow visible, TimeWindow data, int64_t width) {
    const int64_t current = visible.Span();
    if (width == current)
        return visible;
    const int64_t half = (width - current) / 2;
    int64_t left = half;
    int64_t right = half;
    if (visible.end + half > data.end) {
        right = data.end - visible.end;
        left = 2 * half - right;
    }
    if (visible.start - left < data.start) {
        right += left - (visible.start - data.start);
        left = visible.start - data.start;
    }
    return {std::max(data.start, visible.start - left), std::min(data.end, visible.end + right)};
}

std::optional<TimeWindow> Scrolled(TimeWindow visible, TimeWindow data, int where) {
    const int64_t width = visible.Span();
    switch (static_cast<Scroll>(where)) {
    case Scroll::ToStart: return TimeWindow{data.start, data.start + width};
    case Scroll::ToEnd: return TimeWindow{data.end - width, data.end};
    case Scroll::PageEarlier: {
        const int64_t start = std::max(data.start, visible.start - width);
        return TimeWindow{start, start + width};
    }
    case Scroll::PageLater: {
        const int64_t end = std::min(data.end, visible.end + width);
        return TimeWindow{end - width, end};
    }
    }
    return std::nullopt;
}

}  // namespace visiblespan
