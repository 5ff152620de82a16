#pragma once
// The window of a Trend/Watch profile: the Trend/Watch view with the
// Trend/Watch toolbar, docked at the left and movable to any side. The
// toolbar's place is kept in the profile under "TrendWatch".

#include <vector>

#include "app/FWChildFrame.h"

class QMainWindow;
class QToolBar;

class CTrendWatchFrame : public CFWChildFrame {
    Q_OBJECT
    QM_DECLARE_CLASS(CTrendWatchFrame)
public:
    static constexpr const char* kBarStateName = "TrendWatch";
    static constexpr const char* kToolbarName = "TrendWatchToolbar";
    static constexpr int kToolbarTitle = 1995;

    // The toolbar's commands in order; 0 is a separator.
    static const std::vector<int>& ToolbarButtons();

    CTrendWatchFrame() = default;

    QMainWindow* GetContent() const { return m_content; }
    QToolBar* GetToolBar() const { return m_toolBar; }

    // Keeps the toolbar's place first.
    void DestroyWindow() override;
    // The chart at its least size above the bar to the legend, and the
    // toolbar where it is docked.
    QSize GetWholeContentsSize() const override;

protected:
    bool OnCreate(const ui::CCreateContext& context) override;
    bool OnCreateClient(const ui::CCreateContext& context) override;

private:
    QMainWindow* m_content = nullptr;
    QToolBar* m_toolBar = nullptr;
};
