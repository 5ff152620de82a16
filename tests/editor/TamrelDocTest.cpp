// The Tamrel document over the real transaction server and a scripted
// station: the download commands with the text view's caret and selection,
// the parts they make, old errors, relocation, the editor lock, closing, and
// a text that no download changes.

#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

#include "EditorTesting.h"
#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"
#include "comm/TransactionServer.h"
#include "editor/CommandIds.h"
#include "editor/EditorView.h"
#include "fixtures/ui/UiTesting.h"
#include "textdoc/BasicTextViewer.h"
#include "transfer/TamrelDownloader.h"
#include "transfer/TamrelUploader.h"
#include "transfer/TransferTarget.h"

namespace {

using fixtures::ScriptedStation;
using Answer = ScriptedStation::Answer;
using Lines = std::vector<std::string>;
namespace cmd = editor::cmd;

using editortest::demoStation;
using editortest::Services;
using editortest::TestDoc;
using editortest::withPrePost;

// Runs a document with one text view, but no frame, against a scripted station and checks the
// statements sent, the text, the listed errors and the editor lock. The fixture loads the
// two-block text; a test places the caret or a selection, and run() issues a command through the
// view and plays the station until nothing more happens. Tests that need a transfer still under
// way call ExecuteCommand() themselves or use a script that withholds its answer. The upload
// fixture builds on the same base, adds listing and upload answers and fills in what the user
// would type or choose.
const std::string& kText = editortest::kTwoBlocks;

// The application is a base class, so it exists before the first member is built. The station
// comes before services, which takes its server, and services before doc, which takes their
// address.
class TamrelDocTest : public uitest::WithApplication, public testing::Test {
protected:
    TamrelDocTest() : services(&station.server()), doc(&services) {
        // The document is a member of the fixture and ends with it, so it must not delete itself.
        doc.setAutoDelete(false);
        partner = station.usePartner(fixtures::demoDevice());
        station.connect();
        station.setScript(demoStation);
        view = new CEditorView;
        doc.AddView(view);
        open(kText);
    }
    // The view goes first, while the document it is attached to still exists: members are
    // destroyed after this body.
    ~TamrelDocTest() override { delete view; }

    // Loads into the same document, so a test can replace the fixture's text at its start or
    // halfway through. The modified flag is cleared to give later IsModified() checks a known
    // start.
    void open(const std::string& text) {
        ASSERT_TRUE(doc.OnOpenDocument(dir.write("Test.tml", text)));
        doc.SetModifiedFlag(false);
    }
    // The command as the menu runs it: view first, then the document.
    bool run(int id) {
        // The result says whether the command was enabled, not whether anything was sent: a
        // cancelled dialog still gives true. A disabled command is not executed, but the station
        // runs in either case.
        const bool enabled = view->UpdateCommand(id).enabled();
        if (enabled)
            view->ExecuteCommand(id);
        station.grant();
        station.run();
        return enabled;
    }
    void caretAt(int line) { select(line, 0, line, 0); }
    void select(int fromLine, int fromColumn, int toLine, int toColumn) {
        const textstore::TextStore& store = doc.GetTextStore();
        // Columns are added to the start of their line, so column 0 of a line is the place just
        // before its first character, and a selection ending there contains nothing of that line.
        view->setSelection(store.positionOfLine(fromLine) + fromColumn, store.positionOfLine(toLine) + toColumn);
    }
    CTransferError* downloadError(int line, TransferErrorKind kind = TransferErrorKind::Download) {
        doc.BuildContent(false);
        const CTamrelBlock* block = doc.GetFileContent().FindBlockAt(line);
        CTamrelLine sent(&fixtures::shippedParser(), line, doc.GetLineText(line));
        sent.Classify(block);
        auto* error = new CCommTransferError(kind, new CTamrelContext(*block, sent), TransactionResult::EchoTimeout);
        EXPECT_TRUE(doc.AddTransferError(error));
        return error;
    }

