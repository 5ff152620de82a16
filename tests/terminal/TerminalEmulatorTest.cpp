// The terminal window offscreen: key routing, focus, text read-outs,
// clipboard, completed lines and the accessibility interface.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QAction>
#include <QTest>

#include "TerminalTesting.h"
#include "platform/print/LinePrinter.h"
#include "fixtures/TempDir.h"

namespace termtest {
void Parent::keyPressEvent(QKeyEvent* event) {
    keys.push_back(event->key());
    event->accept();
}
}  // namespace termtest

namespace {

class TerminalWindow : public termtest::WindowTest {
protected:
    std::string type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(terminal, Qt::Key(key), modifiers);
        return terminal->take();
    }
};

}  // namespace

TEST_F(TerminalWindow, KeysSendWhatTheTerminalWouldAndNothingTwice) {
    struct Case {
        const char* name;
        const char* setup;  // from the host first
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* sent;
    };
    const Case cases[] = {
        {"Enter", "", Qt::Key_Return, Qt::NoModifier, "\r"},
        {"Enter in new-line mode", "\x1b[20h", Qt::Key_Return, Qt::NoModifier, "\r\n"},
        {"keypad Enter, application mode", "\x1b=", Qt::Key_Enter, Qt::KeypadModifier, "\x1bOM"},
        {"keypad Enter, numeric mode", "\x1b>", Qt::Key_Enter, Qt::KeypadModifier, "\r"},
        {"Ctrl+H", "", Qt::Key_H, Qt::ControlModifier, "\b"},
        {"Ctrl+C", "", Qt::Key_C, Qt::ControlModifier, "\x03"},
        {"Backspace", "", Qt::Key_Backspace, Qt::NoModifier, "\x7f"},
        {"F2", "", Qt::Key_F2, Qt::NoModifier, ""},
        {"Esc", "", Qt::Key_Escape, Qt::NoModifier, ""},
        {"Tab", "", Qt::Key_Tab, Qt::NoModifier, "\t"},
        {"Up", "", Qt::Key_Up, Qt::NoModifier, "\x1b[A"},
        {"Up, application cursor keys", "\x1b[?1h", Qt::Key_Up, Qt::NoModifier, "\x1bOA"},
        {"a letter", "", Qt::Key_A, Qt::NoModifier, "a"},
    };
    for (const Case& c : cases) {
        terminal->Reset();
        terminal->Display(c.setup);
        EXPECT_EQ(type(c.key, c.modifiers), c.sent) << c.name;
        EXPECT_TRUE(terminal->HasFocus()) << c.name;
    }
    terminal->SetBackspace(true);
    EXPECT_EQ(type(Qt::Key_Backspace), "\b");
}

TEST_F(TerminalWindow, RepeatedKeysAreDroppedWithoutAutoRepeatAndPageKeysPageTheHistoryOutsideTheVt220) {
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
    QApplication::sendEvent(terminal, &repeated);
    EXPECT_EQ(terminal->take(), "a");
    terminal->SetAutoRepeat(false);
    QApplication::sendEvent(terminal, &repeated);
    EXPECT_EQ(terminal->take(), "");

    terminal->SetHistoryRows(100);
    terminal->ScrollToRow(101);
    EXPECT_EQ(type(Qt::Key_PageUp), "");
    EXPECT_LT(terminal->GetScrollLine(), 100);
    terminal->SetTerminalType(3);
    EXPECT_EQ(type(Qt::Key_PageUp), "\x1b[5~");
    const int line = terminal->GetScrollLine();
    EXPECT_EQ(type(Qt::Key_PageDown, Qt::ShiftModifier), "");
    EXPECT_GT(terminal->GetScrollLine(), line);
}

TEST_F(TerminalWindow, EscGoesToTheParentAndTypedTextIsNotShownUntilEchoed) {
    type(Qt::Key_Escape);
    EXPECT_EQ(parent.keys, std::vector<int>{Qt::Key_Escape});
    QTest::keyClicks(terminal, "DIR");
    EXPECT_EQ(terminal->take(), "DIR");
    EXPECT_EQ(terminal->GetLineText(terminal->GetHistoryRows() + 1).substr(0, 3), "   ");
}

