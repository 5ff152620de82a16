#include "trend/plot/AdvancedScrollBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/strings/StringTable.h"
#include "platform/ui/Text.h"
#include "trend/plot/ElementFont.h"

namespace {

constexpr int kDayText = 33541;
constexpr int kDaysText = 33542;
constexpr int kBoxPadding = 4;
constexpr int kBoxRoom = 10;

}  // namespace

CAdvancedScrollBar::CAdvancedScrollBar(QWidget* parent, int64_t now)
    : QWidget(parent), m_state(now), m_day(strings::get(kDayText)), m_days(strings::get(kDaysText)), m_now(now) {
    setObjectName(QStringLiteral("AdvancedScrollBar"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    m_format.ReadIntlSettings();
    ReadColours();
    Measure();
    Recalc();
}

void CAdvancedScrollBar::ReadColours() {
    const QPalette& p = palette();
    m_track = p.color(QPalette::Dark);
    m_face = p.color(QPalette::Button);
    m_highlight = p.color(QPalette::Light);
    m_shadow = p.color(QPalette::Shadow);
}

QFont CAdvancedScrollBar::PaneFont() const { return m_font ? plotfont::ToQFont(*m_font) : font(); }

void CAdvancedScrollBar::SetFont(const ChartElementFont& description) {
    m_font = description;
    Measure();
    Recalc();
}

bool CAdvancedScrollBar::GetFont(ChartElementFont& description) const {
    if (!m_font)
        return false;
    description = *m_font;
    return true;
}

void CAdvancedScrollBar::Measure() {
    const QFontMetrics metrics(PaneFont());
    const QString time = ui::toQString(CDateTimeFormat::Format(m_now, CDateTimeFormat::GetTimePicture()));
    const QString date = ui::toQString(CDateTimeFormat::Format(m_now, m_format.GetDatePicture()));
    int64_t margin = 0, height = 0;
    for (CTimeScroll::Pane which : {CTimeScroll::Pane::Left, CTimeScroll::Pane::Right}) {
        const int width = std::max(metrics.horizontalAdvance(time), metrics.horizontalAdvance(date)) + 2 * kBoxPadding;
        const bool twoLines = m_state.GetPane(which).GetLines() == CScrollBarPane::Lines::TimeOverDate;
        margin = std::max<int64_t>(margin, width);
        height = std::max<int64_t>(height, twoLines ? 2 * metrics.height() : metrics.height());
    }
    const bool changed = margin != m_state.GetMargin() || height != m_state.GetPaneHeight();
    m_state.SetPaneSize(margin, height);
    if (m_state.IsAutomaticLines() && changed)
        emit notified(Event::Resized);
}

void CAdvancedScrollBar::Recalc() {
    m_state.SetClientWidth(width());
    m_state.Normalize();
    if (m_state.UpdateLines())
        Measure();
    m_state.PlacePanes();
    update();
}

void CAdvancedScrollBar::resizeEvent(QResizeEvent*) { Recalc(); }

void CAdvancedScrollBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        ReadColours();
        update();
    }
    QWidget::changeEvent(event);
}

void CAdvancedScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_state.Press(int64_t(event->position().x()));
}

void CAdvancedScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (!m_state.IsDragging())
        return;
    const Event happened = m_state.Move(int64_t(event->position().x()));
    update();
    if (happened != Event::None)
        emit notified(happened);
}

void CAdvancedScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (m_state.Release(int64_t(event->position().x())) != Event::Released)
        return;
    emit notified(Event::Released);
    Recalc();
}

QRect CAdvancedScrollBar::PaneRect(CTimeScroll::Pane which) const {
    const CScrollBarPane& pane = m_state.GetPane(which);
    return QRect(int(pane.Left()), int(CTimeScroll::kPaneTop), int(pane.Width()), int(m_state.GetPaneHeight()));
}

void CAdvancedScrollBar::DrawPanel(QPainter& painter, const QRect& r) const {
    const QRect inner = r.adjusted(0, 0, -1, -1);
    painter.fillRect(inner, m_face);
    painter.setPen(m_highlight);
    painter.drawLine(inner.topLeft(), inner.topRight());
    painter.drawLine(inner.topLeft(), inner.bottomLeft());
    painter.setPen(m_shadow);
    painter.drawLine(inner.bottomLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomRight());
}

void CAdvancedScrollBar::DrawDateTimePane(QPainter& painter, CTimeScroll::Pane which) const {
    const QRect r = PaneRect(which);
    DrawPanel(painter, r);
    const int64_t t = which == CTimeScroll::Pane::Left ? m_state.GetVisibleStart() : m_state.GetVisibleEnd();
    const QString time = ui::toQString(CDateTimeFormat::Format(t, CDateTimeFormat::GetTimePicture()));
    const QString date = ui::toQString(CDateTimeFormat::Format(t, m_format.GetDatePicture()));
    painter.setPen(Qt::black);
    switch (m_state.GetPane(which).GetLines()) {
    case CScrollBarPane::Lines::Time: painter.drawText(r, Qt::AlignCenter, time); break;
    case CScrollBarPane::Lines::Date: painter.drawText(r, Qt::AlignCenter, date); break;
    case CScrollBarPane::Lines::TimeOverDate:
        painter.drawText(r, Qt::AlignHCenter | Qt::AlignTop, time);
        painter.drawText(r, Qt::AlignHCenter | Qt::AlignBottom, date);
        break;
    }
}

// The span in a raised box on a groove along the pane's middle; only the
// groove when the box does not fit.
void CAdvancedScrollBar::DrawTextPane(QPainter& painter) const {
    const QRect r = PaneRect(CTimeScroll::Pane::Middle);
    const QString text = ui::toQString(CTimeScroll::SpanText(m_state.GetVisibleSpan(), m_day, m_days));
    const QFontMetrics metrics(painter.font());
    const int boxWidth = metrics.horizontalAdvance(text) + kBoxPadding;
    const bool fits = boxWidth + kBoxRoom < r.width();
    const QRect box(r.center().x() - boxWidth / 2, r.top(), boxWidth, r.height());
    auto groove = [&](int from, int to) {
        const int middle = r.center().y();
        const QColor lines[] = {m_highlight, m_face, m_shadow};
        for (int i = 0; i < 3; ++i)
            painter.fillRect(QRect(from, middle - 3 + 2 * i, to - from, 2), lines[i]);
    };
    if (!fits) {
        groove(r.left(), r.right() + 1);
        return;
    }
    groove(r.left(), box.left());
    groove(box.right() + 1, r.right() + 1);
    DrawPanel(painter, box);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, text);
}

void CAdvancedScrollBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_track);
    painter.setFont(PaneFont());
    DrawDateTimePane(painter, CTimeScroll::Pane::Left);
    DrawTextPane(painter);
    DrawDateTimePane(painter, CTimeScroll::Pane::Right);
}
