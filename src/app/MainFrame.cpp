#include "app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QToolBar>

#include "app/AppIds.h"
#include "app/AppMenus.h"
#include "app/BetaNoticeDlg.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Text.h"

QM_IMPLEMENT_CLASS(CMainFrame, CFWMainFrame, false, 0)

namespace {

constexpr int kToolbarTitle = 9999;

QIcon toolbarIcon(int id) {
    QStyle::StandardPixmap pixmap;
    switch (id) {
    case ui::cmd::FileNew: pixmap = QStyle::SP_FileIcon; break;
    case ui::cmd::FileOpen: pixmap = QStyle::SP_DialogOpenButton; break;
    case ui::cmd::FileSave: pixmap = QStyle::SP_DialogSaveButton; break;
    case app::cmd::TerminalEmulator: pixmap = QStyle::SP_ComputerIcon; break;
    case ui::cmd::AppAbout: pixmap = QStyle::SP_MessageBoxInformation; break;
    case ui::cmd::ContextHelp: pixmap = QStyle::SP_TitleBarContextHelpButton; break;
    default: return QIcon();
    }
    return QApplication::style()->standardIcon(pixmap);
}

}  // namespace

CMainFrame::CMainFrame() {
    MapCommand(ui::cmd::ViewToolbar, [this] { m_toolBar->setVisible(m_toolBar->isHidden()); });
    MapUpdate(ui::cmd::ViewToolbar, [this](ui::CCmdUI& state) {
        state.Enable(m_toolBar != nullptr);
        state.SetCheck(m_toolBar && !m_toolBar->isHidden() ? 1 : 0);
    });
}

bool CMainFrame::OnCreate() {
    if (!CFWMainFrame::OnCreate())
        return false;
    // One timer of one second replaces the half-second one.
    StatusTimer().start(kTimerMs);
    m_toolBar = new QToolBar(ui::text(kToolbarTitle), this);
    m_toolBar->setObjectName(QString::fromLatin1(kToolbarName));
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    for (int id : appmenu::MainToolbar()) {
        if (id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = commandAction(id);
        if (action->icon().isNull())
            action->setIcon(toolbarIcon(id));
        m_toolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    return true;
}

void CMainFrame::OnTimer() {
    CFWMainFrame::OnTimer();
    // The notice waits while a box is open, itself included (its own loop
    // keeps the timer running): the count goes past 600 and the notice comes
    // at the first tick without a box. Closing it starts the count again.
    if (++m_ticks >= kTicksPerNotice && !m_noticeOpen && !QApplication::activeModalWidget()) {
        m_noticeOpen = true;
        ShowBetaNotice();
        m_noticeOpen = false;
        m_ticks = 0;
    }
}

void CMainFrame::ShowBetaNotice() {
    CBetaNoticeDlg notice(ui::text(CBetaNoticeDlg::kNoticeText), this);
    notice.exec();
}
