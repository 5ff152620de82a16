// The dialogs of the uploads: choosing a variant, typing a statement, the
// progress with its summary, and the content listing's display, with their
// Cancel questions against a running transfer.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "comm/PartnerDevice.h"
#include "fixtures/TempDir.h"
#include "fixtures/scripted/LinesDocument.h"
#include "fixtures/scripted/ScriptedStation.h"
#include "fixtures/ui/UiTesting.h"
#include "platform/ui/Text.h"
#include "transfer/ContentUploader.h"
#include "transfer/TamrelUploader.h"
#include "transfer/ui/UploadDialogs.h"
#include "transfer/ui/UploadProgressDlg.h"
#include "transfer/ui/UploadingContentDlg.h"

namespace {

using Answer = fixtures::ScriptedStation::Answer;

// Ends the modal loop of the dialog with a key once it runs.
void pressWhenModal(QPointer<QDialog> dialog, Qt::Key key, QTimer& watch) {
    // Call this before the code that opens the modal loop, since that code does not return until
    // the key arrives; the timer then fires inside the loop. The QPointer turns null if the dialog
    // is deleted first. Each call adds a connection to the timer, so a timer serves one call.
    QObject::connect(&watch, &QTimer::timeout, [dialog, key, &watch] {
        if (dialog && dialog->isModal() && dialog->isVisible()) {
            // Stopped before the key is sent, so the dialog gets it once even if handling it runs
            // the event loop again.
            watch.stop();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(dialog, &press);
        }
    });
    watch.start(1);
}

TEST(ChooseUploadVariantDlgTest, ListsTheMacrosInFileOrderAndPreselectsTheFirst) {
    fixtures::TempDir dir;
    dir.write("a.dev",
              "[UploadVariants]\r\nUploadVariant0=1,Directory\r\nUploadVariant1=0,Whole program\r\n"
              "UploadVariant2=0,Parameters\r\n[UploadVariant0]\r\nStatement0=0,DIR\r\n"
              "[UploadVariant1]\r\nStatement0=0,LIST ALL\r\n[UploadVariant2]\r\nStatement0=1,LIST PARAM P7\r\n");
    const CPartnerDevice device(dir.path(), "a.dev");
    CChooseUploadVariantDlg dialog(&device);
    // Of the three variants in the file, the one whose entry begins with 1, Directory, is left
    // out.
    ASSERT_EQ(dialog.list()->count(), 2);
    EXPECT_EQ(dialog.list()->item(0)->text(), "Whole program");
    EXPECT_EQ(dialog.list()->item(1)->text(), "Parameters");
    EXPECT_TRUE(dialog.list()->item(0)->isSelected());
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.GetSelectedVariant(), nullptr);  // until OK

    dialog.list()->setCurrentRow(1);
    dialog.okButton()->click();
    ASSERT_TRUE(dialog.GetSelectedVariant());
    // Row 1 leads to UploadVariant2, the third entry of the file: rows count the listed variants
    // and are not indexes into the file's numbering.
    EXPECT_EQ(dialog.GetSelectedVariant()->GetStatements().GetAt(0)->GetStatement(), "LIST PARAM P7");

    dir.write("b.dev", "[Device]\r\nCategory=3\r\n");
    const CPartnerDevice bare(dir.path(), "b.dev");
    // With no variants there is nothing to choose, so OK is disabled. Calling accept() directly
    // goes around the button and must still yield null.
    CChooseUploadVariantDlg empty(&bare);
    EXPECT_EQ(empty.list()->count(), 0);
    EXPECT_FALSE(empty.okButton()->isEnabled());
    empty.accept();
    EXPECT_EQ(empty.GetSelectedVariant(), nullptr);
}

TEST(UploadCommandDlgTest, TheStatementFieldRefusesLineBreaks) {
    uitest::ensureApplication();
    CUploadCommandDlg dialog;
    dialog.SetStatement("list ");
    EXPECT_EQ(dialog.statementEdit()->text(), "list ");
    EXPECT_FALSE(dialog.asCommentBox()->isChecked());

    // Puts the cursor at the end without selecting, so a paste appends to the text instead of
    // replacing it.
    dialog.statementEdit()->end(false);
    QApplication::clipboard()->setText(QStringLiteral("PROGRAM 12\r\nSTOP"));
    dialog.statementEdit()->paste();
    EXPECT_EQ(dialog.statementEdit()->text(), "list ");  // the paste is refused whole
    QApplication::clipboard()->setText(QStringLiteral("PROGRAM 12"));
    dialog.statementEdit()->paste();
    dialog.asCommentBox()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The trailing blank of "list " survived, so the pasted text joins it without a further
    // separator.
    EXPECT_EQ(dialog.GetStatement(), "list PROGRAM 12");
    EXPECT_TRUE(dialog.IsAsComment());
}

