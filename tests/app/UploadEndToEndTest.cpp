// Uploads in the real program over TCP to the station simulator holding a
// small program: a typed statement as comment into an empty document, Cancel
// while the station holds its reply back, and blocks chosen from the
// station's listing. Every dialog is answered as a user would, once it is on
// screen.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "TransferEndToEnd.h"
#include "comm/CommunicationServer.h"
#include "editor/CommandIds.h"
#include "editor/TamrelDoc.h"
#include "platform/os/UserName.h"
#include "textdoc/BasicTextViewer.h"
#include "transfer/ui/SelectBlocksDlg.h"
#include "transfer/ui/UploadDialogs.h"
#include "transfer/ui/UploadProgressDlg.h"
#include "transfer/ui/UploadingContentDlg.h"

namespace {

using apptest::Lines;
using apptest::loggedStatements;
using apptest::shown;
using apptest::Watch;
namespace cmd = editor::cmd;

const Lines kProgram = {"PROGRAM 12", "10 LOAD X1", "20 ADD 5", "END",
                        "SEQUENCE 3", "STEP 1 WAIT 10", "END",
                        "PARAM P7 GAIN=12", "PARAM P7 LIMIT=100"};

// The tree as indented text: two blanks per level.
Lines shape(QTreeWidget& tree) {
    Lines lines;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        lines.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + (*it)->text(0).toStdString());
    }
    return lines;
}

class UploadEndToEnd : public apptest::TransferEndToEnd {
protected:
    void startProgram(const std::string& rules = "") {
        std::string stored;
        for (const std::string& line : kProgram)
            stored += line + "\n";
        ASSERT_NO_FATAL_FAILURE(
            TransferEndToEnd::startProgram(rules, {"--program", program.dir().write("store.tml", stored)}));
        ASSERT_NO_FATAL_FAILURE(openDocument("upload.tml", ""));
    }

    // The user types the statement into the upload command dialog.
    Watch typeCommand(const QString& statement, bool asComment) {
        return Watch([statement, asComment] {
            auto* dialog = shown<CUploadCommandDlg>();
            if (!dialog)
                return false;
            typedOver = dialog->statementEdit()->text();
            dialog->statementEdit()->setText(statement);
            dialog->asCommentBox()->setChecked(asComment);
            dialog->accept();
            return true;
        });
    }

    // Runs the command and confirms the upload's summary once it is shown.
    void upload(int command) {
        Watch confirm([this] {
            auto* dialog = shown<CUploadProgressDlg>();
            if (!dialog || !dialog->isModal() || dialog->IsRunning())
                return false;
            summaryLines = dialog->FieldText(CUploadProgressDlg::Lines);
            summaryErrors = dialog->FieldText(CUploadProgressDlg::Errors);
            dialog->okButton()->click();
            return true;
        });
        ASSERT_TRUE(view->UpdateCommand(command).enabled());
        view->ExecuteCommand(command);
        EXPECT_TRUE(apptest::waitFor([this] { return !summaryLines.isEmpty() && !doc->IsUploadRunning(); }, 8000));
    }

    static inline QString typedOver;
    QString summaryLines, summaryErrors;
};

TEST_F(UploadEndToEnd, ByCommandAsCommentIntoAnEmptyDocument) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    Watch typing = typeCommand("list PROGRAM 12", true);
    upload(cmd::UploadByCommand);
    EXPECT_EQ(typedOver, "list ");
    EXPECT_EQ(loggedStatements(station->log()), (Lines{"", "END", "list PROGRAM 12"}));
    const std::string user = os::userName();
    EXPECT_EQ(lines(), (Lines{"; UPLOAD-INFO", "; STATION=Demo Controller", "; USER=" + (user.empty() ? "???" : user),
                              "", ";> list PROGRAM 12", ";< PROGRAM 12", ";< 10 LOAD X1", ";< 20 ADD 5", ";< END",
                              ";< ",  // the lone ETX at the end of the reply
                              ""}));
    EXPECT_EQ(summaryLines, "5");
    EXPECT_EQ(summaryErrors, "0");
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(view->isReadOnly());
    EXPECT_FALSE(server->IsTransferActive());
}

TEST_F(UploadEndToEnd, CancelWhileTheStationHoldsItsReplyBackAppendsNothing) {
    ASSERT_NO_FATAL_FAILURE(startProgram("[Rule0]\r\nStatement=list PROGRAM 12\r\nSilent=1\r\n"));
    Watch typing = typeCommand("list PROGRAM 12", false);
    // Once the station has the statement, the user cancels and confirms.
    Watch cancel([this] {
        auto* dialog = shown<CUploadProgressDlg>();
        const Lines logged = loggedStatements(station->log());
        if (!dialog || !dialog->IsRunning() || logged.empty() || logged.back() != "list PROGRAM 12")
            return false;
        program.boxes().script(ui::Answer::Yes);
        dialog->cancelButton()->click();
        return true;
    });
    upload(cmd::UploadByCommand);
    ASSERT_FALSE(program.boxes().shown().empty());
    EXPECT_EQ(program.boxes().shown().front().text, "You are about to abort the upload process!\n\nAre you sure?");
    EXPECT_TRUE(apptest::waitFor([this] { return loggedStatements(station->log()).size() == 4; }));
    EXPECT_EQ(loggedStatements(station->log()), (Lines{"", "END", "list PROGRAM 12", "STOP"}));
    EXPECT_EQ(doc->GetTextStore().bytes(), "");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(rows(), Lines{"Aborted||0"});
    EXPECT_EQ(summaryErrors, "1");
}

TEST_F(UploadEndToEnd, MultipleBlocksFromTheStationsListing) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    Lines tree;
    bool listingShown = false;
    Watch listing([&listingShown] {
        listingShown |= shown<CUploadingContentDlg>() != nullptr;
        return listingShown;
    });
    Watch choose([&tree] {
        auto* dialog = shown<CSelectBlocksDlg>();
        if (!dialog)
            return false;
        tree = shape(*dialog->tree());
        dialog->tree()->setCurrentItem(
            dialog->tree()->findItems("PROGRAM 12", Qt::MatchExactly | Qt::MatchRecursive).front());
        dialog->findChild<QPushButton*>("1135")->click();
        dialog->accept();
        return true;
    });
    upload(cmd::UploadBlocks);
    EXPECT_TRUE(listingShown);
    EXPECT_EQ(tree, (Lines{"upload.tml", "  Parameters", "    PARAM P7 GAIN=12", "  Station program", "    Programs",
                           "      PROGRAM 12", "    Sequences", "      SEQUENCE 3"}));
    // The statement comes from the block definition's pattern {LIST PROGRAM }sp.
    EXPECT_EQ(loggedStatements(station->log()), (Lines{"", "END", "DIR", "", "END", "LIST PROGRAM 12"}));
    EXPECT_EQ(lines(), (Lines{"PROGRAM 12", "10 LOAD X1", "20 ADD 5", "END", "", ""}));
    ASSERT_EQ(doc->GetFileContent().GetCount(), 1);
    EXPECT_EQ(doc->GetFileContent().GetLastBlock()->GetName(), "12");
}

}  // namespace
