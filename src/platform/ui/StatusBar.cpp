/*
 * Manages a row of status panes looked up by id, with id 0 standing for the message area, which
 * has no pane object. SetIndicators builds the panes, and the other calls find them through
 * GetPane and report an unknown id by returning false or an empty value. A pane paints as a label
 * unless it has been given a drawer.
 */
#include "platform/ui/StatusBar.h"

#include <QPainter>

namespace ui {

namespace {
constexpr int kPaneMargin = 8;
}

CStatusPane::CStatusPane(int id, const QString& text, QWidget* parent) : QLabel(text, parent), m_id(id) {
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    // Measured once from the initial text, so a later, shorter text does not shrink the pane below
    // this width.
    setMinimumWidth(fontMetrics().horizontalAdvance(text) + kPaneMargin);
}

void CStatusPane::setDrawer(Drawer drawer) {
    m_drawer = std::move(drawer);
    update();
}

void CStatusPane::paintEvent(QPaintEvent* event) {
    if (!m_drawer)
        return QLabel::paintEvent(event);
    QPainter painter(this);
    // The frame is drawn after the drawer and also when the pane is disabled, so a greyed pane
    // shows an empty box.
    if (isEnabled())
        m_drawer(painter, contentsRect());
    drawFrame(&painter);
}

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent) {}

bool CStatusBar::SetIndicators(const std::vector<Indicator>& indicators) {
    // Ids are checked before anything is deleted, so a refused list leaves the present panes
    // untouched.
    std::map<int, int> seen;
    for (const Indicator& indicator : indicators)
        if (++seen[indicator.id] > 1)
            return false;
    for (auto& [id, pane] : m_panes) {
        removeWidget(pane);
        // Pointers obtained earlier from GetPane are invalid from here on.
        delete pane;
    }
    m_panes.clear();
    m_order.clear();
    for (const Indicator& indicator : indicators) {
        m_order.push_back(indicator.id);
        // Id 0 is kept in the order only: 0, 5, 7 gives three ids but two panes.
        if (indicator.id == 0)
            continue;
        auto* pane = new CStatusPane(indicator.id, indicator.text, this);
        addPermanentWidget(pane);
        m_panes[indicator.id] = pane;
    }
    return true;
}

std::vector<int> CStatusBar::GetIndicatorIds() const { return m_order; }

CStatusPane* CStatusBar::GetPane(int id) const {
    auto it = m_panes.find(id);
    return it == m_panes.end() ? nullptr : it->second;
}

bool CStatusBar::SetPaneText(int id, const QString& text) {
    if (id == 0) {
        showMessage(text);
        return true;
    }
    CStatusPane* pane = GetPane(id);
    if (!pane)
        return false;
    pane->setText(text);
    return true;
}

QString CStatusBar::GetPaneText(int id) const {
    if (id == 0)
        return currentMessage();
    CStatusPane* pane = GetPane(id);
    return pane ? pane->text() : QString();
}

bool CStatusBar::EnablePane(int id, bool enabled) {
    // Id 0 finds no pane, so the message area cannot be disabled and the call returns false.
    CStatusPane* pane = GetPane(id);
    if (!pane)
        return false;
    pane->setEnabled(enabled);
    return true;
}

bool CStatusBar::IsPaneEnabled(int id) const {
    CStatusPane* pane = GetPane(id);
    return pane && pane->isEnabled();
}

bool CStatusBar::SetPaneDrawer(int id, CStatusPane::Drawer drawer) {
    CStatusPane* pane = GetPane(id);
    if (!pane)
        return false;
    pane->setDrawer(std::move(drawer));
    return true;
}

}  // namespace ui
