#pragma once
// The Tamrel editor: the text viewer with the download commands that work on
// the caret, the selection and the block at the caret. Its page margins live
// in the profile section "TamrelEditor".

#include <string>
#include <utility>

#include "textdoc/BasicTextViewer.h"

class CTamrelDoc;

class CEditorView : public CBasicTextViewer {
    Q_OBJECT
    QM_DECLARE_CLASS(CEditorView)
public:
    CEditorView();

    std::string GetProfileSection() const override { return "TamrelEditor"; }
    CTamrelDoc* GetTamrelDoc() const;

    // The lines the selection touches: from the line of its start to the line
    // of its end, or the line before when a non-empty selection ends at the
    // very start of a line.
    std::pair<int, int> SelectionLines() const;

private:
    void RegisterDownloadCommands();
};