TEST_F(TerminalWindow, GermanCharactersTypeTheirAsciiPositions) {
    terminal->SetVTCharSet(6);
    const std::pair<int, const char*> letters[] = {{Qt::Key_Adiaeresis, "\xc3\x84"}, {Qt::Key_Odiaeresis, "\xc3\xb6"}};
    for (auto [key, letter] : letters) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromUtf8(letter));
        QApplication::sendEvent(terminal, &press);
    }
    EXPECT_EQ(terminal->take(), "[|");
}

TEST_F(TerminalWindow, TheWindowsShortcutsStayShortcutsOtherControlKeysGoToTheStation) {
    int runs = 0;
    auto* action = new QAction(&parent);
    action->setShortcuts({QKeySequence(Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_N)});
    parent.addAction(action);
    QObject::connect(action, &QAction::triggered, [&runs] { ++runs; });
    EXPECT_EQ(type(Qt::Key_F4), "");
    EXPECT_EQ(type(Qt::Key_N, Qt::ControlModifier), "");
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(type(Qt::Key_C, Qt::ControlModifier), "\x03");
}

TEST_F(TerminalWindow, FocusColours) {
    CTerminalSettings& settings = *terminal->GetSettings();
    EXPECT_EQ(terminal->GetBGColor(), settings.GetBGColor());
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(terminal->GetBGColor(), settings.GetPassiveBGColor());
    // A line editor of the terminal keeps the active colour.
    focusTerminal();
    auto* editor = new QLineEdit(terminal);
    editor->show();
    editor->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(terminal->GetBGColor(), settings.GetBGColor());
    EXPECT_TRUE(terminal->HasFocusWithin());
    EXPECT_FALSE(terminal->HasFocus());
}

TEST_F(TerminalWindow, WrappersRefuseWhatTheTerminalCannotHave) {
    EXPECT_FALSE(terminal->SetColumns(100));
    EXPECT_FALSE(terminal->SetRows(0));
    EXPECT_FALSE(terminal->SetRows(1001));
    EXPECT_FALSE(terminal->SetTerminalType(7));
    EXPECT_TRUE(terminal->SetTerminalType(6));
    EXPECT_EQ(terminal->GetTerminalType(), 6);
    EXPECT_EQ(terminal->GetEmulation(), vt::prop::Vt320_8Bit);

    ASSERT_TRUE(terminal->SetTabulators(std::string(80, '0').replace(9, 1, "x")));
    const std::string tabs = terminal->GetTabulators();
    EXPECT_EQ(tabs.size(), 132u);
    EXPECT_EQ(tabs.substr(80), std::string(52, '0'));
    EXPECT_EQ(tabs[9], '1');

    EXPECT_TRUE(terminal->SetFontSize(12));
    EXPECT_EQ(terminal->GetFontSize(), 12);
    EXPECT_EQ(terminal->GetWindowSize(), QSize(80 * terminal->GetCharWidth(), 24 * terminal->GetCharHeight()));
}

TEST_F(TerminalWindow, SelectAllCopiesTheWholeHistoryAndScreen) {
    terminal->SetHistoryRows(2);
    terminal->Display("first\r\nsecond");
    ASSERT_TRUE(terminal->SelectAll());
    const std::string all = terminal->GetScreenText();
    EXPECT_EQ(all.size(), size_t(26 * 82));
    EXPECT_EQ(terminal->GetSelectedText(), all);
    EXPECT_EQ(all.substr(all.size() - 2), "\r\n");
    ASSERT_TRUE(terminal->CopySelection());
    EXPECT_EQ(QApplication::clipboard()->text().size(), qsizetype(all.size()));
    EXPECT_FALSE(terminal->SetSelectionStart(int64_t(all.size()) + 1));
    EXPECT_TRUE(terminal->SetSelectionStart(2 * 82 + 1));
    EXPECT_TRUE(terminal->SetSelectionLength(4));
    EXPECT_EQ(terminal->GetSelectedText(), "irst");
}

TEST_F(TerminalWindow, PasteGoesOutInPiecesSplitAtLineEndsWithWindowsLineBreaks) {
    QApplication::clipboard()->setText("DIR\nLIST ALL\r\nEND");
    ASSERT_TRUE(terminal->PasteClipboard());
    EXPECT_EQ(terminal->take(), "DIR\r\nLIST ALL\r\nEND");

    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "LINE " + std::to_string(100 + i) + "\n";
    const std::vector<std::string> pieces = CTerminalEmulator::PastePieces(lines);
    std::string joined;
    for (const std::string& piece : pieces) {
        EXPECT_LE(piece.size(), CTerminalEmulator::kPastePiece);
        EXPECT_EQ(piece.substr(piece.size() - 2), "\r\n");
        joined += piece;
    }
    EXPECT_GT(pieces.size(), 1u);
    EXPECT_EQ(joined.size(), lines.size() + 40);
    // A line longer than a piece is cut.
    EXPECT_EQ(CTerminalEmulator::PastePieces(std::string(300, 'x')).size(), 2u);
}

