// The terminal's docking bar in a main window offscreen: F4 first brings the
// focus, then toggles between the size that shows every row and column and
// the size before, in every docking state and within its limits.

#include <QApplication>
#include <QPlainTextEdit>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "fixtures/ui/UiTesting.h"
#include "terminal/FWTerminalEmulator.h"
#include "terminal/TerminalContainer.h"

namespace {

using State = ui::CDockingBar::DockState;

// Puts the bar with a live terminal into a shown main window next to an editor that can take the
// focus away. Tests change the bar's docking or size, let Qt settle, and compare the terminal's
// viewport with the size its rows and columns need. Sizes and focus are valid only after settle(),
// because Qt delivers layout and activation through events.
class TerminalContainer : public ::testing::Test, public uitest::WithApplication {
protected:
    // The window is shown and activated before the editor asks for the focus, since a widget gets
    // keyboard focus only in the active window. Tests therefore start with the focus outside the
    // terminal.
    TerminalContainer() {
        window.setCentralWidget(editor);
        EXPECT_TRUE(bar->Create());
        bar->setAllowedAreas(Qt::AllDockWidgetAreas);
        bar->DockAt(Qt::BottomDockWidgetArea, 300);
        window.resize(1400, 900);
        window.show();
        settle();
        window.activateWindow();
        editor->setFocus();
        settle();
    }

    // Several passes, because handling layout or focus events can post further ones.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    CFWTerminalEmulator& terminal() { return *bar->GetTerminal(); }
    // The terminal's text area against what its rows and columns need.
    QSize shown() { return terminal().viewport()->size(); }
    QSize needed() { return terminal().GetWindowSize(); }
    bool allColumnsShow() { return !terminal().horizontalScrollBar()->isVisible(); }
    // Calls the bar's handler for the key directly; no key event is sent, so the shortcut itself
    // is not exercised.
    void pressF4() {
        bar->ActivateTerminal();
        settle();
    }

    QMainWindow window;
    QPlainTextEdit* editor = new QPlainTextEdit;
    CTerminalContainer* bar = new CTerminalContainer(nullptr, "Terminal Emulator", "TerminalBar", &window);
};

}  // namespace

TEST_F(TerminalContainer, F4BringsTheFocusThenShowsEveryRowAndColumnThenGoesBack) {
    struct Case {
        const char* name;
        Qt::DockWidgetArea area;
        bool floating;
    };
    const Case cases[] = {
        {"bottom", Qt::BottomDockWidgetArea, false},
        {"top", Qt::TopDockWidgetArea, false},
        {"left", Qt::LeftDockWidgetArea, false},
        {"right", Qt::RightDockWidgetArea, false},
        {"floating", Qt::BottomDockWidgetArea, true},
    };
    // Small enough that a floating bar can show all of it on the screen.
    terminal().SetFontSize(8);
    for (const Case& c : cases) {
        // Docked again first, so that each case starts from the same state whatever the one before
        // left behind.
        bar->setFloating(false);
        window.addDockWidget(c.area, bar);
        bar->setFloating(c.floating);
        settle();
        if (c.floating) {
            bar->resize(400, 300);
            settle();
        }
        // The main window's layout dictates the other dimension of a docked bar: at the left or
        // right only the width is the bar's own, at the top or bottom only the height. The checks
        // below compare just the dimension the bar controls, and both when it floats.
        const bool vertical = c.area == Qt::LeftDockWidgetArea || c.area == Qt::RightDockWidgetArea;
        const QSize before = bar->size();
        // The case before left the focus in the terminal, and then the first press would already
        // change the size.
        window.activateWindow();
        editor->setFocus();
        settle();
        ASSERT_FALSE(bar->IsTerminalFocused()) << c.name;

        pressF4();
        EXPECT_TRUE(bar->IsTerminalFocused()) << c.name;
        EXPECT_EQ(bar->size(), before) << c.name;

        pressF4();
        EXPECT_TRUE(bar->IsFullSize()) << c.name;
        if (c.floating || vertical) {
            EXPECT_EQ(shown().width(), needed().width()) << c.name;
        }
        if (c.floating || !vertical) {
            EXPECT_EQ(shown().height(), needed().height()) << c.name;
            // The width of a bar at the top or bottom follows the window, so it may exceed what
            // the columns need; a hidden scroll bar is the check that fits.
            EXPECT_TRUE(allColumnsShow()) << c.name;
        }

        pressF4();
        EXPECT_FALSE(bar->IsFullSize()) << c.name;
        if (vertical) {
            EXPECT_EQ(bar->width(), before.width()) << c.name;
        } else if (c.floating) {
            EXPECT_EQ(bar->size(), before) << c.name;
        } else {
            EXPECT_EQ(bar->height(), before.height()) << c.name;
        }
        EXPECT_TRUE(bar->IsTerminalFocused()) << c.name;
    }
}

TEST_F(TerminalContainer, AFullSizeBarStaysWithinTheScreenAndTheMainWindowAndStillGoesBack) {
    // Large enough that the limits, not the text, decide the size in the low window below.
    terminal().SetColumns(132);
    terminal().SetRows(60);
    const QSize screen = window.screen()->geometry().size();

    // Floating: never larger than the screen minus 50 in each dimension.
    bar->setFloating(true);
    settle();
    bar->resize(300, 200);
    settle();
    bar->ShowFullSize();
    settle();
    // boundedTo takes the smaller value for width and height separately. On a screen of 800 by 600
    // the limit would be 750 by 550, and a bar needing 700 by 900 would become 700 by 550.
    EXPECT_EQ(bar->size(), (needed() + bar->GetTerminalFrameExtra()).boundedTo(screen - QSize(50, 50)));
    EXPECT_LE(bar->width(), screen.width() - 50);
    EXPECT_LE(bar->height(), screen.height() - 50);
    EXPECT_TRUE(bar->IsFullSize());
    bar->RestoreSize();
    settle();
    EXPECT_EQ(bar->size(), QSize(300, 200));

    // Docked at the bottom of a low window: 100 pixels stay for the documents.
    bar->setFloating(false);
    window.resize(900, 500);
    settle();
    // Measured before the bar grows, as the expected height is this room less 100: with 450 pixels
    // of room the bar gets 350.
    const int room = bar->GetClientAreaSize().height();
    // This activation brings the focus, so the press after the height is noted is the one that
    // enlarges.
    bar->ActivateTerminal();
    settle();
    const int height = bar->height();
    pressF4();
    EXPECT_EQ(bar->height(), room - 100);
    EXPECT_TRUE(bar->IsFullSize());
    pressF4();
    EXPECT_EQ(bar->height(), height);
}

TEST_F(TerminalContainer, TheTerminalFillsTheBarAndKeepsItsCursorLineInView) {
    // The escape sequence puts the cursor in row 24, the last one, which a bar cut to 120 pixels
    // would lose if it kept showing the top rows.
    terminal().Display("\x1b[24;1HLAST LINE");
    bar->SetStateSize(State::Horizontal, QSize(bar->width(), 120));
    settle();
    EXPECT_EQ(terminal().size(), bar->widget()->size());
    int firstColumn, firstRow, lastColumn, lastRow;
    terminal().GetVisibleRange(firstColumn, firstRow, lastColumn, lastRow);
    // The visible range counts lines from the start of the history, so the cursor's screen row
    // must be shifted by the history rows before comparing.
    const int cursorLine = terminal().GetCursorRow() + terminal().GetHistoryRows();
    EXPECT_GE(cursorLine, firstRow);
    EXPECT_LE(cursorLine, lastRow);
}
