// The page "Terminal" in a settings sheet over the live terminal's settings:
// what each list shows for a setting, what confirming stores, the colour
// wells, and that OK applies to the terminal and saves the section.

#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

#include "TerminalTesting.h"
#include "config/ConfigStorage.h"
#include "config/pages/BasicPropertySheet.h"
#include "fixtures/TempDir.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ColorWell.h"
#include "terminal/TerminalPage.h"

namespace {

// Opens the settings sheet over the settings object of a live terminal. The constructor wraps that
// object in a section and adds it to the storage, which writes the file, and to the collection,
// from which the sheet builds its page. A test changes a setting, calls confirm() to show and
// accept the sheet, then checks the settings, the terminal or the saved file. storage is declared
// after dir because it is built from dir's path.
class TerminalPage : public ::testing::Test, public uitest::WithApplication {
protected:
    TerminalPage() {
        EXPECT_EQ(terminal->Create(&parent), 0);
        section = new CConfigSection(&storage, "Terminal", settings());
        storage.Add(section);
        collection.Add(section);
    }

    CTerminalSettings* settings() { return terminal->GetSettings(); }
    // Opens the sheet, lets the check look at the page, and confirms it.
    void confirm(const std::function<void(CTerminalPage&)>& onPage = {}) {
        // A new sheet each time, so the page is filled from the settings as they are now and not
        // as an earlier confirmation left them.
        CBasicPropertySheet sheet(nullptr, &collection, 57344);
        // A failed ASSERT leaves only confirm(), not the calling test, and it needs a function
        // that returns void.
        ASSERT_EQ(sheet.GetPageCount(), 1);
        auto* page = dynamic_cast<CTerminalPage*>(sheet.GetPage(0));
        ASSERT_TRUE(page);
        sheet.show();
        if (onPage)
            onPage(*page);
        // Comes after onPage, so the check sees the page before anything is stored, and changes it
        // makes to the page are part of what is confirmed.
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    // Finds the list by its object name, which is its number written as text. The list must exist,
    // as the result is used without a check.
    static QString shown(CTerminalPage& page, int listId) {
        return page.findChild<QComboBox*>(QString::number(listId))->currentText();
    }

    fixtures::TempDir dir;
    CConfigStorage storage{dir.path(), "Quillmar.ini"};
    CConfigCollection collection;
    CConfigSection* section = nullptr;
    termtest::Parent parent;
    termtest::RecordingTerminal* terminal = new termtest::RecordingTerminal;
};

}  // namespace

TEST_F(TerminalPage, EachListShowsItsSettingAndConfirmingStoresWhatItShows) {
    struct Case {
        const char* name;
        std::function<void(CTerminalSettings&)> set;
        int list;
        const char* shown;  // empty: no choice
        std::function<int32_t(const CTerminalSettings&)> get;
        int32_t stored;
    };
    auto fontSize = [](const CTerminalSettings& s) { return s.GetFontSize(); };
    auto columns = [](const CTerminalSettings& s) { return s.GetColumns(); };
    auto cursorKeys = [](const CTerminalSettings& s) { return s.GetCursorKeys(); };
    // The label and the stored value can differ: font size 12 shows as "10", and a setting of 10
    // picks that same entry and is stored as 12. A value that no entry matches may fall back, as
    // 30 does to 12 and 100 columns to 132, or leave the list without a choice, as cursor keys 7
    // does, and then it is kept.
    const Case cases[] = {
        {"font size 12", [](CTerminalSettings& s) { s.SetFontSize(12); }, 7011, "10", fontSize, 12},
        {"font size 10", [](CTerminalSettings& s) { s.SetFontSize(10); }, 7011, "10", fontSize, 12},
        {"font size 8", [](CTerminalSettings& s) { s.SetFontSize(8); }, 7011, "8", fontSize, 8},
        {"font size 20", [](CTerminalSettings& s) { s.SetFontSize(20); }, 7011, "19", fontSize, 20},
        {"font size 24", [](CTerminalSettings& s) { s.SetFontSize(24); }, 7011, "22", fontSize, 24},
        {"font size 30", [](CTerminalSettings& s) { s.SetFontSize(30); }, 7011, "10", fontSize, 12},
        {"80 columns", [](CTerminalSettings& s) { s.SetColumns(80); }, 7007, "80", columns, 80},
        {"132 columns", [](CTerminalSettings& s) { s.SetColumns(132); }, 7007, "132", columns, 132},
        {"100 columns", [](CTerminalSettings& s) { s.SetColumns(100); }, 7007, "132", columns, 132},
        {"last commands", [](CTerminalSettings& s) { s.SetCursorKeys(2); }, 7009, "Last Commands", cursorKeys, 2},
        {"cursor keys out of range", [](CTerminalSettings& s) { s.SetCursorKeys(7); }, 7009, "", cursorKeys, 7},
        {"VT 220 (8bit)", [](CTerminalSettings& s) { s.SetTerminalType(4); }, 7001, "VT 220 (8bit)",
         [](const CTerminalSettings& s) { return s.GetTerminalType(); }, 4},
        {"German", [](CTerminalSettings& s) { s.SetVTCharSet(6); }, 7012, "German",
         [](const CTerminalSettings& s) { return s.GetVTCharSet(); }, 6},
        {"underline", [](CTerminalSettings& s) { s.SetCursorStyle(1); }, 7006, "Underline",
         [](const CTerminalSettings& s) { return s.GetCursorStyle(); }, 1},
        {"jump", [](CTerminalSettings& s) { s.SetScrollType(1); }, 7008, "Jump",
         [](const CTerminalSettings& s) { return s.GetScrollType(); }, 1},
        {"numeric keypad", [](CTerminalSettings& s) { s.SetKeypadKeys(0); }, 7010, "Numeric",
         [](const CTerminalSettings& s) { return s.GetKeypadKeys(); }, 0},
    };
    // The settings carry over from case to case, so each one sets its own value first and checks
    // only that one.
    for (const Case& c : cases) {
        c.set(*settings());
        confirm([&](CTerminalPage& page) { EXPECT_EQ(shown(page, c.list), c.shown) << c.name; });
        EXPECT_EQ(c.get(*settings()), c.stored) << c.name;
    }
}

TEST_F(TerminalPage, AChosenEntryAndAChosenColourChangeOnlyTheirSettingAndOkAppliesAndSaves) {
    // The answerback and the rows have no control on the page, so they show whether confirming
    // overwrites settings it does not display.
    settings()->SetAnswerback("ACK");
    settings()->SetRows(30);
    // Copied now, to compare with after the sheet has been confirmed.
    const uint32_t colours[] = {settings()->GetBGColor(), settings()->GetPassiveBGColor(), settings()->GetFontColor()};
    confirm([](CTerminalPage& page) {
        // Colour numbers hold red in the lowest byte, then green, then blue: 0x00FFFF is red and
        // green at 255, which is yellow, and 0x800000 is blue at 128.
        EXPECT_EQ(page.GetWell(CTerminalPage::kBoldText)->GetColor(), 0x00FFFFu);
        EXPECT_EQ(page.GetWell(CTerminalPage::kActiveBackground)->GetColor(), 0x800000u);
        page.GetWell(CTerminalPage::kBoldText)->Choose(0x0000FF);  // RGB(255, 0, 0)
        // An unknown number must be ignored. The three colours compared below would reveal a
        // change that landed in another well.
        page.OnColorChanged(7777, 0x123456);  // no well of this page
        page.findChild<QComboBox*>("7011")->setCurrentIndex(3);  // "19"
        page.findChild<QCheckBox*>("7005")->setChecked(true);
    });
    EXPECT_EQ(settings()->GetBoldFontColor(), 0x0000FFu);
    EXPECT_EQ(settings()->GetBGColor(), colours[0]);
    EXPECT_EQ(settings()->GetPassiveBGColor(), colours[1]);
    EXPECT_EQ(settings()->GetFontColor(), colours[2]);
    // The entry labelled "19" stands for the stored size 20.
    EXPECT_EQ(settings()->GetFontSize(), 20);
    EXPECT_TRUE(settings()->GetAutoWrap());
    // Not on the page: kept.
    EXPECT_EQ(settings()->GetAnswerback(), "ACK");
    EXPECT_EQ(settings()->GetRows(), 30);

    // Applied to the terminal and saved to the section.
    EXPECT_EQ(terminal->GetBoldFontColor(), 0x0000FFu);
    EXPECT_TRUE(terminal->GetAutoWrap());
    // The rows were set only in the settings object, not through the terminal's own SetRows, so 30
    // here shows that OK applied them.
    EXPECT_EQ(terminal->GetRows(), 30);
    // Reads the file again from disk, where numbers are in decimal: 0x0000FF is saved as 255. A
    // missing key gives an empty text and fails the comparison.
    ini::File file(dir.file("Quillmar.ini"));
    EXPECT_EQ(file.read("Terminal", "BoldFontColor").value_or(""), "255");
    EXPECT_EQ(file.read("Terminal", "FontSize").value_or(""), "20");

    // A colour well's own round trip.
    EXPECT_EQ(ui::toColorRef(ui::fromColorRef(0x00A1B2C3)), 0x00A1B2C3u);
    // The round trip alone would also pass if both functions swapped red and blue; this fixes the
    // byte order.
    EXPECT_EQ(ui::fromColorRef(0x0000FF), QColor(255, 0, 0));
}
