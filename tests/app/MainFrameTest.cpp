#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <set>

#include "AppTesting.h"
#include "app/AppIds.h"
#include "app/AppMenus.h"
#include "app/MainFrame.h"
#include "fixtures/TempDir.h"
#include "fixtures/ui/UiTesting.h"
#include "platform/chart/core/Codes.h"
#include "platform/ini/AppProfile.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Document.h"
#include "platform/textstore/FindReplace.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/DockingBar.h"
#include "terminal/TerminalContainer.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "terminal/FWTerminalEmulator.h"
#include "trend/TrendWatchDoc.h"
#include "trend/plot/ChartWnd.h"
#include "trend/plot/LegendWnd.h"
#include "trend/plot/PlotWnd.h"

namespace {

// The main window with a recording switch and a beta notice that counts
// itself and lets the timer tick while it is open.
class TestFrame : public CMainFrame {
public:
    bool recording = false;
    int noticesShown = 0;
    int ticksWhileOpen = 0;

    bool IsRecording() const override { return recording; }
    using CFWMainFrame::OnIdleUpdate;
    using CFWMainFrame::StatusTimer;

protected:
    void ShowBetaNotice() override {
        ++noticesShown;
        for (int i = 0; i < ticksWhileOpen; ++i)
            OnTimer();
    }
};

class MainFrame : public ::testing::Test, public uitest::WithApplication {
protected:
    MainFrame() {
        app.SetProfile(&profile);
        EXPECT_TRUE(frame.Create());
        app.SetMainWnd(&frame);
        frame.resize(900, 600);
        frame.show();
    }

    ui::CStatusBar& bar() { return *frame.GetStatusBar(); }
    bool recPaneLit() {
        QImage image = bar().GetPane(RecordingPane)->grab().toImage();
        return image.pixelColor(image.width() / 2, 3) == QColor(255, 0, 0);
    }

