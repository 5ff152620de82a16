#pragma once
// The window of a Tamrel document: the block tree on the left, the editor at
// the top right and the transfer error list below it, in two splitters. F6
// and Shift+F6 go round the three panes; the download keys F11, F12 and
// Ctrl+F12 work in every pane, each pane downloading what it shows selected.

#include "app/FWChildFrame.h"

class QSplitter;
class CContentView;
class CEditorView;
class CErrorView;

class CEditorFrame : public CFWChildFrame {
    Q_OBJECT
    QM_DECLARE_CLASS(CEditorFrame)
public:
    // How far the error pane opens when the first error arrives.
    static constexpr int kErrorPaneOpening = 100;
    static constexpr int kEditorMinimumHeight = 50;

    CEditorFrame();

    CContentView* GetContentView() const { return m_contentView; }
    CEditorView* GetEditorView() const { return m_editorView; }
    CErrorView* GetErrorView() const { return m_errorView; }
    QSplitter* GetOuterSplitter() const { return m_outer; }
    QSplitter* GetInnerSplitter() const { return m_inner; }

    int GetErrorPaneHeight() const;
    // The error view has errors but no room (0): the editor gives up 100
    // pixels when it keeps its minimum height.
    void OnErrorViewMessage(int wParam);
    // step 1: tree -> editor -> errors -> tree; -1 the other way round.
    void ActivatePane(int step);

    // The pane commands are the frame's own, whichever pane is active.
    bool OnCmdMsg(int id, ui::CmdPhase phase, ui::CCmdUI* update) override;

protected:
    bool OnCreateClient(const ui::CCreateContext& context) override;

private:
    void InstallShortcuts();

    QSplitter* m_outer = nullptr;
    QSplitter* m_inner = nullptr;
    // The splitters own their widgets.
    CContentView* m_contentView = nullptr;
    CEditorView* m_editorView = nullptr;
    CErrorView* m_errorView = nullptr;
};