    fixtures::TempDir dir;
    ScriptedStation station;
    Services services;
    TestDoc doc;
    CEditorView* view = nullptr;
    CPartnerDevice* partner = nullptr;
    uitest::MessageBoxes boxes{ui::Answer::No};
};

TEST_F(TamrelDocTest, CommandsSendWhatTheCaretAndSelectionName) {
    // The two commands for a whole block are expected between the device's pre- and
    // post-statements, the others with the bare lines. The single line is the one case without a
    // progress summary.
    const struct {
        const char* name;
        int command;
        int fromLine, fromColumn, toLine, toColumn;
        Lines sent;
        bool progress;
    } cases[] = {
        {"block at the caret", cmd::DownloadBlock, 6, 3, 6, 3,
         withPrePost({"SEQUENCE 2", "STEP 1 WAIT 10", "END"}), true},
        {"the same as 39010", cmd::Download, 1, 0, 1, 0, withPrePost({"PROGRAM 1", "10 LOAD X", "20 STORE Y", "END"}),
         true},
        {"selection to the start of a line stops before it", cmd::DownloadSelection, 1, 0, 3, 0,
         {"10 LOAD X", "20 STORE Y"}, true},
        {"selection into a line takes it", cmd::DownloadSelection, 1, 4, 3, 1, {"10 LOAD X", "20 STORE Y", "END"},
         true},
        {"line without anything else", cmd::DownloadLine, 2, 2, 2, 5, {"20 STORE Y"}, false},
        {"from the cursor to the end", cmd::DownloadFromCursor, 5, 0, 5, 0,
         {"SEQUENCE 2", "STEP 1 WAIT 10", "END"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedStation& s = station;
        // The station's list grows over all cases, so each compares only what came after its own
        // start: the first case sends 9 statements, and the second begins at 9.
        const size_t before = s.statements().size();
        select(c.fromLine, c.fromColumn, c.toLine, c.toColumn);
        const int summaries = doc.progress.summaries;
        ASSERT_TRUE(run(c.command));
        EXPECT_EQ(Lines(s.statements().begin() + static_cast<long>(before), s.statements().end()), c.sent);
        EXPECT_EQ(doc.progress.summaries - summaries, c.progress ? 1 : 0);
        EXPECT_FALSE(doc.IsDownloadRunning());
        EXPECT_FALSE(view->isReadOnly());
        EXPECT_FALSE(view->textCursor().hasSelection());  // collapsed at the end
    }
}

TEST_F(TamrelDocTest, UpdateRules) {
    select(1, 0, 3, 0);
    EXPECT_FALSE(view->UpdateCommand(cmd::DownloadLine).enabled());  // two lines
    EXPECT_TRUE(view->UpdateCommand(cmd::DownloadSelection).enabled());
    caretAt(4);
    EXPECT_FALSE(view->UpdateCommand(cmd::DownloadSelection).enabled());
    EXPECT_TRUE(view->UpdateCommand(cmd::DownloadLine).enabled());

    // Only a controller of category 3 takes downloads.
    station.server().SetCurrentPartner(
        station.usePartner("[Device]\r\nCategory=4\r\nName=Prompt station\r\n"));
    EXPECT_FALSE(doc.CanDownload());
    station.server().SetCurrentPartner(nullptr);
    EXPECT_FALSE(doc.CanDownload());
    station.server().SetCurrentPartner(partner);
    EXPECT_TRUE(doc.CanDownload());
    EXPECT_TRUE(view->UpdateCommand(cmd::DownloadDocument).enabled());

    // Not while a download runs (here: waiting for the port).
    caretAt(1);
    view->ExecuteCommand(cmd::DownloadBlock);
    EXPECT_TRUE(doc.IsDownloadRunning());
    EXPECT_FALSE(doc.CanDownload());
    EXPECT_FALSE(view->UpdateCommand(cmd::DownloadBlock).enabled());
    for (int upload : {cmd::Upload, cmd::UploadBlocks, cmd::PredefinedUpload, cmd::UploadByCommand})
        EXPECT_FALSE(view->UpdateCommand(upload).enabled()) << upload;
    // No statement is out yet, so the abort takes effect at once. With a statement waiting for its
    // answer it takes longer, as the closing test shows.
    doc.GetDownloader().RequestAbort();
    EXPECT_FALSE(doc.IsDownloadRunning());
}

TEST_F(TamrelDocTest, BlockCommandOutsideABlockDoesNothing) {
    caretAt(4);
    run(cmd::DownloadBlock);
    EXPECT_TRUE(station.statements().empty());
    EXPECT_FALSE(doc.IsDownloadRunning());
    EXPECT_FALSE(view->isReadOnly());
}

TEST_F(TamrelDocTest, EditingInvalidatesTheStructureTheNextDownloadRebuilds) {
    ASSERT_TRUE(doc.IsContentValid());
    QTextCursor cursor(view->document());
    cursor.insertText("PROGRAM 9\r\n10 NEW\r\nEND\r\n");
    EXPECT_FALSE(doc.IsContentValid());
    caretAt(1);
    ASSERT_TRUE(run(cmd::DownloadBlock));
    EXPECT_EQ(station.statements(), withPrePost({"PROGRAM 9", "10 NEW", "END"}));
}

TEST_F(TamrelDocTest, ChosenBlocksGoInTheOrderChosenAndCancelUnlocks) {
    // The numbers are lines by which ChooseBlocks() looks up its blocks: 5 is the sequence, 0 the
    // program. The later block comes first to tell the chosen order from the text's order.
    doc.choice = {5, 0};
    doc.confirm = false;
    EXPECT_TRUE(run(cmd::DownloadBlocks));
    EXPECT_TRUE(doc.lockedWhileChoosing);
    EXPECT_TRUE(station.statements().empty());
    EXPECT_FALSE(view->isReadOnly());

    doc.confirm = true;
    ASSERT_TRUE(run(cmd::DownloadBlocks));
    // Both blocks travel in one download, with one set of pre- and post-statements around them.
    EXPECT_EQ(station.statements(), withPrePost({"SEQUENCE 2", "STEP 1 WAIT 10", "END", "PROGRAM 1", "10 LOAD X",
                                                 "20 STORE Y", "END"}));
    EXPECT_FALSE(view->isReadOnly());
}

TEST_F(TamrelDocTest, WholeDocumentSkipsLeadingCommentBlocksFromTheirEndLine) {
    open("; head\r\n"        // 0  a comment block 0..1
         "\r\n"              // 1
         "10 LOOSE\r\n"      // 2  outside every block: skipped with them
         "; second\r\n"      // 3  a comment block 3..3
         "PROGRAM 1\r\n"     // 4
         "10 LOAD X\r\n"     // 5
         "END\r\n"           // 6
         "; tail\r\n");      // 7  a comment block after another: not skipped, not sent
    ASSERT_TRUE(run(cmd::DownloadDocument));
    EXPECT_EQ(station.statements(), withPrePost({"PROGRAM 1", "10 LOAD X", "END"}));
    EXPECT_EQ(doc.progress.total, 6);  // lines 3 to 8, the empty last line included
}

TEST_F(TamrelDocTest, WholeDocumentAsksBeforeListedErrorsGoAndOnlyYesGoesOn) {
    downloadError(1);
    boxes.script(ui::Answer::No);
    // Called directly because the answer to the question shows in the return value, which run()
    // does not pass on. The port therefore has to be granted by hand further down.
    EXPECT_FALSE(doc.DownloadWholeDocument());
    EXPECT_EQ(boxes.lastText(), "There are still transfer errors in the error view!\nContinuing will remove them.\n\n"
                                "Do you want to continue ?");
    EXPECT_TRUE(station.statements().empty());
    boxes.script(ui::Answer::Yes);
    ASSERT_TRUE(doc.DownloadWholeDocument());
    station.grant();
    station.run();
    EXPECT_EQ(doc.GetTransferErrors().GetCount(), 0);
}

TEST_F(TamrelDocTest, OldDownloadErrorsInsideThePartsGoWhenItStarts) {
    CTransferError* inBlock = downloadError(2);
    CTransferError* upload = downloadError(1, TransferErrorKind::Upload);
    CTransferError* elsewhere = downloadError(6);
    caretAt(0);
    ASSERT_TRUE(run(cmd::DownloadBlock));
    const auto& left = doc.GetTransferErrors();
    EXPECT_FALSE(left.Contains(inBlock));
    EXPECT_TRUE(left.Contains(upload));
    EXPECT_TRUE(left.Contains(elsewhere));
}

TEST_F(TamrelDocTest, ContextsFollowTheirBlockButNotARenamedOne) {
    CTransferError* error = downloadError(2);
    // Ten lines come before the program.
    QTextCursor cursor(view->document());
    cursor.insertText(QString("; x\n").repeated(10));
    CTamrelContext& context = error->GetContext();
    ASSERT_TRUE(doc.RelocateErrorContext(&context));
    EXPECT_EQ(context.GetLine().GetIndex(), 12);
    EXPECT_EQ(context.GetBlock().GetBeginIndex(), 10);
    EXPECT_EQ(context.GetBlock().GetEndIndex(), 13);

    // The block gets another name: nothing to relocate to.
    QTextCursor rename(view->document()->findBlockByNumber(10));
    rename.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    rename.insertText("PROGRAM 7");
    EXPECT_FALSE(doc.RelocateErrorContext(&context));
    EXPECT_FALSE(doc.RelocateErrorContext(nullptr));
}

TEST_F(TamrelDocTest, ClosingIsRefusedWhileDownloadingAndAsksWithErrorsListed) {
    // The script answers without any lines, which keeps the download running after station.run()
    // and the editor locked.
    station.setScript([](const std::string&, int) { return Answer{{}, true}; });
    caretAt(1);
    view->ExecuteCommand(cmd::DownloadBlock);
    station.grant();
    station.run();
    ASSERT_TRUE(doc.IsDownloadRunning());
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_FALSE(doc.CanCloseFrame(nullptr));
    EXPECT_EQ(boxes.lastText().left(43), "It is currently not possible to close the w");

    doc.GetDownloader().RequestAbort();
    // The abort waits for a statement that is still unanswered. Letting the station's time pass
    // ends that wait and with it the download.
    station.silence(6000);
    ASSERT_FALSE(doc.IsDownloadRunning());
    ASSERT_EQ(doc.GetTransferErrors().GetCount(), 1);  // "Aborted"
    // The download is over, but its error is still listed, so closing now depends on the user's
    // answer: No keeps the window, Yes lets it go.
    EXPECT_FALSE(doc.CanCloseFrame(nullptr));         // No to 1210
    boxes.script(ui::Answer::Yes);
    EXPECT_TRUE(doc.CanCloseFrame(nullptr));
}

// Whatever the station answers or the connection does, the text stays.
TEST_F(TamrelDocTest, NoDownloadChangesTheText) {
    const std::string before = doc.GetTextStore().bytes();
    // Two disturbances in one download: the first block meets an error reply, and the connection
    // changes its status when the second begins. That statement still gets its usual answer from
    // the demo station.
    station.setScript([this](const std::string& statement, int number) {
        if (statement == "10 LOAD X")
            return Answer{{"ERROR 21 BLOCK NOT FOUND"}};
        if (statement == "SEQUENCE 2")
            station.comm().status(1);
        return demoStation(statement, number);
    });
    boxes.script(ui::Answer::Yes);
    ASSERT_TRUE(run(cmd::DownloadDocument));
    station.silence(6000);
    EXPECT_FALSE(doc.IsDownloadRunning());
    EXPECT_EQ(doc.GetTextStore().bytes(), before);
    EXPECT_FALSE(doc.IsModified());
    // A lower bound, which shows that the disturbances really happened; otherwise the unchanged
    // text would prove little.
    EXPECT_GE(doc.GetTransferErrors().GetCount(), 2);
}

TEST_F(TamrelDocTest, ReadOnlyDocumentStaysLocked) {
    view->setReadOnly(true);
    doc.SetEditorLock(true);
    doc.SetEditorLock(false);  // writable documents unlock
    EXPECT_FALSE(doc.IsEditorLocked());
    // The file is held by the first document: the second opens it read-only.
    TestDoc readOnly(&services);
    readOnly.setAutoDelete(false);
    auto* other = new CEditorView;
    readOnly.AddView(other);
    boxes.script(ui::Answer::Ok);
    // dir.file() just names the file the fixture has open, whereas open() would write it anew.
    ASSERT_TRUE(readOnly.OnOpenDocument(dir.file("Test.tml")));
    other->OnInitialUpdate();
    ASSERT_TRUE(readOnly.IsReadOnly());
    // Unlocking, as at the end of a transfer, must not make a read-only document writable.
    readOnly.SetEditorLock(false);
    EXPECT_TRUE(readOnly.IsEditorLocked());
    EXPECT_FALSE(readOnly.CanUpload());
    // As in the fixture, the view goes before its document, which is a local and is destroyed at
    // the end of the test.
    delete other;
}

TEST_F(TamrelDocTest, SelectingABlockTakesItsLinesWithoutTheLastBreak) {
    doc.BuildContent(false);
    ASSERT_TRUE(doc.SelectBlock(doc.GetFileContent().FindBlockAt(6)));
    const textstore::TextStore& store = doc.GetTextStore();
    EXPECT_EQ(view->selectionStart(), store.positionOfLine(5));
    EXPECT_EQ(view->selectionEnd(), store.positionOfLine(7) + 3);  // "END"
    EXPECT_FALSE(doc.SelectBlock(nullptr));
}

TEST_F(TamrelDocTest, AppendedLinesNeverGlueToTheLastLine) {
    // The text ends without a line break, so appending END plainly would give 10 XEND.
    open("PROGRAM 1\r\n10 X");
    CTamrelBlock* block = doc.AppendLine("END");
    EXPECT_TRUE(doc.SelectLine(&block->GetEndLine()));  // a reader puts the text in first
    EXPECT_EQ(doc.GetTextStore().bytes(), "PROGRAM 1\r\n10 X\r\nEND\r\n");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.IsContentValid());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->GetEndIndex(), 2);
    // Lines of one pass go in together, in order; the document's own
    // readers see them at once.
    CTamrelBlock* added = doc.AppendLine("PROGRAM 2");
    doc.AppendLine("10 Y");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetBeginIndex(), 3);
    EXPECT_EQ(added->GetEndIndex(), 4);
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(doc.BuildContent(false));
    EXPECT_EQ(doc.GetTextStore().bytes(), "PROGRAM 1\r\n10 X\r\nEND\r\nPROGRAM 2\r\n10 Y\r\n");
    EXPECT_EQ(doc.GetFileContent().GetLastBlock()->GetBeginIndex(), 3);
}

