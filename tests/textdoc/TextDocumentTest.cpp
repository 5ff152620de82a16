#include <QApplication>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QTextCursor>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/fileshare/SharedFile.h"
#include "platform/os/ErrnoText.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "fixtures/ForeignLock.h"
#include "fixtures/ui/UiTesting.h"
#include "textdoc/BasicTextDocument.h"
#include "textdoc/BasicTextViewer.h"
#include "textdoc/CommandIds.h"

namespace {

class TextDocuments : public ::testing::Test {
protected:
    TextDocuments() {
        program.app().AddDocTemplate(std::make_unique<ui::CDocTemplate>(
            2, QM_RUNTIME_CLASS(CBasicTextDocument), QM_RUNTIME_CLASS(ui::CMDIChildWnd),
            QM_RUNTIME_CLASS(CBasicTextViewer)));
        path = program.dir().write("prog.tml", "LIST\r\nEND\r\n");
    }
    ~TextDocuments() override { program.app().GetDocManager()->CloseAllDocuments(); }

    CBasicTextDocument* open(const std::string& file) {
        return dynamic_cast<CBasicTextDocument*>(program.app().OpenDocumentFile(file));
    }
    CBasicTextDocument* openAgain(const std::string& file) {
        // A second document on the same file, as another program instance would make it.
        auto* doc = dynamic_cast<CBasicTextDocument*>(
            program.app().GetDocManager()->GetTemplates()[0]->OpenDocumentFile(file));
        return doc;
    }
    static QString readOnlyText(const std::string& file, const char* consequence) {
        return QString::fromStdString("The document :\n\"" + file + "\"\n is read only or is in use by another application.\n\n" +
                                      consequence);
    }

    uitest::Program program;
    uitest::MessageBoxes boxes;
    uitest::FileDialogs dialogs;
    std::string path;
};

std::vector<std::string> walk(const CBasicTextDocument& doc) {
    std::vector<std::string> lines;
    int index = 0;
    for (std::string line = doc.GetFirstLine(index); index != -1; line = doc.GetLine(++index))
        lines.push_back(line);
    return lines;
}

TEST_F(TextDocuments, LineAccessWalksEveryLineAndStopsOnlyPastTheEnd) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
        bool hasText;
    } cases[] = {
        {"", {""}, false},
        {"a\r\n\r\nb", {"a\r", "\r", "b"}, true},
        {"a\r\nb\r\n", {"a\r", "b\r"}, true},
        {"\r\n", {"\r"}, true},
        {"\r\n\r\nx", {"\r", "\r", "x"}, true},
        {std::string(1500, 'L') + "\r\nE", {std::string(1500, 'L') + "\r", "E"}, true},
    };
    for (const Case& c : cases) {
        CBasicTextDocument* doc = open(program.dir().write("walk.tml", c.bytes));
        ASSERT_TRUE(doc);
        EXPECT_EQ(walk(*doc), c.lines) << c.bytes;
        EXPECT_EQ(doc->HasText(), c.hasText) << c.bytes;
        doc->OnCloseDocument();
    }
}

TEST_F(TextDocuments, GetLineReportsTheEndWithMinusOne) {
    CBasicTextDocument* doc = open(program.dir().write("end.tml", "a\r\n"));
    for (int index : {-5, 1, 2, 99}) {
        int i = index;
        EXPECT_EQ(doc->GetLine(i), "");
        EXPECT_EQ(i, -1) << index;
    }
    EXPECT_EQ(doc->GetLineText(0), "a\r");
    EXPECT_EQ(doc->GetLineCount(), 2);
}

TEST_F(TextDocuments, ASecondDocumentOnAHeldFileOpensReadOnlyWithTheMessage) {
    CBasicTextDocument* first = open(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->IsReadOnly());
    EXPECT_TRUE(boxes.shown().empty());
    CBasicTextDocument* second = openAgain(path);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->IsReadOnly());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.lastText(), readOnlyText(path, "The file will be opened read only."));
    EXPECT_EQ(walk(*second), walk(*first));
    EXPECT_TRUE(second->GetView()->isReadOnly());
    EXPECT_FALSE(first->GetView()->isReadOnly());
}

