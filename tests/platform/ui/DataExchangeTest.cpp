#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "platform/ui/DataExchange.h"
#include "fixtures/ui/UiTesting.h"

namespace {

using Direction = ui::DataExchange::Direction;

class DataExchangeTest : public uitest::WithApplication, public ::testing::Test {
protected:
    uitest::MessageBoxes boxes;
};

TEST_F(DataExchangeTest, IntegersOutsideTheirRangeStopTheSaveWithAMessage) {
    struct Case {
        const char* typed;
        bool ok;
        int32_t value;
        const char* message;
    } cases[] = {
        {"42", true, 42, ""},
        {" 7 ", true, 7, ""},
        {"0", false, 5, "Please enter an integer between 1 and 100."},
        {"101", false, 5, "Please enter an integer between 1 and 100."},
        {"12abc", false, 5, "Please enter an integer."},
        {"99999999999", false, 5, "Please enter an integer between 1 and 100."},
    };
    for (const Case& c : cases) {
        QLineEdit edit(QString::fromLatin1(c.typed));
        int32_t value = 5;
        ui::DataExchange dx(Direction::Save);
        dx.Integer(&edit, value, 1, 100);
        EXPECT_EQ(!dx.failed(), c.ok) << c.typed;
        EXPECT_EQ(value, c.value) << c.typed;
        if (!c.ok) {
            EXPECT_EQ(boxes.lastText(), QString::fromLatin1(c.message)) << c.typed;
        }
    }
}

TEST_F(DataExchangeTest, TextIsCp1252OfLimitedLengthAndTheFirstFailureStopsTheRest) {
    QLineEdit edit;
    std::string text = "COM\xE4";
    ui::DataExchange(Direction::Load).Text(&edit, text, 5);
    EXPECT_EQ(edit.text(), QString::fromUtf8("COM\xC3\xA4"));
    EXPECT_EQ(edit.maxLength(), 5);

    edit.setMaxLength(100);
    edit.setText(QStringLiteral("TOOLONG"));
    QCheckBox box;
    box.setChecked(true);
    bool checked = false;
    ui::DataExchange save(Direction::Save);
    save.Text(&edit, text, 5);
    save.Check(&box, checked);
    EXPECT_TRUE(save.failed());
    EXPECT_EQ(text, "COM\xE4");
    EXPECT_FALSE(checked) << "nothing is read after the failure";
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Please enter no more than 5 characters."));

    edit.setText(QString::fromUtf8("\xCE\xA9"));
    ui::DataExchange refused(Direction::Save);
    refused.Text(&edit, text);
    EXPECT_TRUE(refused.failed());
}

TEST_F(DataExchangeTest, RadioIndexIsMinusOneWithoutAChoiceAndCombosInsertSorted) {
    // Radio buttons exclude each other as siblings or as members of a group.
    QWidget page;
    QButtonGroup group;
    QRadioButton* siblings[] = {new QRadioButton(&page), new QRadioButton(&page)};
    QRadioButton* grouped[] = {new QRadioButton(&page), new QRadioButton(&page)};
    for (QRadioButton* b : grouped)
        group.addButton(b);
    for (auto [a, b] : {std::pair{siblings[0], siblings[1]}, std::pair{grouped[0], grouped[1]}}) {
        int index = 1;
        ui::DataExchange(Direction::Load).Radio({a, b}, index);
        EXPECT_TRUE(b->isChecked());
        index = -1;
        ui::DataExchange(Direction::Load).Radio({a, b}, index);
        EXPECT_FALSE(a->isChecked() || b->isChecked());
        index = 5;
        ui::DataExchange(Direction::Save).Radio({a, b}, index);
        EXPECT_EQ(index, -1);
        b->click();
        a->click();
        EXPECT_FALSE(b->isChecked()) << "still exclusive";
        ui::DataExchange(Direction::Save).Radio({a, b}, index);
        EXPECT_EQ(index, 0);
    }

    QComboBox combo;
    for (const char* name : {"telnet", "Alpha", "beta", "ALPHA2"})
        ui::insertSorted(&combo, QString::fromLatin1(name), QString::fromLatin1(name).size());
    QStringList order;
    for (int i = 0; i < combo.count(); ++i)
        order << combo.itemText(i);
    EXPECT_EQ(order, (QStringList{"Alpha", "ALPHA2", "beta", "telnet"}));
    EXPECT_EQ(combo.itemData(3, Qt::UserRole).toInt(), 6);
}

}  // namespace