class UploadProgressDlgTest : public testing::Test {
protected:
    // The uploader receives the addresses of the station's server and of the document, so both are
    // declared ahead of it.
    UploadProgressDlgTest() : uploader(&station.transfer(), &fixtures::shippedParser(), nullptr, &doc) {
        station.usePartner(fixtures::demoDevice());
        station.connect();
        // The uploader asks the document for its progress dialog through this hook. The dialog's
        // clock reads the member now through this, so time passes only when a test changes it.
        doc.makeUploadProgress = [this](CTamrelUploader& owner) {
            shown = new CUploadProgressDlg(&owner, "Test.tml", nullptr, [this] { return now; });
            return shown.data();
        };
        statements.Add(std::make_unique<CUploadStatement>(0, "LIST ALL", 0));
    }

    fixtures::ScriptedStation station;
    fixtures::LinesDocument doc{fixtures::shippedParser(), {}};
    // Becomes null by itself when the dialog is deleted, which lets a test see the end of its
    // life.
    QPointer<CUploadProgressDlg> shown;
    int64_t now = 100;
    CTamrelUploader uploader;
    CUploadStatements statements;
    // Answers No unless a test scripts something else, so an unexpected question would not abort
    // an upload.
    uitest::MessageBoxes boxes{ui::Answer::No};
    QTimer watch;
};

TEST_F(UploadProgressDlgTest, FieldsWhileRunningAndTheSummary) {
    using Dlg = CUploadProgressDlg;
    // Only LIST ALL gets program text; any other statement the uploader sends is answered with a
    // prompt.
    station.setScript([](const std::string& statement, int) {
        return statement == "LIST ALL" ? Answer{{"PROGRAM 12", "END"}} : Answer{{"12> "}};
    });
    // Starting brings up the dialog, but no line is transferred before the grant further down.
    ASSERT_TRUE(uploader.Start(&statements));
    ASSERT_TRUE(shown);
    QPointer<Dlg> watched = shown;
    EXPECT_EQ(watched->windowTitle(), "Upload progress (Test.tml)");
    for (Dlg::Field field : {Dlg::Lines, Dlg::Errors, Dlg::Elapsed})
        EXPECT_EQ(watched->FieldText(field), "???");
    // From 100 to 165 are 65 seconds, shown as 00:01:05 after the next update of the dialog.
    now += 65;
    watched->SetLines(0);
    EXPECT_EQ(watched->FieldText(Dlg::Elapsed), "00:01:05");

    // The upload runs within the same second, so the time stays.
    pressWhenModal(watched.data(), Qt::Key_Escape, watch);  // Esc confirms the summary
    station.grant();
    // The summary opens its modal loop inside this call, so run() returns only after the key has
    // closed it.
    station.run();
    ASSERT_TRUE(watched);
    EXPECT_FALSE(uploader.IsRunning());
    EXPECT_EQ(watched->FieldText(Dlg::Statement), "");
    EXPECT_EQ(watched->FieldText(Dlg::Block), "");
    // Equals the three entries of the document checked below, the empty last one included.
    EXPECT_EQ(watched->FieldText(Dlg::Lines), "3");
    EXPECT_EQ(watched->FieldText(Dlg::Errors), "0");
    EXPECT_EQ(watched->FieldText(Dlg::Elapsed), "00:01:05");
    // The dialog is closed by now, so isVisible() would be false for both buttons; isVisibleTo
    // tells which of them the summary showed.
    EXPECT_TRUE(watched->okButton()->isVisibleTo(watched));
    EXPECT_FALSE(watched->cancelButton()->isVisibleTo(watched));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(doc.lines(), (std::vector<std::string>{"PROGRAM 12", "END", ""}));
}

