#pragma once
// The child frame base of the program's document windows (the editor and
// Trend/Watch frames derive from it; log windows use it as it is). Every frame
// joins the workspace's window list while it lives, and a frame made while the
// main window is in overwrite mode starts its views in overwrite mode.

#include "platform/ui/ChildFrame.h"

class CFWChildFrame : public ui::CMDIChildWnd {
    Q_OBJECT
    QM_DECLARE_CLASS(CFWChildFrame)
public:
    CFWChildFrame() = default;

    bool LoadFrame(const ui::CCreateContext& context, ui::CMDIFrameWnd* mainFrame) override;
    void DestroyWindow() override;

    static bool IsMainFrameInOverwriteMode();

protected:
    // Subclasses call it first.
    bool OnCreate(const ui::CCreateContext& context) override;
};
