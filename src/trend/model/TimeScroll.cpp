#include "trend/model/TimeScroll.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

bool CScrollBarPane::MoveTo(int64_t x, int64_t barWidth) {
    const int64_t dx = Allowed(x - m_left, barWidth);
    if (dx == 0)
        return false;
    m_left += dx;
    Follow(m_next, dx, true);
    Follow(m_previous, dx, false);
    return true;
}

// Walking ahead in the direction of the move: a stretching pane gives up
// width down to its minimum; at the end of the row the outer edge must stay
// inside the bar.
int64_t CScrollBarPane::Allowed(int64_t dx, int64_t barWidth) const {
    if (dx == 0)
        return 0;
    const CScrollBarPane* last = this;
    for (const CScrollBarPane* p = dx > 0 ? m_next : m_previous; p; p = dx > 0 ? p->m_next : p->m_previous) {
        if (p->m_stretching) {
            const int64_t room = std::max<int64_t>(0, p->m_width - p->m_minWidth);
            return dx > 0 ? std::min(dx, room) : std::max(dx, -room);
        }
        last = p;
    }
    return dx > 0 ? std::clamp<int64_t>(dx, 0, barWidth - last->Right()) : std::clamp<int64_t>(dx, -last->m_left, 0);
}

// The neighbours on one side follow: one that does not stretch moves along,
// and so the next one follows it; a stretching one moves only the edge that
// touches.
void CScrollBarPane::Follow(CScrollBarPane* first, int64_t dx, bool towardsNext) {
    for (CScrollBarPane* p = first; p; p = towardsNext ? p->m_next : p->m_previous) {
        if (p->m_stretching) {
            if (towardsNext) {
                p->m_left += dx;
                p->m_width -= dx;
            } else {
                p->m_width += dx;
            }
            return;
        }
        p->m_left += dx;
    }
}

CTimeScroll::CTimeScroll(int64_t now)
    : m_rangeStart(now), m_rangeEnd(now + kMinimumSpan), m_visibleStart(now), m_visibleEnd(now + kMinimumSpan) {
    pane(Pane::Left).Link(nullptr, &pane(Pane::Middle));
    pane(Pane::Middle).Link(&pane(Pane::Left), &pane(Pane::Right));
    pane(Pane::Right).Link(&pane(Pane::Middle), nullptr);
}

void CTimeScroll::SetPaneSize(int64_t margin, int64_t height) {
    m_margin = margin;
    m_paneHeight = height;
}

int64_t CTimeScroll::TimeToPixel(int64_t t) const {
    if (m_clientWidth <= 0)
        return 0;
    return (m_clientWidth - 2 * m_margin) * (t - m_rangeStart) / std::max<int64_t>(1, m_rangeEnd - m_rangeStart) +
           m_margin;
}

int64_t CTimeScroll::PixelToTime(int64_t x) const {
    if (m_clientWidth <= 0)
        return 0;
    return (m_rangeEnd - m_rangeStart) * (x - m_margin) / std::max<int64_t>(1, m_clientWidth - 2 * m_margin) +
           m_rangeStart;
}

void CTimeScroll::Normalize() {
    m_rangeStart = std::min(m_rangeStart, m_visibleStart);
    m_rangeEnd = std::max({m_rangeEnd, m_rangeStart + kMinimumSpan, m_visibleEnd});
    m_visibleStart = std::min(m_visibleStart, m_rangeEnd - kMinimumSpan);
    m_visibleEnd = std::max(m_visibleEnd, m_visibleStart + kMinimumSpan);
}

namespace {

bool sameDay(int64_t a, int64_t b) {
    const std::time_t ta = static_cast<std::time_t>(a), tb = static_cast<std::time_t>(b);
    std::tm la{}, lb{};
    if (!localtime_r(&ta, &la) || !localtime_r(&tb, &lb))
        return false;
    return la.tm_year == lb.tm_year && la.tm_yday == lb.tm_yday;
}

}  // namespace

bool CTimeScroll::UpdateLines() {
    if (!m_automaticLines)
        return false;
    const auto lines = sameDay(m_visibleStart, m_visibleEnd) ? CScrollBarPane::Lines::Time
                                                              : CScrollBarPane::Lines::TimeOverDate;
    bool changed = false;
    for (Pane p : {Pane::Left, Pane::Right}) {
        changed = changed || pane(p).GetLines() != lines;
        pane(p).SetLines(lines);
    }
    return changed;
}