TEST_F(TextDocuments, AFileLockedByAnotherProgramOpensReadOnlyAtOnceAndSavesAsAnother) {
    using Kind = fixtures::ForeignLock::Kind;
    for (Kind kind : {Kind::LockfWholeFile, Kind::PastTheEnd, Kind::FlockExclusive}) {
        SCOPED_TRACE(fixtures::ForeignLock::Name(kind));
        std::string locked = program.dir().write("locked.tml", "LIST\r\nEND\r\n");
        // Waiting for the lock would open the file only once the holder gives up, read-write.
        fixtures::ForeignLock lock(locked, kind);
        ASSERT_TRUE(lock.held());
        size_t before = boxes.shown().size();
        CBasicTextDocument* doc = open(locked);
        ASSERT_TRUE(doc);
        EXPECT_TRUE(doc->IsReadOnly());
        EXPECT_TRUE(doc->GetView()->isReadOnly());
        ASSERT_EQ(boxes.shown().size(), before + 1);
        EXPECT_EQ(boxes.lastText(), readOnlyText(locked, "The file will be opened read only."));
        EXPECT_EQ(walk(*doc), (std::vector<std::string>{"LIST\r", "END\r"}));
        // Save leads to Save As, whose file the document then holds.
        std::string copy = program.dir().file("copy.tml");
        dialogs.choose(copy);
        EXPECT_TRUE(program.mainFrame().RunCommand(ui::cmd::FileSave));
        EXPECT_EQ(program.dir().read("copy.tml"), "LIST\r\nEND\r\n");
        EXPECT_FALSE(doc->IsReadOnly());
        EXPECT_FALSE(fileshare::SharedFile::openDenyWrite(copy, false));
        doc->OnCloseDocument();
    }
}

TEST_F(TextDocuments, AReadOnlyDocumentRefusesItsOwnPathAndSavesAsAnother) {
    auto holder = fileshare::SharedFile::openDenyWrite(path, false);
    CBasicTextDocument* doc = open(path);
    ASSERT_TRUE(doc && doc->IsReadOnly());
    doc->GetTextStore().replaceWithoutUndo(0, 0, QStringLiteral("X"));
    EXPECT_FALSE(doc->OnSaveDocument(path));
    EXPECT_EQ(boxes.lastText(), readOnlyText(path, "Save the document with a different name."));
    EXPECT_FALSE(doc->OnSaveDocument(program.dir().path() + "./prog.tml"));
    EXPECT_EQ(program.dir().read("prog.tml"), "LIST\r\nEND\r\n");

    // Save leads to Save As.
    std::string copy = program.dir().file("copy.tml");
    dialogs.choose(copy);
    EXPECT_TRUE(program.mainFrame().RunCommand(ui::cmd::FileSave));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dir().read("copy.tml"), "XLIST\r\nEND\r\n");
    EXPECT_FALSE(doc->IsReadOnly());
    EXPECT_EQ(doc->GetPathName(), copy);
}

