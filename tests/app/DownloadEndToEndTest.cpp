// Downloads in the real program over TCP to the station simulator, with the
// shipped definition and demo device, a sample document, and the commands as
// the menu runs them. The summary is confirmed as a user would, once it is
// shown.

#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "TransferEndToEnd.h"
#include "app/AppIds.h"
#include "app/WorkspaceManager.h"
#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"
#include "comm/PartnerIdentifier.h"
#include "editor/CommandIds.h"
#include "editor/TamrelDoc.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/Text.h"
#include "textdoc/BasicTextViewer.h"
#include "transfer/ui/DownloadProgressDlg.h"
#include "transfer/ui/SelectBlocksDlg.h"

namespace {

using apptest::Lines;
using apptest::loggedStatements;
using apptest::shown;
namespace cmd = editor::cmd;

// What the summary showed when it was confirmed.
struct Summary {
    bool shown = false;
    QString before, after, lines, errors;
};

// The statements of a relay's transcript whose carriage return the partner
// sent before the station had echoed the whole line.
Lines carriageReturnsBeforeTheEcho(const std::vector<fixtures::Relay::Chunk>& transcript) {
    Lines early;
    std::string line, echoed;
    for (const auto& chunk : transcript) {
        if (!chunk.fromPartner) {
            echoed += chunk.bytes;
            continue;
        }
        for (char c : chunk.bytes) {
            if (c != '\r') {
                if (line.empty())
                    echoed.clear();  // the echo of this line comes after its first byte
                line += c;
                continue;
            }
            if (!line.empty() && echoed.find(line) == std::string::npos)
                early.push_back(line);
            line.clear();
        }
    }
    return early;
}

const Lines kBlock12 = {"PROGRAM 12", "10 LOAD X1", "20 ADD 5", "30 STORE Y2", "40 JUMP 10 IF Y2 < 100", "END"};

Lines framedByPrePost(const Lines& lines) {
    Lines all = {"", "END", "SHOW FREE", "PROG ON"};
    all.insert(all.end(), lines.begin(), lines.end());
    all.insert(all.end(), {"PROG OFF", "SHOW FREE"});
    return all;
}

class DownloadEndToEnd : public apptest::TransferEndToEnd {
protected:
    void startProgram(const std::string& rules, Lines options = {}, bool throughRelay = false) {
        ASSERT_NO_FATAL_FAILURE(TransferEndToEnd::startProgram(rules, std::move(options), throughRelay));
        ASSERT_NO_FATAL_FAILURE(openSample());
    }

    // Runs the command with the caret in the line, then the step while the
    // download runs, and waits for the summary, which it reads and confirms.
    void download(int command, int caretLine, const std::function<void()>& whileRunning = {}) {
        apptest::Watch watch = confirmSummary();
        run(command, caretLine);
        if (whileRunning)
            whileRunning();
        // A document that went with its window (doc cleared) shows no summary.
        EXPECT_TRUE(apptest::waitFor([this] { return doc && summary.shown && !doc->IsDownloadRunning(); }, 8000));
    }
    void run(int command, int caretLine) {
        view->setSelection(doc->GetTextStore().positionOfLine(caretLine), doc->GetTextStore().positionOfLine(caretLine));
        ASSERT_TRUE(view->UpdateCommand(command).enabled());
        view->ExecuteCommand(command);
    }
    apptest::Watch confirmSummary() {
        return apptest::Watch([this] {
            if (server->IsTransferActive())
                partnerCommandDuringTransfer |=
                    program.app().UpdateCommand(app::cmd::SetCommunicationPartner).enabled() ? 2 : 1;
            auto* dialog = shown<CDownloadProgressDlg>();
            if (!dialog || !dialog->isModal() || dialog->IsRunning())
                return false;
            summary = {true, dialog->FieldText(CDownloadProgressDlg::FreeMemoryBefore),
                       dialog->FieldText(CDownloadProgressDlg::FreeMemoryAfter),
                       dialog->FieldText(CDownloadProgressDlg::TotalLines),
                       dialog->FieldText(CDownloadProgressDlg::Errors)};
            dialog->okButton()->click();
            return true;
        });
    }

