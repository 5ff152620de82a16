// The editor frame as a user meets it: the block tree with its categories
// and its memory of the user's place across rebuilds, Enter on a block or an
// error, the error pane that opens on the first error, the keys of the
// frame (F6, Shift+F6, F11, F12, Ctrl+F12, Delete) in each pane.

#include <QApplication>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>
#include <gtest/gtest.h>

#include "EditorTesting.h"
#include "comm/CommunicationServer.h"
#include "editor/CommandIds.h"
#include "editor/ContentView.h"
#include "editor/EditorFrame.h"
#include "editor/EditorView.h"
#include "editor/ErrorView.h"
#include "fixtures/ui/UiTesting.h"
#include "lang/TamrelParser.h"
#include "platform/ui/DocTemplate.h"
#include "transfer/TamrelDownloader.h"

namespace {

using editortest::Lines;
using editortest::withPrePost;
namespace cmd = editor::cmd;

// Drives an editor frame with its document and three panes against a scripted station, and judges
// it by widget state, focus, message boxes and the statements the station received. A test first
// calls open(), which writes the text to a temporary file, builds document and frame through the
// document template and waits for an active window. It then acts through keys, the caret or the
// panes, while addError() lists errors without running a transfer. A download stays pending until
// sent() grants the port and runs the station, so a test can also look at the state in between.
const std::string& kText = editortest::kTwoBlocks;

// count programs of two lines each ("PROGRAM n", "END"), n from 1, then a sequence.
std::string programs(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "PROGRAM " + std::to_string(i) + "\r\nEND\r\n";
    return text + "SEQUENCE 5\r\nEND\r\n";
}

// Members are built in the order they are declared and destroyed in reverse. So program exists
// before all the others and outlives them, and station is there before services takes its server.
// There is no document until a test calls open().
class EditorFrameTest : public testing::Test {
protected:
    EditorFrameTest() : services(&station.server()) {
        station.usePartner(fixtures::demoDevice());
        station.connect();
        station.setScript(editortest::demoStation);
    }
    // The document is closed in the destructor's body because the members it works with, such as
    // services and station, are destroyed only after the body has run.
    ~EditorFrameTest() override {
        if (doc)
            doc->OnCloseDocument();
        uitest::Program::flush();
    }

