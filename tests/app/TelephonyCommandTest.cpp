// The program's telephony at start and exit, and a modem call made from the
// Connection menu through the built provider to the fake modem.

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "AppTesting.h"
#include "app/AppIds.h"
#include "app/MainFrame.h"
#include "comm/CommunicationServer.h"
#include "comm/SinglePortManager.h"
#include "comm/TelephonySettings.h"
#include "config/pages/BasicPropertySheet.h"
#include "config/pages/SettingsPage.h"
#include "fixtures/telephony/ModemLine.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Text.h"
#include "port/KZTapiShim.h"

namespace {

namespace c = app::cmd;

class TelephonyCommand : public ::testing::Test {
protected:
    void TearDown() override { CTelephonySettings::SetPhoneDevice(CTelephonySettings::kNoDevice); }

    ui::CCmdUI connectTelephony() { return program.app().UpdateCommand(c::ConnectTelephony); }

    apptest::Program program;
};

TEST_F(TelephonyCommand, WithoutTheProviderTheStartSaysSoAndTheCommandStaysOff) {
    KZTapiShim missing("/nonexistent/libquillmar-tel.so");
    program.makeApp().telephony = &missing;
    ASSERT_TRUE(program.start());
    EXPECT_EQ(program.boxTexts(), QStringList{ui::text(6103)});
    EXPECT_FALSE(connectTelephony().enabled());
    program.exit();
}

TEST_F(TelephonyCommand, WithoutModemsTheStartIsQuietAndThePhoneDeviceComesBackAtExit) {
    program.writeWindowsFile("Quillmar.ini", "[Connection]\nPhoneDevice=3\n");
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.boxTexts().isEmpty());
    EXPECT_TRUE(connectTelephony().enabled());
    EXPECT_EQ(connectTelephony().check(), 0);
    EXPECT_EQ(CTelephonySettings::GetPhoneDevice(), 3u);
    CTelephonySettings::SetPhoneDevice(2);
    program.exit();
    EXPECT_EQ(ini::File(program.windowsFile("Quillmar.ini")).read("Connection", "PhoneDevice"), "2");
}

TEST_F(TelephonyCommand, ANumberFromTheBookIsCalledAndDisconnectHangsUp) {
    fakemodem::Options options;
    options.numbers["5551234"] = "CONNECT 9600";
    fakemodem::FakeModem modem(options);
    std::string error;
    ASSERT_TRUE(modem.start(error)) << error;
    program.writeWindowsFile("QMModems.ini", fixtures::ModemLine::modemListText(modem.slavePath(), {}));
    program.writeProgramFile("QMTelephony.ini", "[Pump Station]\nDescription=Pump Station\nCountryID=49\n"
                                                "AreaCode=30\nPhoneNumber=5551234\n");
    ASSERT_TRUE(program.start());
    QTimer::singleShot(0, [] {
        auto* sheet = qobject_cast<CBasicPropertySheet*>(QApplication::activeModalWidget());
        auto* page = sheet ? dynamic_cast<CSettingsPage*>(sheet->GetPage(0)) : nullptr;
        QComboBox* book = page ? page->GetDescriptionCombo() : nullptr;
        const int entry = book ? book->findText("Pump Station") : -1;
        if (entry < 0)
            return sheet ? sheet->reject() : void();
        book->setCurrentIndex(entry);
        emit book->activated(entry);
        sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    program.app().ExecuteCommand(c::ConnectTelephony);
    CCommunicationServer& server = *program.app().GetCommunicationServer();
    ASSERT_TRUE(apptest::waitFor([&] { return server.GetConnectionStatus() == ConnectionStatus::Connected; }, 5000))
        << program.boxTexts().join(" | ").toStdString();
    EXPECT_TRUE(modem.waitForEvent("command ATDT5551234"));
    EXPECT_EQ(connectTelephony().check(), 1);
    EXPECT_FALSE(connectTelephony().enabled());
    EXPECT_EQ(ini::File(program.windowsFile("Quillmar.ini")).read("Telephony", "Description"), "Pump Station");

    ASSERT_TRUE(program.app().UpdateCommand(c::Disconnect).enabled());
    program.app().ExecuteCommand(c::Disconnect);
    EXPECT_TRUE(apptest::waitFor([&] { return server.GetConnectionStatus() == ConnectionStatus::Disconnected; }));
    EXPECT_TRUE(modem.waitForEvent("hang-up ATH", std::chrono::seconds(5)));
    program.exit();
}

}  // namespace