TEST_F(TerminalWindow, PastedCharactersOfTheNationalSetGoOutAsItsSevenBitCodes) {
    constexpr int kGerman = 6;
    ASSERT_TRUE(terminal->SetVTCharSet(kGerman));
    // What the screen shows for the station's A[B, copied and pasted back.
    QApplication::clipboard()->setText(QString::fromUtf8("A\u00c4B \u00e4\u00f6\u00fc\u00df\n"));
    ASSERT_TRUE(terminal->PasteClipboard());
    EXPECT_EQ(terminal->take(), "A[B {|}~\r\n");
}

TEST_F(TerminalWindow, WordAtTheCursorIsTheOneUnderItOrTheNearestToItsLeft) {
    const std::pair<const char*, const char*> cases[] = {
        {"SHOW FREE\x1b[1;3H", "SHOW"},
        {"SHOW FREE\x1b[1;5H", "SHOW"},
        {"SHOW FREE  \x1b[1;11H", "FREE"},
        {"   \x1b[1;2H", ""},
    };
    for (auto [stream, word] : cases) {
        terminal->Reset();
        terminal->Display(stream);
        EXPECT_EQ(terminal->GetWordAtCursor(), word) << stream;
    }
}

TEST_F(TerminalWindow, CompletedLinesAreRecordedAndPrintedWhileAutoPrintIsOn) {
    fixtures::TempDir dir;
    print::FileLinePrinter printer(dir.file("printed.txt"));
    terminal->SetPrinter(&printer);
    terminal->Display("one\r\n");
    terminal->OnToggleAutoPrint();
    EXPECT_TRUE(terminal->GetAutoPrint());
    EXPECT_TRUE(terminal->GetSettings()->GetAutoPrint());
    terminal->Display("two\r\n");
    terminal->OnToggleAutoPrint();
    ASSERT_EQ(terminal->recorded.size(), 2u);
    EXPECT_EQ(terminal->recorded[0], "one" + std::string(77, ' ') + "\r\n");
    EXPECT_EQ(dir.read("printed.txt"), "two" + std::string(77, ' ') + "\r\n");
    EXPECT_EQ(printer.jobs(), 1);
    EXPECT_EQ(terminal->GetCompletedLines(), 2u);
    terminal->SetPrinter(nullptr);
}

TEST_F(TerminalWindow, ScreenTextCursorAndSelectionReachTheAccessibilityTree) {
    terminal->Display("STATION READY\r\n12> ");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(terminal);
    ASSERT_NE(accessible, nullptr);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    const int row = terminal->GetHistoryRows() * 82;
    EXPECT_EQ(text->text(row, row + 13), QStringLiteral("STATION READY"));
    EXPECT_EQ(text->cursorPosition(), row + 82 + 4);
    EXPECT_EQ(text->characterCount(), (terminal->GetHistoryRows() + 24) * 82);
    text->setSelection(0, row, row + 7);
    EXPECT_EQ(terminal->GetSelectedText(), "STATION");
    int start = 0, end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(end - start, 7);
}

TEST_F(TerminalWindow, ScrollingKeepsTheCursorInView) {
    terminal->SetHistoryRows(100);
    terminal->ScrollToRow(1);
    int firstColumn, firstRow, lastColumn, lastRow;
    terminal->GetVisibleRange(firstColumn, firstRow, lastColumn, lastRow);
    EXPECT_EQ(firstRow, 1);
    EXPECT_FALSE(terminal->ScrollToRow(0));
    EXPECT_FALSE(terminal->ScrollToRow(125));
    type(Qt::Key_A);
    terminal->GetVisibleRange(firstColumn, firstRow, lastColumn, lastRow);
    const int cursorLine = terminal->GetHistoryRows() + terminal->GetCursorRow();
    EXPECT_LE(firstRow, cursorLine);
    EXPECT_GE(lastRow, cursorLine);
}
