#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/BetaNoticeDlg.h"
#include "fixtures/ui/UiTesting.h"
#include "platform/ui/Text.h"

namespace {

struct BetaNotice : ::testing::Test, uitest::WithApplication {};

TEST_F(BetaNotice, OkBecomesUsableAtTheThirdTick) {
    CBetaNoticeDlg notice;
    notice.show();
    for (int tick = 1; tick < CBetaNoticeDlg::kTicksUntilOk; ++tick) {
        notice.OnTimer();
        EXPECT_FALSE(notice.GetOkButton()->isEnabled()) << tick;
    }
    notice.OnTimer();
    EXPECT_TRUE(notice.GetOkButton()->isEnabled());
    notice.GetOkButton()->click();
    EXPECT_EQ(notice.result(), QDialog::Accepted);
}

TEST_F(BetaNotice, ShowsItsTextWithoutSelectionAndEscapeCancelsAtOnce) {
    CBetaNoticeDlg notice;
    notice.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(notice.GetTextField()->toPlainText(), ui::text(CBetaNoticeDlg::kNoticeText).replace("\r\n", "\n"));
    EXPECT_TRUE(notice.GetTextField()->isReadOnly());
    EXPECT_FALSE(notice.GetTextField()->textCursor().hasSelection());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&notice, &escape);
    EXPECT_EQ(notice.result(), QDialog::Rejected);
    EXPECT_FALSE(notice.isVisible());
}

TEST_F(BetaNotice, KeysMeantForAnotherWindowNeitherSelectItsTextNorCloseItBeforeOk) {
    QWidget work;
    work.show();
    CBetaNoticeDlg notice(QString(), &work);
    notice.show();
    QCoreApplication::processEvents();
    for (QKeySequence keys : {QKeySequence(QKeySequence::SelectAll), QKeySequence(QKeySequence::SelectEndOfDocument),
                              QKeySequence(Qt::Key_Return)})
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : &notice, keys);
    EXPECT_FALSE(notice.GetTextField()->textCursor().hasSelection());
    EXPECT_TRUE(notice.isVisible()) << "OK is not usable yet";
    for (int tick = 0; tick < CBetaNoticeDlg::kTicksUntilOk; ++tick)
        notice.OnTimer();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &notice, Qt::Key_Return);
    EXPECT_EQ(notice.result(), QDialog::Accepted) << "Enter is OK once it is usable";
}

}  // namespace