// ---- uploads -----------------------------------------------------------------

// The station's side of the content listing, run while the display is shown.
class ServedListing : public CContentListingDisplay {
public:
    explicit ServedListing(ScriptedStation& station) : m_station(station) {}
    void SetStatement(const std::string&) override {}
    void SetBlock(const std::string&) override {}
    void PostMessage(const std::string&) override {}
    void Finish(bool) override { m_finished = true; }
    // Plays the station's whole answer within this call, so the listing is complete when it
    // returns. Finish() is expected to come during that run; without it the result is false, as
    // for a display closed too early.
    bool Run() override {
        m_station.grant();
        m_station.run();
        return m_finished;
    }

private:
    ScriptedStation& m_station;
    bool m_finished = false;
};

class TamrelDocUploadTest : public TamrelDocTest {
protected:
    // Runs after the base has opened its text, and replaces the script set there. A LIST statement
    // is answered with whatever follows its five leading characters and END: LIST PROGRAM 12 gives
    // PROGRAM 12 and END. What is not matched here goes to the demo station, so the opening empty
    // line and END get their prompt.
    TamrelDocUploadTest() {
        doc.listingDisplay = [this] { return std::make_unique<ServedListing>(station); };
        station.setScript([this](const std::string& statement, int number) {
            if (statement == "DIR")
                return Answer{{"PROGRAM 12", "SEQUENCE 3", "PARAM P7 GAIN=1"}};
            if (statement.rfind("LIST ", 0) == 0)
                return Answer{{statement.substr(5), "END"}};
            if (statement == "UNKNOWN")
                return Answer{{"ERROR 20 UNKNOWN STATEMENT"}};
            return demoStation(statement, number);
        });
        doc.typed = "LIST PROGRAM 12";
    }
    // A text ending in a line break has an empty last line, and an empty document has one empty
    // line, so expected lists end in an empty string.
    std::vector<std::string> lines() const {
        std::vector<std::string> all;
        const textstore::TextStore& store = doc.GetTextStore();
        for (int i = 0; i < store.lineCount(); ++i)
            all.push_back(store.lineText(i));
        return all;
    }
};

