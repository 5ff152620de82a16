// The partner dialog: the server's devices by name, the preselection kept
// when the user confirms without touching it, a new choice otherwise.

#include <QComboBox>
#include <gtest/gtest.h>

#include "comm/PartnerDevice.h"
#include "comm/ui/CommunicationPartnerDlg.h"
#include "fixtures/fakecomm/FakeCommServer.h"
#include "fixtures/ui/UiTesting.h"

namespace {

class PartnerDialog : public uitest::WithApplication, public testing::Test {
protected:
    CPartnerDevice* add(const std::string& name) {
        const std::string file = name + ".dev";
        dir.write(file, "[Device]\r\nCategory=3\r\nName=" + name + "\r\n");
        auto device = std::make_unique<CPartnerDevice>(dir.path(), file);
        device->LoadAll();
        CPartnerDevice* raw = device.get();
        comm.server().AddPartnerDevice(std::move(device));
        return raw;
    }

    fixtures::TempDir dir;
    fixtures::FakeCommServer comm;
};

TEST_F(PartnerDialog, ListsByNameAndKeepsThePreselectionUntilAnotherIsChosen) {
    CPartnerDevice* b = add("B");
    CPartnerDevice* a = add("a");
    CCommunicationPartnerDlg dialog(&comm.server());
    dialog.SetPartner(b);
    ASSERT_EQ(dialog.combo()->count(), 2);
    EXPECT_EQ(dialog.combo()->itemText(0), "a");
    EXPECT_EQ(dialog.combo()->currentText(), "B");
    EXPECT_EQ(dialog.GetPartner(), b);  // confirmed untouched
    dialog.combo()->setCurrentIndex(0);
    EXPECT_EQ(dialog.GetPartner(), a);
}

TEST_F(PartnerDialog, WithoutServerNothingIsListed) {
    CCommunicationPartnerDlg dialog(nullptr);
    EXPECT_EQ(dialog.combo()->count(), 0);
    EXPECT_EQ(dialog.GetPartner(), nullptr);
}

}  // namespace