    fixtures::TempDir dir;
    ini::AppProfile profile{dir.path() + "Quillmar.ini"};
    ui::CWinApp app;
    TestFrame frame;
};

TEST_F(MainFrame, TheStatusPanesStandInTheirOrderWithTheirTexts) {
    EXPECT_EQ(bar().GetIndicatorIds(), std::vector<int>(std::begin(kStatusPanes), std::end(kStatusPanes)));
    QCoreApplication::processEvents();
    int left = -1;
    for (int id : bar().GetIndicatorIds()) {
        if (id == MessagePane)
            continue;
        int x = bar().GetPane(id)->geometry().x();
        EXPECT_GT(x, left) << id;
        left = x;
    }
    const std::pair<int, const char*> texts[] = {{ConnectionPane, "Disconnected"}, {PartnerPane, "??????????"},
                                                 {SendPane, "S"},                  {ReceivePane, "R"},
                                                 {CaretPane, "Ln ??, Col ??"},     {CapsLockPane, "CAP"},
                                                 {OverwritePane, "OVR"}};
    for (auto [id, text] : texts)
        EXPECT_EQ(bar().GetPaneText(id), text) << id;
    EXPECT_FALSE(bar().HasPane(IdentifiedPartnerPane));
}

TEST_F(MainFrame, TheCaretPaneShowsLineAndColumnAndQuestionMarksForNegativeNumbers) {
    struct Case {
        int32_t line, column;
        const char* text;
    } cases[] = {{-1, -1, "Ln ??, Col ??"}, {12, 5, "Ln 12, Col 5"}, {-7, 0, "Ln ??, Col 0"},
                 {0, -1, "Ln 0, Col ??"},   {123456, 2147483647, "Ln 123456, Col 2147483647"}};
    for (const Case& c : cases) {
        frame.SetCaretPositionText(c.line, c.column);
        EXPECT_EQ(bar().GetPaneText(CaretPane), c.text);
    }
}

TEST_F(MainFrame, TheIdentifiedPartnerHasNoPane) {
    std::vector<QString> before;
    for (int id : bar().GetIndicatorIds())
        before.push_back(bar().GetPaneText(id));
    frame.SetIdentifiedPartnerPaneText("Demo Controller");
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(bar().GetPaneText(bar().GetIndicatorIds()[i]), before[i]);
}

TEST_F(MainFrame, TheRecPaneFlashesOnlyWhileRecording) {
    for (int tick = 0; tick < 3; ++tick) {
        frame.OnTimer();
        EXPECT_FALSE(bar().IsPaneEnabled(RecordingPane));
        EXPECT_FALSE(recPaneLit());
    }
    frame.recording = true;
    for (bool lit : {true, false, true, false}) {
        frame.OnTimer();
        EXPECT_EQ(bar().IsPaneEnabled(RecordingPane), lit);
        EXPECT_EQ(recPaneLit(), lit);
    }
    frame.recording = false;
    frame.UpdateRecordingPane();
    EXPECT_FALSE(bar().IsPaneEnabled(RecordingPane));
}

TEST_F(MainFrame, WithoutTheStatusTimerARecordingPaneStaysShown) {
    frame.StatusTimer().stop();
    frame.recording = true;
    frame.UpdateRecordingPane();
    frame.UpdateRecordingPane();
    EXPECT_TRUE(bar().IsPaneEnabled(RecordingPane));
}

TEST_F(MainFrame, TheBetaNoticeComesBackEvery600TicksAndNotTwiceWhileOpen) {
    frame.ticksWhileOpen = 5;
    for (int tick = 1; tick < 600; ++tick)
        frame.OnTimer();
    EXPECT_EQ(frame.noticesShown, 0);
    frame.OnTimer();
    EXPECT_EQ(frame.noticesShown, 1);
    EXPECT_EQ(frame.GetTickCount(), 0);
    for (int tick = 1; tick < 600; ++tick)
        frame.OnTimer();
    EXPECT_EQ(frame.noticesShown, 1);
    frame.OnTimer();
    EXPECT_EQ(frame.noticesShown, 2);
}

TEST_F(MainFrame, TheBetaNoticeWaitsUntilAnOpenBoxIsClosed) {
    QDialog box(&frame);
    box.setWindowModality(Qt::ApplicationModal);
    for (int tick = 1; tick < 590; ++tick)
        frame.OnTimer();
    box.show();
    for (int tick = 590; tick < 700; ++tick)
        frame.OnTimer();
    EXPECT_EQ(frame.noticesShown, 0) << "not on top of the box";
    EXPECT_GE(frame.GetTickCount(), 600);
    box.hide();
    frame.OnTimer();
    EXPECT_EQ(frame.noticesShown, 1) << "at the first tick after the box closed";
    EXPECT_EQ(frame.GetTickCount(), 0);
}

TEST_F(MainFrame, TheUpdatePassGreysTheActivityLampsAndShowsOverwriteMode) {
    frame.EnableSendPane(true);
    frame.EnableReceivePane(true);
    frame.OnIdleUpdate();
    EXPECT_FALSE(bar().IsPaneEnabled(SendPane));
    EXPECT_FALSE(bar().IsPaneEnabled(ReceivePane));
    EXPECT_FALSE(bar().IsPaneEnabled(OverwritePane));
    EXPECT_FALSE(bar().IsPaneEnabled(CapsLockPane));
    EXPECT_TRUE(bar().IsPaneEnabled(ConnectionPane));

    frame.SetOverwriteMode(true);
    frame.EnableReceivePane(true);
    EXPECT_TRUE(bar().IsPaneEnabled(ReceivePane));
    frame.OnIdleUpdate();
    EXPECT_TRUE(bar().IsPaneEnabled(OverwritePane));
    EXPECT_FALSE(bar().IsPaneEnabled(ReceivePane));
}

TEST_F(MainFrame, TheBarsDockWhereTheyBelongAndTheirStateComesBack) {
    ui::CDockingBar* terminal = frame.GetTerminalBar();
    EXPECT_EQ(terminal->windowTitle(), "Terminal Emulator");
    EXPECT_EQ(frame.dockWidgetArea(terminal), Qt::BottomDockWidgetArea);
    EXPECT_EQ(frame.GetToolBar()->windowTitle(), "Toolbar");

    ASSERT_TRUE(frame.RunCommand(ui::cmd::ViewToolbar));
    EXPECT_TRUE(frame.GetToolBar()->isHidden());
    EXPECT_EQ(frame.UpdateCommand(ui::cmd::ViewToolbar).check(), 0);
    frame.SaveBarState(CFWApplication::kBarStateName);

    TestFrame next;
    ASSERT_TRUE(next.Create());
    EXPECT_FALSE(next.GetToolBar()->isHidden());
    next.LoadBarState(CFWApplication::kBarStateName);
    EXPECT_TRUE(next.GetToolBar()->isHidden());
    EXPECT_EQ(next.dockWidgetArea(next.GetTerminalBar()), Qt::BottomDockWidgetArea);
}

TEST_F(MainFrame, TheTerminalBarKeepsOneSizePerDockingState) {
    using State = ui::CDockingBar::DockState;
    ui::CDockingBar* terminal = frame.GetTerminalBar();
    QCoreApplication::processEvents();
    ASSERT_EQ(terminal->GetDockState(), State::Horizontal);
    EXPECT_EQ(terminal->height(), CFWMainFrame::kTerminalBarHeight);

    terminal->SetStateSize(State::Horizontal, QSize(terminal->width(), 200));
    QCoreApplication::processEvents();
    EXPECT_EQ(terminal->height(), 200);

    terminal->setFloating(true);
    QCoreApplication::processEvents();
    ASSERT_EQ(terminal->GetDockState(), State::Floating);
    terminal->SetStateSize(State::Floating, QSize(420, 260));
    EXPECT_EQ(terminal->size(), QSize(420, 260));

    terminal->setFloating(false);
    frame.addDockWidget(Qt::LeftDockWidgetArea, terminal);
    QCoreApplication::processEvents();
    ASSERT_EQ(terminal->GetDockState(), State::Vertical);
    terminal->SetStateSize(State::Vertical, QSize(150, terminal->height()));
    QCoreApplication::processEvents();
    EXPECT_EQ(terminal->width(), 150);

    frame.addDockWidget(Qt::BottomDockWidgetArea, terminal);
    QCoreApplication::processEvents();
    EXPECT_EQ(terminal->height(), 200);
    EXPECT_EQ(terminal->GetStateSize(State::Floating), QSize(420, 260));
    EXPECT_EQ(terminal->GetStateSize(State::Vertical).width(), 150);
}

// With the program's templates: documents, their views and the close sequence.
class MainWindow : public ::testing::Test {
protected:
    MainWindow() { EXPECT_TRUE(program.start()); }

