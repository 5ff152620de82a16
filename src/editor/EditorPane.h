#pragma once
// The base of the block tree and the error list, the two list panes of the
// editor frame beside the editor: a tree widget that is a view of the Tamrel
// document, in the application's default font, with a context help id and
// keyword help on what the pane has selected.

#include <QTreeWidget>
#include <cstdint>
#include <string>

#include "platform/ui/View.h"

class CTamrelDoc;

class CEditorPane : public QTreeWidget, public ui::CView {
    Q_OBJECT
    QM_DECLARE_CLASS(CEditorPane)
public:
    QWidget* widget() override { return this; }
    CTamrelDoc* GetTamrelDoc() const;

    // The selection's text looked up as a partial keyword; false when there
    // is none (the request goes on).
    bool OnKeywordHelp();

protected:
    explicit CEditorPane(uint32_t contextId);
    // The text keyword help looks up; empty: nothing selected to look up.
    virtual std::string GetHelpKeyword() = 0;

private:
    void ApplyDefaultFont();
};
