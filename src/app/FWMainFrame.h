#pragma once
// The main window apart from this program's documents: the status bar with
// the connection, partner, activity, recording and caret panes, the docking
// place of the terminal at the bottom, the recording commands, overwrite mode
// for every editor view (the Insert key), the status timer and the close
// sequence.

#include <QTimer>
#include <memory>

#include "platform/ui/MainFrame.h"

class CCommStatusMonitor;
class CFWTerminalEmulator;
class CTerminalContainer;

namespace ui {
class CStatusBar;
}  // namespace ui

class CFWMainFrame : public ui::CMDIFrameWnd {
    Q_OBJECT
    QM_DECLARE_CLASS(CFWMainFrame)
public:
    static constexpr int kStatusTimerMs = 500;
    // The docked terminal's first height: low enough that at 1024 x 720 a new
    // Trend/Watch window above it shows its chart, time bar and a legend row.
    static constexpr int kTerminalBarHeight = 260;
    static constexpr const char* kTerminalBarName = "TerminalBar";

    CFWMainFrame();
    ~CFWMainFrame() override;

    // Builds the bars and starts the status timer; false when a part cannot be made.
    bool Create();

    ui::CStatusBar* GetStatusBar() const { return m_statusBar; }
    // The communication server's monitor, installed while the window lives.
    CCommStatusMonitor* GetStatusMonitor() const { return m_monitor.get(); }
    CTerminalContainer* GetTerminalBar() const { return m_terminalBar; }
    // The terminal docked in the bar; none before Create.
    CFWTerminalEmulator* GetTerminal() const { return m_terminal; }

    void SetConnectionPaneText(const QString& text);
    void SetPartnerPaneText(const QString& text);
    // The identified partner has no pane: nothing shows.
    void SetIdentifiedPartnerPaneText(const QString& text);
    void EnableReceivePane(bool enabled);
    void EnableSendPane(bool enabled);
    // "Ln %s, Col %s" with "??" for a negative number, blanks trimmed.
    void SetCaretPositionText(int32_t line, int32_t column) override;
    // While recording the REC pane changes between shown and greyed on every
    // call (shown only once when no status timer runs); otherwise it is greyed.
    void UpdateRecordingPane();

    // True while the terminal prints or records what it shows.
    virtual bool IsRecording() const;
    // The terminal or one of its line editors has the focus.
    virtual bool IsTerminalFocused() const;
    // Gives the terminal the focus; when it has it, full size and back.
    virtual bool ActivateTerminal();
    // Stops recording to the log file, or asks for a file and starts.
    void OnRecordToFile();

    bool IsStatusTimerActive() const { return m_statusTimer.isActive(); }
    // One tick of the status timer.
    virtual void OnTimer();

    // The docking state of the bars, profile section "<name>-Summary".
    void SaveBarState(const std::string& name);
    void LoadBarState(const std::string& name);

protected:
    // The parts of the window, in creation order; subclasses call it first.
    virtual bool OnCreate();
    // Asks every frame, saves the workspace, stops the timer, closes the documents.
    bool OnClose() override;
    // The toolbar, then the panes that have an update rule.
    void OnIdleUpdate() override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QTimer& StatusTimer() { return m_statusTimer; }

private:
    bool IsOverwriteKey(QObject* watched, QEvent* event) const;
    void ToggleOverwriteMode();
    void DrawRecordingPane(QPainter& painter, const QRect& rect) const;

    class MonitorPanes;

    ui::CStatusBar* m_statusBar = nullptr;
    CTerminalContainer* m_terminalBar = nullptr;
    CFWTerminalEmulator* m_terminal = nullptr;  // owned by the bar
    QTimer m_statusTimer;
    std::unique_ptr<MonitorPanes> m_monitorPanes;
    std::unique_ptr<CCommStatusMonitor> m_monitor;
};
