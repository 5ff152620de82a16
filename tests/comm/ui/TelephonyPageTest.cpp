// The telephony page over the provider and the fake modem: the number as
// entered and as dialled, its limits, the phone book, the locations and what
// applying it does.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "comm/CommunicationServer.h"
#include "comm/SinglePortManager.h"
#include "comm/TelephonySettings.h"
#include "comm/ui/CommPages.h"
#include "comm/ui/TelephonyPage.h"
#include "config/ConfigStorage.h"
#include "config/SectionArchive.h"
#include "fixtures/fakecomm/FakeCommServer.h"
#include "fixtures/telephony/ModemLine.h"
#include "fixtures/ui/UiTesting.h"
#include "platform/ini/IniFile.h"
#include "platform/telephony/QueuedEvents.h"
#include "port/KZTapiWrapper.h"

namespace {

struct WithEvents : uitest::WithApplication {
    WithEvents() { events.open(); }
    tel::QueuedEvents events;
};

fixtures::ModemLineSetup twoLocations(WithEvents& base) {
    fixtures::ModemLineSetup setup;
    setup.moreSections = "[Location1]\nId=2\nName=Home\nCountryID=49\nAreaCode=89\n";
    setup.post = [&base](std::function<void()> event) { base.events.post(std::move(event)); };
    return setup;
}

class TelephonyPageTest : public WithEvents, public ::testing::Test {
protected:
    TelephonyPageTest() : line(twoLocations(*this)) { RegisterCommSettingsPages(); }

    void SetUp() override { ASSERT_TRUE(line.started()) << line.error(); }
    void TearDown() override {
        page.reset();
        section.reset();
        server.reset();
        KZTapiLineApp::instance().shutdown();
    }

    // The page of the live settings, opened as a sheet opens it.
    void open() {
        CTelephonySettings::SetPhoneDevice(CTelephonySettings::kNoDevice);
        CommServerSetup setup;
        setup.alerts = &alerts;
        setup.runTimer = false;
        setup.telephony = &line.provider();
        server = std::make_unique<CCommunicationServer>(std::move(setup));
        settings().SetPhoneNumber("123456");
        book = std::make_unique<CSectionArchive>(line.windowsDir().path(), "QMTelephony.ini",
                                                 QM_RUNTIME_CLASS(CTelephonySettings));
        section = std::make_unique<CSectionWithArchive>(&storage, "Telephony", &settings(), book.get());
        page.reset(dynamic_cast<CTelephonyPage*>(settings().CreatePage(section.get())));
        ASSERT_TRUE(page);
        page->SettingsToPage(&settings());
        page->OnInitDialog();
    }
    CTelephonySettings& settings() { return *server->GetPortManager()->GetTelephonySettings(); }
    QString canonical() const { return page->CanonicalLabel()->text(); }
    QString translated() const { return page->TranslatedLabel()->text(); }

