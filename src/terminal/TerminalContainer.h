#pragma once
// The docking bar of the main window that holds the terminal. The terminal
// fills the bar; the bar can grow to exactly the size that shows every row
// and column of the terminal and go back to the size it had before (F4 once
// more after the terminal has the focus); commands reach the terminal first;
// Esc gives the focus back to the active document view.

#include <QSize>

#include "platform/ui/DockingBar.h"

class CCommunicationServer;
class CFWTerminalEmulator;

class CTerminalContainer : public ui::CDockingBar {
    Q_OBJECT
public:
    static constexpr int kControlId = 7999;
    static constexpr int kMinimumSize = 50;
    // Kept free around a full-size bar: from the screen when floating, twice
    // this from the main window across a docked bar.
    static constexpr int kMargin = 50;
    static constexpr QSize kInitialSize{300, 300};

    CTerminalContainer(CCommunicationServer* server, const QString& title, const QString& objectName,
                       QMainWindow* mainWindow);

    // Makes the terminal inside the bar; false when it cannot be made.
    bool Create();
    CFWTerminalEmulator* GetTerminal() const { return m_terminal; }
    bool IsTerminalFocused() const;
    // The focus to the terminal; when it has the focus already, full size and back.
    bool ActivateTerminal();

    // The size of the state that shows the whole terminal, within the limits.
    QSize GetFullSize(DockState state) const;
    bool IsFullSize() const;
    void ShowFullSize();
    void RestoreSize();
    // What the bar adds around the terminal's text area, in each dimension.
    QSize GetTerminalFrameExtra() const;
    QSize GetRememberedSize() const { return m_remembered; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CCommunicationServer* m_server;  // not owned
    CFWTerminalEmulator* m_terminal = nullptr;  // a child of the bar
    QSize m_remembered = kInitialSize;
    // From the first switch to full size on, the size to go back to is the one remembered then.
    bool m_fullSizeUsed = false;
};
