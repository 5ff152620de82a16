// The terminal's settings: the file section, and what reaches the terminal.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "TerminalTesting.h"
#include "config/ConfigStorage.h"
#include "fixtures/TempDir.h"
#include "platform/ini/IniFile.h"

namespace {

// The base class supplies the QApplication that the widgets in the Apply test need; each test gets
// its own temporary folder, so no t.ini is left over from another.
class TerminalSettingsTest : public ::testing::Test, public uitest::WithApplication {
protected:
    std::string section(const std::string& body) { return dir.write("t.ini", "[Terminal]\r\n" + body); }

    fixtures::TempDir dir;
};

}  // namespace

TEST_F(TerminalSettingsTest, ANewObjectSavesItsTwentyTwoKeysAndTheDescription) {
    CConfigStorage storage(dir.path(), "t.ini");
    CTerminalSettings settings;
    CConfigSection* bound = new CConfigSection(&storage, "Terminal", &settings);
    storage.Add(bound);
    ASSERT_TRUE(bound->Save());
    ini::File file(dir.file("t.ini"));
    const std::vector<std::string> keys = file.keyNames("Terminal");
    EXPECT_EQ(keys.size(), 23u);
    std::string tabs;
    // Ten groups of eight flags make 80 columns, with a stop at every eighth: the 8th, the 16th
    // and so on up to the 80th.
    for (int i = 0; i < 10; ++i)
        tabs += "00000001";
    EXPECT_EQ(file.read("Terminal", "Tabulators").value_or(""), tabs);
    // Colours are stored as decimal numbers: 8388608 is 0x800000, 8421376 is 0x808000, 16777215 is
    // 0xFFFFFF and 65535 is 0x00FFFF.
    EXPECT_EQ(file.read("Terminal", "BGColor").value_or(""), "8388608");
    EXPECT_EQ(file.read("Terminal", "PassiveBGColor").value_or(""), "8421376");
    EXPECT_EQ(file.read("Terminal", "FontColor").value_or(""), "16777215");
    EXPECT_EQ(file.read("Terminal", "BoldFontColor").value_or(""), "65535");
    for (const char* never : {"AutoPrint", "PrintController", "PrintPassThrough"})
        EXPECT_FALSE(file.read("Terminal", never).has_value()) << never;
}

TEST_F(TerminalSettingsTest, LoadChangesOnlyTheKeysPresentAndChecksOnlyTheType) {
    // Of these values the type 9 is refused and the 2 of a new object stays, while 999999 rows go
    // in unchecked. Bell=5 reads as set, and ^M in the file stands for a carriage return.
    section("Rows=25\r\nTerminalType=9\r\nBell=5\r\nBufferRows=999999\r\nAnswerback=ACK^M\r\n");
    CConfigStorage storage(dir.path(), "t.ini");
    CTerminalSettings settings;
    CConfigSection* bound = new CConfigSection(&storage, "Terminal", &settings);
    storage.Add(bound);
    ASSERT_TRUE(bound->Load());
    EXPECT_EQ(settings.GetRows(), 25);
    EXPECT_EQ(settings.GetTerminalType(), 2);
    EXPECT_TRUE(settings.GetBell());
    EXPECT_EQ(settings.GetBufferRows(), 999999);  // the terminal refuses it, not the settings
    EXPECT_EQ(settings.GetAnswerback(), "ACK\r");
    EXPECT_EQ(settings.GetColumns(), 80);
    EXPECT_FALSE(settings.IsModified());
    // The answerback's CR survives the way back into the file.
    ASSERT_TRUE(bound->Save());
    // A second object, bound to the same section, can have the answerback from nowhere but the
    // file.
    CTerminalSettings reread;
    CConfigSection again(&storage, "Terminal", &reread);
    again.Load();
    EXPECT_EQ(reread.GetAnswerback(), "ACK\r");
}

TEST_F(TerminalSettingsTest, SettersMarkChangesAndFlagsKeepZeroOrOne) {
    CTerminalSettings settings;
    EXPECT_TRUE(settings.SetBell(1));
    EXPECT_FALSE(settings.IsModified());
    // The 5 is compared with the stored 1 as it is passed, so it counts as a change although the
    // flag reads as set before and after.
    EXPECT_TRUE(settings.SetBell(5));
    EXPECT_TRUE(settings.IsModified());
    EXPECT_TRUE(settings.GetBell());
    EXPECT_FALSE(settings.SetTerminalType(7));
    EXPECT_FALSE(settings.SetTerminalType(-1));
    EXPECT_EQ(settings.GetTerminalType(), 2);
}

