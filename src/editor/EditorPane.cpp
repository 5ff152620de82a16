/*
 * Gives the list panes what they share: the application font, applied at construction and again
 * whenever it changes, a help context id, and a help command that looks up the derived class's
 * keyword.
 */
#include "editor/EditorPane.h"

#include "editor/TamrelDoc.h"
#include "platform/help/Help.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/WinApp.h"

QM_IMPLEMENT_CLASS(CEditorPane, ui::CView, false, 0)

CEditorPane::CEditorPane(uint32_t contextId) {
    // Lets the tree measure one row for all, which requires rows of equal height.
    setUniformRowHeights(true);
    help::setContextId(this, contextId);
    if (ui::CWinApp* app = ui::CWinApp::instance())
        connect(app, &ui::CWinApp::defaultFontChanged, this, &CEditorPane::ApplyDefaultFont);
    ApplyDefaultFont();
    MapCommandEx(ui::cmd::Help, [this] { return OnKeywordHelp(); });
}

CTamrelDoc* CEditorPane::GetTamrelDoc() const { return dynamic_cast<CTamrelDoc*>(GetDocument()); }

bool CEditorPane::OnKeywordHelp() {
    const std::string keyword = GetHelpKeyword();
    if (keyword.empty() || !ui::CWinApp::instance())
        return false;
    help::partialKey(keyword, this);
    return true;
}

void CEditorPane::ApplyDefaultFont() {
    if (ui::CWinApp* app = ui::CWinApp::instance())
        setFont(app->GetDefaultFont());
}
