// The chart's options dialog: what OK applies, and the notifications that
// let curve colours and the legend follow.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <vector>

#include "fixtures/ui/UiTesting.h"
#include "platform/chart/view/OptionsDialog.h"
#include "platform/chart/view/Widget.h"

namespace {

// WithApplication comes first among the bases so that it is constructed before the chart member,
// because a QWidget needs the application object to exist.
class OptionsDialogTest : public uitest::WithApplication, public ::testing::Test {
protected:
    OptionsDialogTest() {
        chart.openData(chart::DataKind::Values, 2, 1);
        chart.setSeriesColour(0, 0x000000FF);
        chart.setSeriesColour(1, 0x0000FF00);
        // The two codes skipped here come from painting, not from the dialog. Without the filter a
        // repaint would upset the exact counts the tests make. The notice arrives by reference, so
        // a copy is kept for later.
        QObject::connect(&chart, &chart::Widget::notified, [this](chart::Notice& notice) {
            if (notice.code != chart::notify::AfterPaint && notice.code != chart::notify::XLabelRequest)
                notices.push_back(notice);
        });
    }

    // ASSERT_NE needs a void function, so a lookup that fails is reported by EXPECT_NE with the
    // name asked for. Name and widget type must both match.
    template <class T>
    T* find(chart::OptionsDialog& dialog, const char* name) {
        T* child = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    chart::Widget chart;
    std::vector<chart::Notice> notices;
};

TEST_F(OptionsDialogTest, OkAppliesTheOptionsAndReportsWhatChangedColour) {
    // The title is set before the dialog is built, because the next check expects the dialog to
    // start from the chart's current state.
    chart.setTitle(chart::Title::Top, "old");
    chart::OptionsDialog dialog(chart);
    EXPECT_EQ(find<QLineEdit>(dialog, "titleTop")->text(), QStringLiteral("old"));
    // The entry is found by its gallery code, so the order of the list may change without touching
    // the test.
    find<QComboBox>(dialog, "gallery")->setCurrentIndex(find<QComboBox>(dialog, "gallery")->findData(chart::gallery::Lines));
    find<QCheckBox>(dialog, "threeD")->setChecked(true);
    find<QCheckBox>(dialog, "angles")->setChecked(true);
    find<QLineEdit>(dialog, "elevation")->setText(QStringLiteral("45"));
    find<QLineEdit>(dialog, "rotation")->setText(QStringLiteral("10"));
    find<QCheckBox>(dialog, "verticalGrid")->setChecked(false);
    find<chart::ColourButton>(dialog, "series1")->setColour(0x00FF0000);
    find<chart::ColourButton>(dialog, "background28")->setColour(0x00010203);
    find<QLineEdit>(dialog, "titleTop")->setText(QStringLiteral("Temperatures"));
    find<QDoubleSpinBox>(dialog, "axis1")->setValue(250);
    find<QLineEdit>(dialog, "margin3")->setText(QStringLiteral("70"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    EXPECT_EQ(chart.model().gallery(), chart::gallery::Lines);
    EXPECT_TRUE(chart.model().is3D());
    // Elevation sits in the low 16 bits and rotation above them: 45 | 10 << 16 is 655405.
    EXPECT_EQ(chart.viewAngles(), std::optional<int32_t>(45 | 10 << 16));
    EXPECT_EQ(chart.gridWord(), chart::grid::Horizontal);
    // Series 0 was left alone in the dialog. It must keep its colour and, as the notices below
    // show, cause no notice of its own.
    EXPECT_EQ(chart.seriesColour(0), 0x000000FFu);
    EXPECT_EQ(chart.seriesColour(1), 0x00FF0000u);
    EXPECT_EQ(chart.background(chart::Background::Second3D), 0x00010203u);
    EXPECT_EQ(chart.title(chart::Title::Top), "Temperatures");
    EXPECT_EQ(chart.axisValue(chart::AxisValue::MainMax), 250);
    EXPECT_EQ(chart.margin(chart::Margin::Bottom), 70);

    // Three notices for many more changes: titles, axis values, margins, angles and the grid are
    // applied silently. The order is part of the check: series colour, then background, then
    // gallery. The high argument names the series, here 1.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].code, chart::notify::ColourChanged);
    EXPECT_EQ(notices[0].arguments.low, int(chart::ColourChange::Series));
    EXPECT_EQ(notices[0].arguments.high, 1);
    EXPECT_EQ(notices[1].code, chart::notify::ColourChanged);
    EXPECT_EQ(notices[1].arguments.low, int(chart::ColourChange::Second3D));
    EXPECT_EQ(notices[2].code, chart::notify::GalleryChanged);
}

TEST_F(OptionsDialogTest, UnchangedOptionsChangeNothingAndBadNumbersKeepTheDialogOpen) {
    chart.setTypeWord(13 | chart::type::Always | 0x800);
    chart.setGridWord(0x40 | chart::grid::Vertical);
    uitest::MessageBoxes boxes;
    {
        // The inner scope ends the first dialog before the second one is built below, so that one
        // reads the chart afresh.
        chart::OptionsDialog dialog(chart);
        dialog.accept();
    }
    // The second count view stays itself, and bits the dialog does not show stay.
    EXPECT_EQ(chart.typeWord(), 13 | chart::type::Always | 0x800);
    EXPECT_EQ(chart.gridWord(), 0x40 | chart::grid::Vertical);
    // The angles box stays unticked, so OK must not turn the angles shown in the dialog into set
    // ones.
    EXPECT_EQ(chart.viewAngles(), std::nullopt);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(boxes.shown().empty());

    chart::OptionsDialog dialog(chart);
    // A negative margin is refused with one message box. The result is then not Accepted and the
    // left margin is still 60.
    find<QLineEdit>(dialog, "margin0")->setText(QStringLiteral("-5"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(chart.margin(chart::Margin::Left), 60);
}

}  // namespace
