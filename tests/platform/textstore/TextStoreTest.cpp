#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "platform/textstore/FindReplace.h"
#include "platform/textstore/TextEdit.h"
#include "platform/textstore/TextStore.h"
#include "fixtures/ui/UiTesting.h"

namespace {

using textstore::TextStore;

class TextStoreTest : public uitest::WithApplication, public ::testing::Test {
protected:
    TextStore store;
};

TEST_F(TextStoreTest, LinesSplitAtEveryKindOfBreakAndSaveWithCrLf) {
    struct Case {
        std::string in;
        std::vector<std::string> lines;
        std::string out;
    } cases[] = {
        {"", {""}, ""},
        {"a\r\n\r\nb", {"a", "", "b"}, "a\r\n\r\nb"},
        {"a\r\n", {"a", ""}, "a\r\n"},
        {"a\nb\rc", {"a", "b", "c"}, "a\r\nb\r\nc"},
        {"\r\n\r\n", {"", "", ""}, "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        store.setBytes(c.in);
        ASSERT_EQ(store.lineCount(), int(c.lines.size())) << c.in;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(store.lineText(int(i)), c.lines[i]) << c.in;
        EXPECT_EQ(store.bytes(), c.out);
    }
}

// A record file ends its lines with CR CR LF: one break, written back as read.
struct ReadCase {
    const char* name;
    std::string in;
    std::vector<std::string> lines;
    std::string out;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class RecordLineEnds : public uitest::WithApplication, public ::testing::TestWithParam<ReadCase> {
protected:
    TextStore store;
};

TEST_P(RecordLineEnds, AreOneBreakAndAreWrittenBackAsRead) {
    const ReadCase& c = GetParam();
    store.setBytes(c.in);
    ASSERT_EQ(store.lineCount(), int(c.lines.size()));
    for (size_t i = 0; i < c.lines.size(); ++i)
        EXPECT_EQ(store.lineText(int(i)), c.lines[i]);
    EXPECT_EQ(store.bytes(), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    TextStore, RecordLineEnds,
    ::testing::Values(
        ReadCase{"RecordFile", "LIST   \r\r\nEND    \r\r\n", {"LIST   ", "END    ", ""}, "LIST   \r\r\nEND    \r\r\n"},
        ReadCase{"WithoutAFinalBreak", "A\r\r\nB", {"A", "B"}, "A\r\r\nB"},
        ReadCase{"EmptyLines", "\r\r\n\r\r\nA", {"", "", "A"}, "\r\r\n\r\r\nA"},
        ReadCase{"MixedWithCrLf", "A\r\nB\r\r\nC\r\n", {"A", "B", "C", ""}, "A\r\nB\r\r\nC\r\n"},
        // A lone CR stays a break of its own, written as CR LF.
        ReadCase{"ALoneCrBeforeCrCrLf", "A\r\r\r\nB", {"A", "", "B"}, "A\r\n\r\r\nB"},
        ReadCase{"CrCrWithoutLf", "A\r\rB", {"A", "", "B"}, "A\r\n\r\nB"}),
    [](const ::testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

// A line added or changed since the text was read ends as the line above it.
struct EditCase {
    const char* name;
    std::string in;
    std::function<void(QTextCursor&)> edit;
    std::string out;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditedLineEnds : public uitest::WithApplication, public ::testing::TestWithParam<EditCase> {
protected:
    TextStore store;
};

TEST_P(EditedLineEnds, FollowTheLineAbove) {
    const EditCase& c = GetParam();
    store.setBytes(c.in);
    QTextCursor cursor(store.document());
    c.edit(cursor);
    EXPECT_EQ(store.bytes(), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    TextStore, EditedLineEnds,
    ::testing::Values(
        EditCase{"LinesTypedAtTheEndOfARecordFile", "A\r\r\nB\r\r\n",
                 [](QTextCursor& c) {
                     c.movePosition(QTextCursor::End);
                     c.insertText("C\nD");
                 },
                 "A\r\r\nB\r\r\nC\r\r\nD"},
        EditCase{"ALineBrokenInTwo", "AB\r\r\nC",
                 [](QTextCursor& c) {
                     c.setPosition(1);
                     c.insertBlock();
                 },
                 "A\r\r\nB\r\r\nC"},
        EditCase{"ABreakBeforeTheFirstLine", "A\r\r\nB", [](QTextCursor& c) { c.insertBlock(); },
                 "\r\r\nA\r\r\nB"},
        EditCase{"TwoLinesJoined", "A\r\r\nB\r\r\nC",
                 [](QTextCursor& c) {
                     c.setPosition(1);
                     c.deleteChar();
                 },
                 "AB\r\r\nC"},
        EditCase{"EverythingReplaced", "A\r\r\nB",
                 [](QTextCursor& c) {
                     c.select(QTextCursor::Document);
                     c.insertText("X\nY");
                 },
                 "X\r\r\nY"},
        EditCase{"BelowACrLfLineOfAMixedFile", "A\r\nB\r\r\nC",
                 [](QTextCursor& c) {
                     c.setPosition(1);
                     c.insertBlock();
                 },
                 "A\r\n\r\nB\r\r\nC"},
        EditCase{"ALineAddedToATextReadWithLf", "A\nB",
                 [](QTextCursor& c) {
                     c.movePosition(QTextCursor::End);
                     c.insertText("\nC");
                 },
                 "A\r\nB\r\nC"}),
    [](const ::testing::TestParamInfo<EditCase>& param) { return std::string(param.param.name); });

TEST_F(TextStoreTest, EveryCp1252ByteSurvives) {
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes += char(b);
    store.setBytes(bytes);
    EXPECT_EQ(store.bytes(), bytes);
}

TEST_F(TextStoreTest, ReplaceWithoutUndoLeavesNothingToUndo) {
    store.setBytes("abc");
    QTextCursor cursor(store.document());
    cursor.insertText("x");
    ASSERT_TRUE(store.document()->isUndoAvailable());
    store.replaceWithoutUndo(0, 1, "Q");
    EXPECT_FALSE(store.document()->isUndoAvailable());
    EXPECT_EQ(store.bytes(), "Qabc");
    EXPECT_EQ(store.textRange(0, 2), QStringLiteral("Qa"));
}

TEST_F(TextStoreTest, PositionsCountABreakAsOne) {
    store.setBytes("ab\r\ncd");
    EXPECT_EQ(store.length(), 5);
    EXPECT_EQ(store.positionOfLine(1), 3);
    EXPECT_EQ(store.lineOfPosition(3), 1);
    EXPECT_EQ(store.textRange(1, 4), QStringLiteral("b\nc"));
}

TEST_F(TextStoreTest, ALargeTextGoesInPieceByPieceAsIfInOneAndCanBeStopped) {
    std::string bytes;
    int lines = 0;
    for (; bytes.size() < 1100000; ++lines)
        bytes += "LIST BLOCK" + std::to_string(lines) + std::string(100, ' ') +
                 (lines % 11 == 0 ? "\r\r\n" : lines % 7 ? "\r\n" : lines % 2 ? "\r" : "\n");
    TextStore whole;
    whole.setBytes(bytes);
    std::vector<double> reported;
    ASSERT_TRUE(store.setBytes(bytes, [&](double done) {
        reported.push_back(done);
        return true;
    }));
    EXPECT_EQ(store.lineCount(), lines + 1);
    EXPECT_EQ(store.lineCount(), whole.lineCount());
    EXPECT_EQ(store.bytes(), whole.bytes());
    EXPECT_GE(reported.size(), 2u);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), 1.0);
    EXPECT_FALSE(store.document()->isUndoAvailable());
    EXPECT_FALSE(store.document()->isModified());

    EXPECT_FALSE(store.setBytes(bytes, [](double) { return false; }));
    EXPECT_EQ(store.bytes(), "");
}

class TextEditTest : public TextStoreTest {
protected:
    TextEditTest() {
        edit.setStore(&store);
        store.setBytes("LIST\r\nEND");
        edit.setSelection(0, 0);
    }
    void paste(QMimeData* mime) {
        QApplication::clipboard()->setMimeData(mime);
        edit.paste();
    }
    textstore::TextEdit edit;
};

TEST_F(TextEditTest, PastesPlainTextOnlyAndRefusesCharactersOutsideCp1252) {
    auto* image = new QMimeData;
    image->setImageData(QImage(4, 4, QImage::Format_RGB32));
    paste(image);
    auto* html = new QMimeData;
    html->setHtml(QStringLiteral("<b>bold</b>"));
    paste(html);
    auto* foreign = new QMimeData;
    foreign->setText(QString::fromUtf8("\xCE\xA9"));
    paste(foreign);
    EXPECT_EQ(store.bytes(), "LIST\r\nEND");
    auto* text = new QMimeData;
    text->setText(QString::fromUtf8("A\r\nB\xC3\xA4"));
    paste(text);
    EXPECT_EQ(store.bytes(), "A\r\nB\xE4LIST\r\nEND");
}

TEST_F(TextEditTest, ReadOnlyStopsTheUserButNotTheProgram) {
    edit.setReadOnly(true);
    EXPECT_FALSE(edit.canPasteText());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&edit, &key);
    EXPECT_EQ(store.bytes(), "LIST\r\nEND");
    store.replaceWithoutUndo(store.length(), store.length(), QStringLiteral("\nMORE"));
    EXPECT_EQ(store.bytes(), "LIST\r\nEND\r\nMORE");
}

TEST_F(TextEditTest, TypedCharactersOutsideCp1252AreRefusedAndShiftEnterBreaksTheLine) {
    QKeyEvent omega(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xCE\xA9"));
    QApplication::sendEvent(&edit, &omega);
    QKeyEvent e(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QString::fromUtf8("\xC3\xA9"));
    QApplication::sendEvent(&edit, &e);
    QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
    QApplication::sendEvent(&edit, &shiftEnter);
    EXPECT_EQ(store.lineCount(), 3);
    EXPECT_EQ(store.bytes(), "\xE9\r\nLIST\r\nEND");
}

TEST_F(TextEditTest, CaretLineAndColumnAreOneBased) {
    store.setBytes("one\r\ntwo\r\nthree LIST");
    edit.setSelection(store.positionOfLine(2) + 4, store.positionOfLine(2) + 4);
    EXPECT_EQ(edit.caretLineColumn(), std::make_pair(3, 5));
}

TEST_F(TextEditTest, FindWrapsOnceAndReplaceAllCountsEveryMatch) {
    store.setBytes("list a\r\nLIST b\r\nlister");
    textstore::Finder finder(&edit);
    textstore::FindOptions options;
    options.what = QStringLiteral("list");
    options.wholeWord = true;
    edit.setSelection(store.positionOfLine(1) + 2, store.positionOfLine(1) + 2);
    ASSERT_TRUE(finder.findNext(options));  // past "LIST b": wraps to the first line
    EXPECT_EQ(edit.selectionStart(), 0);
    ASSERT_TRUE(finder.repeat());
    EXPECT_EQ(edit.selectionStart(), store.positionOfLine(1));
    options.what = QStringLiteral("nowhere");
    EXPECT_FALSE(finder.findNext(options));
    options.what = QStringLiteral("list");
    options.wholeWord = false;
    options.replacement = QStringLiteral("listing");
    EXPECT_EQ(finder.replaceAll(options), 3);
    EXPECT_EQ(store.bytes(), "listing a\r\nlisting b\r\nlistinger");
    edit.setReadOnly(true);
    EXPECT_EQ(finder.replaceAll(options), 0);
}

TEST_F(TextEditTest, EnterInTheFindDialogFindsTheNextMatchAndKeepsTheDialogOpen) {
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Replace" : "Find");
        store.setBytes("LIST\r\nEND\r\nEND");
        edit.setSelection(0, 0);
        textstore::Finder finder(&edit);
        auto* dialog = new textstore::FindReplaceDialog(&edit, &finder, replace);
        dialog->show();
        QApplication::setActiveWindow(dialog);
        auto* what = dialog->findChild<QLineEdit*>();
        ASSERT_TRUE(what);
        what->setFocus();
        what->setText(QStringLiteral("end"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(what, &enter);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(edit.selectionStart(), store.positionOfLine(1));
        EXPECT_EQ(edit.textCursor().selectedText(), QStringLiteral("END"));
        delete dialog;
    }
}

}  // namespace