TEST_F(TextDocuments, SaveAsMovesTheLockAndSavingAgainWritesInPlace) {
    CBasicTextDocument* doc = open(path);
    std::string other = program.dir().file("other.tml");
    ASSERT_TRUE(doc->DoSave(other));
    EXPECT_TRUE(fileshare::SharedFile::openDenyWrite(path, false)) << "the old file is free";
    EXPECT_FALSE(fileshare::SharedFile::openDenyWrite(other, false)) << "the new file is held";
    doc->GetTextStore().replaceWithoutUndo(0, 4, QStringLiteral("SHOW"));
    EXPECT_TRUE(program.mainFrame().RunCommand(ui::cmd::FileSave));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(program.dir().read("other.tml"), "SHOW\r\nEND\r\n");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(TextDocuments, SaveAsOntoAFileHeldElsewhereFailsAndKeepsBothFiles) {
    std::string other = program.dir().write("held.tml", "HELD");
    auto holder = fileshare::SharedFile::openDenyWrite(other, false);
    CBasicTextDocument* doc = open(path);
    EXPECT_FALSE(doc->DoSave(other));
    EXPECT_EQ(boxes.lastText(), QString::fromStdString(other + "\nFailed to save document.\n" + os::errnoText(EBUSY)));
    EXPECT_EQ(program.dir().read("held.tml"), "HELD");
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_FALSE(fileshare::SharedFile::openDenyWrite(path, false)) << "still held by the document";
}

TEST_F(TextDocuments, FailuresSayWhatCouldNotBeDoneAndWhy) {
    // A save into a folder that cannot take the file is a failed save, not a failed open.
    CBasicTextDocument* doc = open(path);
    std::string nowhere = program.dir().file("missing/prog.tml");
    EXPECT_FALSE(doc->DoSave(nowhere));
    EXPECT_EQ(boxes.lastText(), QString::fromStdString(nowhere + "\nFailed to save document.\n" + os::errnoText(ENOENT)));
    EXPECT_EQ(doc->GetPathName(), path);
    // A folder opened as a document is refused with one message.
    size_t before = boxes.shown().size();
    std::string folder = program.dir().path() + "samples.tml";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    EXPECT_FALSE(open(folder));
    ASSERT_EQ(boxes.shown().size(), before + 1);
    EXPECT_EQ(boxes.lastText(), QString::fromStdString(folder + "\nFailed to open document.\n" + os::errnoText(EISDIR)));
}

TEST_F(TextDocuments, ALargeFileShowsItsProgressAtOnceAndCanBeStopped) {
    std::string bytes;
    for (int i = 0; bytes.size() < (9u << 19); ++i)
        bytes += "  LIST BLOCK" + std::to_string(i) + " ; " + std::string(200, 'c') + "\r\n";
    // While the file loads: the progress is up and the new window is shown.
    QObject scope;  // a progress that never ran its loop leaves no step behind
    auto watchProgress = [this, &scope](bool cancel, bool* shown) {
        QTimer::singleShot(0, &scope, [=, this] {
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            std::vector<ui::CMDIChildWnd*> frames = program.mainFrame().GetChildFrames();
            *shown = progress && progress->isVisible() && !frames.empty() && frames.back()->subWindow()->isVisible();
            if (progress && cancel)
                progress->cancel();
        });
    };
    bool shown = false;
    watchProgress(false, &shown);
    CBasicTextDocument* doc = open(program.dir().write("large.tml", bytes));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(shown);
    EXPECT_EQ(doc->GetTextStore().bytes(), bytes);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetView()->caretLineColumn(), std::make_pair(1, 1));

    // Stopped: no document, no window, no message.
    shown = false;
    watchProgress(true, &shown);
    EXPECT_FALSE(open(program.dir().write("stopped.tml", bytes)));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(boxes.shown().empty());
    uitest::Program::flush();
    EXPECT_EQ(program.mainFrame().GetChildFrames().size(), 1u);
}