TEST_F(TamrelDocUploadTest, ByCommandIntoAnEmptyDocumentAppendsWithoutAsking) {
    open("");
    doc.typedAsComment = true;
    ASSERT_TRUE(run(cmd::UploadByCommand));
    EXPECT_EQ(doc.preset, "list ");
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(station.statements(), (Lines{"", "END", "LIST PROGRAM 12"}));
    const Lines text = lines();
    // Three lines of heading and six of transcript. Of the heading only the first line is
    // compared; in the transcript the marks tell what was sent from what came back.
    ASSERT_EQ(text.size(), 9u);
    EXPECT_EQ(text[0], "; UPLOAD-INFO");
    EXPECT_EQ(Lines(text.begin() + 3, text.end()),
              (Lines{"", ";> LIST PROGRAM 12", ";< PROGRAM 12", ";< END", ";< ", ""}));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.IsUploadRunning());
    EXPECT_FALSE(view->isReadOnly());
    EXPECT_EQ(doc.GetUploadStatements().GetCount(), 0);  // gone with the upload
}

TEST_F(TamrelDocUploadTest, IntoADocumentWithTextOnlyAfterYes) {
    const std::string before = doc.GetTextStore().bytes();
    boxes.script(ui::Answer::Cancel);
    // True although nothing was sent: the command was enabled, and the question came after that.
    EXPECT_TRUE(run(cmd::UploadByCommand));
    EXPECT_EQ(boxes.lastText().left(35), "The current document is not empty!\n");
    EXPECT_TRUE(station.statements().empty());
    EXPECT_EQ(doc.GetTextStore().bytes(), before);

    boxes.script(ui::Answer::Yes);
    ASSERT_TRUE(run(cmd::Upload));  // 39020 is the same command
    EXPECT_EQ(doc.GetTextStore().bytes(), before + "PROGRAM 12\r\nEND\r\n\r\n");
    // The appended program is a block of the structure, found where it went.
    const CTamrelBlock* block = doc.GetFileContent().FindBlockAt(8);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->GetName(), "12");
}

