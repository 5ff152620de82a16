#include "terminal/TerminalContainer.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>

#include "platform/ui/ChildFrame.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/View.h"
#include "terminal/FWTerminalEmulator.h"

namespace {

QSize bounded(QSize size, QSize most) {
    const QSize least(CTerminalContainer::kMinimumSize, CTerminalContainer::kMinimumSize);
    return size.boundedTo(most).expandedTo(least);
}

}  // namespace

CTerminalContainer::CTerminalContainer(CCommunicationServer* server, const QString& title, const QString& objectName,
                                       QMainWindow* mainWindow)
    : ui::CDockingBar(title, objectName, mainWindow), m_server(server) {}

bool CTerminalContainer::Create() {
    auto* terminal = new CFWTerminalEmulator(m_server);
    if (terminal->Create(this, kControlId) != 0) {
        delete terminal;
        return false;
    }
    m_terminal = terminal;
    setWidget(m_terminal);
    return true;
}

bool CTerminalContainer::IsTerminalFocused() const { return m_terminal && m_terminal->IsFocused(); }

bool CTerminalContainer::ActivateTerminal() {
    if (!m_terminal)
        return false;
    if (!IsTerminalFocused()) {
        m_terminal->activateWindow();
        m_terminal->setFocus(Qt::OtherFocusReason);
        m_terminal->MakeCursorVisible();
        return true;
    }
    if (!IsFullSize())
        ShowFullSize();
    else
        RestoreSize();
    return true;
}

QSize CTerminalContainer::GetTerminalFrameExtra() const {
    if (!m_terminal)
        return QSize(0, 0);
    QSize extra = size() - m_terminal->viewport()->size();
    // At full size every column shows, so no horizontal scroll bar takes room.
    if (QScrollBar* bar = m_terminal->horizontalScrollBar(); bar && bar->isVisible())
        extra.rheight() -= bar->height();
    return extra;
}

QSize CTerminalContainer::GetFullSize(DockState state) const {
    if (!m_terminal)
        return QSize();
    const QSize terminal = m_terminal->GetWindowSize();
    const QSize extra = GetTerminalFrameExtra();
    const QSize client = GetClientAreaSize();
    switch (state) {
    case DockState::Floating: {
        const QScreen* shown = screen();
        const QSize screenSize = shown ? shown->geometry().size() : QSize(1024, 768);
        return bounded(terminal + extra, screenSize - QSize(kMargin, kMargin));
    }
    case DockState::Horizontal:
        return bounded(QSize(GetStateSize(state).width(), terminal.height() + extra.height()),
                       QSize(client.width(), client.height() - 2 * kMargin));
    case DockState::Vertical:
        return bounded(QSize(terminal.width() + extra.width(), GetStateSize(state).height()),
                       QSize(client.width() - 2 * kMargin, client.height()));
    case DockState::None: break;
    }
    return QSize();
}

bool CTerminalContainer::IsFullSize() const {
    const DockState state = GetDockState();
    if (state == DockState::None)
        return false;
    const QSize present = GetStateSize(state);
    const QSize full = GetFullSize(state);
    // A docked bar's length along its side is the layout's, not the bar's.
    switch (state) {
    case DockState::Horizontal: return present.height() == full.height();
    case DockState::Vertical: return present.width() == full.width();
    default: return present == full;
    }
}

void CTerminalContainer::ShowFullSize() {
    const DockState state = GetDockState();
    const QSize present = GetStateSize(state);
    // Before the bar grows: its growing must not become the size to go back to.
    m_fullSizeUsed = true;
    if (state != DockState::None) {
        m_remembered = present;
        SetStateSize(state, GetFullSize(state));
    }
}

void CTerminalContainer::RestoreSize() {
    const DockState state = GetDockState();
    if (state != DockState::None)
        SetStateSize(state, bounded(m_remembered, GetFullSize(state)));
}

void CTerminalContainer::resizeEvent(QResizeEvent* event) {
    ui::CDockingBar::resizeEvent(event);
    if (!m_fullSizeUsed)
        m_remembered = event->size();
    if (m_terminal)
        m_terminal->MakeCursorVisible();
}

void CTerminalContainer::keyPressEvent(QKeyEvent* event) {
    ui::CDockingBar::keyPressEvent(event);
    if (event->key() != Qt::Key_Escape)
        return;
    event->accept();
    if (auto* frame = dynamic_cast<ui::CMDIFrameWnd*>(GetMainWindow()))
        if (ui::CMDIChildWnd* child = frame->MDIGetActive())
            if (ui::CView* view = child->GetActiveView())
                view->widget()->setFocus(Qt::OtherFocusReason);
}
