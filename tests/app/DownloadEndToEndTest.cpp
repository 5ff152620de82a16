// Downloads in the real program: the application with its communication
// server and port, connected over TCP to the station simulator as the saved
// connection, the shipped definition and demo device, a sample document, and
// the commands as the menu runs them. The summary is confirmed as a user
// would, once it is shown.

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "AppTesting.h"
#include "app/AppIds.h"
#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"
#include "comm/SinglePortManager.h"
#include "comm/ui/CommunicationPartnerDlg.h"
#include "editor/CommandIds.h"
#include "editor/TamrelDoc.h"
#include "fixtures/peers/Peers.h"
#include "fixtures/station/StationProcess.h"
#include "textdoc/BasicTextViewer.h"
#include "transfer/ui/DownloadProgressDlg.h"

namespace {

using Lines = std::vector<std::string>;
namespace cmd = editor::cmd;

// What the summary showed when it was confirmed.
struct Summary {
    bool shown = false;
    QString before, after, lines, errors;
};

// The statements the station logged, in order ("" for an empty line), also
// those of a later connection: the port may connect again at once after a
// hang-up, and a download that lost its connection sends nothing more.
Lines loggedStatements(const std::string& log) {
    Lines statements;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        // "YYYY-MM-DD HH:MM:SS.mmm < text"
        if (line.size() >= 25 && line.compare(23, 3, " < ") == 0)
            statements.push_back(line.substr(26));
        else if (line.size() == 25 && line.compare(23, 2, " <") == 0)
            statements.push_back("");
        start = end + 1;
    }
    return statements;
}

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

class DownloadEndToEnd : public testing::Test {
protected:
    // The relay between program and station, when given, keeps a transcript.
    void startProgram(const std::string& rules, Lines options = {}, bool throughRelay = false) {
        if (!rules.empty())
            options.insert(options.end(), {"--rules", program.dir().write("rules.ini", rules)});
        station = std::make_unique<fixtures::StationProcess>(options);
        ASSERT_TRUE(station->started()) << station->error();
        int port = station->port();
        if (throughRelay) {
            relay = std::make_unique<fixtures::Relay>(static_cast<uint16_t>(port));
            port = relay->port();
        }
        // The partner is chosen by hand here, so no identification takes the port meanwhile.
        program.writeWindowsFile("Quillmar.ini", "[Connection]\r\nLastPortType=4\r\n[Identification]\r\nMode=0\r\n"
                                                 "[TCPIP]\r\nAddress=127.0.0.1\r\nPort=" + std::to_string(port) + "\r\n");
        program.writeProgramFile("Demo.dev",
                                 fixtures::readFile(fixtures::sourcePath("src/app/data/Demo.dev")));
        ASSERT_TRUE(program.start());
        server = program.app().GetCommunicationServer();
        ASSERT_TRUE(apptest::waitFor([this] { return server->GetPortManager()->IsConnected(); }, 5000));
        choosePartner("Demo Controller");
        ASSERT_TRUE(server->GetCurrentPartner());
        const std::string sample = program.dir().write(
            "demo.tml", fixtures::readFile(fixtures::sourcePath("src/app/data/samples/demo.tml")));
        doc = dynamic_cast<CTamrelDoc*>(program.app().OpenDocumentFile(sample));
        ASSERT_TRUE(doc);
        view = doc->GetView();
        ASSERT_TRUE(view);
        text = doc->GetTextStore().bytes();
    }

    // 36029 as the menu runs it; the user picks the device and confirms.
    void choosePartner(const QString& name) {
        ASSERT_TRUE(program.app().UpdateCommand(app::cmd::SetCommunicationPartner).enabled());
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&watch, name] {
            auto* dialog = shown<CCommunicationPartnerDlg>();
            if (!dialog)
                return;
            watch.stop();
            dialog->combo()->setCurrentIndex(dialog->combo()->findText(name));
            dialog->accept();
        });
        watch.start(5);
        program.app().ExecuteCommand(app::cmd::SetCommunicationPartner);
    }

    // The dialog of that class on screen, if any.
    template <class Dialog>
    static Dialog* shown() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // Runs the command with the caret in the line and waits for the summary,
    // which it reads and confirms.
    void download(int command, int caretLine) {
        view->setSelection(doc->GetTextStore().positionOfLine(caretLine), doc->GetTextStore().positionOfLine(caretLine));
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [this] {
            if (server->IsTransferActive())
                partnerCommandDuringTransfer |=
                    program.app().UpdateCommand(app::cmd::SetCommunicationPartner).enabled() ? 2 : 1;
            auto* dialog = shown<CDownloadProgressDlg>();
            if (!dialog || !dialog->isModal() || dialog->IsRunning() || summary.shown)
                return;
            summary = {true, dialog->FieldText(CDownloadProgressDlg::FreeMemoryBefore),
                       dialog->FieldText(CDownloadProgressDlg::FreeMemoryAfter),
                       dialog->FieldText(CDownloadProgressDlg::TotalLines),
                       dialog->FieldText(CDownloadProgressDlg::Errors)};
            dialog->okButton()->click();
        });
        watch.start(5);
        ASSERT_TRUE(view->UpdateCommand(command).enabled());
        view->ExecuteCommand(command);
        EXPECT_TRUE(apptest::waitFor([this] { return summary.shown && !doc->IsDownloadRunning(); }, 8000));
        watch.stop();
    }

    // "<description>|<block name>|<line index>"
    Lines rows() const {
        Lines all;
        for (const auto& error : doc->GetTransferErrors().GetErrors())
            all.push_back(error->GetDescription() + "|" + error->GetContext().GetBlock().GetName() + "|" +
                          std::to_string(error->GetContext().GetLine().GetIndex()));
        return all;
    }

    apptest::Program program;
    std::unique_ptr<fixtures::StationProcess> station;
    std::unique_ptr<fixtures::Relay> relay;
    CCommunicationServer* server = nullptr;
    CTamrelDoc* doc = nullptr;
    CBasicTextViewer* view = nullptr;
    std::string text;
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

}  // namespace
