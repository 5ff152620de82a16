// The Trend/Watch document: curves with their colours and names, the update
// hints, acquisition through its client, renaming, the close questions and
// the profile file.

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "TrendWatchTestSupport.h"
#include "comm/CommunicationServer.h"
#include "fixtures/ForeignLock.h"
#include "fixtures/TempDir.h"
#include "trend/CurvePropertiesDlg.h"
#include "trend/model/TrendWatchProfile.h"
#include "trend/model/Value.h"

namespace {

using trendtest::DocumentOnStation;
using Hint = TrendWatchHint;
using Hints = std::vector<std::pair<TrendWatchHint, std::string>>;

class TrendWatchDocTest : public DocumentOnStation, public testing::Test {
protected:
    void addCurves(std::initializer_list<const char*> names, int32_t interval = 5) {
        for (const char* name : names)
            ASSERT_TRUE(doc.AddCurve("", name, "bar", 0, interval)) << name;
    }
    std::vector<double> valuesOf(const std::string& name) {
        std::vector<double> values;
        const CTrendWatchCurve* curve = doc.FindCurve(name);
        for (int i = 0; curve && i < curve->GetValueCount(); ++i) {
            CValue value;
            curve->GetValue(i, value);
            values.push_back(value.GetValue());
        }
        return values;
    }
    fixtures::TempDir dir;
};

TEST_F(TrendWatchDocTest, CurvesTakeTheirColourByTheCountBeforeThem) {
    addCurves({"A", "B", "C"});
    EXPECT_EQ(doc.GetCurve(0)->GetColor(), 0xFFFF00u);
    doc.RemoveCurve(doc.FindCurve("B"));
    addCurves({"D"});
    EXPECT_EQ(doc.FindCurve("D")->GetColor(), 0x00FF00u);  // the same as C
    EXPECT_EQ(doc.FindCurve("C")->GetColor(), 0x00FF00u);
    addCurves({"E", "F", "G", "H", "I", "J", "K"});
    EXPECT_EQ(doc.GetCurveCount(), 10);
    EXPECT_EQ(doc.GetCurve(9)->GetColor(), 0x800080u);
    EXPECT_FALSE(doc.CanAddCurve());
    EXPECT_FALSE(doc.AddCurve("", "L", "", 0, 5));
    EXPECT_FALSE(doc.UpdateCommand(trend::cmd::AddCurve).enabled());
}

TEST_F(TrendWatchDocTest, NamesAreTrimmedUniqueAndSendable) {
    EXPECT_TRUE(doc.AddCurve("", "  TI101 \t", "degC", 1, 30));
    const CTrendWatchCurve* curve = doc.FindCurve("TI101");
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->GetDescription(), "TI101");
    EXPECT_EQ(curve->GetUnit(), "degC");
    EXPECT_EQ(curve->GetAxis(), 1);
    EXPECT_EQ(curve->GetInterval(), 30);
    EXPECT_FALSE(doc.AddCurve("other", "TI101", "", 0, 5));
    EXPECT_TRUE(doc.AddCurve("lower case", "ti101", "", 0, 5));
    EXPECT_FALSE(doc.AddCurve("", "   ", "", 0, 5));
    EXPECT_FALSE(doc.AddCurve("", "RESET\x1B", "", 0, 5));
    EXPECT_EQ(doc.GetCurveCount(), 2);
    EXPECT_EQ(view.hints, (Hints{{Hint::CurveAdded, "TI101"}, {Hint::CurveAdded, "ti101"}}));
    EXPECT_EQ(doc.GetCurve(2), nullptr);
    EXPECT_EQ(doc.GetCurve(-1), nullptr);
}

