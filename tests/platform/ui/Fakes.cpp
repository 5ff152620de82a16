#include "Fakes.h"

namespace fakes {

QM_IMPLEMENT_CLASS(NoteDoc, ui::CDocument, true, 0)
QM_IMPLEMENT_CLASS(NoteView, ui::CView, true, 0)
QM_IMPLEMENT_CLASS(NoteFrame, ui::CMDIChildWnd, true, 0)

std::vector<std::string>& log() {
    static std::vector<std::string> entries;
    return entries;
}

NoteDoc::NoteDoc() = default;

void NoteDoc::handle(int id) {
    MapCommand(id, [] { log().push_back("doc"); });
}

bool NoteDoc::ReadContents(std::string_view bytes) {
    if (bytes == "unreadable")
        return false;
    text = bytes;
    return true;
}

void NoteView::handle(int id) {
    MapCommand(id, [] { log().push_back("view"); });
}

void NoteFrame::handle(int id) {
    MapCommand(id, [] { log().push_back("frame"); });
}

}  // namespace fakes