TEST_F(TamrelDocUploadTest, AStatementThatIsNoneOrACancelledDialogSendsNothing) {
    open("");
    // One reason at a time: the first pair confirms an empty statement, the second cancels one
    // that could have been sent.
    for (const auto& [typed, confirm] : {std::pair<const char*, bool>{"", true}, {"LIST ALL", false}}) {
        doc.typed = typed;
        doc.confirm = confirm;
        EXPECT_TRUE(run(cmd::UploadByCommand));
        EXPECT_TRUE(station.statements().empty());
        EXPECT_FALSE(doc.IsUploadRunning());
        EXPECT_FALSE(view->isReadOnly());
    }
}

TEST_F(TamrelDocUploadTest, PredefinedSendsTheVariantsStatements) {
    open("");
    doc.variantName = "Whole program";
    ASSERT_TRUE(run(cmd::PredefinedUpload));
    // The statement comes from the variant of this name among the partner's macros, which the test
    // document looks up; what is in doc.typed plays no part.
    EXPECT_EQ(station.statements(), (Lines{"", "END", "LIST ALL"}));
    EXPECT_EQ(lines(), (Lines{"ALL", "END", "", ""}));
}

// The blocks come from the station's listing; each chosen one is asked for
// with its definition's upload pattern, in the order chosen.
TEST_F(TamrelDocUploadTest, MultipleBlocksListChooseAndUploadInTheOrderChosen) {
    open("");
    doc.choice = {3, 1};  // the listing's lines count from 1
    ASSERT_TRUE(run(cmd::UploadBlocks));
    // The listing and the upload each begin with their own empty line and END. The parameter is
    // listed as PARAM P7 GAIN=1 but asked for as PARAM P7, without its value.
    EXPECT_EQ(station.statements(),
              (Lines{"", "END", "DIR", "", "END", "LIST PARAM P7", "LIST PROGRAM 12"}));
    EXPECT_EQ(lines(), (Lines{"PARAM P7", "END", "", "PROGRAM 12", "END", "", ""}));

    // Cancel leaves the chosen list unused.
    open("");
    const size_t sent = station.statements().size();
    doc.confirm = false;
    ASSERT_TRUE(run(cmd::UploadBlocks));
    EXPECT_EQ(station.statements().size(), sent + 3);  // the listing only
    EXPECT_EQ(lines(), Lines{""});
    EXPECT_FALSE(doc.IsUploadRunning());
}