TEST_F(TrendWatchDocTest, AcquisitionDeliversIntoTheCurves) {
    addCurves({"A", "B"});
    replies = {{"A", "1.5"}, {"B", "ERROR 21 BLOCK NOT FOUND"}};
    EXPECT_TRUE(doc.CanStartAcquisition());
    ASSERT_TRUE(doc.ExecuteCommand(trend::cmd::StartAcquisition));
    EXPECT_TRUE(doc.IsAcquiring());
    EXPECT_TRUE(doc.UpdateCommand(trend::cmd::StartAcquisition).check() == 1);
    EXPECT_FALSE(doc.UpdateCommand(trend::cmd::StartAcquisition).enabled());
    view.hints.clear();
    pollAt(1001);
    EXPECT_EQ(valuesOf("A"), std::vector<double>{1.5});
    EXPECT_EQ(view.hints, (Hints{{Hint::NewValue, "A"}, {Hint::NewValue, "B"}}));
    CValue error;
    doc.FindCurve("B")->GetValue(0, error);
    EXPECT_EQ(error.GetStatus(), ValueStatus::StationError);
    EXPECT_TRUE(doc.HasData());

    // A curve added while acquiring is polled at once, in turn behind B; one
    // removed is not.
    addCurves({"C"});
    doc.RemoveCurve(doc.FindCurve("A"));
    replies["C"] = "3";
    pollAt(1010);
    EXPECT_EQ(valuesOf("C"), std::vector<double>{3});
    EXPECT_EQ(station.statements(), (std::vector<std::string>{"A", "B", "C", "B"}));
    EXPECT_FALSE(doc.OnNewValue("A", CValue(1011, 1, 0)));  // nobody carries A any more

    ASSERT_TRUE(doc.ExecuteCommand(trend::cmd::StopAcquisition));
    EXPECT_FALSE(acquisition.HasSubscriptions());
    EXPECT_EQ(view.hints.back(), (std::pair<Hint, std::string>{Hint::AcquisitionStopped, ""}));
}

TEST_F(TrendWatchDocTest, AcquisitionNeedsCurvesAndAControllerPartner) {
    EXPECT_FALSE(doc.CanStartAcquisition());
    addCurves({"A"});
    EXPECT_TRUE(doc.CanStartAcquisition());
    station.server().SetCurrentPartner(nullptr);
    EXPECT_FALSE(doc.CanStartAcquisition());
    station.usePartner("[Device]\r\nCategory=4\r\nName=Prompt station\r\n");
    EXPECT_FALSE(doc.CanStartAcquisition());
    CTrendWatchDoc alone(nullptr);
    alone.setAutoDelete(false);
    EXPECT_TRUE(alone.AddCurve("", "A", "", 0, 5));
    EXPECT_FALSE(alone.CanStartAcquisition());
}

