#pragma once
// The program's main window: the toolbar and the one-second timer, which
// also brings the beta notice back every 600 ticks, once no box is open.

#include "app/FWMainFrame.h"

class QToolBar;

class CMainFrame : public CFWMainFrame {
    Q_OBJECT
    QM_DECLARE_CLASS(CMainFrame)
public:
    static constexpr int kTimerMs = 1000;
    static constexpr int kTicksPerNotice = 600;
    static constexpr const char* kToolbarName = "MainToolbar";

    CMainFrame();

    QToolBar* GetToolBar() const { return m_toolBar; }
    int GetTickCount() const { return m_ticks; }

    void OnTimer() override;

protected:
    bool OnCreate() override;
    // Modal; its result does not matter here.
    virtual void ShowBetaNotice();

private:
    QToolBar* m_toolBar = nullptr;
    int m_ticks = 0;
    bool m_noticeOpen = false;
};
