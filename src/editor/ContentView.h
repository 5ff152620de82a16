#pragma once
// The block tree of a Tamrel document: its blocks under the category
// hierarchy of the language definition. Enter or a double click selects the
// block in the editor; the download command sends the selected block. A
// rebuild keeps the user's expanded nodes, selection and scroll position; the
// tree is rebuilt when the focus enters it and the text has changed since.

#include "editor/ContentTreeBuilder.h"
#include "editor/EditorPane.h"

class CTamrelBlock;

class CContentView : public CEditorPane {
    Q_OBJECT
    QM_DECLARE_CLASS(CContentView)
public:
    CContentView();

    void OnInitialUpdate() override;
    void OnUpdate(ui::CView* sender, int hint, rtti::Object* object) override;

    // The block the selected item shows; null for the root, a category or no
    // selection.
    const CTamrelBlock* GetSelectedBlock();
    // Selects the selected block's lines in the editor.
    bool JumpToSelectedBlock();

protected:
    // The selected block's name.
    std::string GetHelpKeyword() override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Rebuild();
    // Items of an older full build point to blocks that are gone.
    void RebuildWhenStale();

    CContentTreeBuilder m_builder;
    int m_builtGeneration = -1;
};