// The upload's abort is immediate: Yes ends it before the question's
// handler returns, and the summary follows once the question has closed.
TEST_F(UploadProgressDlgTest, CancelAsksAndYesAbortsAtOnce) {
    // Silence after the statement keeps the upload waiting, so it is still running when Cancel is
    // clicked.
    station.setScript([](const std::string&, int) { return Answer{{}, true}; });
    ASSERT_TRUE(uploader.Start(&statements));
    station.grant();
    station.run();
    QPointer<CUploadProgressDlg> watched = shown;
    // The default answer is No: the question appears and the upload goes on.
    watched->cancelButton()->click();
    EXPECT_EQ(boxes.lastText(), "You are about to abort the upload process!\n\nAre you sure?");
    EXPECT_TRUE(uploader.IsRunning());

    boxes.script(ui::Answer::Yes);
    // Armed before the click, because the click returns only after the summary that follows the
    // question has been closed.
    pressWhenModal(watched.data(), Qt::Key_Return, watch);
    watched->cancelButton()->click();
    EXPECT_FALSE(uploader.IsRunning());
    EXPECT_EQ(doc.uploadsFinished, 1);
    EXPECT_EQ(doc.rows(), std::vector<std::string>{"Aborted||0"});
    // Only the bare carriage return had reached the station; LIST ALL was never sent.
    EXPECT_EQ(station.statements(), std::vector<std::string>{""});  // aborted in transfer mode: no StopReport
    ASSERT_TRUE(watched);
    // The abort counts as an error of its own, matching the single row in the document.
    EXPECT_EQ(watched->FieldText(CUploadProgressDlg::Errors), "1");
    // The closed dialog still exists up to here; flushing the pending events deletes it.
    uitest::Program::flush();
    EXPECT_FALSE(watched);
}

TEST(UploadingContentDlgTest, ASuccessClosesAFailureWaitsForOk) {
    uitest::ensureApplication();
    CUploadingContentDlg before(nullptr, "Demo Controller");
    EXPECT_EQ(before.windowTitle(), "Uploading content ... (Demo Controller)");
    before.Finish(true);
    // No key is scheduled for this dialog, so a Run that entered its modal loop would hang the
    // test.
    EXPECT_TRUE(before.Run());  // ended before it was shown

    CUploadingContentDlg failed(nullptr, "");
    // An empty device name drops the parentheses as well.
    EXPECT_EQ(failed.windowTitle(), "Uploading content ...");
    failed.SetStatement("DIR");
    failed.SetBlock("PROGRAM 12");
    EXPECT_EQ(failed.FieldText(CUploadingContentDlg::Block), "PROGRAM 12");
    // A failure clears both fields, then swaps Cancel for OK and leaves the dialog waiting.
    failed.Finish(false);
    EXPECT_EQ(failed.FieldText(CUploadingContentDlg::Statement), "");
    EXPECT_EQ(failed.FieldText(CUploadingContentDlg::Block), "");
    EXPECT_TRUE(failed.okButton()->isVisibleTo(&failed));
    EXPECT_FALSE(failed.cancelButton()->isVisibleTo(&failed));
    QTimer watch;
    pressWhenModal(&failed, Qt::Key_Escape, watch);
    EXPECT_TRUE(failed.Run());  // confirmed; the listing's outcome decides
}

TEST(UploadingContentDlgTest, CancelAbortsTheListingAfterTheQuestion) {
    fixtures::ScriptedStation station;
    station.usePartner(fixtures::demoDevice());
    station.connect();
    station.setScript([](const std::string& statement, int) {
        // DIR stays unanswered, so the listing hangs until the user cancels; the statements around
        // it get a prompt and let it proceed.
        return statement == "DIR" ? Answer{{}, true} : Answer{{"12> "}};
    });
    uitest::MessageBoxes boxes{ui::Answer::Yes};
    // Start does not return while its dialog is open, so this timer plays both the station and the
    // user from inside the modal loop.
    QTimer serve;
    CContentUploader lister(&station.transfer(), &fixtures::shippedParser(), nullptr,
                            [&](CContentUploader& owner, const std::string& name) {
                                auto dialog = std::make_unique<CUploadingContentDlg>(&owner, ui::toQString(name));
                                // Once the listing statement is out, the user cancels.
                                QObject::connect(&serve, &QTimer::timeout, [&station, raw = dialog.get()] {
                                    station.grant();
                                    station.run();
                                    // Cancel waits until DIR is the latest statement, so the abort
                                    // hits the listing itself and not the preparation before it.
                                    // Once OK is showing, the last branch closes the dialog, and
                                    // Start can return.
                                    if (raw->isVisible() && raw->cancelButton()->isVisible() &&
                                        !station.statements().empty() && station.statements().back() == "DIR")
                                        raw->cancelButton()->click();
                                    else if (raw->okButton()->isVisible())
                                        raw->okButton()->click();
                                });
                                serve.start(1);
                                return dialog;
                            });
    CTamrelFileContent target;
    EXPECT_FALSE(lister.Start(&target));
    // The timer's handler keeps a raw pointer to the dialog, so it must not fire again once Start
    // is over.
    serve.stop();
    EXPECT_EQ(boxes.shown().front().text, "You are about to abort the upload process!\n\nAre you sure?");
    // A bare carriage return and END go out before DIR, and the confirmed abort adds STOP.
    EXPECT_EQ(station.statements(), (std::vector<std::string>{"", "END", "DIR", "STOP"}));
    EXPECT_FALSE(lister.IsRegistered());
}

}  // namespace