    ui::CDocument* open(const std::string& name, const std::string& text) {
        return program.app().OpenDocumentFile(program.dir().write(name, text));
    }
    // The text view among the document's views.
    static QPlainTextEdit* editorOf(ui::CDocument* doc) {
        for (ui::CView* view : doc->GetViews())
            if (auto* editor = dynamic_cast<QPlainTextEdit*>(view->widget()))
                return editor;
        return nullptr;
    }
    static void pressInsert(QWidget* target) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_Insert, Qt::NoModifier);
            QApplication::sendEvent(target, &key);
        }
    }
    CMainFrame& frame() { return program.app().frame(); }
    QMenu* menuOfBar(const QString& title) {
        for (QAction* action : frame().menuBar()->actions())
            if (action->text() == title)
                return action->menu();
        return nullptr;
    }

    apptest::Program program;
};

TEST_F(MainWindow, InsertSwitchesEveryEditorAtOnceButNotFromTheTerminal) {
    QPlainTextEdit* first = editorOf(open("a.tml", "A\r\n"));
    QPlainTextEdit* second = editorOf(open("b.log", "B\r\n"));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->overwriteMode());

    pressInsert(first);
    EXPECT_TRUE(frame().IsOverwriteMode());
    EXPECT_TRUE(first->overwriteMode());
    EXPECT_TRUE(second->overwriteMode());

    frame().activateWindow();
    ASSERT_TRUE(apptest::waitFor([this] { return frame().isActiveWindow(); }));
    ASSERT_TRUE(frame().RunCommand(app::cmd::TerminalEmulator));
    ASSERT_TRUE(frame().IsTerminalFocused());
    EXPECT_EQ(frame().UpdateCommand(app::cmd::TerminalEmulator).check(), 1);
    pressInsert(QApplication::focusWidget());
    EXPECT_TRUE(frame().IsOverwriteMode());
    EXPECT_TRUE(first->overwriteMode());
}

