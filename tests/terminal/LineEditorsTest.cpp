// The last-commands box and the edit bar over the terminal offscreen: the
// history learns typed lines from the station's echo, the box and the bar
// open with the cursor keys, send with Enter and close as they should.

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "TerminalTesting.h"
#include "terminal/EditBar.h"
#include "terminal/LastCommands.h"

namespace {

class LineEditors : public termtest::WindowTest {
protected:
    // Keys typed into the terminal: CR is Enter, DEL the backspace key.
    void type(const std::string& keys) {
        for (char key : keys) {
            if (key == '\r')
                QTest::keyClick(terminal, Qt::Key_Return);
            else if (key == '\x7f')
                QTest::keyClick(terminal, Qt::Key_Backspace);
            else
                QTest::keyClicks(terminal, QString(QChar::fromLatin1(key)));
        }
    }
    CLastCommands& list() { return *terminal->GetLastCommands(); }
    CEditBar& bar() { return *terminal->GetEditBar(); }
    int lastLine() { return terminal->GetRows() + terminal->GetHistoryRows(); }
    int firstVisible() {
        int firstColumn, firstRow, lastColumn, lastRow;
        terminal->GetVisibleRange(firstColumn, firstRow, lastColumn, lastRow);
        return firstRow;
    }
};

}  // namespace

TEST_F(LineEditors, TheHistoryLearnsWhatWasTypedAsTheStationEchoedIt) {
    // Each step: keys typed, then what the station shows; or the 3 s without a key running out.
    struct Step {
        const char* typed;
        const char* shown;
        bool timeout = false;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::deque<std::string> history;
    };
    const Case cases[] = {
        {"typed and echoed key by key", {{"D", "D"}, {"I", "I"}, {"R", "R"}, {"\r", "\r\n"}}, {"DIR"}},
        {"a wait over 3 s", {{"DIR", "DIR"}, {"", "", true}, {"\r", ""}}, {}},
        {"an echo longer than typed", {{"L", "LIST"}, {"\r", ""}}, {}},
        {"an echoed backspace", {{"DIX", "DIX"}, {"\x7f", "\b \b"}, {"\r", ""}}, {"DI"}},
        {"a reply starting with a control character", {{"AB", "AB"}, {"", "\r\nREADY"}, {"\r", ""}}, {}},
        {"a station that does not echo", {{"DIR", ""}, {"\r", ""}}, {}},
        {"a repeat of the newest", {{"DIR", "DIR"}, {"\r", "\r\n"}, {"DIR", "DIR"}, {"\r", "\r\n"}}, {"DIR"}},
        {"two lines, newest first", {{"A", "A"}, {"\r", "\r\n"}, {"B", "B"}, {"\r", "\r\n"}}, {"B", "A"}},
    };
    for (const Case& c : cases) {
        auto* fresh = new termtest::RecordingTerminal;
        ASSERT_EQ(fresh->Create(&parent), 0);
        delete terminal;
        terminal = fresh;
        for (const Step& step : c.steps) {
            type(step.typed);
            terminal->Display(step.shown);
            if (step.timeout) {
                EXPECT_TRUE(list().IsCollectionTimerRunning()) << c.name;
                list().OnTimer();
            }
        }
        EXPECT_EQ(list().GetHistory(), c.history) << c.name;
    }
}

TEST_F(LineEditors, TheHistoryKeepsTheLast50AndRefusesEmptyLinesAndLineBreaks) {
    for (int i = 1; i <= 51; ++i)
        ASSERT_TRUE(list().AddToHistory("LINE " + std::to_string(i)));
    ASSERT_EQ(list().GetHistory().size(), 50u);
    EXPECT_EQ(list().GetHistory().front(), "LINE 51");
    EXPECT_EQ(list().GetHistory().back(), "LINE 2");
    EXPECT_TRUE(list().AddToHistory("LINE 51"));
    EXPECT_TRUE(list().AddToHistory("LINE 50"));
    EXPECT_EQ(list().GetHistory().front(), "LINE 50");
    EXPECT_FALSE(list().AddToHistory(""));
    EXPECT_FALSE(list().AddToHistory("A\rB"));
    EXPECT_EQ(list().GetHistory().size(), 50u);
}

