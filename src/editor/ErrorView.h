#pragma once
// The transfer error list below the editor: one row per error of the
// document with its description, block and statement. It opens its pane when
// errors arrive, goes to the line of an error, removes errors on request and
// downloads the block of an error again. A refill keeps the selected row and
// the scroll position.

#include "editor/EditorPane.h"

class CTransferError;

class CErrorView : public CEditorPane {
    Q_OBJECT
    QM_DECLARE_CLASS(CErrorView)
public:
    enum Column { DescriptionColumn = 0, BlockColumn = 1, StatementColumn = 2 };

    CErrorView();

    void OnInitialUpdate() override;
    void OnUpdate(ui::CView* sender, int hint, rtti::Object* object) override;

    CTransferError* GetSelectedError() const;
    // Selects the error's line in the editor, or offers to remove an error
    // that has no place in the text.
    void GoToSelectedError();
    // Not while a transfer of the document runs.
    bool RemoveSelectedError();
    void DownloadSelectedErrorBlock();

protected:
    // The selected error's description.
    std::string GetHelpKeyword() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Refill();
    // Asks the frame for room when errors are listed and the pane has none.
    void ShowPaneWhenNeeded();
    // 1212 with the error's texts; Yes removes it.
    void OfferRemoval(CTransferError* error, int question);
};