TEST_F(MainWindow, TheTerminalTakesItsCommandsWhileFocusedAndEscReturnsToTheDocument) {
    QPlainTextEdit* editor = editorOf(open("a.tml", "A\r\n"));
    frame().activateWindow();
    ASSERT_TRUE(apptest::waitFor([this] { return frame().isActiveWindow(); }));
    ASSERT_TRUE(frame().RunCommand(app::cmd::TerminalEmulator));
    CFWTerminalEmulator* terminal = frame().GetTerminal();
    ASSERT_TRUE(terminal->HasFocus());
    EXPECT_TRUE(terminal->IsFocused());
    // Select All is the terminal's while it has the focus, not the editor's.
    ASSERT_TRUE(frame().RunCommand(ui::cmd::EditSelectAll));
    EXPECT_EQ(terminal->GetSelectionLength(), terminal->core().screenTextLength());
    EXPECT_FALSE(editor->textCursor().hasSelection());
    EXPECT_EQ(frame().UpdateCommand(app::cmd::PrintTerminalScreen).enabled(), true);

    QTest::keyClick(terminal, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_FALSE(terminal->IsFocused());
    EXPECT_FALSE(frame().IsTerminalFocused());
}

TEST_F(MainWindow, ClosingAsksEveryDocumentOnceAndTheWorkspaceNeverSaves) {
    ui::CDocument* doc = open("a.tml", "A\r\n");
    editorOf(doc)->insertPlainText("changed ");
    ASSERT_TRUE(doc->IsModified());

    program.boxes().script(ui::Answer::Cancel);
    EXPECT_FALSE(program.closeMainWindow());
    EXPECT_TRUE(frame().isVisible());
    EXPECT_FALSE(program.dir().exists("windows/Registry.ini"));

    program.boxes().script(ui::Answer::No);
    EXPECT_TRUE(program.closeMainWindow());
    EXPECT_EQ(program.boxTexts().size(), 2);
    EXPECT_EQ(program.dir().read("a.tml"), "A\r\n");
    EXPECT_FALSE(frame().IsStatusTimerActive());
    EXPECT_NE(program.dir().read("windows/Registry.ini").find("Window 1=bin:"), std::string::npos);
}

TEST_F(MainWindow, TheStandardKeysRunNewOpenSavePrintAndFind) {
    uitest::FileDialogs dialogs;
    frame().activateWindow();
    ASSERT_TRUE(apptest::waitFor([this] { return frame().isActiveWindow(); }));
    auto press = [](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : QApplication::activeWindow(), key, Qt::ControlModifier);
    };
    // From the terminal, which has the focus while no document is open.
    press(Qt::Key_N);
    ASSERT_EQ(program.app().GetDocManager()->GetOpenDocumentCount(), 1);
    press(Qt::Key_O);
    press(Qt::Key_S);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_FALSE(dialogs.shown()[0].save);
    EXPECT_TRUE(dialogs.shown()[1].save);
    press(Qt::Key_F);
    auto* find = frame().findChild<textstore::FindReplaceDialog*>();
    ASSERT_TRUE(find);
    EXPECT_TRUE(find->isVisible());
    find->close();
    bool printDialog = false;
    QObject scope;  // a dialog that never ran its loop leaves no step behind
    QTimer::singleShot(0, &scope, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        printDialog = qobject_cast<QPrintDialog*>(modal) != nullptr;
        if (modal)
            modal->close();
    });
    press(Qt::Key_P);
    EXPECT_TRUE(printDialog);
}