    fixtures::ModemLine line;
    uitest::MessageBoxes boxes;
    fixtures::RecordingAlerts alerts;
    std::unique_ptr<CCommunicationServer> server;
    CConfigStorage storage{line.windowsDir().path(), "Quillmar.ini"};
    std::unique_ptr<CSectionArchive> book;
    std::unique_ptr<CSectionWithArchive> section;
    std::unique_ptr<CTelephonyPage> page;
};

TEST_F(TelephonyPageTest, ShowsTheNumberAsEnteredAndAsItWillBeDialled) {
    open();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(page->CountryCombo()->currentText(), "Germany (49)");
    EXPECT_EQ(page->LocationCombo()->currentText(), "Office");
    EXPECT_EQ(page->DeviceCombo()->currentText(), "Fake Modem");
    EXPECT_EQ(canonical(), "+49 (30) 123456");
    EXPECT_EQ(translated(), "123456");

    page->AreaCodeEdit()->selectAll();
    QTest::keyClicks(page->AreaCodeEdit(), "89");
    EXPECT_EQ(canonical(), "+49 (89) 123456");
    EXPECT_EQ(translated(), "089123456");

    page->PrimaryCodesCheck()->click();
    EXPECT_EQ(canonical(), "123456");
    for (QWidget* control : {static_cast<QWidget*>(page->AreaCodeEdit()), static_cast<QWidget*>(page->CountryCombo()),
                             static_cast<QWidget*>(page->LocationCombo()), static_cast<QWidget*>(page->DialingButton())})
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    EXPECT_TRUE(page->PhoneNumberEdit()->isEnabled());
}

TEST_F(TelephonyPageTest, NumberAndAreaCodeAreHeldToTheirLengthsAndTheSpeedToItsList) {
    open();
    settings().SetMaximumSpeed(56000);
    page->SettingsToPage(&settings());
    page->UpdateData(false);
    EXPECT_EQ(page->SpeedCombo()->currentText(), "57600");
    page->PhoneNumberEdit()->clear();
    QTest::keyClicks(page->PhoneNumberEdit(), QString(40, '7'));
    page->AreaCodeEdit()->clear();
    QTest::keyClicks(page->AreaCodeEdit(), QString(12, '3'));
    ASSERT_TRUE(page->UpdateData(true));
    ASSERT_TRUE(page->PageToSettings(&settings()));
    EXPECT_EQ(settings().GetPhoneNumber(), std::string(30, '7'));
    EXPECT_EQ(settings().GetAreaCode(), std::string(10, '3'));
    EXPECT_EQ(settings().GetMaximumSpeed(), 57600);
    EXPECT_EQ(CTelephonySettings::GetPhoneDevice(), 0u);
}

TEST_F(TelephonyPageTest, ChoosingALocationMakesItCurrentAtOnce) {
    open();
    page->LocationCombo()->setCurrentIndex(1);
    emit page->LocationCombo()->activated(1);
    // No OK needed: the provider keeps it already.
    EXPECT_EQ(ini::File(line.windowsDir().file("QMModems.ini")).read("Locations", "Current"), "2");
    EXPECT_EQ(translated(), "030123456");
}

TEST_F(TelephonyPageTest, ThePhoneBookKeepsNumbersUnderTheirNames) {
    open();
    page->GetDescriptionCombo()->setEditText("Pump Station");
    page->PhoneNumberEdit()->setText("4711");
    page->OnNewEntry();
    const ini::File file(line.windowsDir().file("QMTelephony.ini"));
    EXPECT_EQ(file.read("Pump Station", "PhoneNumber"), "4711");
    EXPECT_EQ(file.read("Pump Station", "CountryID"), "49");

    page->GetDescriptionCombo()->setEditText("Other");
    page->PhoneNumberEdit()->setText("999");
    page->UpdateData(true);
    const int entry = page->GetDescriptionCombo()->findText("Pump Station");
    ASSERT_GE(entry, 0);
    page->GetDescriptionCombo()->setCurrentIndex(entry);
    page->OnDescriptionSelChange();
    EXPECT_EQ(page->PhoneNumberEdit()->text(), "4711");
    EXPECT_EQ(canonical(), "+49 (30) 4711");

    page->OnDeleteEntry();
    EXPECT_FALSE(ini::File(line.windowsDir().file("QMTelephony.ini")).hasSection("Pump Station"));
}

TEST_F(TelephonyPageTest, WithoutAPhoneDeviceItSaysSoAndApplyConnectsNothing) {
    line.windowsDir().write("QMModems.ini", "");
    open();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.lastText().startsWith("No phone device found to establish a connection."));
    EXPECT_EQ(page->DeviceCombo()->count(), 0);
    EXPECT_FALSE(page->OnApply());
    EXPECT_EQ(server->GetPortManager()->GetPortType(), PortType::None);
}

TEST_F(TelephonyPageTest, ApplyDialsThroughTheChosenDevice) {
    open();
    ASSERT_TRUE(page->OnApply());
    EXPECT_EQ(server->GetPortManager()->GetPortType(), PortType::Telephony);
    EXPECT_TRUE(line.modem().waitForEvent("command ATDT123456"));
    EXPECT_EQ(ini::File(line.windowsDir().file("Quillmar.ini")).read("Telephony", "PhoneNumber"), "123456");
}

}  // namespace
