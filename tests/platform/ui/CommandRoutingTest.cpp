/*
 * Tests how a command finds the object that handles it. Each target writes its name to a shared
 * log when its handler runs, so the log shows who won and in what order. Commands enter at the
 * main frame and normally pass through the active view, document and document window before the
 * main frame and the application; a focus route can take the place of the document window. Update
 * rules travel the same chain and decide whether a command is enabled, which governs both the menu
 * items and the execution.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "Fakes.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "fixtures/ui/UiTesting.h"

namespace {

using fakes::log;

// The application and main frame of the test, each logging the commands it handles.
class LoggingApp : public ui::CWinApp {
public:
    void handle(int id) {
        MapCommand(id, [] { log().push_back("app"); });
    }
};

class LoggingFrame : public ui::CMDIFrameWnd {
public:
    void handle(int id) {
        MapCommand(id, [] { log().push_back("main"); });
    }
    // Sets an update rule without an action, so that a test can give one id a rule, an action or
    // both.
    void rule(int id, std::function<void(ui::CCmdUI&)> r) { MapUpdate(id, std::move(r)); }
};

// A target outside the document window, standing for something else that holds the keyboard focus.
// It takes part only when given to SetFocusRoute.
class FocusTarget : public ui::CCmdTarget {
public:
    void handle(int id) {
        MapCommand(id, [] { log().push_back("terminal"); });
    }
};

class CommandRouting : public uitest::WithApplication, public ::testing::Test {
protected:
    // The main window has to be set before a document is opened, because the new document window
    // is then looked up as the active child of that frame.
    CommandRouting() {
        app.SetMainWnd(&frame);
        frame.show();
        app.AddDocTemplate(std::make_unique<ui::CDocTemplate>(4, QM_RUNTIME_CLASS(fakes::NoteDoc),
                                                              QM_RUNTIME_CLASS(fakes::NoteFrame),
                                                              QM_RUNTIME_CLASS(fakes::NoteView)));
        doc = dynamic_cast<fakes::NoteDoc*>(app.GetDocManager()->GetTemplates()[0]->OpenDocumentFile(""));
        child = dynamic_cast<fakes::NoteFrame*>(frame.MDIGetActive());
        view = dynamic_cast<fakes::NoteView*>(child->GetActiveView());
        // Whatever the opening has logged is dropped, so the tests see just their own commands.
        log().clear();
    }
    // Runs before the members are destroyed, so the documents close while the frame and the
    // application still exist.
    ~CommandRouting() override { app.GetDocManager()->CloseAllDocuments(); }

    LoggingApp app;
    LoggingFrame frame;
    // These three point to objects made by the template and are not owned here.
    fakes::NoteDoc* doc = nullptr;
    fakes::NoteFrame* child = nullptr;
    fakes::NoteView* view = nullptr;
};

// Command 1 has a handler in all five targets and must reach the view; command 2 begins at the
// document, and so on up to 5, which only the application handles. Nobody has command 6, so
// RunCommand returns false.
TEST_F(CommandRouting, ViewThenDocumentThenFrameThenMainFrameThenApplication) {
    ASSERT_TRUE(doc && child && view);
    // Command n is handled by the targets from n on, so the first of them must win.
    view->handle(1);
    doc->handle(1);
    doc->handle(2);
    child->handle(1);
    child->handle(2);
    child->handle(3);
    for (int id = 1; id <= 4; ++id)
        frame.handle(id);
    for (int id = 1; id <= 5; ++id)
        app.handle(id);
    for (int id = 1; id <= 5; ++id)
        EXPECT_TRUE(frame.RunCommand(id));
    EXPECT_EQ(log(), (std::vector<std::string>{"view", "doc", "frame", "main", "app"}));
    EXPECT_FALSE(frame.RunCommand(6));
}

// The view handles command 1 too, but with the route active the main frame gets it. The condition
// is asked again for later commands: once it turns false, command 1 reaches the view without
// another call to SetFocusRoute, and command 2 has no handler left.
TEST_F(CommandRouting, WhileTheFocusRouteIsActiveTheDocumentWindowGetsNothing) {
    FocusTarget terminal;
    bool terminalFocused = true;
    frame.SetFocusRoute(&terminal, [&] { return terminalFocused; });
    view->handle(1);
    terminal.handle(2);
    frame.handle(1);
    frame.RunCommand(1);
    frame.RunCommand(2);
    EXPECT_EQ(log(), (std::vector<std::string>{"main", "terminal"}));
    terminalFocused = false;
    log().clear();
    frame.RunCommand(1);
    EXPECT_FALSE(frame.RunCommand(2));
    EXPECT_EQ(log(), (std::vector<std::string>{"view"}));
}

// Four cases in one menu: an action without a rule is enabled, two rules set the state or the
// text, and 13 has neither action nor rule and is greyed out.
TEST_F(CommandRouting, UpdateRulesEnableCheckAndRenameMenuItems) {
    frame.handle(10);  // action without rule: enabled
    frame.rule(11, [](ui::CCmdUI& ui) {
        ui.Enable(false);
        ui.SetCheck(1);
    });
    frame.rule(12, [](ui::CCmdUI& ui) {
        ui.Enable(true);
        ui.SetText(QStringLiteral("Renamed"));
    });
    frame.SetDefaultMenu({ui::MenuItem::popup("&Test", {ui::MenuItem::command(10, "Ten"), ui::MenuItem::command(11, "Eleven"),
                                                        ui::MenuItem::command(12, "Twelve"),
                                                        ui::MenuItem::command(13, "Nobody")})});
    QMenu* menu = frame.menuBar()->actions().front()->menu();
    ASSERT_TRUE(menu);
    // Applies the rules to the items, as they are not read from the menu definition.
    frame.UpdateMenuItems(menu);
    QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_FALSE(items[1]->isEnabled());
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_EQ(items[2]->text(), QStringLiteral("Renamed"));
    EXPECT_FALSE(items[3]->isEnabled());
    // A disabled command does not run, even when something would execute it.
    frame.handle(11);
    EXPECT_FALSE(frame.RunCommand(11));
    EXPECT_TRUE(log().empty());
}

// The view comes first in the chain and has an action for 20, but the rule further along in the
// main frame still disables it. With no rule at all, as for 21, an action is enough.
TEST_F(CommandRouting, AnUpdateRuleAnywhereInTheChainDecidesOverAnAction) {
    view->handle(20);
    frame.rule(20, [](ui::CCmdUI& ui) { ui.Enable(false); });
    EXPECT_FALSE(frame.UpdateCommand(20).enabled());
    doc->handle(21);
    EXPECT_TRUE(frame.UpdateCommand(21).enabled());
}

// The bars differ in length so that they can be told apart: one popup in the default menu, two in
// the template's. Closing the last document has to bring back the default, and opening one shows
// the template's menu again.
TEST_F(CommandRouting, TheActiveTemplateBringsItsMenu) {
    frame.SetDefaultMenu({ui::MenuItem::popup("&File", {ui::MenuItem::command(ui::cmd::FileOpen, "&Open ...")})});
    auto* docTemplate = app.GetDocManager()->GetTemplates()[0];
    docTemplate->SetMenu({ui::MenuItem::popup("&File", {}), ui::MenuItem::popup("&Edit", {})});
    // Activation switches the bar.
    doc->OnCloseDocument();
    EXPECT_EQ(frame.menuBar()->actions().size(), 1);
    docTemplate->OpenDocumentFile("");
    EXPECT_EQ(frame.menuBar()->actions().size(), 2);
}

}  // namespace