TEST_F(LineEditors, UpOpensTheLastCommandsNewestFirstAndEnterSendsTheChosenLine) {
    terminal->GetSettings()->SetCursorKeys(2);
    list().AddToHistory("LIST ALL");
    list().AddToHistory("DIR");
    QTest::keyClick(terminal, Qt::Key_Up);
    ASSERT_TRUE(list().IsShown());
    EXPECT_EQ(terminal->take(), "");  // the key itself goes nowhere
    EXPECT_EQ(list().count(), 2);
    EXPECT_EQ(list().itemText(0), "DIR");
    EXPECT_EQ(list().currentText(), "DIR");
    EXPECT_TRUE(list().view()->isVisible());
    EXPECT_TRUE(terminal->HasFocusWithin());
    EXPECT_EQ(list().geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(list().width(), terminal->viewport()->width());

    // Down in the open list to the older line, then Enter.
    QWidget* popup = list().view();
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(terminal->take(), "LIST ALL\r");
    EXPECT_FALSE(list().IsShown());
    EXPECT_TRUE(terminal->HasFocus());
    EXPECT_EQ(list().GetHistory().front(), "LIST ALL");

    // Esc closes without sending; so does the focus going elsewhere.
    QTest::keyClick(terminal, Qt::Key_Down);
    ASSERT_TRUE(list().IsShown());
    QTest::keyClick(list().view(), Qt::Key_Escape);
    EXPECT_FALSE(list().IsShown());
    EXPECT_TRUE(terminal->HasFocus());
    QTest::keyClick(terminal, Qt::Key_Down);
    ASSERT_TRUE(list().IsShown());
    list().hidePopup();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(list().IsShown());
    EXPECT_EQ(terminal->take(), "");
}

TEST_F(LineEditors, AnEmptyHistoryOpensAnEmptyBoxAndTheTypedFieldIsSentAsItStands) {
    terminal->GetSettings()->SetCursorKeys(2);
    QTest::keyClick(terminal, Qt::Key_PageUp);
    ASSERT_TRUE(list().IsShown());
    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(list().currentText(), "");
    list().hidePopup();
    QTest::keyClicks(&list(), " SHOW FREE ");
    QTest::keyClick(&list(), Qt::Key_Enter);
    EXPECT_EQ(terminal->take(), " SHOW FREE \r");
    EXPECT_FALSE(list().IsShown());
}

TEST_F(LineEditors, TheEditBarLiesOverTheCursorLineAndEnterSendsItsTextTrimmed) {
    terminal->GetSettings()->SetCursorKeys(1);
    terminal->Display("\r\n  LIST  ");
    QTest::keyClick(terminal, Qt::Key_Up);
    ASSERT_TRUE(bar().IsShown());
    const int cursorLine = terminal->GetCursorRow() + terminal->GetHistoryRows();
    EXPECT_EQ(bar().GetLine(), cursorLine);
    EXPECT_EQ(bar().text(), "  LIST");
    EXPECT_EQ(bar().cursorPosition(), 6);
    EXPECT_EQ(bar().y(), terminal->GetCharHeight() * (cursorLine - firstVisible()));
    EXPECT_EQ(bar().height(), terminal->GetCharHeight());
    EXPECT_TRUE(terminal->HasFocusWithin());

    QTest::keyClicks(&bar(), " ALL ");
    QTest::keyClick(&bar(), Qt::Key_Return);
    EXPECT_EQ(terminal->take(), "LIST ALL\r");
    EXPECT_FALSE(bar().IsShown());
    EXPECT_TRUE(terminal->HasFocus());
}

TEST_F(LineEditors, TheEditBarMovesWithinTheLinesAndScrollsThemIntoView) {
    terminal->SetHistoryRows(100);
    terminal->GetSettings()->SetCursorKeys(1);
    terminal->Display("\x1b[24;1HBOTTOM");
    QTest::keyClick(terminal, Qt::Key_Down);
    ASSERT_TRUE(bar().IsShown());
    ASSERT_EQ(bar().GetLine(), lastLine());
    EXPECT_EQ(bar().text(), "BOTTOM");

    struct Case {
        int key;
        int line;  // relative to the last line; 0 is the last
    };
    int firstColumn, firstRow, lastColumn, lastRow;
    terminal->GetVisibleRange(firstColumn, firstRow, lastColumn, lastRow);
    const int page = lastRow - firstRow + 1;
    const Case cases[] = {
        {Qt::Key_Down, 0},  // already the last line
        {Qt::Key_Up, -1},
        {Qt::Key_PageUp, -1 - page},
        {Qt::Key_PageDown, -1},
        {Qt::Key_PageDown, 0},
    };
    for (const Case& c : cases) {
        QTest::keyClick(&bar(), Qt::Key(c.key));
        EXPECT_EQ(bar().GetLine(), lastLine() + c.line) << c.key;
        EXPECT_GE(bar().GetLine(), firstVisible()) << c.key;
        EXPECT_EQ(bar().y(), terminal->GetCharHeight() * (bar().GetLine() - firstVisible())) << c.key;
    }
    // The first line is a bound too.
    bar().MoveLine(-lastLine() - 5);
    EXPECT_EQ(bar().GetLine(), 1);
    EXPECT_EQ(firstVisible(), 1);
    QTest::keyClick(&bar(), Qt::Key_Up);
    EXPECT_EQ(bar().GetLine(), 1);
    EXPECT_EQ(terminal->take(), "");
}

TEST_F(LineEditors, EscClearResetACursorKeyModeChangeAndTheFocusLeavingCloseTheEditors) {
    terminal->GetSettings()->SetCursorKeys(1);
    const std::pair<const char*, std::function<void()>> closers[] = {
        {"Esc", [&] { QTest::keyClick(&bar(), Qt::Key_Escape); }},
        {"Clear", [&] { terminal->Clear(); }},
        {"Reset", [&] { terminal->Reset(); }},
        {"cursor-key mode", [&] { terminal->SetCursorKeys(true); }},
        {"focus elsewhere",
         [&] {
             other->setFocus();
             QApplication::processEvents();
         }},
    };
    for (const auto& [name, close] : closers) {
        focusTerminal();
        QTest::keyClick(terminal, Qt::Key_Up);
        ASSERT_TRUE(bar().IsShown()) << name;
        close();
        EXPECT_FALSE(bar().IsShown()) << name;
        terminal->SetCursorKeys(false);
    }
    EXPECT_EQ(terminal->take(), "");
    // Shift+Up goes to the terminal.
    focusTerminal();
    QTest::keyClick(terminal, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_FALSE(bar().IsShown());
}

TEST_F(LineEditors, AnOpenEditBarFollowsTheTerminalWhenItIsResized) {
    terminal->GetSettings()->SetCursorKeys(1);
    terminal->Display("\x1b[10;1HTENTH");
    QTest::keyClick(terminal, Qt::Key_Up);
    ASSERT_TRUE(bar().IsShown());
    ASSERT_EQ(bar().text(), "TENTH");
    bar().setText("EDITED");
    terminal->resize(500, 300);
    QApplication::processEvents();
    EXPECT_EQ(bar().width(), terminal->viewport()->width());
    EXPECT_EQ(bar().text(), "TENTH");
    EXPECT_EQ(bar().y(), terminal->GetCharHeight() * (bar().GetLine() - firstVisible()));
}

namespace {

// Every position a national set replaces, between two letters.
const std::string kNationalPositions = "A#@[\\]^_`{|}~z";

struct NationalSetCase {
    const char* name;
    int set;
};

void PrintTo(const NationalSetCase& c, std::ostream* os) { *os << c.name; }

class NationalSets : public LineEditors, public ::testing::WithParamInterface<NationalSetCase> {};

}  // namespace

TEST_P(NationalSets, TheLineEditorsSendTheStationsOwnBytesBack) {
    terminal->SetVTCharSet(GetParam().set);
    terminal->GetSettings()->SetCursorKeys(1);
    terminal->Display("\r\n" + kNationalPositions);
    QTest::keyClick(terminal, Qt::Key_Up);
    ASSERT_TRUE(bar().IsShown());
    QTest::keyClick(&bar(), Qt::Key_Return);
    EXPECT_EQ(terminal->take(), kNationalPositions + "\r");

    terminal->GetSettings()->SetCursorKeys(2);
    list().AddToHistory(kNationalPositions);
    QTest::keyClick(terminal, Qt::Key_Up);
    ASSERT_TRUE(list().IsShown());
    QTest::keyClick(list().view(), Qt::Key_Return);
    EXPECT_EQ(terminal->take(), kNationalPositions + "\r");
    EXPECT_EQ(list().GetHistory().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    LineEditors, NationalSets,
    ::testing::Values(NationalSetCase{"Ascii", 0}, NationalSetCase{"British", 1}, NationalSetCase{"Dutch", 2},
                      NationalSetCase{"Finnish", 3}, NationalSetCase{"French", 4}, NationalSetCase{"FrenchCanadian", 5},
                      NationalSetCase{"German", 6}, NationalSetCase{"Italian", 7},
                      NationalSetCase{"NorwegianDanish", 8}, NationalSetCase{"Portuguese", 9},
                      NationalSetCase{"Spanish", 10}, NationalSetCase{"Swedish", 11}, NationalSetCase{"Swiss", 12}),
    [](const ::testing::TestParamInfo<NationalSetCase>& param) { return std::string(param.param.name); });

TEST_F(LineEditors, InTheGermanSetTheEditorsShowUmlautsAndSendTheirSevenBitCodes) {
    constexpr int kGerman = 6;
    terminal->SetVTCharSet(kGerman);
    terminal->GetSettings()->SetCursorKeys(1);
    terminal->Display("\r\nA[B");
    QTest::keyClick(terminal, Qt::Key_Up);
    ASSERT_TRUE(bar().IsShown());
    EXPECT_EQ(bar().text(), QString::fromUtf8("A\u00C4B"));
    bar().insert(QString::fromUtf8("\u00FC"));
    QTest::keyClick(&bar(), Qt::Key_Return);
    EXPECT_EQ(terminal->take(), "A[B}\r");

    // The history keeps what the station echoed; the box shows it as the screen does.
    terminal->GetSettings()->SetCursorKeys(2);
    list().AddToHistory("[\\]{|}~");
    QTest::keyClick(terminal, Qt::Key_Up);
    ASSERT_TRUE(list().IsShown());
    EXPECT_EQ(list().itemText(0), QString::fromUtf8("\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF"));
    list().hidePopup();
    list().lineEdit()->setText(QString::fromUtf8("LIST \u00C4"));
    QTest::keyClick(&list(), Qt::Key_Return);
    EXPECT_EQ(terminal->take(), "LIST [\r");
    EXPECT_EQ(list().GetHistory().front(), "LIST [");
}