    // May be called again within a test: the earlier document is closed first, then doc and frame
    // point to the new pair. The station is kept, so its list of statements goes on growing. The
    // frame exists before the text is loaded, and its first update comes last. The wait at the end
    // matters for the focus checks, since Qt reports a focus widget only in an active window.
    void open(const std::string& text, const std::string& name = "Test.tml") {
        if (doc)
            doc->OnCloseDocument();
        const std::string path = dir.write(name, text);
        doc = new editortest::TestDoc(&services);
        frame = dynamic_cast<CEditorFrame*>(docTemplate.CreateNewFrame(doc));
        ASSERT_TRUE(frame);
        ASSERT_TRUE(doc->OnOpenDocument(path));
        doc->SetPathName(path, false);
        docTemplate.InitialUpdateFrame(frame, doc, true);
        program.mainFrame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&program.mainFrame()));
    }

    CEditorView& editor() { return *frame->GetEditorView(); }
    CContentView& tree() { return *frame->GetContentView(); }
    CErrorView& errors() { return *frame->GetErrorView(); }

    // The tree as indented lines, two blanks per level; "+" marks an expanded node.
    Lines treeLines() {
        Lines lines;
        // A std::function, because the lambda calls itself. Parents come before their children,
        // and children of collapsed nodes are listed as well, so a missing plus says nothing about
        // what follows it.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            lines.push_back(std::string(size_t(depth) * 2, ' ') + (item->childCount() && item->isExpanded() ? "+" : "") +
                            item->text(0).toStdString());
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree().topLevelItemCount(); ++i)
            walk(tree().topLevelItem(i), 0);
        return lines;
    }
    QTreeWidgetItem* treeItem(const QString& text) {
        // The match is exact, so PROGRAM 1 does not find PROGRAM 12, and recursive, so nested
        // nodes are found too. The null for no match is a result tests rely on: it shows that a
        // category has not been built.
        const auto found = tree().findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    void caretAt(int line) {
        const int at = doc->GetTextStore().positionOfLine(line);
        editor().setSelection(at, at);
    }
    void press(QWidget& widget, QKeyCombination key) { QTest::keyClick(&widget, key.key(), key.keyboardModifiers()); }
    // What the station received since the last call, once the download ran.
    Lines sent() {
        // Nothing goes out before the port is granted. m_seen is the number of statements already
        // handed out: after a first download of 10 statements it is 10, and the next call returns
        // those from index 10 on. A test that skips a call gets the statements of both downloads
        // together.
        station.grant();
        station.run();
        Lines all(station.statements().begin() + long(m_seen), station.statements().end());
        m_seen = station.statements().size();
        return all;
    }
    // An echo time-out at the line, in the block that holds it.
    CTransferError* addError(int line, TransferErrorKind kind = TransferErrorKind::Download) {
        // Building first lets FindBlockAt() work on the present text. A line outside every block
        // gets an empty block as its context. The error holds the text the line has now, so a
        // later replaceLine() on that line leaves an error whose statement is no longer in the
        // document.
        doc->BuildContent(false);
        const CTamrelBlock* block = doc->GetFileContent().FindBlockAt(line);
        CTamrelLine statement(&fixtures::shippedParser(), line, doc->GetLineText(line));
        statement.Classify(block);
        auto* error = new CCommTransferError(kind, new CTamrelContext(block ? *block : CTamrelBlock(), statement),
                                             TransactionResult::EchoTimeout);
        EXPECT_TRUE(doc->AddTransferError(error));
        return error;
    }
    void selectErrorRow(int row) { errors().setCurrentItem(errors().topLevelItem(row)); }
    void replaceLine(int line, const QString& text) {
        // The selection leaves out the line break, so the text changes in place and the numbers of
        // the lines below stay as they are.
        QTextCursor cursor(doc->GetTextStore().document()->findBlockByNumber(line));
        cursor.select(QTextCursor::LineUnderCursor);
        cursor.insertText(text);
    }

    uitest::Program program;
    fixtures::TempDir dir;
    fixtures::ScriptedStation station;
    editortest::Services services;
    ui::CDocTemplate docTemplate{2, QM_RUNTIME_CLASS(CTamrelDoc), QM_RUNTIME_CLASS(CEditorFrame),
                                 QM_RUNTIME_CLASS(CEditorView)};
    editortest::TestDoc* doc = nullptr;  // owned by its frame
    CEditorFrame* frame = nullptr;
    uitest::MessageBoxes boxes{ui::Answer::No};

private:
    size_t m_seen = 0;
};

TEST_F(EditorFrameTest, TheTreeNestsCategoriesAlphabeticallyWithTheBlocksInLineOrder) {
    // The heading's 10 characters and 300 more make 310. The tree is expected to show the first
    // 255 of them.
    const std::string longLine = "PROGRAM 1 " + std::string(300, 'A');
    open("; remark\r\n"
         "PROGRAM 2\r\n10 LOAD X\r\nEND\r\n"
         "SEQUENCE 5\r\nSTEP 1 WAIT 10\r\nEND\r\n" +
         longLine + "\r\nEND\r\n"
         "DATA 3\r\nDW 0 = 1\r\nEND\r\n"
         "PARAM P1 GAIN=1\r\n");
    // The file's own node is not opened here, yet it is expected with a plus below: it comes
    // expanded by itself.
    for (const char* node : {"Station program", "Programs", "Sequences", "Comments", "Data areas", "Parameters"})
        treeItem(node)->setExpanded(true);
    // "Station program" has no block of its own; siblings sort by name, not by their order numbers.
    const Lines expected = {"+Test.tml",
                            "  +Comments",
                            "    ; remark",
                            "  +Data areas",
                            "    DATA 3",
                            "  +Parameters",
                            "    PARAM P1 GAIN=1",
                            "  +Station program",
                            "    +Programs",
                            "      PROGRAM 2",
                            "      " + longLine.substr(0, 255),
                            "    +Sequences",
                            "      SEQUENCE 5"};
    EXPECT_EQ(treeLines(), expected);
}