TEST_F(MainWindow, TheWindowMenuListsTheDocumentWindowsAndActivatesTheChosenOne) {
    frame().activateWindow();
    ASSERT_TRUE(apptest::waitFor([this] { return frame().isActiveWindow(); }));
    std::vector<ui::CDocument*> docs = {open("a.tml", "A\r\n"), open("b&c.log", "B\r\n"), open("d.tml", "D\r\n")};
    QMenu* window = menuOfBar("&Window");
    ASSERT_TRUE(window);
    auto listed = [&] {
        frame().UpdateMenuItems(window);
        std::vector<std::pair<QString, bool>> items;
        for (QAction* action : window->actions())
            if (action->isCheckable() && action->data().isNull())
                items.emplace_back(action->text(), action->isChecked());
        return items;
    };
    using Items = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(listed(), (Items{{"&1 a.tml", false}, {"&2 b&&c.log", false}, {"&3 d.tml", true}}));
    for (QAction* action : window->actions())
        if (action->text() == "&1 a.tml")
            action->trigger();
    EXPECT_EQ(frame().MDIGetActive()->GetActiveDocument(), docs[0]);
    EXPECT_TRUE(editorOf(docs[0])->hasFocus());
    EXPECT_EQ(listed(), (Items{{"&1 a.tml", true}, {"&2 b&&c.log", false}, {"&3 d.tml", false}}));
    docs[1]->OnCloseDocument();
    EXPECT_EQ(listed(), (Items{{"&1 a.tml", true}, {"&2 d.tml", false}}));
}

TEST_F(MainWindow, EachShownMenuReportsItsOwnItemsAsShownWhereTheyAre) {
    // Screen readers and test tools ask the menu of the main window first ...
    auto check = [](QMenu* menu) {
        menu->popup(QPoint(40, 40));
        QCoreApplication::processEvents();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
        ASSERT_TRUE(accessible);
        int commands = 0;
        for (int i = 0; i < accessible->childCount(); ++i) {
            QAccessibleInterface* item = accessible->child(i);
            QAction* action = menu->actions().value(i);
            if (!action || action->isSeparator() || !action->isVisible())
                continue;
            ++commands;
            SCOPED_TRACE(action->text().toStdString());
            EXPECT_FALSE(item->state().invisible);
            EXPECT_EQ(item->rect(), QRect(menu->mapToGlobal(menu->actionGeometry(action).topLeft()),
                                          menu->actionGeometry(action).size()));
        }
        EXPECT_GT(commands, 3);
        menu->hide();
    };
    check(menuOfBar("&File"));
    // ... then the same commands in a document window's menu.
    open("a.tml", "A\r\n");
    QMenu* file = menuOfBar("&File");
    ASSERT_TRUE(file);
    check(file);
    check(menuOfBar("&Window"));
}

TEST_F(MainWindow, NewDocumentWindowsCascadeInsideTheVisibleAreaWithTheirTypesIcon) {
    QMdiArea* area = frame().mdiArea();
    const QRect visible = area->viewport()->rect();
    QPoint previous;
    int wrapped = 0;
    for (int i = 0; i < 8; ++i) {
        std::string name = "doc" + std::to_string(i) + (i % 2 ? ".log" : ".tml");
        ui::CDocument* doc = open(name, "LIST\r\n");
        QMdiSubWindow* window = doc->GetFrames().front()->subWindow();
        SCOPED_TRACE(name);
        EXPECT_TRUE(visible.contains(window->geometry()));
        if (i > 0 && window->pos() == visible.topLeft()) {
            ++wrapped;
        } else if (i > 0) {
            EXPECT_TRUE(window->x() > previous.x() && window->y() > previous.y());
        }
        previous = window->pos();
        const QIcon expected = doc->GetDocTemplate()->GetIcon();
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(window->windowIcon().cacheKey(), expected.cacheKey());
    }
    EXPECT_GE(wrapped, 1) << "eight windows do not fit one cascade";
    auto icon = [this](int index) { return program.app().GetDocManager()->GetTemplates()[size_t(index)]->GetIcon(); };
    EXPECT_NE(icon(0).pixmap(16).toImage(), icon(1).pixmap(16).toImage());
}

