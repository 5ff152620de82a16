// The program's telephony at start and exit.

#include <gtest/gtest.h>

#include "AppTesting.h"
#include "app/MainFrame.h"
#include "comm/TelephonySettings.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Text.h"
#include "port/KZTapiShim.h"

namespace {

class TelephonyStart : public ::testing::Test {
protected:
    void TearDown() override { CTelephonySettings::SetPhoneDevice(CTelephonySettings::kNoDevice); }

    apptest::Program program;
};

TEST_F(TelephonyStart, WithoutTheProviderTheStartSaysSo) {
    KZTapiShim missing("/nonexistent/libquillmar-tel.so");
    program.makeApp().telephony = &missing;
    ASSERT_TRUE(program.start());
    EXPECT_EQ(program.boxTexts(), QStringList{ui::text(6103)});
    program.exit();
}

TEST_F(TelephonyStart, WithoutModemsTheStartIsQuietAndThePhoneDeviceComesBackAtExit) {
    program.writeWindowsFile("Quillmar.ini", "[Connection]\nPhoneDevice=3\n");
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.boxTexts().isEmpty());
    EXPECT_EQ(CTelephonySettings::GetPhoneDevice(), 3u);
    CTelephonySettings::SetPhoneDevice(2);
    program.exit();
    EXPECT_EQ(ini::File(program.windowsFile("Quillmar.ini")).read("Connection", "PhoneDevice"), "2");
}

}  // namespace
