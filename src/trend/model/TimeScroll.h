#pragma once
// The time scroll bar without its window: the range of all data and the
// visible window (UTC seconds, each at least 60 s long), the three panes in a
// row that show the visible window on the track, the mapping between times
// and pixels (int64 throughout, so that a long range on a wide bar cannot
// overflow), snapping to the time grid, and what the mouse does.

#include <array>
#include <cstdint>
#include <string>

// One pane of the bar. A stretching pane changes its width when a neighbour
// moves; the others move along.
class CScrollBarPane {
public:
    // What a date and time pane shows.
    enum class Lines { Time = 0, Date = 1, TimeOverDate = 2 };

    explicit CScrollBarPane(bool stretching) : m_stretching(stretching) {}

    int64_t Left() const { return m_left; }
    int64_t Right() const { return m_left + m_width; }
    int64_t Width() const { return m_width; }
    bool IsStretching() const { return m_stretching; }
    int64_t MinWidth() const { return m_minWidth; }
    void SetMinWidth(int64_t width) { m_minWidth = width; }
    void Place(int64_t left, int64_t width) {
        m_left = left;
        m_width = width;
    }
    bool Holds(int64_t x) const { return x >= m_left && x < Right(); }
    void Link(CScrollBarPane* previous, CScrollBarPane* next) {
        m_previous = previous;
        m_next = next;
    }
    Lines GetLines() const { return m_lines; }
    void SetLines(Lines lines) { m_lines = lines; }

    // Moves the left edge towards x as far as the row allows: up to a
    // stretching pane ahead keeping its minimum width, or up to the edge of
    // the bar (0 and barWidth). Neighbours on both sides follow. False when
    // the pane could not move at all.
    bool MoveTo(int64_t x, int64_t barWidth);

private:
    int64_t Allowed(int64_t dx, int64_t barWidth) const;
    void Follow(CScrollBarPane* first, int64_t dx, bool towardsNext);

    bool m_stretching;
    int64_t m_left = 0;
    int64_t m_width = 0;
    int64_t m_minWidth = 1;
    CScrollBarPane* m_previous = nullptr;
    CScrollBarPane* m_next = nullptr;
    Lines m_lines = Lines::TimeOverDate;
};

class CTimeScroll {
public:
    static constexpr int64_t kMinimumSpan = 60;
    // The panes start this far from the top.
    static constexpr int64_t kPaneTop = 5;
    static constexpr int kNotifyPercentage = 10;

    // How RoundToGrid rounds a time.
    enum class Rounding { Nearest = 0, Up = 1, Down = 2 };
    // What the bar tells its parent.
    enum class Event { None = 0, Dragging = 0x200, Released = 0x202, Resized = 0x401 };
    enum class Pane { None = -1, Left = 0, Middle = 1, Right = 2 };

    // Range and visible window [now, now + 60].
    explicit CTimeScroll(int64_t now);
    CTimeScroll(const CTimeScroll&) = delete;
    CTimeScroll& operator=(const CTimeScroll&) = delete;

    int64_t GetRangeStart() const { return m_rangeStart; }
    int64_t GetRangeEnd() const { return m_rangeEnd; }
    int64_t GetVisibleStart() const { return m_visibleStart; }
    int64_t GetVisibleEnd() const { return m_visibleEnd; }
    int64_t GetVisibleSpan() const { return m_visibleEnd - m_visibleStart; }
    // Setting neither snaps nor recalculates.
    void SetRangeStart(int64_t t) { m_rangeStart = t; }
    void SetRangeEnd(int64_t t) { m_rangeEnd = t; }
    void SetVisibleStart(int64_t t) { m_visibleStart = t; }
    void SetVisibleEnd(int64_t t) { m_visibleEnd = t; }

    // The bar's client width, and the width (the margin) and height of a
    // date and time pane as measured in the bar's font.
    void SetClientWidth(int64_t width) { m_clientWidth = width; }
    int64_t GetClientWidth() const { return m_clientWidth; }
    void SetPaneSize(int64_t margin, int64_t height);
    int64_t GetMargin() const { return m_margin; }
    int64_t GetPaneHeight() const { return m_paneHeight; }
    bool IsAutomaticLines() const { return m_automaticLines; }
    void SetAutomaticLines(bool on) { m_automaticLines = on; }

    int64_t TimeToPixel(int64_t t) const;
    int64_t PixelToTime(int64_t x) const;

    // Recalculation in its steps: the windows made consistent; the date and
    // time panes' lines (true when they changed, so the panes are measured
    // again); the panes placed.
    void Normalize();
    bool UpdateLines();
    void PlacePanes();

    // Snaps the visible window to the time grid of its span: the end while
    // the right pane is dragged, else the start.
    void Snap();
    // The grid of the span; the span becomes six whole grid units, the time
    // a grid point.
    static void RoundToGrid(int64_t& time, int64_t& span, Rounding mode);
    static int64_t GridOf(int64_t span);

    // The mouse over the bar.
    void Press(int64_t x);
    Event Move(int64_t x);
    Event Release(int64_t x);
    bool IsDragging() const { return m_dragged != Pane::None; }
    Pane GetDragged() const { return m_dragged; }

    const CScrollBarPane& GetPane(Pane pane) const { return m_panes[size_t(pane)]; }
    Pane PaneAt(int64_t x) const;

    // The visible span as the middle pane shows it: "%H:%M:%S" below a day,
    // else the days and the rest ("1 Day 02:00:00", "3 Days 00:00:00").
    static std::string SpanText(int64_t span, const std::string& day, const std::string& days);

private:
    CScrollBarPane& pane(Pane p) { return m_panes[size_t(p)]; }
    void DragTo(int64_t x);

    int64_t m_rangeStart, m_rangeEnd, m_visibleStart, m_visibleEnd;
    int64_t m_clientWidth = 0;
    int64_t m_margin = 0;
    int64_t m_paneHeight = 0;
    bool m_automaticLines = true;
    int64_t m_notifyDistance = 0;
    std::array<CScrollBarPane, 3> m_panes{CScrollBarPane(false), CScrollBarPane(true), CScrollBarPane(false)};
    Pane m_dragged = Pane::None;
    bool m_buttonDown = false;
    int64_t m_grabOffset = 0;
    int64_t m_lastNotifiedX = 0;
    int64_t m_draggedSpan = 0;
};
