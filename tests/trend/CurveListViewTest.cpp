// The list that shows a profile until the plot view exists: one row per
// curve with its last value, kept in step with the document's hints, and
// the commands on the selected curve.

#include <QTreeWidget>
#include <gtest/gtest.h>

#include "TrendWatchTestSupport.h"
#include "trend/CurveListView.h"
#include "trend/model/Value.h"

namespace {

class CurveListViewTest : public trendtest::DocumentOnStation, public testing::Test {
protected:
    CurveListViewTest() {
        list = new CCurveListView;
        doc.AddView(list);
        list->OnInitialUpdate();
    }
    ~CurveListViewTest() override {
        doc.RemoveView(list);
        delete list;
    }
    QString cell(int row, int column) const { return list->topLevelItem(row)->text(column); }

    CCurveListView* list;
};

TEST_F(CurveListViewTest, RowsFollowTheCurvesAndTheirValues) {
    ASSERT_TRUE(doc.AddCurve("Inlet", "TI101", "degC", 0, 30));
    ASSERT_TRUE(doc.AddCurve("", "FI12", "m3/h", 1, 5));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(cell(0, CCurveListView::DescriptionColumn), "Inlet");
    EXPECT_EQ(cell(1, CCurveListView::NameColumn), "FI12");
    EXPECT_EQ(cell(0, CCurveListView::IntervalColumn), "30");
    EXPECT_EQ(cell(0, CCurveListView::ValueColumn), "");

    replies = {{"TI101", "21.456"}, {"FI12", "?"}};
    doc.StartAcquisition();
    pollAt(1001);
    EXPECT_EQ(cell(0, CCurveListView::ValueColumn), "21.46");
    EXPECT_EQ(cell(0, CCurveListView::StatusColumn), "");
    EXPECT_FALSE(cell(0, CCurveListView::TimeColumn).isEmpty());
    EXPECT_EQ(cell(1, CCurveListView::ValueColumn), "");
    EXPECT_EQ(cell(1, CCurveListView::StatusColumn), "? Value");

    doc.RemoveCurve(doc.FindCurve("TI101"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(cell(0, CCurveListView::NameColumn), "FI12");
}

TEST_F(CurveListViewTest, CommandsActOnTheSelectedCurve) {
    uitest::MessageBoxes boxes;
    ASSERT_TRUE(doc.AddCurve("", "A", "", 0, 5));
    ASSERT_TRUE(doc.AddCurve("", "B", "", 0, 5));
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(list->GetSelectedCurve(), doc.FindCurve("B"));
    EXPECT_TRUE(list->UpdateCommand(trend::cmd::RemoveCurve).enabled());
    EXPECT_FALSE(list->UpdateCommand(trend::cmd::DiscardCurveData).enabled());
    ASSERT_TRUE(doc.OnNewValue("B", CValue(1, 1, 0)));
    EXPECT_TRUE(list->UpdateCommand(trend::cmd::DiscardCurveData).enabled());

    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Cancel}) {
        boxes.script(answer);
        list->ExecuteCommand(trend::cmd::RemoveCurve);
        EXPECT_TRUE(doc.FindCurve("B"));
    }
    EXPECT_EQ(boxes.lastText(), "Are you really sure that you want to delete the currently selected curve?");
    boxes.script(ui::Answer::Yes);
    list->ExecuteCommand(trend::cmd::RemoveCurve);
    EXPECT_FALSE(doc.FindCurve("B"));
    EXPECT_EQ(doc.GetCurveCount(), 1);

    list->clearSelection();
    EXPECT_FALSE(list->UpdateCommand(trend::cmd::CurveProperties).enabled());
}

}  // namespace