    Summary summary;
    int partnerCommandDuringTransfer = 0;  // 1: seen disabled, 2: seen enabled
};

// The station echoes each byte a little late, so a carriage return sent
// before the echo would show in the transcript ahead of it.
TEST_F(DownloadEndToEnd, DownloadBlockSendsItsLinesAndAStationErrorBecomesOneRow) {
    ASSERT_NO_FATAL_FAILURE(
        startProgram("[Rule0]\r\nStatement=20 ADD 5\r\nReply0=ERROR 33 LINE REJECTED\r\n", {"--echo-delay", "2"}, true));
    download(cmd::DownloadBlock, 5);
    EXPECT_EQ(loggedStatements(station->log()), framedByPrePost(kBlock12));
    EXPECT_EQ(carriageReturnsBeforeTheEcho(relay->transcript()), Lines{});
    EXPECT_FALSE(relay->transcript().empty());
    EXPECT_EQ(rows(), Lines{"ERROR 33 LINE REJECTED|12|6"});
    EXPECT_EQ(summary.before, "65536");
    EXPECT_LT(summary.after.toInt(), 65536);
    EXPECT_GT(summary.after.toInt(), 0);
    EXPECT_EQ(summary.lines, "7");
    EXPECT_EQ(summary.errors, "1");
    EXPECT_EQ(doc->GetTextStore().bytes(), text);
    EXPECT_FALSE(view->isReadOnly());
    EXPECT_EQ(partnerCommandDuringTransfer, 1);
    // The partner can be changed again once the download is over.
    EXPECT_TRUE(program.app().UpdateCommand(app::cmd::SetCommunicationPartner).enabled());
}

// Runs the step when the current partner changes to a device, inside that
// callback.
class OnPartner : public CCooperativeClient {
public:
    OnPartner(CCommunicationServer* server, std::function<void()> step)
        : CCooperativeClient(server, 1), m_step(std::move(step)) {
        server->RegisterClient(this);
    }
    ~OnPartner() override { GetServer()->UnregisterClient(this); }
    void OnPartnerChanged(CPartnerDevice* device) override {
        if (device && m_step)
            std::exchange(m_step, nullptr)();
    }

private:
    std::function<void()> m_step;
};

// The connection's first identification applies the partner's connection
// settings anew; a download started the moment the partner is known goes
// out on the same connection.
TEST_F(DownloadEndToEnd, ADownloadStartedAsThePartnerIsIdentifiedSendsEveryStatement) {
    ASSERT_NO_FATAL_FAILURE(connectProgram(""));
    ASSERT_NO_FATAL_FAILURE(openSample());
    apptest::Watch watch = confirmSummary();
    OnPartner startDownload(server, [this] { run(cmd::DownloadBlock, 5); });
    ASSERT_TRUE(server->GetPartnerIdentifier()->StartIdentification());
    EXPECT_TRUE(apptest::waitFor([this] { return summary.shown && !doc->IsDownloadRunning(); }, 8000));
    EXPECT_EQ(loggedStatements(station->log()), framedByPrePost(kBlock12));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(summary.errors, "0");
    EXPECT_EQ(program.boxTexts(), QStringList{});
    EXPECT_EQ(server->GetConnectionStatus(), ConnectionStatus::Connected);
    ASSERT_TRUE(server->GetCurrentPartner());
    EXPECT_EQ(server->GetCurrentPartner()->GetName(), "Demo Controller");
}

// With the shipped national table the station's '[' is the program's 'Ä':
// its answer still identifies it, and a download sends the station's codes
// and takes their echo back.
TEST_F(DownloadEndToEnd, WithTheSampleConversionTableThePartnerIsIdentifiedAndTheDownloadConverts) {
    sampleConversionTable = true;
    ASSERT_NO_FATAL_FAILURE(connectProgram(""));
    ASSERT_TRUE(server->GetUseConversionTable());
    ASSERT_TRUE(server->GetPartnerIdentifier()->StartIdentification());
    ASSERT_TRUE(apptest::waitFor([this] { return server->GetCurrentPartner() != nullptr; }, 5000));
    EXPECT_EQ(server->GetCurrentPartner()->GetName(), "Demo Controller");
    ASSERT_NO_FATAL_FAILURE(openDocument("national.tml", "PROGRAM 14\r\n10 LOAD X\xC4\r\n20 STORE \xDC" "1\r\nEND\r\n"));
    download(cmd::DownloadBlock, 1);
    EXPECT_EQ(loggedStatements(station->log()), framedByPrePost({"PROGRAM 14", "10 LOAD X[", "20 STORE ]1", "END"}));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(summary.errors, "0");
    EXPECT_EQ(program.boxTexts(), QStringList{});
}

TEST_F(DownloadEndToEnd, WholeDocumentSendsEverySendableLineInOrder) {
    ASSERT_NO_FATAL_FAILURE(startProgram(""));
    download(cmd::DownloadDocument, 0);
    const Lines lines = {"PROGRAM 12", "10 LOAD X1", "20 ADD 5", "30 STORE Y2", "40 JUMP 10 IF Y2 < 100", "END",
                         "SEQUENCE 3", "STEP 1 WAIT 10", "STEP 2 CALL PROGRAM 12", "STEP 3 SET Q4 = 1", "END",
                         "DATA 4", "DW 0 = 100", "DW 1 = 250", "DW 2 = 0", "END",
                         "PARAM P7 GAIN=12", "PARAM P7 LIMIT=100", "PARAM P8 GAIN=3", "SET Q4 = 0",
                         "program 13", "10 load x2", "20 store y3", "end"};
    EXPECT_EQ(loggedStatements(station->log()), framedByPrePost(lines));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(summary.errors, "0");
    EXPECT_EQ(doc->GetTextStore().bytes(), text);
}

TEST_F(DownloadEndToEnd, AConnectionDroppedMidwayEndsWithItsRowsAndTheTextUnchanged) {
    ASSERT_NO_FATAL_FAILURE(startProgram("[Rule0]\r\nStatement=30 STORE Y2\r\nReply0=OK\r\nCloseAfter=1\r\n"));
    download(cmd::DownloadBlock, 5);
    const Lines sent = {"", "END", "SHOW FREE", "PROG ON", "PROGRAM 12", "10 LOAD X1", "20 ADD 5", "30 STORE Y2"};
    EXPECT_EQ(loggedStatements(station->log()), sent);
    EXPECT_EQ(rows(), (Lines{"Aborted|12|7", "Send error||0"}));
    EXPECT_EQ(doc->GetTextStore().bytes(), text);
    EXPECT_FALSE(view->isReadOnly());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(server->IsTransferActive());
}

// The user picks two blocks in the selection's tree, the second first.
TEST_F(DownloadEndToEnd, MultipleBlocksGoInTheOrderChosen) {
    ASSERT_NO_FATAL_FAILURE(startProgram(""));
    apptest::Watch choose([] {
        auto* dialog = shown<CSelectBlocksDlg>();
        if (!dialog)
            return false;
        for (const char* block : {"SEQUENCE 3", "PROGRAM 12"}) {
            dialog->tree()->setCurrentItem(
                dialog->tree()->findItems(block, Qt::MatchExactly | Qt::MatchRecursive).front());
            dialog->findChild<QPushButton*>("1135")->click();
        }
        dialog->accept();
        return true;
    });
    download(cmd::DownloadBlocks, 0);
    EXPECT_EQ(loggedStatements(station->log()),
              framedByPrePost({"SEQUENCE 3", "STEP 1 WAIT 10", "STEP 2 CALL PROGRAM 12", "STEP 3 SET Q4 = 1", "END",
                               "PROGRAM 12", "10 LOAD X1", "20 ADD 5", "30 STORE Y2", "40 JUMP 10 IF Y2 < 100",
                               "END"}));
    EXPECT_EQ(doc->GetTextStore().bytes(), text);
}

// Every way of closing the document while its download runs: refused with
// 1213, the window stays and the station gets the whole download with its
// closing statements.
struct CloseWay {
    const char* name;
    std::function<void(apptest::Program&, ui::CMDIChildWnd&)> close;
};

void PrintTo(const CloseWay& way, std::ostream* out) { *out << way.name; }

class ClosingDuringDownload : public DownloadEndToEnd, public testing::WithParamInterface<CloseWay> {};

TEST_P(ClosingDuringDownload, IsRefusedAndTheDownloadEndsWhole) {
    ASSERT_NO_FATAL_FAILURE(startProgram(""));
    ui::CMDIChildWnd* frame = doc->GetFrames().front();
    bool stillOpen = false;
    download(cmd::DownloadBlock, 5, [&] {
        ASSERT_TRUE(doc->IsDownloadRunning());
        GetParam().close(program, *frame);
        stillOpen = program.app().GetDocManager()->GetOpenDocumentCount() == 1;
        if (!stillOpen)
            doc = nullptr;
    });
    ASSERT_TRUE(stillOpen);
    EXPECT_EQ(doc->GetFrames(), std::vector<ui::CMDIChildWnd*>{frame});
    EXPECT_EQ(program.boxTexts(), QStringList{ui::text(1213)});
    EXPECT_TRUE(program.app().GetMainWnd()->isVisible());
    EXPECT_EQ(loggedStatements(station->log()), framedByPrePost(kBlock12));
    EXPECT_TRUE(summary.shown);
}

QAction* systemMenuClose(QMdiSubWindow* window) {
    for (QAction* action : window->systemMenu()->actions())
        if (action->shortcut() == QKeySequence::Close || action->text().remove('&') == "Close")
            return action;
    return nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, ClosingDuringDownload,
    testing::Values(
        CloseWay{"FileClose", [](apptest::Program& p, ui::CMDIChildWnd&) { p.app().GetMainWnd()->RunCommand(ui::cmd::FileClose); }},
        CloseWay{"CloseBox", [](apptest::Program&, ui::CMDIChildWnd& f) { f.subWindow()->close(); }},
        CloseWay{"WindowMenu",
                 [](apptest::Program&, ui::CMDIChildWnd& f) {
                     QAction* close = systemMenuClose(f.subWindow());
                     ASSERT_TRUE(close);
                     close->trigger();
                 }},
        CloseWay{"Exit", [](apptest::Program& p, ui::CMDIChildWnd&) { p.app().GetMainWnd()->RunCommand(ui::cmd::AppExit); }},
        CloseWay{"MainWindowCloseBox", [](apptest::Program& p, ui::CMDIChildWnd&) { p.app().GetMainWnd()->close(); }},
        CloseWay{"WorkspaceChange", [](apptest::Program& p, ui::CMDIChildWnd&) { p.app().GetWorkspaceManager().OpenWorkspace("WorkSpace"); }}),
    testing::PrintToStringParamName());

}  // namespace
