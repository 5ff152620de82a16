#pragma once
// A small document and view for the core's tests: the document's contents
// are its file's bytes; every command handler writes its target to a log.

#include <QLabel>
#include <string>
#include <vector>

#include "platform/ui/ChildFrame.h"
#include "platform/ui/Document.h"
#include "platform/ui/View.h"

namespace fakes {

std::vector<std::string>& log();

class NoteDoc : public ui::CDocument {
    QM_DECLARE_CLASS(NoteDoc)
public:
    NoteDoc();
    std::string text;

    // Handles a command and logs "doc".
    void handle(int id);

protected:
    bool ReadContents(std::string_view bytes) override;
    std::string WriteContents() override { return text; }
};

class NoteView : public QLabel, public ui::CView {
    QM_DECLARE_CLASS(NoteView)
public:
    NoteView() = default;
    QWidget* widget() override { return this; }
    void handle(int id);
    int initialUpdates = 0;
    void OnInitialUpdate() override { ++initialUpdates; }
};

class NoteFrame : public ui::CMDIChildWnd {
    QM_DECLARE_CLASS(NoteFrame)
public:
    NoteFrame() = default;
    void handle(int id);
};

}  // namespace fakes
