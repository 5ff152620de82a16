// The download progress dialog: its fields on an injected clock, the summary,
// and Cancel, also when the download ends while its question is open.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "comm/TransactionServer.h"
#include "fixtures/scripted/LinesDocument.h"
#include "fixtures/scripted/ScriptedStation.h"
#include "fixtures/ui/UiTesting.h"
#include "lang/TamrelFileContent.h"
#include "transfer/DownloadParts.h"
#include "transfer/TamrelDownloader.h"
#include "transfer/TransferError.h"
#include "transfer/ui/DownloadProgressDlg.h"

namespace {

using Dlg = CDownloadProgressDlg;

class ProgressDialogTest : public testing::Test {
protected:
    ProgressDialogTest() : downloader(&station.transfer(), &fixtures::shippedParser(), nullptr, &target) {
        // The download shows the dialog under test, on the test's clock.
        target.makeProgress = [this](CTamrelDownloader& owner) {
            shown = new Dlg(&owner, "Test.tml", nullptr, [this] { return now; });
            return shown.data();
        };
        station.usePartner(fixtures::demoDevice());
        station.connect();
        parts.Add(new CDownloadRange(0, 999));
    }

    // Registered, the dialog open, the port not granted yet.
    Dlg& start() {
        EXPECT_TRUE(downloader.Start(&parts));
        EXPECT_TRUE(shown);
        return *shown;
    }
    // The summary's modal loop is ended by a key press once it runs.
    void confirmSummaryWith(Qt::Key key) {
        QObject::connect(&m_watch, &QTimer::timeout, [this, key] {
            if (shown && shown->isModal() && shown->isVisible()) {
                m_watch.stop();
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QCoreApplication::sendEvent(shown, &press);
            }
        });
        m_watch.start(1);
    }

    fixtures::ScriptedStation station;
    // A document without text.
    fixtures::LinesDocument target{fixtures::shippedParser(), {}};
    QPointer<Dlg> shown;  // the dialog the download made
    int64_t now = 100;
    CTamrelDownloader downloader;
    CDownloadParts parts;
    uitest::MessageBoxes boxes{ui::Answer::No};

private:
    QTimer m_watch;
};

TEST_F(ProgressDialogTest, FieldsAndTimesWhileRunning) {
    Dlg& dialog = start();
    EXPECT_EQ(dialog.windowTitle(), "Download progress (Test.tml)");
    for (Dlg::Field field : {Dlg::FreeMemoryBefore, Dlg::TotalLines, Dlg::Errors, Dlg::Remaining})
        EXPECT_EQ(dialog.FieldText(field), "???");
    dialog.SetTotalLines(1000);
    dialog.SetFreeMemoryBefore(65536);
    dialog.SetFreeMemoryAfter(-1);
    now += 10;
    dialog.SetLines(250);
    EXPECT_EQ(dialog.FieldText(Dlg::TotalLines), "1000");
    EXPECT_EQ(dialog.FieldText(Dlg::FreeMemoryBefore), "65536");
    EXPECT_EQ(dialog.FieldText(Dlg::FreeMemoryAfter), "???");
    EXPECT_EQ(dialog.FieldText(Dlg::Elapsed), "00:00:10");
    EXPECT_EQ(dialog.FieldText(Dlg::Remaining), "00:00:30");
    EXPECT_EQ(dialog.FieldText(Dlg::TotalTime), "00:00:40");
    EXPECT_EQ(dialog.progressBar()->value(), 250);
    // Within the same second the times stay; the bar moves.
    dialog.SetLines(500);
    EXPECT_EQ(dialog.FieldText(Dlg::Remaining), "00:00:30");
    EXPECT_EQ(dialog.progressBar()->value(), 500);
    now += 1;
    dialog.SetErrors(2);
    EXPECT_EQ(dialog.FieldText(Dlg::Errors), "2");
    EXPECT_EQ(dialog.FieldText(Dlg::Remaining), "00:00:11");
}

TEST_F(ProgressDialogTest, CancelAnsweredNoChangesNothing) {
    Dlg& dialog = start();
    dialog.cancelButton()->click();
    EXPECT_EQ(boxes.lastText(), "You are about to abort the download process!\n\nAre you sure?");
    EXPECT_TRUE(downloader.IsRunning());
    EXPECT_TRUE(dialog.cancelButton()->isEnabled());
    EXPECT_TRUE(dialog.IsRunning());
}

// Cancel aborts without haste; the summary of a download that sent no line
// shows the bar full and no time left, and Esc confirms it rather than asking
// again.
TEST_F(ProgressDialogTest, CancelYesEndsInTheSummaryThatEscConfirms) {
    station.setScript([](const std::string&, int) { return fixtures::ScriptedStation::Answer{{}, true}; });
    Dlg& dialog = start();
    QPointer<Dlg> watched(&dialog);
    station.grant();
    station.run();  // the first empty line is out, its reply does not come
    boxes.script(ui::Answer::Yes);
    dialog.cancelButton()->click();
    EXPECT_FALSE(dialog.cancelButton()->isEnabled());
    EXPECT_TRUE(downloader.IsRunning());  // until the line falls silent

    confirmSummaryWith(Qt::Key_Escape);
    station.silence(6000);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_FALSE(downloader.IsRunning());
    EXPECT_EQ(target.finished, 1);
    ASSERT_TRUE(watched);  // deleted only from the event loop
    EXPECT_FALSE(watched->cancelButton()->isVisibleTo(watched));
    EXPECT_TRUE(watched->okButton()->isVisibleTo(watched));
    EXPECT_EQ(watched->progressBar()->value(), 1000);
    EXPECT_EQ(watched->FieldText(Dlg::TotalLines), "1000");
    EXPECT_EQ(watched->FieldText(Dlg::Remaining), "00:00:00");
    EXPECT_EQ(watched->FieldText(Dlg::Errors), "1");  // the abort itself
    uitest::Program::flush();
    EXPECT_FALSE(watched);
}

TEST_F(ProgressDialogTest, ADownloadEndingWhileTheQuestionIsOpenShowsItsSummaryAfterwards) {
    Dlg& dialog = start();
    QPointer<Dlg> watched(&dialog);
    bool summaryDuringQuestion = false;
    ui::MessageBoxHandler previous = ui::setMessageBoxHandler([&](const ui::MessageBoxRequest&) {
        // The download ends meanwhile and asks for its summary.
        downloader.RequestAbort();
        summaryDuringQuestion = watched && watched->isModal();
        confirmSummaryWith(Qt::Key_Return);
        return ui::Answer::Yes;
    });
    dialog.cancelButton()->click();
    ui::setMessageBoxHandler(std::move(previous));
    EXPECT_FALSE(summaryDuringQuestion);
    ASSERT_TRUE(watched);
    EXPECT_TRUE(watched->okButton()->isVisibleTo(watched));  // the summary ran after the question
    EXPECT_EQ(target.errors.GetCount(), 1);                  // and Yes aborted nothing more
    EXPECT_EQ(target.finished, 1);
    uitest::Program::flush();
    EXPECT_FALSE(watched);
}

}  // namespace
