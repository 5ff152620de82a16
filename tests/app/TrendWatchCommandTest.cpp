// The acquisition server from start-up to exit, and 32795 (F5): a new
// Trend/Watch profile, then the window of the open one.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include "AppTesting.h"
#include "app/AppIds.h"
#include "app/MainFrame.h"
#include "comm/CommunicationServer.h"
#include "comm/TransactionServer.h"
#include "platform/ui/DocManager.h"
#include "trend/TrendWatchDoc.h"
#include "trend/TrendWatchFrame.h"
#include "trend/TrendWatchView.h"
#include "trend/acquisition/AcquisitionServer.h"

namespace {

TEST(TrendWatchCommand, TheAcquisitionServerLivesFromStartUpToExit) {
    apptest::Program program;
    ASSERT_TRUE(program.start());
    CAcquisitionServer* acquisition = program.app().GetAcquisitionServer();
    ASSERT_TRUE(acquisition);
    CTransactionServer* transactions = program.app().GetCommunicationServer()->GetAcquisitionTransactionServer();
    EXPECT_EQ(acquisition->GetTransactionServer(), transactions);
    EXPECT_EQ(transactions->GetClient(), acquisition);
    EXPECT_FALSE(acquisition->HasSubscriptions());
    ASSERT_TRUE(program.closeMainWindow());
    program.exit();
    EXPECT_EQ(program.app().GetAcquisitionServer(), nullptr);
}

TEST(TrendWatchCommand, F5MakesOneProfileAndThenShowsIt) {
    apptest::Program program;
    ASSERT_TRUE(program.start());
    CMainFrame& frame = program.app().frame();
    EXPECT_TRUE(frame.UpdateCommand(app::cmd::TrendWatch).enabled());
    ASSERT_TRUE(frame.RunCommand(app::cmd::TrendWatch));
    ASSERT_EQ(program.app().GetDocManager()->GetOpenDocumentCount(), 1);
    QMdiArea* area = frame.findChild<QMdiArea*>();
    ASSERT_TRUE(area && area->activeSubWindow());
    ASSERT_TRUE(dynamic_cast<CTrendWatchFrame*>(area->activeSubWindow()->widget()));
    auto* view = area->activeSubWindow()->findChild<CTrendWatchView*>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->HasPlotWindow());
    CTrendWatchDoc* doc = view->GetTrendWatchDoc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetTitle(), "Trend1");
    EXPECT_EQ(doc->GetAcquisitionClient()->GetServer(), program.app().GetAcquisitionServer());

    // From the terminal the focus moves to the profile's window.
    frame.activateWindow();
    ASSERT_TRUE(apptest::waitFor([&] { return frame.isActiveWindow(); }));
    ASSERT_TRUE(frame.RunCommand(app::cmd::TerminalEmulator));
    ASSERT_TRUE(apptest::waitFor([&] { return frame.IsTerminalFocused(); }));
    ASSERT_TRUE(frame.RunCommand(app::cmd::TrendWatch));
    EXPECT_EQ(program.app().GetDocManager()->GetOpenDocumentCount(), 1);
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_TRUE(apptest::waitFor([&] { return QApplication::focusWidget() == view; }));
    EXPECT_FALSE(frame.IsTerminalFocused());
    ASSERT_TRUE(program.closeMainWindow());
    program.exit();
}

}  // namespace