TEST_F(TextDocuments, EditingMarksModifiedAndOpeningClearsIt) {
    CBasicTextDocument* doc = open(path);
    EXPECT_FALSE(doc->IsModified());
    doc->GetView()->insertPlainText(QStringLiteral("x"));
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(TextDocuments, ClosingReleasesTheFile) {
    CBasicTextDocument* doc = open(path);
    doc->OnCloseDocument();
    EXPECT_TRUE(fileshare::SharedFile::openDenyWrite(path, false));
}

TEST_F(TextDocuments, ConversionConvertsTheWholeTextAndRunsOncePerDirection) {
    // "\xE4\xF6\xFC": three characters, all converted (the last one too).
    CBasicTextDocument* doc = open(program.dir().write("umlaut.tml", "\xE4\xF6\xFC"));
    CBasicTextViewer* view = doc->GetView();
    view->setSelection(1, 2);
    auto& frame = program.mainFrame();
    EXPECT_TRUE(frame.UpdateCommand(textdoc::cmd::ConvertToDos).enabled());
    ASSERT_TRUE(frame.RunCommand(textdoc::cmd::ConvertToDos));
    EXPECT_EQ(doc->GetTextStore().bytes(), "\x84\x94\x81");
    EXPECT_EQ(view->selectionStart(), 1);
    EXPECT_EQ(view->selectionEnd(), 2);
    EXPECT_FALSE(frame.UpdateCommand(textdoc::cmd::ConvertToDos).enabled());
    EXPECT_TRUE(frame.UpdateCommand(textdoc::cmd::ConvertToWindows).enabled());
    ASSERT_TRUE(frame.RunCommand(textdoc::cmd::ConvertToWindows));
    EXPECT_EQ(doc->GetTextStore().bytes(), "\xE4\xF6\xFC");
    EXPECT_FALSE(frame.UpdateCommand(textdoc::cmd::ConvertToWindows).enabled());
    EXPECT_FALSE(doc->GetTextStore().document()->isUndoAvailable());
}

TEST_F(TextDocuments, ConversionCrossesChunkBoundariesWithoutLosingBreaks) {
    // Breaks at positions 9999 and 10000 and the text well past 20000.
    std::string bytes = std::string(9999, '\xE4') + "\r\n\r\n" + std::string(15000, '\xFC') + "\r\nEND";
    CBasicTextDocument* doc = open(program.dir().write("long.tml", bytes));
    doc->ConvertCharacterSet(true);
    std::string expected = std::string(9999, '\x84') + "\r\n\r\n" + std::string(15000, '\x81') + "\r\nEND";
    EXPECT_EQ(doc->GetTextStore().bytes(), expected);
    EXPECT_EQ(doc->GetLineCount(), 4);
}

TEST_F(TextDocuments, ARecordFileShowsOneLinePerLineAndKeepsItsLineEndsThroughConversionAndSave) {
    // Lines of an 80-column terminal as the recording writes them, long enough to cross conversion chunks.
    std::string record;
    for (int i = 0; i < 300; ++i)
        record += "BLOCK" + std::to_string(1000 + i) + " \xE4" + std::string(70, ' ') + "\r\r\n";
    CBasicTextDocument* doc = open(program.dir().write("record.log", record));
    ASSERT_EQ(doc->GetLineCount(), 301);
    EXPECT_EQ(doc->GetLineText(1), "BLOCK1001 \xE4" + std::string(70, ' ') + "\r");
    // Saved unchanged, the text is the bytes read.
    ASSERT_TRUE(doc->DoSave(program.dir().file("copy.log")));
    EXPECT_EQ(program.dir().read("copy.log"), record);

    doc->ConvertCharacterSet(true);
    QTextCursor end(doc->GetTextStore().document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("ADDED"));
    EXPECT_TRUE(program.mainFrame().RunCommand(ui::cmd::FileSave));
    std::string expected;
    for (int i = 0; i < 300; ++i)
        expected += "BLOCK" + std::to_string(1000 + i) + " \x84" + std::string(70, ' ') + "\r\r\n";
    EXPECT_EQ(program.dir().read("copy.log"), expected + "ADDED");
}

TEST_F(TextDocuments, ConversionIsDisabledWithoutText) {
    CBasicTextDocument* doc = open(program.dir().write("empty.tml", ""));
    EXPECT_FALSE(program.mainFrame().UpdateCommand(textdoc::cmd::ConvertToDos).enabled());
    EXPECT_FALSE(program.mainFrame().UpdateCommand(textdoc::cmd::ConvertToWindows).enabled());
    EXPECT_FALSE(doc->HasText());
}

}  // namespace