// At the default size of the main window with the terminal docked.
struct Arrangement {
    const char* name;
    int command;
    int windows;
};

void PrintTo(const Arrangement& a, std::ostream* out) { *out << a.name; }

class WindowArrangement : public MainWindow, public testing::WithParamInterface<Arrangement> {};

// Editors, logs and the Trend/Watch window, the active one maximized and one
// minimized: every window that is not minimized ends inside the visible area.
TEST_P(WindowArrangement, KeepsEveryWindowInsideTheVisibleArea) {
    QMdiArea* area = frame().mdiArea();
    ASSERT_TRUE(frame().RunCommand(app::cmd::TrendWatch));
    QMdiSubWindow* minimized = frame().MDIGetActive()->subWindow();
    minimized->showMinimized();
    for (int i = 1; i < GetParam().windows; ++i)
        open("doc" + std::to_string(i) + (i % 2 ? ".tml" : ".log"), "LIST\r\n");
    QMdiSubWindow* active = frame().MDIGetActive()->subWindow();
    active->showMaximized();

    ASSERT_TRUE(frame().RunCommand(GetParam().command));
    QCoreApplication::processEvents();
    const QRect visible = area->viewport()->rect();
    for (QMdiSubWindow* window : area->subWindowList()) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        if (window == minimized) {
            EXPECT_TRUE(window->isMinimized());
            continue;
        }
        EXPECT_FALSE(window->isMaximized());
        EXPECT_TRUE(visible.contains(window->geometry()))
            << window->x() << "," << window->y() << " " << window->width() << "x" << window->height();
    }
    EXPECT_EQ(area->activeSubWindow(), active);
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Commands, WindowArrangement,
                         testing::Values(Arrangement{"Cascade", ui::cmd::WindowCascade, 4},
                                         Arrangement{"CascadeOfMany", ui::cmd::WindowCascade, 14},
                                         Arrangement{"Tile", ui::cmd::WindowTileHorizontal, 4},
                                         Arrangement{"TileOfMany", ui::cmd::WindowTileHorizontal, 14}),
                         testing::PrintToStringParamName());

// Each window stands one title bar below and beside the one under it, the
// active one on top, all of one size, the last reaching the area's corner.
TEST_F(MainWindow, CascadeStepsTheWindowsFromTheTopLeftAllOfOneSize) {
    for (const char* name : {"a.tml", "b.log", "c.tml"})
        open(name, "LIST\r\n");
    ASSERT_TRUE(frame().RunCommand(ui::cmd::WindowCascade));
    QMdiArea* area = frame().mdiArea();
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(windows.size(), 3);
    const int step = windows[1]->y() - windows[0]->y();
    EXPECT_GT(step, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(windows[i]->pos(), QPoint(step, step) * i);
        EXPECT_EQ(windows[i]->size(), windows[0]->size());
    }
    EXPECT_EQ(windows.back()->geometry().bottomRight(), area->viewport()->rect().bottomRight());
    EXPECT_EQ(windows.back(), area->activeSubWindow());
}