TEST_F(TrendWatchDocTest, RemovingTheLastCurveWhileAcquiringStopsIt) {
    addCurves({"A"});
    doc.StartAcquisition();
    view.hints.clear();
    doc.RemoveCurve(doc.FindCurve("A"));
    EXPECT_EQ(view.hints, (Hints{{Hint::CurveRemoving, "A"}, {Hint::AcquisitionStopped, ""}}));
    EXPECT_EQ(view.removedWhileHeld, std::vector<bool>{true});
    EXPECT_FALSE(doc.IsAcquiring());
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(TrendWatchDocTest, RenamingFollowsTheExactName) {
    addCurves({"flow", "temp"});
    replies = {{"flow", "1"}, {"FLOW", "2"}, {"temp", "3"}, {"PRESSURE", "4"}};
    doc.StartAcquisition();
    pollAt(1001);
    CurveProperties properties;
    properties.name = "FLOW";  // letter case only: the data stay
    properties.description = "Flow";
    properties.interval = 20;
    ASSERT_TRUE(doc.ChangeCurve(doc.FindCurve("flow"), properties));
    EXPECT_EQ(valuesOf("FLOW"), std::vector<double>{1});
    EXPECT_EQ(doc.FindCurve("FLOW")->GetInterval(), 20);
    EXPECT_EQ(doc.GetDefaultInterval(), 20);
    EXPECT_EQ(doc.FindCurve("FLOW")->GetDescription(), "Flow");
    properties.name = " PRESSURE ";  // another value: the data go
    properties.description = "";
    ASSERT_TRUE(doc.ChangeCurve(doc.FindCurve("temp"), properties));
    EXPECT_TRUE(valuesOf("PRESSURE").empty());
    EXPECT_EQ(doc.FindCurve("PRESSURE")->GetDescription(), "");
    pollAt(1030);
    EXPECT_EQ(valuesOf("FLOW"), (std::vector<double>{1, 2}));
    EXPECT_EQ(valuesOf("PRESSURE"), std::vector<double>{4});
    EXPECT_EQ(station.statements(), (std::vector<std::string>{"flow", "temp", "FLOW", "PRESSURE"}));

    properties.name = "FLOW";  // taken
    EXPECT_FALSE(doc.ChangeCurve(doc.FindCurve("PRESSURE"), properties));
    EXPECT_TRUE(doc.FindCurve("PRESSURE"));
    EXPECT_EQ(valuesOf("PRESSURE"), std::vector<double>{4});
}

TEST_F(TrendWatchDocTest, EditCurveRunsTheDialogAndTellsARefusal) {
    uitest::MessageBoxes boxes;
    addCurves({"A", "B"});
    trendtest::whenShown<CCurvePropertiesDlg>([](CCurvePropertiesDlg& dialog) {
        EXPECT_EQ(dialog.GetProperties().name, "B");
        EXPECT_EQ(dialog.GetProperties().interval, 5);
        dialog.findChild<QLineEdit*>("1141")->setText("A");
        dialog.accept();
    });
    doc.EditCurve(doc.FindCurve("B"));
    EXPECT_TRUE(doc.FindCurve("B"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.lastText().contains("\"A\""));
}

TEST_F(TrendWatchDocTest, AddCurveCommandUsesTheDialogAndRemembersItsInterval) {
    trendtest::whenShown<CCurvePropertiesDlg>([](CCurvePropertiesDlg& dialog) {
        EXPECT_EQ(dialog.GetProperties().interval, 10);
        EXPECT_EQ(dialog.GetProperties().axis, -1);
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        dialog.findChild<QLineEdit*>("1141")->setText("LEVEL");
        dialog.findChild<QLineEdit*>("1146")->setText("45");
        dialog.accept();
    });
    ASSERT_TRUE(doc.ExecuteCommand(trend::cmd::AddCurve));
    ASSERT_TRUE(doc.FindCurve("LEVEL"));
    EXPECT_EQ(doc.FindCurve("LEVEL")->GetInterval(), 45);
    EXPECT_EQ(doc.GetDefaultInterval(), 45);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(TrendWatchDocTest, DuplicateNamesFromAFileShareTheirSubscription) {
    twp::Curves curves;
    for (const char* name : {"A", "A"})
        curves.push_back(std::make_unique<CTrendWatchCurve>(name, name, "", 0, 5));
    ASSERT_TRUE(doc.OnOpenDocument(dir.write("twice.twp", twp::Write(curves))));
    ASSERT_EQ(doc.GetCurveCount(), 2);
    doc.StartAcquisition();
    doc.RemoveCurve(doc.GetCurve(1));
    EXPECT_TRUE(acquisition.FindSubscription(doc.GetAcquisitionClient(), "A"));
    replies["A"] = "8";
    pollAt(1001);
    EXPECT_EQ(valuesOf("A"), std::vector<double>{8});
}

TEST_F(TrendWatchDocTest, DiscardingDataHintsTheCurveThenEverything) {
    addCurves({"A", "B"});
    ASSERT_TRUE(doc.OnNewValue("A", CValue(1, 1, 0)));
    ASSERT_TRUE(doc.OnNewValue("B", CValue(1, 2, 0)));
    EXPECT_FALSE(doc.OnNewValue("B", CValue(0, 2, 0)));  // older
    view.hints.clear();
    doc.DiscardCurveData(doc.FindCurve("A"));
    EXPECT_EQ(view.hints, (Hints{{Hint::NewValue, "A"}}));
    ASSERT_TRUE(doc.UpdateCommand(trend::cmd::DiscardAllData).enabled());
    doc.ExecuteCommand(trend::cmd::DiscardAllData);
    EXPECT_EQ(view.hints, (Hints{{Hint::NewValue, "A"}, {Hint::NewValue, "B"}, {Hint::Everything, ""}}));
    EXPECT_FALSE(doc.HasData());
    EXPECT_FALSE(doc.UpdateCommand(trend::cmd::DiscardAllData).enabled());
}

TEST_F(TrendWatchDocTest, ClosingAsksBeforeAcquiredDataIsLost) {
    uitest::MessageBoxes boxes;
    addCurves({"A"});
    doc.SetModifiedFlag(false);
    doc.StartAcquisition();
    ASSERT_TRUE(doc.OnNewValue("A", CValue(1, 1, 0)));
    for (ui::Answer refusal : {ui::Answer::No, ui::Answer::Cancel}) {
        boxes.script(refusal);
        EXPECT_FALSE(doc.SaveModified());
        EXPECT_TRUE(doc.IsAcquiring());
        EXPECT_TRUE(doc.HasData());
    }
    EXPECT_TRUE(boxes.lastText().startsWith("The data acquisition is still running!"));
    boxes.script(ui::Answer::Yes);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_FALSE(doc.IsAcquiring());
    EXPECT_FALSE(doc.HasData());

    ASSERT_TRUE(doc.OnNewValue("A", CValue(2, 1, 0)));
    boxes.script(ui::Answer::No);
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_TRUE(boxes.lastText().startsWith("Continuing will discard all acquired data!"));
    boxes.script(ui::Answer::Yes);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_FALSE(doc.HasData());
    EXPECT_EQ(boxes.shown().size(), 5u);  // nothing modified: no save question
}

TEST_F(TrendWatchDocTest, SavesTheProfileAndOpensItAgain) {
    addCurves({"A", "B"});
    doc.FindCurve("B")->SetAxis(1);
    ASSERT_TRUE(doc.OnNewValue("A", CValue(1, 1, 0)));
    const std::string path = dir.file("plant.twp");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_EQ(dir.read("plant.twp"), twp::Write([&] {
                  twp::Curves expected;
                  expected.push_back(std::make_unique<CTrendWatchCurve>("A", "A", "bar", 0, 5));
                  expected.push_back(std::make_unique<CTrendWatchCurve>("B", "B", "bar", 1, 5));
                  expected[0]->SetColor(0xFFFF00);
                  expected[1]->SetColor(0x0000FF);
                  return expected;
              }()));
    CTrendWatchDoc reopened(&services);
    reopened.setAutoDelete(false);
    doc.OnCloseDocument();
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    ASSERT_EQ(reopened.GetCurveCount(), 2);
    EXPECT_EQ(reopened.GetCurve(1)->GetAxis(), 1);
    EXPECT_EQ(reopened.GetCurve(1)->GetColor(), 0x0000FFu);
    EXPECT_FALSE(reopened.HasData());
    EXPECT_FALSE(reopened.IsModified());
}

TEST_F(TrendWatchDocTest, AProfileLockedByAnotherProgramOpensReadOnlyAtOnceAndSavesOnlyElsewhere) {
    uitest::MessageBoxes boxes;
    twp::Curves curves;
    curves.push_back(std::make_unique<CTrendWatchCurve>("A", "Inlet", "bar", 0, 5));
    const std::string bytes = twp::Write(curves);
    const std::string path = dir.write("plant.twp", bytes);
    fixtures::ForeignLock lock(path, fixtures::ForeignLock::Kind::LockfWholeFile);
    ASSERT_TRUE(lock.held());
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(doc.IsReadOnly());
    EXPECT_EQ(doc.GetCurveCount(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromStdString("The document :\n\"" + path +
                                                       "\"\n is read only or is in use by another application.\n\n"
                                                       "The file will be opened read only."));
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_TRUE(boxes.lastText().endsWith("Save the document with a different name."));
    EXPECT_EQ(dir.read("plant.twp"), bytes);
    ASSERT_TRUE(doc.OnSaveDocument(dir.file("copy.twp")));
    EXPECT_FALSE(doc.IsReadOnly());
}

TEST_F(TrendWatchDocTest, AForeignOrNewerFileDoesNotOpenAndStaysAsItWas) {
    uitest::MessageBoxes boxes;
    std::string newer = twp::Write({});
    newer.replace(4, 8, std::string("\x33\x33\x33\x33\x33\x33\xF3\x3F", 8));  // 1.2
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"newer.twp", newer},
                                      {"text.twp", "[Device]\r\nCategory=3\r\n"}}) {
        const std::string path = dir.write(name, bytes);
        EXPECT_FALSE(doc.OnOpenDocument(path)) << name;
        EXPECT_TRUE(boxes.lastText().contains("Failed to open document.")) << name;
        EXPECT_EQ(dir.read(name), bytes) << name;
    }
    EXPECT_EQ(doc.GetCurveCount(), 0);
}

TEST_F(TrendWatchDocTest, AProfileOfTwelveCurvesLoadsAllAndTellsOfUnusableNames) {
    uitest::MessageBoxes boxes;
    twp::Curves curves;
    for (int i = 0; i < 12; ++i)
        curves.push_back(std::make_unique<CTrendWatchCurve>("V" + std::to_string(i), "", "", 0, 5));
    curves.push_back(std::make_unique<CTrendWatchCurve>("RUN\rSTOP", "", "", 0, 5));
    ASSERT_TRUE(doc.OnOpenDocument(dir.write("twelve.twp", twp::Write(curves))));
    EXPECT_EQ(doc.GetCurveCount(), 12);
    EXPECT_FALSE(doc.UpdateCommand(trend::cmd::AddCurve).enabled());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.lastText().contains("RUN"));
}

}  // namespace