TEST(TerminalFontSizes, IndexAndSize) {
    // A size rounds up: 10 shares index 1 with 12, and 13 already gets index 2, which stands for
    // 16. A size past the list, like 30, falls to index 1, whereas an index outside it gives 24,
    // so the two functions do not undo each other there.
    const std::pair<int, int> toIndex[] = {{1, 0}, {8, 0}, {10, 1}, {12, 1}, {13, 2}, {24, 4}, {30, 1}};
    for (auto [size, index] : toIndex)
        EXPECT_EQ(CTerminalSettings::FontSizeToIndex(size), index) << size;
    const std::pair<int, int> toSize[] = {{0, 8}, {2, 16}, {4, 24}, {7, 24}, {-1, 24}};
    for (auto [index, size] : toSize)
        EXPECT_EQ(CTerminalSettings::IndexToFontSize(index), size) << index;
}

TEST_F(TerminalSettingsTest, ApplyAndRetrieveGoThroughTheTerminal) {
    termtest::Parent parent;
    auto* terminal = new termtest::RecordingTerminal;
    ASSERT_EQ(terminal->Create(&parent), 0);
    auto* other = new QLineEdit(&parent);
    parent.show();
    // The focus decides which background Apply uses, so another field takes it first.
    other->setFocus();
    QApplication::processEvents();
    CTerminalSettings& settings = *terminal->GetSettings();
    settings.SetColumns(100);
    settings.SetRows(30);
    settings.SetBufferRows(20000);
    settings.SetTerminalType(4);
    settings.SetCursorKeys(2);
    settings.SetTabulators("0001");
    // Apply succeeds even though the terminal turns down two values: 100 columns and 20000 buffer
    // rows leave its 80 and 460 in place, and the others still arrive.
    EXPECT_TRUE(settings.Apply());
    EXPECT_EQ(terminal->GetColumns(), 80);       // refused, kept
    EXPECT_EQ(terminal->GetRows(), 30);
    EXPECT_EQ(terminal->GetHistoryRows(), 460);  // refused, kept
    EXPECT_EQ(terminal->GetTerminalType(), 4);
    EXPECT_TRUE(terminal->GetCursorKeys());
    EXPECT_EQ(terminal->GetBGColor(), settings.GetPassiveBGColor());

    terminal->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(terminal->HasFocus());
    EXPECT_TRUE(settings.Apply());
    EXPECT_EQ(terminal->GetBGColor(), settings.GetBGColor());

    // Read back without focus: the present background goes to the passive colour.
    other->setFocus();
    QApplication::processEvents();
    terminal->SetBGColor(0x123456);
    // Retrieve overwrites the settings with what the terminal really uses, so the refused 100 and
    // 20000 become 80 and 460 here.
    ASSERT_TRUE(settings.Retrieve());
    EXPECT_EQ(settings.GetPassiveBGColor(), 0x123456u);
    EXPECT_EQ(settings.GetBGColor(), 0x800000u);
    EXPECT_EQ(settings.GetColumns(), 80);
    EXPECT_EQ(settings.GetBufferRows(), 460);
    // Four flags were set and 132 come back, the rest filled with zeros.
    EXPECT_EQ(settings.GetTabulators(), "0001" + std::string(128, '0'));
    EXPECT_EQ(settings.GetCursorKeys(), 2);  // the kit's mode is on: the stored choice stays
    EXPECT_FALSE(settings.IsModified());

    // Settings made on their own have no terminal behind them, so both directions report failure.
    CTerminalSettings detached;
    EXPECT_FALSE(detached.Apply());
    EXPECT_FALSE(detached.Retrieve());
}

TEST_F(TerminalSettingsTest, CopyFromTakesEveryField) {
    CTerminalSettings source;
    source.SetAnswerback("id");
    source.SetColumns(132);
    source.SetBackspace(1);
    source.SetFontColor(0x00FF00);
    CTerminalSettings copy;
    ASSERT_TRUE(copy.CopyFrom(&source));
    EXPECT_EQ(copy.GetAnswerback(), "id");
    EXPECT_EQ(copy.GetColumns(), 132);
    EXPECT_EQ(copy.GetBackspace(), 1);
    EXPECT_EQ(copy.GetFontColor(), 0x00FF00u);
    EXPECT_TRUE(copy.CopyFrom(&copy));
}