TEST_F(MainWindow, ANewTrendWatchWindowShowsItsWholeChartWithoutBeingMaximized) {
    ASSERT_EQ(frame().size(), QSize(1024, 720));
    ASSERT_TRUE(frame().RunCommand(app::cmd::TrendWatch));
    QMdiSubWindow* window = frame().MDIGetActive()->subWindow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isMaximized());
    const QRect visible = frame().mdiArea()->viewport()->rect();
    EXPECT_TRUE(visible.contains(window->geometry()));
    auto* chart = window->findChild<CChartWnd*>();
    ASSERT_TRUE(chart);
    // Not cut by the plot window, nor by the window's edge.
    EXPECT_GE(chart->height(), chart::kMinimumSize);
    const QRect shown(chart->mapTo(frame().mdiArea()->viewport(), QPoint(0, 0)), chart->size());
    EXPECT_TRUE(window->geometry().contains(shown));
    EXPECT_TRUE(visible.contains(shown));

    // With a curve the time bar shows, and the legend has room for its row.
    auto* doc = dynamic_cast<CTrendWatchDoc*>(frame().MDIGetActive()->GetActiveDocument());
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->AddCurve("", "TEMP", "degC", 1, 5));
    QCoreApplication::processEvents();
    auto* plot = window->findChild<CPlotWnd*>();
    ASSERT_TRUE(plot);
    CLegendWnd* legend = plot->GetLegendWnd();
    EXPECT_GT(legend->height(), 0);
    EXPECT_EQ(legend->height(), legend->GetPreferredHeight(plot->width()));
    EXPECT_TRUE(visible.contains(QRect(legend->mapTo(frame().mdiArea()->viewport(), QPoint(0, 0)), legend->size())));
}

TEST_F(MainWindow, ArrangeIconsLinesTheMinimizedWindowsUpAlongTheBottom) {
    std::vector<QMdiSubWindow*> icons;
    for (const char* name : {"a.tml", "b.log", "c.tml"}) {
        icons.push_back(open(name, "LIST\r\n")->GetFrames().front()->subWindow());
        icons.back()->showMinimized();
        icons.back()->move(300, 40);
    }
    QMdiSubWindow* shown = open("d.tml", "LIST\r\n")->GetFrames().front()->subWindow();
    const QRect before = shown->geometry();
    ASSERT_TRUE(frame().RunCommand(ui::cmd::WindowArrange));
    const QRect visible = frame().mdiArea()->viewport()->rect();
    int left = visible.left();
    for (QMdiSubWindow* icon : icons) {
        EXPECT_TRUE(icon->isMinimized());
        EXPECT_EQ(icon->geometry().bottom(), visible.bottom());
        EXPECT_EQ(icon->x(), left);
        left += icon->width();
    }
    EXPECT_LE(left, visible.right() + 1);
    EXPECT_EQ(shown->geometry(), before);
}

}  // namespace

namespace {

void collectCommands(const std::vector<ui::MenuItem>& items, std::set<int>& ids) {
    for (const ui::MenuItem& item : items) {
        if (item.kind == ui::MenuItem::Kind::Command)
            ids.insert(item.id);
        collectCommands(item.children, ids);
    }
}

TEST_F(MainFrame, EveryMenuCommandHasItsStatusBarPrompt) {
    std::set<int> ids;
    for (const ui::MenuSpec& menu :
         {appmenu::MainMenu(), appmenu::DocumentMenu(), appmenu::TamrelMenu(), appmenu::TrendWatchMenu()})
        collectCommands(menu, ids);
    for (int id : ids)
        EXPECT_FALSE(frame.commandAction(id)->statusTip().isEmpty()) << id;
    // Commands whose prompts are given word for word, some without a menu entry.
    const std::pair<int, const char*> given[] = {
        {32787, "Converts the open document to the DOS character set"},
        {32788, "Converts the open document to the WINDOWS character set"},
        {39010, "Download ..."},
        {39015, "Download the active block ..."},
        {39020, "Upload ..."},
        {57680, "Switch to the next window pane"},
    };
    for (auto [id, prompt] : given)
        EXPECT_EQ(frame.commandAction(id)->statusTip(), QString::fromLatin1(prompt)) << id;
    EXPECT_EQ(frame.commandAction(39020)->toolTip(), QStringLiteral("Upload"));
}

}  // namespace
