// The curve properties and visible time span dialogs: what OK takes and
// refuses, and how the slider is laid out and follows the edit.

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QValidator>
#include <gtest/gtest.h>

#include "fixtures/ui/UiTesting.h"
#include "trend/CurvePropertiesDlg.h"
#include "trend/VisibleTimeSpanDlg.h"

namespace {

class Dialogs : public uitest::WithApplication, public testing::Test {
protected:
    uitest::MessageBoxes boxes;
};

QLineEdit* field(QDialog& dialog, int id) { return dialog.findChild<QLineEdit*>(QString::number(id)); }

TEST_F(Dialogs, CurvePropertiesEnableOkOnlyForANameWithMoreThanBlanks) {
    CCurvePropertiesDlg dialog;
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    field(dialog, CCurvePropertiesDlg::SystemNameId)->setText("   ");
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    field(dialog, CCurvePropertiesDlg::SystemNameId)->setText(" X ");
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    CurveProperties named;
    named.name = "TI101";
    CCurvePropertiesDlg filled;
    filled.SetProperties(named);
    EXPECT_TRUE(filled.okButton()->isEnabled());
}

TEST_F(Dialogs, CurvePropertiesCheckTheIntervalAndTakeTheFieldsAsTyped) {
    const struct {
        const char* interval;
        bool accepted;
    } cases[] = {{"2", false}, {"3", true}, {"3600", true}, {"3601", false}, {"x", false}};
    for (const auto& c : cases) {
        CCurvePropertiesDlg dialog;
        field(dialog, CCurvePropertiesDlg::SystemNameId)->setText(" FI 12");
        field(dialog, CCurvePropertiesDlg::DescriptionId)->setText("Feed");
        field(dialog, CCurvePropertiesDlg::UnitId)->setText("m3/h");
        field(dialog, CCurvePropertiesDlg::IntervalId)->setText(c.interval);
        dialog.findChild<QRadioButton*>("1145")->setChecked(true);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.interval;
        if (c.accepted) {
            const CurveProperties& taken = dialog.GetProperties();
            EXPECT_EQ(taken.name, " FI 12");  // the document trims, not the dialog
            EXPECT_EQ(taken.description, "Feed");
            EXPECT_EQ(taken.unit, "m3/h");
            EXPECT_EQ(taken.axis, 1);
            EXPECT_EQ(taken.interval, std::stoi(c.interval));
        }
    }
    EXPECT_TRUE(boxes.lastText().contains("between 3 and 3600") || boxes.lastText().contains("integer"));
    EXPECT_EQ(boxes.shown().size(), 3u);
}

TEST_F(Dialogs, CurvePropertiesLimitTheTexts) {
    CCurvePropertiesDlg dialog;
    EXPECT_EQ(field(dialog, CCurvePropertiesDlg::SystemNameId)->maxLength(), 15);
    EXPECT_EQ(field(dialog, CCurvePropertiesDlg::UnitId)->maxLength(), 6);
    EXPECT_EQ(field(dialog, CCurvePropertiesDlg::DescriptionId)->maxLength(), 20);
    EXPECT_FALSE(dialog.findChild<QRadioButton*>("1144")->isChecked());
    EXPECT_FALSE(dialog.findChild<QRadioButton*>("1145")->isChecked());
}

TEST_F(Dialogs, VisibleTimeSpanPageSteps) {
    const struct {
        int maximum;
        int step;
    } cases[] = {{0, 1},  {1, 1},  {10, 1},  {11, 2},     {20, 2},     {25, 5},
                 {50, 5}, {51, 5}, {55, 10}, {1000, 100}, {1001, 100}, {1100, 200}};
    for (const auto& c : cases)
        EXPECT_EQ(CVisibleTimeSpanDlg::PageStep(c.maximum), c.step) << c.maximum;
}

TEST_F(Dialogs, VisibleTimeSpanSliderFollowsTheEditAndBack) {
    CVisibleTimeSpanDlg dialog;
    dialog.SetMaximumText("100");
    dialog.SetMinutes(20);
    EXPECT_EQ(dialog.slider()->maximum(), 100);
    EXPECT_EQ(dialog.slider()->pageStep(), 10);
    EXPECT_EQ(dialog.slider()->tickInterval(), 10);
    EXPECT_EQ(dialog.slider()->value(), 20);
    EXPECT_TRUE(dialog.slider()->isEnabled());
    EXPECT_EQ(dialog.minutesEdit()->text(), "20");
    dialog.minutesEdit()->setText("45");
    EXPECT_EQ(dialog.slider()->value(), 45);
    dialog.minutesEdit()->setText("");
    EXPECT_EQ(dialog.slider()->value(), 45);
    dialog.slider()->setValue(60);
    EXPECT_EQ(dialog.minutesEdit()->text(), "60");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetMinutes(), 60);
}

TEST_F(Dialogs, VisibleTimeSpanChecksTheMinutes) {
    for (const char* maximum : {"0", "1"}) {
        CVisibleTimeSpanDlg dialog;
        dialog.SetMaximumText(maximum);
        EXPECT_FALSE(dialog.slider()->isEnabled()) << maximum;
        dialog.minutesEdit()->setText("1");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << maximum;
    }
    // A slider beyond a day reaches values that OK refuses.
    CVisibleTimeSpanDlg wide;
    wide.SetMaximumText("2000");
    wide.slider()->setValue(1500);
    wide.accept();
    EXPECT_NE(wide.result(), QDialog::Accepted);
    wide.minutesEdit()->setText("0");
    wide.accept();
    EXPECT_NE(wide.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.shown().size(), 2u);
    QString letters = "12a";
    int position = 0;
    EXPECT_EQ(wide.minutesEdit()->validator()->validate(letters, position), QValidator::Invalid);
}

}  // namespace
