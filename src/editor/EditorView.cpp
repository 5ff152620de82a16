/*
 * Connects the download commands to the text. SelectionLines turns the caret or selection into
 * line numbers, and the document does the downloading by block or by line range. Each command is
 * paired with an update function that decides whether it is enabled.
 */
#include "editor/EditorView.h"

#include "editor/CommandIds.h"
#include "editor/TamrelDoc.h"

QM_IMPLEMENT_CLASS(CEditorView, CBasicTextViewer, true, 0)

CEditorView::CEditorView() { RegisterDownloadCommands(); }

CTamrelDoc* CEditorView::GetTamrelDoc() const { return dynamic_cast<CTamrelDoc*>(GetDocument()); }

std::pair<int, int> CEditorView::SelectionLines() const {
    const textstore::TextStore* text = store();
    if (!text)
        return {0, 0};
    const int start = selectionStart();
    const int end = selectionEnd();
    const int first = text->lineOfPosition(start);
    int last = text->lineOfPosition(end);
    if (end > start && text->positionOfLine(last) == end)
        --last;
    return {first, last};
}

void CEditorView::RegisterDownloadCommands() {
    namespace c = editor::cmd;
    auto canDownload = [this] {
        CTamrelDoc* doc = GetTamrelDoc();
        return doc && doc->CanDownload();
    };
    // Uses the document unchecked, so canDownload must come first in each condition that calls
    // this.
    auto hasText = [this] { return GetTamrelDoc()->HasText(); };
    for (int id : {c::DownloadBlock, c::Download}) {
        MapCommand(id, [this] {
            if (CTamrelDoc* doc = GetTamrelDoc())
                doc->DownloadBlockAt(SelectionLines().first);
        });
        MapUpdate(id, [=](ui::CCmdUI& state) { state.Enable(canDownload() && hasText()); });
    }
    auto hasSelection = [this] { return textCursor().hasSelection(); };
    MapCommand(c::DownloadSelection, [=, this] {
        if (!canDownload() || !hasSelection())
            return;
        const auto [first, last] = SelectionLines();
        GetTamrelDoc()->DownloadLines(first, last, false, true);
    });
    MapUpdate(c::DownloadSelection, [=](ui::CCmdUI& state) { state.Enable(canDownload() && hasSelection()); });
    auto withinOneLine = [this] {
        const auto [first, last] = SelectionLines();
        return first == last;
    };
    // Works on whole lines: a selection inside one line still passes that line's number, and one
    // that spans lines is refused.
    MapCommand(c::DownloadLine, [=, this] {
        if (canDownload() && withinOneLine())
            GetTamrelDoc()->DownloadLines(SelectionLines().first, SelectionLines().first, false, false);
    });
    MapUpdate(c::DownloadLine,
              [=](ui::CCmdUI& state) { state.Enable(canDownload() && hasText() && withinOneLine()); });
    MapCommand(c::DownloadFromCursor, [=, this] {
        if (!canDownload() || !hasText())
            return;
        CTamrelDoc* doc = GetTamrelDoc();
        // Line numbers count from 0, so the last line is the count minus one.
        doc->DownloadLines(SelectionLines().first, doc->GetLineCount() - 1, false, true);
    });
    MapUpdate(c::DownloadFromCursor, [=](ui::CCmdUI& state) { state.Enable(canDownload() && hasText()); });
}
