/*
 * Keeps one size per docking state and restores it when the bar returns to that state. Two paths
 * meet in m_state, the last state handled: resizeEvent records sizes only while it equals the real
 * state, and StateChanged brings it up to date through queued signals. Sizes that arrive between a
 * move and its queued call are therefore not recorded, and cannot overwrite the remembered size
 * that StateChanged is about to apply.
 */
#include "platform/ui/DockingBar.h"

#include <QMainWindow>
#include <QResizeEvent>

namespace ui {

CDockingBar::CDockingBar(const QString& title, const QString& objectName, QMainWindow* mainWindow)
    : QDockWidget(title, mainWindow), m_mainWindow(mainWindow) {
    setObjectName(objectName);
    // The layout has settled into the new state when the queued call runs.
    connect(this, &QDockWidget::dockLocationChanged, this, &CDockingBar::StateChanged, Qt::QueuedConnection);
    // One move may raise both signals; the second call finds the state unchanged and returns.
    connect(this, &QDockWidget::topLevelChanged, this, &CDockingBar::StateChanged, Qt::QueuedConnection);
}

CDockingBar::DockState CDockingBar::GetDockState() const {
    if (isFloating())
        return DockState::Floating;
    // dockWidgetArea takes a non-const pointer but does not change the bar.
    switch (m_mainWindow->dockWidgetArea(const_cast<CDockingBar*>(this))) {
    case Qt::TopDockWidgetArea:
    case Qt::BottomDockWidgetArea: return DockState::Horizontal;
    case Qt::LeftDockWidgetArea:
    case Qt::RightDockWidgetArea: return DockState::Vertical;
    default: return DockState::None;
    }
}

QSize CDockingBar::GetStateSize(DockState state) const {
    if (state != DockState::None && state == GetDockState())
        return size();
    auto it = m_sizes.find(state);
    return it == m_sizes.end() ? QSize() : it->second;
}

void CDockingBar::SetStateSize(DockState state, QSize size) {
    if (state == DockState::None)
        return;
    // Stored for any real state; a state other than the present one gets it applied when the bar
    // next enters it.
    m_sizes[state] = size;
    if (state == GetDockState())
        Apply(state, size);
}

void CDockingBar::DockAt(Qt::DockWidgetArea area, int extent) {
    m_mainWindow->addDockWidget(area, this);
    DockState state = GetDockState();
    // Set at once, so the queued StateChanged sees no change: it neither applies a size again nor
    // calls OnDockStateChanged for this move.
    m_state = state;
    QSize wanted = size();
    // The extent replaces one dimension only. At the left side, a size of 300 x 400 with extent
    // 200 becomes 200 x 400, and Apply passes on the width.
    if (state == DockState::Horizontal)
        wanted.setHeight(extent);
    else
        wanted.setWidth(extent);
    SetStateSize(state, wanted);
}

void CDockingBar::Apply(DockState state, QSize size) {
    switch (state) {
    case DockState::Floating: resize(size); break;
    case DockState::Horizontal: m_mainWindow->resizeDocks({this}, {size.height()}, Qt::Vertical); break;
    case DockState::Vertical: m_mainWindow->resizeDocks({this}, {size.width()}, Qt::Horizontal); break;
    case DockState::None: break;
    }
}

QSize CDockingBar::GetClientAreaSize() const {
    QWidget* central = m_mainWindow->centralWidget();
    if (!central)
        return m_mainWindow->size();
    // What a bar docks into is taken from the central area, so both count.
    QRect area = central->geometry();
    // Direct children share the main window's coordinates, so the rectangles can be united: a
    // central area of 600 x 400 beside a docked bar of 200 x 400 gives about 800 x 400. Floating
    // bars are windows with screen coordinates and stay out.
    for (QDockWidget* bar : m_mainWindow->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (bar->isVisible() && !bar->isFloating())
            area |= bar->geometry();
    return area.size();
}

QSize CDockingBar::GetFrameExtra() const {
    QWidget* content = widget();
    return content ? size() - content->size() : QSize(0, 0);
}

void CDockingBar::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    // Sizes belong to the state the bar was in when it got them.
    if (DockState state = GetDockState(); state == m_state && state != DockState::None)
        m_sizes[state] = event->size();
}

void CDockingBar::StateChanged() {
    DockState state = GetDockState();
    if (state == m_state)
        return;
    // Updated before Apply, so that the resize it causes is recorded under the new state.
    m_state = state;
    auto it = m_sizes.find(state);
    // In a state without a remembered size the bar keeps what the layout gave it.
    if (it != m_sizes.end())
        Apply(state, it->second);
    OnDockStateChanged(state);
}

}  // namespace ui