TEST_F(EditorFrameTest, AnEditRebuildsNothingUntilTheTreeGetsTheFocusWhichKeepsTheUsersPlace) {
    open(programs(100));
    treeItem("Station program")->setExpanded(true);
    treeItem("Programs")->setExpanded(true);
    tree().setCurrentItem(treeItem("PROGRAM 20"));
    // The selected node and the topmost one differ, so that losing the selection and losing the
    // scroll position show up separately.
    tree().scrollToItem(treeItem("PROGRAM 15"), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(tree().itemAt(0, 0)->text(0), "PROGRAM 15");

    editor().setFocus();
    caretAt(0);
    QTest::keyClicks(&editor(), "; new\r");
    EXPECT_FALSE(doc->IsContentValid());
    EXPECT_FALSE(treeItem("Comments")) << "typing does not rebuild the tree";

    // The focus alone has to bring the rebuild. From here on the nodes are looked up by their text
    // again, not kept from before.
    tree().setFocus();
    EXPECT_TRUE(doc->IsContentValid());
    ASSERT_TRUE(treeItem("Comments"));
    EXPECT_TRUE(treeItem("Station program")->isExpanded());
    EXPECT_TRUE(treeItem("Programs")->isExpanded());
    EXPECT_FALSE(treeItem("Comments")->isExpanded());
    ASSERT_TRUE(tree().currentItem());
    EXPECT_EQ(tree().currentItem()->text(0), "PROGRAM 20");
    ASSERT_TRUE(tree().GetSelectedBlock());
    EXPECT_EQ(tree().GetSelectedBlock()->GetBeginIndex(), 39) << "the block of the new text";
    // The new Comments node adds a row above the programs. Restoring the bare scroll value would
    // therefore put PROGRAM 14 on top; the position has to follow the node.
    EXPECT_EQ(tree().itemAt(0, 0)->text(0), "PROGRAM 15");
}

TEST_F(EditorFrameTest, EnterOnABlockSelectsItsLinesWithThreeLinesAboveAndOnACategoryNothing) {
    open(programs(40));
    treeItem("Station program")->setExpanded(true);
    treeItem("Programs")->setExpanded(true);
    tree().setFocus();
    tree().setCurrentItem(treeItem("PROGRAM 30"));
    press(tree(), Qt::Key_Return);
    const textstore::TextStore& text = doc->GetTextStore();
    EXPECT_EQ(editor().selectionStart(), text.positionOfLine(58));
    EXPECT_EQ(editor().selectionEnd(), text.positionOfLine(59) + 3);
    EXPECT_EQ(editor().firstVisibleLine(), 55);

    // With the caret at position 0, a selection end of 0 afterwards proves that Enter on the
    // category left the editor alone. The keypad's Enter is pressed here, the main Return key
    // above.
    caretAt(0);
    tree().setCurrentItem(treeItem("Programs"));
    press(tree(), Qt::Key_Enter);
    EXPECT_EQ(editor().selectionEnd(), 0);
}

TEST_F(EditorFrameTest, F6GoesRoundThePanesAndEachPaneDownloadsWhatItShowsSelected) {
    open(kText);
    editor().setFocus();
    // Each step starts from the pane the step before reached: three forward steps close the circle
    // at the editor, and two backward steps from there pass the tree and end at the errors. Both
    // the focus and the frame's active view have to follow.
    const std::pair<QKeyCombination, QWidget*> round[] = {{Qt::Key_F6, &errors()},
                                             {Qt::Key_F6, &tree()},
                                             {Qt::Key_F6, &editor()},
                                             {Qt::SHIFT | Qt::Key_F6, &tree()},
                                             {Qt::SHIFT | Qt::Key_F6, &errors()}};
    for (const auto& [key, next] : round) {
        press(*QApplication::focusWidget(), key);
        EXPECT_EQ(QApplication::focusWidget(), next);
        EXPECT_EQ(frame->GetActiveView()->widget(), next);
    }

    const Lines program1 = {"PROGRAM 1", "10 LOAD X", "20 STORE Y", "END"};
    const Lines sequence = {"SEQUENCE 2", "STEP 1 WAIT 10", "END"};
    // The caret stays in the sequence while the tree has PROGRAM 1 selected, so the statements
    // sent tell which of the two the command went by.
    caretAt(6);
    tree().setFocus();
    tree().setCurrentItem(treeItem("Programs"));
    EXPECT_FALSE(frame->UpdateCommand(cmd::DownloadBlock).enabled()) << "a category is no block";
    tree().setCurrentItem(treeItem("PROGRAM 1"));
    press(tree(), Qt::Key_F12);
    EXPECT_EQ(sent(), withPrePost(program1)) << "the tree's block, not the caret's";

    editor().setFocus();
    press(editor(), Qt::CTRL | Qt::Key_F12);
    EXPECT_EQ(sent(), withPrePost(sequence));
    press(editor(), Qt::Key_F11);
    EXPECT_EQ(sent(), Lines{"STEP 1 WAIT 10"}) << "the line alone, without transfer mode";

    addError(2);
    errors().setFocus();
    selectErrorRow(0);
    press(errors(), Qt::Key_F12);
    EXPECT_EQ(sent(), withPrePost(program1)) << "the block of the error";
}

TEST_F(EditorFrameTest, TheFirstErrorOpensTheErrorPaneBy100PixelsAndTheNextLeaveIt) {
    open(kText);
    QSplitter& inner = *frame->GetInnerSplitter();
    // The sizes leave out the splitter's handle, so their sum is what the two panes share, and 100
    // pixels gained by one are exactly 100 lost by the other.
    const int height = inner.sizes()[0] + inner.sizes()[1];
    // Without this room the pane would not have to open, and the checks below would test the wrong
    // case.
    ASSERT_GT(height, CEditorFrame::kEditorMinimumHeight + CEditorFrame::kErrorPaneOpening);
    inner.setSizes({height, 0});
    ASSERT_EQ(frame->GetErrorPaneHeight(), 0);
    addError(1);
    EXPECT_EQ(inner.sizes(), (QList<int>{height - 100, 100}));
    addError(2);
    EXPECT_EQ(inner.sizes(), (QList<int>{height - 100, 100}));

    // An editor pane lower than its minimum and 100 keeps its height.
    frame->subWindow()->resize(frame->subWindow()->width(), 150);
    const int low = inner.sizes()[0] + inner.sizes()[1];
    ASSERT_LT(low, CEditorFrame::kEditorMinimumHeight + CEditorFrame::kErrorPaneOpening);
    inner.setSizes({low, 0});
    addError(3);
    EXPECT_EQ(frame->GetErrorPaneHeight(), 0);
}

TEST_F(EditorFrameTest, EnterOnAnErrorFindsItsLineWhereverEditsMovedItAndOffersRemovalWhenItIsGone) {
    open(kText);
    errors().setFocus();
    addError(2);
    selectErrorRow(0);
    EXPECT_EQ(errors().currentItem()->text(CErrorView::DescriptionColumn), "Echo timeout");
    EXPECT_EQ(errors().currentItem()->text(CErrorView::BlockColumn), "1");
    EXPECT_EQ(errors().currentItem()->text(CErrorView::StatementColumn), "20 STORE Y");

    QTextCursor(doc->GetTextStore().document()).insertText("; moved\n; down\n");
    press(errors(), Qt::Key_Return);
    EXPECT_EQ(editor().textCursor().selectedText(), "20 STORE Y");
    EXPECT_EQ(editor().selectionStart(), doc->GetTextStore().positionOfLine(4));

    // Now the statement's text is nowhere in the document, so Enter has nothing to go to and asks
    // about removing the row.
    replaceLine(4, "25 STORE Y");
    selectErrorRow(0);
    press(errors(), Qt::Key_Return);
    EXPECT_EQ(boxes.lastText(),
              "The line referenced by the following error could not be found in the document!\n\n"
              "(Echo timeout, 1, 20 STORE Y)\n\nWould you like to remove this error from the error list?");
    EXPECT_EQ(errors().topLevelItemCount(), 1) << "No keeps it";
    boxes.script(ui::Answer::Yes);
    press(errors(), Qt::Key_Return);
    EXPECT_EQ(errors().topLevelItemCount(), 0);

    // For an upload error Enter shows a message and keeps the row.
    addError(1, TransferErrorKind::Upload);
    selectErrorRow(0);
    press(errors(), Qt::Key_Return);
    EXPECT_TRUE(boxes.lastText().startsWith("This is an upload error!"));
    EXPECT_EQ(errors().topLevelItemCount(), 1);
    EXPECT_FALSE(frame->UpdateCommand(cmd::DownloadBlock).enabled()) << "an upload error has no block to send";
}

TEST_F(EditorFrameTest, StationTextInAMessageIsPlainTextAndNoFormat) {
    open(kText);
    doc->BuildContent(false);
    const CTamrelBlock& block = *doc->GetFileContent().FindBlockAt(1);
    CTamrelLine sentLine(&fixtures::shippedParser(), 1, "10 LOAD X");
    sentLine.Classify(&block);
    // The reply has no line in the document, hence the index -1. Its text holds a bold tag and a
    // percent sign with a letter: read as rich text or as a format, the message would lose or
    // change them.
    const CTamrelLine reply(&fixtures::shippedParser(), -1, "<b>ERROR 7</b> 100%s");
    auto* error = new CTamrelTransferError(TransferErrorKind::Download,
                                           new CTamrelErrorContext(block, sentLine, reply));
    ASSERT_TRUE(doc->AddTransferError(error));
    // The line has to be gone, because the reply's text reaches a message box through the question
    // about a missing line.
    replaceLine(1, "15 LOAD X");
    selectErrorRow(0);
    press(errors(), Qt::Key_Return);
    EXPECT_TRUE(boxes.lastText().contains("(<b>ERROR 7</b> 100%s, 1, 10 LOAD X)")) << boxes.lastText().toStdString();
}

TEST_F(EditorFrameTest, ABlockWhoseErrorLineWentIsFoundByItsNameWhenItIsTheOnlyOne) {
    open(kText);
    addError(2);
    // The statement of the error is gone, but its block is still the single PROGRAM 1. The
    // download takes the block's present text, so the changed line is sent, and no question is
    // asked.
    replaceLine(2, "25 STORE Y");
    errors().setFocus();
    selectErrorRow(0);
    press(errors(), Qt::Key_F12);
    EXPECT_EQ(sent(), withPrePost({"PROGRAM 1", "10 LOAD X", "25 STORE Y", "END"}));
    EXPECT_TRUE(boxes.shown().empty());

    // A second block of that name leaves nothing to choose by.
    open(kText + "PROGRAM 1\r\nEND\r\n", "Twice.tml");
    addError(2);
    replaceLine(2, "25 STORE Y");
    errors().setFocus();
    selectErrorRow(0);
    press(errors(), Qt::Key_F12);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(boxes.lastText().startsWith("The line referenced by the following error"));
}

TEST_F(EditorFrameTest, DeleteDuringADownloadLeavesTheRowAndARefillKeepsTheRowAndTheScrollPosition) {
    open(kText);
    for (int line : {1, 2, 3})
        addError(line);
    errors().setFocus();
    selectErrorRow(1);
    caretAt(6);
    // The port has not been granted yet, so the download waits and Delete meets it running. The
    // later call of sent() lets it finish.
    ASSERT_TRUE(editor().ExecuteCommand(cmd::DownloadBlock));
    ASSERT_TRUE(doc->IsDownloadRunning());
    press(errors(), Qt::Key_Delete);
    EXPECT_EQ(errors().topLevelItemCount(), 3);
    EXPECT_EQ(sent(), withPrePost({"SEQUENCE 2", "STEP 1 WAIT 10", "END"}));
    ASSERT_FALSE(doc->IsDownloadRunning());

    press(errors(), Qt::Key_Delete);
    ASSERT_EQ(errors().topLevelItemCount(), 2);
    EXPECT_EQ(errors().currentItem(), errors().topLevelItem(1)) << "the same row, now the next error";
    EXPECT_EQ(errors().currentItem()->text(CErrorView::StatementColumn), "END");

    // The list must be long enough to scroll to 20, since a scroll bar cuts a value down to its
    // maximum.
    for (int i = 0; i < 60; ++i)
        addError(1 + i % 3);
    errors().verticalScrollBar()->setValue(20);
    addError(1);
    EXPECT_EQ(errors().verticalScrollBar()->value(), 20);
}

TEST_F(EditorFrameTest, EveryPaneTakesANewDefaultFont) {
    open(kText);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(17);
    program.app().SetDefaultFont(font);
    // The casts give the list's elements one common type, without which the loop could not deduce
    // it.
    for (QWidget* pane : {static_cast<QWidget*>(&tree()), static_cast<QWidget*>(&errors()),
                          static_cast<QWidget*>(&editor())})
        EXPECT_EQ(pane->font().pointSize(), 17) << pane->metaObject()->className();
}

}  // namespace
