#include "app/FWChildFrame.h"

#include "platform/ui/MainFrame.h"
#include "platform/ui/WinApp.h"

QM_IMPLEMENT_CLASS(CFWChildFrame, ui::CMDIChildWnd, true, 0)

bool CFWChildFrame::LoadFrame(const ui::CCreateContext& context, ui::CMDIFrameWnd* mainFrame) {
    if (!ui::CMDIChildWnd::LoadFrame(context, mainFrame))
        return false;
    if (ui::CWinApp* app = ui::CWinApp::instance())
        app->AddWorkspaceWindow(this);
    return true;
}

void CFWChildFrame::DestroyWindow() {
    if (ui::CWinApp* app = ui::CWinApp::instance())
        app->RemoveWorkspaceWindow(this);
    ui::CMDIChildWnd::DestroyWindow();
}

bool CFWChildFrame::OnCreate(const ui::CCreateContext& context) {
    if (!ui::CMDIChildWnd::OnCreate(context))
        return false;
    if (IsMainFrameInOverwriteMode())
        ToggleOverwriteMode();
    return true;
}

bool CFWChildFrame::IsMainFrameInOverwriteMode() {
    ui::CWinApp* app = ui::CWinApp::instance();
    ui::CMDIFrameWnd* mainFrame = app ? app->GetMainWnd() : nullptr;
    return mainFrame && mainFrame->IsOverwriteMode();
}
