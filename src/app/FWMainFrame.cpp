#include "app/FWMainFrame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <sys/stat.h>

#include "app/AppIds.h"
#include "app/FWApplication.h"
#include "comm/CommStatusMonitor.h"
#include "comm/CommunicationServer.h"
#include "config/StringUtil.h"
#include "platform/help/Help.h"
#include "platform/ui/BarState.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "terminal/FWTerminalEmulator.h"
#include "terminal/TerminalContainer.h"

QM_IMPLEMENT_CLASS(CFWMainFrame, ui::CMDIFrameWnd, false, 0)

namespace {

constexpr int kTerminalTitle = 7999;
constexpr int kLogExtension = 9010;
constexpr int kLogFilter = 9011;
constexpr int kLogFileExists = 9012;
constexpr int kCannotRecord = 9020;
constexpr const char* kLoggingSection = "Logging";
constexpr const char* kLogFileKey = "LogFile";

std::string caretNumber(int32_t value) { return value < 0 ? std::string("??") : LongToString(value); }

}  // namespace

// The status monitor writes the frame's panes.
class CFWMainFrame::MonitorPanes : public CommStatusPanes {
public:
    explicit MonitorPanes(CFWMainFrame& frame) : m_frame(frame) {}
    void SetConnectionPaneText(const std::string& text) override {
        m_frame.SetConnectionPaneText(ui::toQString(text));
    }
    void SetIdentifiedPartnerPaneText(const std::string& text) override {
        m_frame.SetIdentifiedPartnerPaneText(ui::toQString(text));
    }
    void SetPartnerPaneText(const std::string& text) override { m_frame.SetPartnerPaneText(ui::toQString(text)); }
    void EnableReceivePane(bool enabled) override { m_frame.EnableReceivePane(enabled); }
    void EnableSendPane(bool enabled) override { m_frame.EnableSendPane(enabled); }

private:
    CFWMainFrame& m_frame;
};

