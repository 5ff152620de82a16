#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "config/ConfigStorage.h"
#include "config/SectionArchive.h"
#include "config/Settings.h"
#include "config/pages/BasicPropertySheet.h"
#include "config/pages/SettingsPage.h"
#include "fixtures/TempDir.h"
#include "fixtures/ui/UiTesting.h"
#include "platform/ui/Text.h"

namespace {

// Settings whose live object is a text: Apply pushes the Description into
// it (or fails), Retrieve takes it back.
class CLinkSettings : public CSettings {
    QM_DECLARE_CLASS(CLinkSettings)
public:
    std::string* live = nullptr;
    bool failApply = false;

    bool Apply() override {
        if (failApply || !live)
            return false;
        *live = GetDescription();
        return true;
    }
    bool Retrieve() override {
        if (live)
            SetDescription(*live);
        return true;
    }
};
QM_IMPLEMENT_CLASS(CLinkSettings, CSettings, true, 0)

// A settings class that brings no page.
class CHiddenSettings : public CSettings {
    QM_DECLARE_CLASS(CHiddenSettings)
public:
    CSettingsPage* CreatePage(CConfigSection*) override { return nullptr; }
};
QM_IMPLEMENT_CLASS(CHiddenSettings, CSettings, true, 0)

class SettingsPages : public ::testing::Test, public uitest::WithApplication {
protected:
    SettingsPages() {
        RegisterBaseSettingsPage();
        settings.live = &live;
        settings.SetDescription("Line 1");
        live = "Line 1";
    }

    // The book file as written so far, then a fresh archive on it.
    std::unique_ptr<CSectionArchive> makeBook(const std::string& content = std::string()) {
        if (!content.empty())
            dir.write("Book.ini", content);
        return std::make_unique<CSectionArchive>(dir.path(), "Book.ini", QM_RUNTIME_CLASS(CLinkSettings));
    }
    void bindWithBook(CSectionArchive* book) {
        section = new CSectionWithArchive(&storage, "Link", &settings, book);
        storage.Add(section);
    }
    std::unique_ptr<CBasicPropertySheet> showSheet() {
        auto sheet = std::make_unique<CBasicPropertySheet>(nullptr, &storage, 57344);
        sheet->show();
        return sheet;
    }
    static CSettingsPage* page(CBasicPropertySheet& sheet, int index = 0) {
        return static_cast<CSettingsPage*>(sheet.GetPage(index));
    }
    static void type(CSettingsPage* p, const QString& text) { p->GetDescriptionCombo()->lineEdit()->setText(text); }
    static QStringList items(CSettingsPage* p) {
        QStringList list;
        for (int i = 0; i < p->GetDescriptionCombo()->count(); ++i)
            list << p->GetDescriptionCombo()->itemText(i);
        return list;
    }
    static void pressOk(CBasicPropertySheet& sheet) {
        sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }

    fixtures::TempDir dir;
    CConfigStorage storage{dir.path(), "Settings.ini"};
    CLinkSettings settings;
    std::string live;
    CConfigSection* section = nullptr;
    uitest::MessageBoxes boxes;
};

TEST_F(SettingsPages, TheSheetShowsAPageOnlyForSectionsWithSettingsAndAPage) {
    CLinkSettings first, third;
    CHiddenSettings hidden;
    storage.Add(new CConfigSection(&storage, "First", &first));
    storage.Add(new CConfigSection(&storage, "Empty", nullptr));
    storage.Add(new CConfigSection(&storage, "Hidden", &hidden));
    storage.Add(new CConfigSection(&storage, "Third", &third));
    third.SetDescription("Third one");

    CBasicPropertySheet sheet(nullptr, &storage, 57344);
    ASSERT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetPage(0)->title(), "First");
    EXPECT_EQ(sheet.GetPage(1)->title(), "Third");
    EXPECT_EQ(page(sheet, 1)->GetDescription(), "Third one");
    EXPECT_EQ(sheet.windowTitle(), ui::text(57344));
}

TEST_F(SettingsPages, SavingAnEntryNeedsADescriptionWithoutBrackets) {
    auto book = makeBook();
    bindWithBook(book.get());
    auto sheet = showSheet();
    for (QString refused : {QString(), QStringLiteral("Hall [2]")}) {
        type(page(*sheet), refused);
        page(*sheet)->GetSaveButton()->click();
    }
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, ui::text(5001));
    EXPECT_EQ(boxes.shown()[1].text, ui::text(65100));
    EXPECT_TRUE(book->GetSections().empty());
    EXPECT_FALSE(dir.exists("Book.ini"));
}