TEST_F(TamrelDocUploadTest, AFailedListingGoesNoFurther) {
    open("");
    station.setScript([](const std::string& statement, int number) {
        return statement == "DIR" ? Answer{{"ERROR 20 UNKNOWN STATEMENT"}} : demoStation(statement, number);
    });
    // A choice is ready, so if the user were asked after all, an upload would follow and add
    // statements to the three expected.
    doc.choice = {1};
    ASSERT_TRUE(run(cmd::UploadBlocks));
    EXPECT_EQ(station.statements(), (Lines{"", "END", "DIR"}));
    EXPECT_FALSE(doc.lockedWhileChoosing);  // never asked
}

TEST_F(TamrelDocUploadTest, WhileAnUploadRunsNoTransferStartsAndTheWindowStays) {
    // The statement stays unanswered, so the upload is still running when run() returns and the
    // commands can be checked meanwhile.
    station.setScript([](const std::string&, int) { return Answer{{}, true}; });
    open("");
    ASSERT_TRUE(run(cmd::UploadByCommand));
    ASSERT_TRUE(doc.IsUploadRunning());
    EXPECT_TRUE(view->isReadOnly());
    for (int id : {cmd::Upload, cmd::UploadBlocks, cmd::PredefinedUpload, cmd::UploadByCommand, cmd::DownloadBlock})
        EXPECT_FALSE(view->UpdateCommand(id).enabled()) << id;
    EXPECT_FALSE(doc.CanCloseFrame(nullptr));
    EXPECT_EQ(boxes.lastText().left(43), "It is currently not possible to close the w");
    doc.GetUploader().RequestAbort();
    // Here the station only has to run on for the abort to finish; no time has to pass, unlike for
    // the aborted download.
    station.run();
    EXPECT_FALSE(doc.IsUploadRunning());
    EXPECT_FALSE(view->isReadOnly());
    EXPECT_TRUE(view->UpdateCommand(cmd::UploadByCommand).enabled());
}

}  // namespace
