#pragma once
// The time scroll bar under the chart: the visible window as three panes on a
// dark track, its start and end as time (and date, when they lie on different
// days) and its length in the middle. Dragging the left or right pane moves
// the start or the end, the middle one both; a click on the track beside the
// panes pages by one visible span. Drags and page clicks snap to the time
// grid; windows set from outside are only recalculated.

#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>

#include "trend/model/ChartFonts.h"
#include "trend/model/DateTimeFormat.h"
#include "trend/model/TimeScroll.h"

class CAdvancedScrollBar : public QWidget {
    Q_OBJECT
public:
    using Event = CTimeScroll::Event;

    // Range and visible window start at now; hidden until the chart window
    // lays it out.
    explicit CAdvancedScrollBar(QWidget* parent, int64_t now);

    CTimeScroll& GetState() { return m_state; }
    const CTimeScroll& GetState() const { return m_state; }
    int64_t GetRangeStart() const { return m_state.GetRangeStart(); }
    int64_t GetRangeEnd() const { return m_state.GetRangeEnd(); }
    int64_t GetVisibleStart() const { return m_state.GetVisibleStart(); }
    int64_t GetVisibleEnd() const { return m_state.GetVisibleEnd(); }
    int64_t GetVisibleSpan() const { return m_state.GetVisibleSpan(); }
    void SetRangeStart(int64_t t) { m_state.SetRangeStart(t); }
    void SetRangeEnd(int64_t t) { m_state.SetRangeEnd(t); }
    void SetVisibleStart(int64_t t) { m_state.SetVisibleStart(t); }
    void SetVisibleEnd(int64_t t) { m_state.SetVisibleEnd(t); }

    void Snap() { m_state.Snap(); }
    // The windows made consistent, the panes measured when their lines
    // changed, the panes placed, repainted.
    void Recalc();

    void SetFont(const ChartElementFont& font);
    bool GetFont(ChartElementFont& font) const;
    // The height the chart window gives the bar.
    int GetHeight() const { return int(m_state.GetPaneHeight()) + 10; }

signals:
    // Dragging, Released, or Resized when the panes' measured size changed.
    void notified(CAdvancedScrollBar::Event event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The date and time panes' size in the bar's font, from the current time
    // in the pictures they draw.
    void Measure();
    QFont PaneFont() const;
    void ReadColours();
    void DrawPanel(QPainter& painter, const QRect& rect) const;
    void DrawDateTimePane(QPainter& painter, CTimeScroll::Pane which) const;
    void DrawTextPane(QPainter& painter) const;
    QRect PaneRect(CTimeScroll::Pane which) const;

    CTimeScroll m_state;
    CDateTimeFormat m_format;
    std::optional<ChartElementFont> m_font;
    std::string m_day;
    std::string m_days;
    int64_t m_now;
    QColor m_track;
    QColor m_face;
    QColor m_highlight;
    QColor m_shadow;
};