CFWMainFrame::CFWMainFrame() {
    MapCommand(app::cmd::TerminalEmulator, [this] {
        m_terminalBar->show();
        ActivateTerminal();
    });
    MapUpdate(app::cmd::TerminalEmulator, [this](ui::CCmdUI& state) {
        state.Enable(m_terminalBar != nullptr);
        state.SetCheck(IsTerminalFocused() ? 1 : 0);
    });
    MapCommand(app::cmd::ResetTerminal, [this] { m_terminal->Reset(); });
    MapUpdate(app::cmd::ResetTerminal, [this](ui::CCmdUI& state) {
        state.Enable(m_terminal && m_terminalBar->isVisible());
    });
    MapCommand(app::cmd::RecordToPrinter, [this] {
        m_terminal->OnToggleAutoPrint();
        UpdateRecordingPane();
    });
    MapUpdate(app::cmd::RecordToPrinter, [this](ui::CCmdUI& state) {
        state.Enable(m_terminal != nullptr);
        state.SetCheck(m_terminal && m_terminal->GetAutoPrint() ? 1 : 0);
    });
    MapCommand(app::cmd::RecordToFile, [this] { OnRecordToFile(); });
    MapUpdate(app::cmd::RecordToFile, [this](ui::CCmdUI& state) {
        state.Enable(m_terminal != nullptr);
        state.SetCheck(m_terminal && m_terminal->IsRecording() ? 1 : 0);
    });
    MapCommand(app::cmd::PrintTerminalScreen, [this] { m_terminal->PrintScreen(); });
    MapUpdate(app::cmd::PrintTerminalScreen, [this](ui::CCmdUI& state) {
        state.Enable(m_terminal && !m_terminal->GetAutoPrint());
    });
    MapCommand(ui::cmd::ViewStatusBar, [this] { m_statusBar->setVisible(m_statusBar->isHidden()); });
    MapUpdate(ui::cmd::ViewStatusBar, [this](ui::CCmdUI& state) {
        state.Enable(m_statusBar != nullptr);
        state.SetCheck(m_statusBar && !m_statusBar->isHidden() ? 1 : 0);
    });
    // The activity lamps stay lit only until the next pass of the panes.
    MapUpdate(OverwritePane, [this](ui::CCmdUI& state) {
        EnableSendPane(false);
        EnableReceivePane(false);
        state.Enable(IsOverwriteMode());
    });
    // No Caps Lock state is known on this platform.
    MapUpdate(CapsLockPane, [](ui::CCmdUI& state) { state.Enable(false); });

    MapCommand(ui::cmd::HelpFinder, [] { help::contents(); });
    MapCommand(ui::cmd::DefaultHelp, [] { help::contents(); });
    MapCommand(ui::cmd::Help, [] { help::context(help::contextIdOf(QApplication::focusWidget())); });
    MapCommand(ui::cmd::ContextHelp, [] { help::enterContextMode(); });
    connect(&m_statusTimer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CFWMainFrame::~CFWMainFrame() {
    // Nothing may reach the clients that die with this window.
    if (CFWApplication* app = CFWApplication::GetApp()) {
        if (app->GetTerminalDisplay() == m_terminal)
            app->SetTerminalDisplay(nullptr);
        if (CCommunicationServer* server = app->GetCommunicationServer()) {
            server->Disable();
            if (m_monitor)
                server->SetMonitor(nullptr);
        }
    }
}

bool CFWMainFrame::Create() { return OnCreate(); }

bool CFWMainFrame::OnCreate() {
    m_statusBar = new ui::CStatusBar(this);
    std::vector<ui::CStatusBar::Indicator> indicators;
    for (StatusPaneID id : kStatusPanes)
        indicators.push_back({id, id == MessagePane ? QString() : ui::text(id)});
    if (!m_statusBar->SetIndicators(indicators))
        return false;
    setStatusBar(m_statusBar);
    m_statusBar->SetPaneDrawer(RecordingPane,
                               [this](QPainter& painter, const QRect& rect) { DrawRecordingPane(painter, rect); });
    UpdateRecordingPane();
    SetCaretPositionText(-1, -1);

    CFWApplication* app = CFWApplication::GetApp();
    m_terminalBar = new CTerminalContainer(app ? app->GetCommunicationServer() : nullptr, ui::text(kTerminalTitle),
                                           QString::fromLatin1(kTerminalBarName), this);
    if (!m_terminalBar->Create())
        return false;
    m_terminal = m_terminalBar->GetTerminal();
    m_terminalBar->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_terminalBar->DockAt(Qt::BottomDockWidgetArea, kTerminalBarHeight);
    // While the terminal has the focus, commands reach it first.
    SetFocusRoute(m_terminal, [this] { return IsTerminalFocused(); });
    if (app)
        app->SetTerminalDisplay(m_terminal);
    if (ui::CWinApp* winApp = ui::CWinApp::instance())
        m_terminal->SetLogFileName(
            winApp->GetProfile().GetProfileString(kLoggingSection, kLogFileKey, m_terminal->GetLogFileName()));

    if (CCommunicationServer* server = app ? app->GetCommunicationServer() : nullptr) {
        m_monitorPanes = std::make_unique<MonitorPanes>(*this);
        m_monitor = std::make_unique<CCommStatusMonitor>(server, m_monitorPanes.get());
        server->SetMonitor(m_monitor.get());
    }

    m_statusTimer.start(kStatusTimerMs);
    return true;
}

void CFWMainFrame::SetConnectionPaneText(const QString& text) {
    if (m_statusBar)
        m_statusBar->SetPaneText(ConnectionPane, text);
}

void CFWMainFrame::SetPartnerPaneText(const QString& text) {
    if (m_statusBar)
        m_statusBar->SetPaneText(PartnerPane, text);
}

void CFWMainFrame::SetIdentifiedPartnerPaneText(const QString& text) {
    if (m_statusBar)
        m_statusBar->SetPaneText(IdentifiedPartnerPane, text);
}

void CFWMainFrame::EnableReceivePane(bool enabled) {
    if (m_statusBar)
        m_statusBar->EnablePane(ReceivePane, enabled);
}

void CFWMainFrame::EnableSendPane(bool enabled) {
    if (m_statusBar)
        m_statusBar->EnablePane(SendPane, enabled);
}

void CFWMainFrame::SetCaretPositionText(int32_t line, int32_t column) {
    if (m_statusBar)
        m_statusBar->SetPaneText(CaretPane, ui::format(CaretPane, caretNumber(line), caretNumber(column)).trimmed());
}

void CFWMainFrame::UpdateRecordingPane() {
    if (!m_statusBar)
        return;
    bool shown = m_statusBar->IsPaneEnabled(RecordingPane);
    m_statusBar->EnablePane(RecordingPane, IsRecording() && !(shown && m_statusTimer.isActive()));
}

void CFWMainFrame::DrawRecordingPane(QPainter& painter, const QRect& rect) const {
    painter.fillRect(rect, QColor(255, 0, 0));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect, Qt::AlignCenter, ui::text(RecordingPane));
}

bool CFWMainFrame::IsRecording() const { return m_terminal && (m_terminal->GetAutoPrint() || m_terminal->IsRecording()); }

bool CFWMainFrame::IsTerminalFocused() const { return m_terminalBar && m_terminalBar->IsTerminalFocused(); }

bool CFWMainFrame::ActivateTerminal() { return m_terminalBar && m_terminalBar->ActivateTerminal(); }

void CFWMainFrame::OnRecordToFile() {
    if (!m_terminal)
        return;
    if (m_terminal->IsRecording()) {
        m_terminal->StopRecording();
        UpdateRecordingPane();
        return;
    }
    ui::FileDialogRequest request;
    request.save = true;
    request.confirmOverwrite = false;  // the question below asks instead
    request.filters = ui::fileDialogFilters(strings::get(kLogFilter));
    request.fileName = ui::pathToQString(m_terminal->GetLogFileName());
    request.defaultSuffix = ui::text(kLogExtension).mid(1);
    const ui::FileDialogResult chosen = ui::runFileDialog(request, this);
    if (!chosen.accepted)
        return;
    bool append = false;
    if (struct stat st {}; ::stat(chosen.path.c_str(), &st) == 0) {
        switch (ui::messageBox(ui::format(kLogFileExists, ui::Path{chosen.path}), ui::Buttons::YesNoCancel,
                               ui::Icon::Question, this)) {
        case ui::Answer::Yes: append = true; break;
        case ui::Answer::No: break;
        default: return;
        }
    }
    if (m_terminal->SetLogFileName(chosen.path) && m_terminal->StartRecording(append)) {
        if (ui::CWinApp* app = ui::CWinApp::instance())
            app->GetProfile().WriteProfileString(kLoggingSection, kLogFileKey, m_terminal->GetLogFileName());
    } else {
        ui::messageBox(ui::format(kCannotRecord, ui::Path{chosen.path}), ui::Buttons::Ok, ui::Icon::Exclamation, this);
    }
    UpdateRecordingPane();
}

void CFWMainFrame::OnTimer() { UpdateRecordingPane(); }

void CFWMainFrame::SaveBarState(const std::string& name) {
    if (ui::CWinApp* app = ui::CWinApp::instance())
        ui::SaveBarState(*this, app->GetProfile(), name);
}

void CFWMainFrame::LoadBarState(const std::string& name) {
    if (ui::CWinApp* app = ui::CWinApp::instance())
        ui::LoadBarState(*this, app->GetProfile(), name);
}

bool CFWMainFrame::OnClose() {
    CFWApplication* app = CFWApplication::GetApp();
    if (!app)
        return ui::CMDIFrameWnd::OnClose();
    if (!app->CanCloseAllFrames())
        return false;
    app->SaveWorkspace();
    m_statusTimer.stop();
    // Every frame has agreed (and asked about changes): close without asking again.
    app->GetDocManager()->CloseAllDocuments();
    app->Quit();
    return true;
}

void CFWMainFrame::OnIdleUpdate() {
    ui::CMDIFrameWnd::OnIdleUpdate();
    if (!m_statusBar)
        return;
    // Panes without an update rule keep their state.
    for (int id : m_statusBar->GetIndicatorIds()) {
        ui::CCmdUI state(id);
        if (id == MessagePane || !OnCmdMsg(id, ui::CmdPhase::Update, &state))
            continue;
        m_statusBar->EnablePane(id, state.enabled());
        if (state.text())
            m_statusBar->SetPaneText(id, *state.text());
    }
}

void CFWMainFrame::changeEvent(QEvent* event) {
    ui::CMDIFrameWnd::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || isMinimized())
        return;
    ui::CMDIChildWnd* child = MDIGetActive();
    // Only the focus: a second activation must not also toggle the bar's size.
    if ((!child || !child->GetActiveView()) && !IsTerminalFocused())
        ActivateTerminal();
}

bool CFWMainFrame::IsOverwriteKey(QObject* watched, QEvent* event) const {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    return key->key() == Qt::Key_Insert && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && widget &&
           widget->window() == this && !IsTerminalFocused();
}

bool CFWMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (!IsOverwriteKey(watched, event))
        return ui::CMDIFrameWnd::eventFilter(watched, event);
    // A single press switches every editor view at once, and nothing else sees the key.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->count() % 2 == 1)
        ToggleOverwriteMode();
    return true;
}

void CFWMainFrame::ToggleOverwriteMode() {
    SetOverwriteMode(!IsOverwriteMode());
    for (ui::CMDIChildWnd* frame : GetChildFrames())
        frame->ToggleOverwriteMode();
    ScheduleIdleUpdate();
}