void CTimeScroll::PlacePanes() {
    const int64_t start = TimeToPixel(m_visibleStart);
    const int64_t middle = std::max<int64_t>(1, TimeToPixel(m_visibleEnd) - start);
    pane(Pane::Left).Place(start - m_margin, m_margin);
    pane(Pane::Middle).Place(start, middle);
    pane(Pane::Middle).SetMinWidth(std::max<int64_t>(
        1, (m_clientWidth - 2 * m_margin) * kMinimumSpan / std::max<int64_t>(1, m_rangeEnd - m_rangeStart)));
    pane(Pane::Right).Place(start + middle, m_margin);
    m_notifyDistance = m_clientWidth * kNotifyPercentage / 100;
}

int64_t CTimeScroll::GridOf(int64_t span) {
    constexpr std::pair<int64_t, int64_t> kGrids[] = {
        {121, 1},      {301, 5},       {901, 15},       {1801, 30},     {7201, 60},
        {21601, 300},  {43201, 900},   {86401, 1800},   {259201, 3600}, {518401, 10800},
        {1036801, 21600}, {2073601, 43200},
    };
    for (const auto& [below, grid] : kGrids)
        if (span < below)
            return grid;
    return 86400;
}

void CTimeScroll::RoundToGrid(int64_t& time, int64_t& span, Rounding mode) {
    const int64_t grid = GridOf(span);
    if (span > 5) {
        const int64_t sixth = span / 6 - 1;
        span = 6 * (sixth - sixth % grid + grid);
    } else {
        span = 6 * grid;
    }
    // Floor remainders, so that times before 1970 round like the others.
    const int64_t remainder = ((time % grid) + grid) % grid;
    const int64_t below = time - remainder;
    switch (mode) {
    case Rounding::Nearest: time = remainder > grid / 2 ? below + grid : below; break;
    case Rounding::Up: time = below + grid; break;
    case Rounding::Down: time = below; break;
    }
}

void CTimeScroll::Snap() {
    int64_t span = GetVisibleSpan();
    if (m_dragged == Pane::Right) {
        RoundToGrid(m_visibleEnd, span, Rounding::Nearest);
        m_visibleStart = m_visibleEnd - span;
    } else {
        RoundToGrid(m_visibleStart, span, Rounding::Nearest);
        m_visibleEnd = m_visibleStart + span;
    }
}

CTimeScroll::Pane CTimeScroll::PaneAt(int64_t x) const {
    for (Pane p : {Pane::Left, Pane::Middle, Pane::Right})
        if (GetPane(p).Holds(x))
            return p;
    return Pane::None;
}

void CTimeScroll::Press(int64_t x) {
    m_buttonDown = true;
    m_dragged = PaneAt(x);
    if (m_dragged != Pane::None) {
        m_grabOffset = x - GetPane(m_dragged).Left();
        m_lastNotifiedX = GetPane(m_dragged).Left();
        m_draggedSpan = GetVisibleSpan();
    }
}

// The middle pane moves the window as it is: its end follows its start, so
// that whole pixels do not change the span on the way.
void CTimeScroll::DragTo(int64_t x) {
    pane(m_dragged).MoveTo(x - m_grabOffset, m_clientWidth);
    if (m_dragged != Pane::Right)
        m_visibleStart = PixelToTime(GetPane(Pane::Left).Right());
    if (m_dragged == Pane::Right)
        m_visibleEnd = PixelToTime(GetPane(Pane::Right).Left());
    else if (m_dragged == Pane::Middle)
        m_visibleEnd = m_visibleStart + m_draggedSpan;
}

CTimeScroll::Event CTimeScroll::Move(int64_t x) {
    if (!m_buttonDown || m_dragged == Pane::None)
        return Event::None;
    DragTo(x);
    const int64_t left = GetPane(m_dragged).Left();
    if (std::abs(left - m_lastNotifiedX) <= m_notifyDistance)
        return Event::None;
    m_lastNotifiedX = left;
    return Event::Dragging;
}

CTimeScroll::Event CTimeScroll::Release(int64_t x) {
    if (!m_buttonDown)
        return Event::None;
    m_buttonDown = false;
    if (m_dragged != Pane::None) {
        DragTo(x);
        Snap();
        m_dragged = Pane::None;
        return Event::Released;
    }
    const int64_t span = GetVisibleSpan();
    if (x < GetPane(Pane::Left).Left()) {
        m_visibleStart -= span;
        m_visibleEnd -= span;
    } else if (x >= GetPane(Pane::Right).Right()) {
        m_visibleStart += span;
        m_visibleEnd += span;
    } else {
        return Event::None;
    }
    Snap();
    return Event::Released;
}

std::string CTimeScroll::SpanText(int64_t span, const std::string& day, const std::string& days) {
    span = std::max<int64_t>(0, span);
    const int64_t wholeDays = span / 86400;
    const int64_t rest = span % 86400;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld", static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    if (wholeDays == 0)
        return clock;
    return std::to_string(wholeDays) + " " + (wholeDays == 1 ? day : days) + " " + clock;
}
