#pragma once
// The block tree of a Tamrel document: its blocks under the category
// hierarchy of the language definition. Enter or a double click selects the
// block in the editor; the download command sends the selected block. A
// rebuild keeps the user's expanded nodes, selection and scroll position; the
// tree is rebuilt when the focus enters it and the text has changed since.

#include <QTreeWidget>

#include "editor/ContentTreeBuilder.h"
#include "platform/ui/View.h"

class CTamrelBlock;
class CTamrelDoc;

class CContentView : public QTreeWidget, public ui::CView {
    Q_OBJECT
    QM_DECLARE_CLASS(CContentView)
public:
    CContentView();

    QWidget* widget() override { return this; }
    CTamrelDoc* GetTamrelDoc() const;

    void OnInitialUpdate() override;
    void OnUpdate(ui::CView* sender, int hint, rtti::Object* object) override;

    // The block the selected item shows; null for the root, a category or no
    // selection.
    const CTamrelBlock* GetSelectedBlock();
    // Selects the selected block's lines in the editor.
    bool JumpToSelectedBlock();
    // Keyword help on the selected block's name; false leaves the request on.
    bool OnKeywordHelp();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Rebuild();
    // Items of an older full build point to blocks that are gone.
    void RebuildWhenStale();
    void ApplyDefaultFont();

    CContentTreeBuilder m_builder;
    int m_builtGeneration = -1;
};