TEST_F(SettingsPages, SavingReplacesTheEntryOfTheSameNameInAnotherCaseOrWithBlanks) {
    auto book = makeBook("[Station A]\r\nDescription=Station A\r\n[Bench] ;by hand\r\nDescription=Bench\r\n");
    bindWithBook(book.get());
    auto sheet = showSheet();
    CSettingsPage* p = page(*sheet);
    EXPECT_EQ(items(p), (QStringList{"Bench", "Station A"}));

    type(p, "STATION a");
    p->GetSaveButton()->click();
    type(p, " Bench\t");
    p->GetSaveButton()->click();
    EXPECT_EQ(p->GetDescriptionCombo()->currentText(), "Bench");
    type(p, "Annex");
    p->GetSaveButton()->click();

    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(items(p), (QStringList{"Annex", "Bench", "STATION a"}));
    EXPECT_EQ(p->GetDescriptionCombo()->currentText(), "Annex");
    auto reread = makeBook();
    ASSERT_EQ(reread->GetSections().size(), 3u);
    EXPECT_EQ(reread->GetSections()[0]->GetName(), "Station A");
    EXPECT_EQ(reread->GetSections()[0]->GetSettings()->GetDescription(), "STATION a");
    EXPECT_EQ(reread->GetSections()[1]->GetSettings()->GetDescription(), "Bench");
    EXPECT_NE(dir.read("Book.ini").find("[Bench] ;by hand\r\nDescription=Bench\r\n"), std::string::npos);
    // Storing entries leaves the live settings alone.
    EXPECT_EQ(settings.GetDescription(), "Line 1");
    EXPECT_EQ(live, "Line 1");
}

TEST_F(SettingsPages, DeletingRemovesTheChosenEntryAlsoWhenItsNameWasEditedSince) {
    auto book = makeBook("[Bench]\r\nDescription=Bench\r\n[Annex]\r\nDescription=Annex\r\n[Hall]\r\nDescription=Hall\r\n");
    bindWithBook(book.get());
    auto sheet = showSheet();
    CSettingsPage* p = page(*sheet);
    QComboBox* combo = p->GetDescriptionCombo();
    ASSERT_EQ(items(p), (QStringList{"Annex", "Bench", "Hall"}));
    // Nothing chosen: a typed name deletes nothing.
    combo->setCurrentIndex(-1);
    type(p, "Bench");
    p->GetDeleteButton()->click();
    EXPECT_EQ(book->GetSections().size(), 3u);

    combo->setCurrentIndex(1);  // Bench
    emit combo->activated(1);
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "Hall");  // as the user types it, completion and all
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    p->GetDeleteButton()->click();
    EXPECT_EQ(items(p), (QStringList{"Annex", "Hall"}));

    combo->setCurrentIndex(1);  // Hall
    p->GetDeleteButton()->click();
    EXPECT_EQ(items(p), QStringList{"Annex"});
    EXPECT_EQ(dir.read("Book.ini"), "[Annex]\r\nDescription=Annex\r\n");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(SettingsPages, APlainSectionHasNoAddressBook) {
    section = new CConfigSection(&storage, "Link", &settings);
    storage.Add(section);
    auto sheet = showSheet();
    CSettingsPage* p = page(*sheet);
    EXPECT_FALSE(p->HasArchive());
    EXPECT_EQ(p->GetDescriptionCombo()->count(), 0);
    type(p, "New one");
    p->GetSaveButton()->click();
    p->GetDeleteButton()->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(dir.exists("Book.ini"));
    EXPECT_EQ(p->GetDescriptionCombo()->currentText(), "New one");
}

TEST_F(SettingsPages, PickingAnEntryAndCancellingChangesNothing) {
    auto book = makeBook("[Bench]\r\nDescription=Bench\r\n");
    bindWithBook(book.get());
    auto sheet = showSheet();
    CSettingsPage* p = page(*sheet);
    p->GetDescriptionCombo()->setCurrentIndex(0);
    emit p->GetDescriptionCombo()->activated(0);
    EXPECT_EQ(p->GetDescription(), "Bench");
    sheet->reject();
    EXPECT_EQ(settings.GetDescription(), "Line 1");
    EXPECT_EQ(live, "Line 1");
    EXPECT_FALSE(dir.exists("Settings.ini"));
}

TEST_F(SettingsPages, OkAppliesTheShownPagesAndSavesTheirSections) {
    auto book = makeBook("[Bench]\r\nDescription=Bench\r\n");
    bindWithBook(book.get());
    auto sheet = showSheet();
    type(page(*sheet), "Bench");
    pressOk(*sheet);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(live, "Bench");
    EXPECT_EQ(dir.read("Settings.ini"), "[Link]\r\nDescription=Bench\r\n");
}

TEST_F(SettingsPages, AFailedApplyTakesTheLiveValuesBackSavesThemAndKeepsTheSheetOpen) {
    bindWithBook(nullptr);
    settings.failApply = true;
    auto sheet = showSheet();
    type(page(*sheet), "Line 2");
    pressOk(*sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_NE(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(settings.GetDescription(), "Line 1");
    EXPECT_EQ(dir.read("Settings.ini"), "[Link]\r\nDescription=Line 1\r\n");
}

TEST_F(SettingsPages, APageNeverShownIsNotApplied) {
    CLinkSettings second;
    std::string secondLive = "untouched";
    second.live = &secondLive;
    bindWithBook(nullptr);
    storage.Add(new CConfigSection(&storage, "Other", &second));
    auto sheet = showSheet();
    pressOk(*sheet);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(secondLive, "untouched");
    EXPECT_EQ(live, "Line 1");
}

}  // namespace
