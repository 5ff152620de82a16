// The provider as the program meets it: the module loaded by its path, its
// events on the event loop of the thread that initialised it, and its dialogs.

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fixtures/telephony/ModemLine.h"
#include "fixtures/ui/UiTesting.h"
#include "platform/telephony/ProviderDialogs.h"
#include "port/KZTapiShim.h"

namespace {

using namespace std::chrono_literals;

// One callback as it arrived. The thread id is taken inside the callback, so the test can tell
// whether the event came on the thread that called lineInitialize.
struct Delivery {
    uint32_t message;
    uintptr_t param1;
    uintptr_t param2;
    std::thread::id thread;
};
// A global, because the provider's callback is a plain function and has no object to write to.
std::vector<Delivery> g_delivered;

// Keeps the message and its first two parameters. The device, the callback instance and the third
// parameter are dropped, as the test opens a single device.
void deliver(uint32_t, uint32_t message, uintptr_t, uintptr_t param1, uintptr_t param2, uintptr_t) {
    g_delivered.push_back({message, param1, param2, std::this_thread::get_id()});
}

// Sleeping without running the event loop is the heart of this test: the modem has already
// answered, yet nothing may arrive until processEvents runs. That shows the events are queued for
// the loop and not called from the worker or from inside an API call.
TEST(ProviderModule, EventsRunOnTheInitialisingThreadsLoopNeverInsideACall) {
    uitest::ensureApplication();
    fixtures::ModemLineSetup setup;
    setup.modem.numbers["5551234"] = "BUSY";
    // The fixture writes no modem list here. The test writes it itself once the slave path is
    // known, then points the module at that directory through the environment, which has to happen
    // before lineInitialize looks for devices.
    setup.writeModemList = false;
    fixtures::ModemLine line(setup);
    ASSERT_TRUE(line.started()) << line.error();
    line.windowsDir().write("QMModems.ini", fixtures::ModemLine::modemListText(line.modem().slavePath(), setup));
    fixtures::ScopedEnv windows("QUILLMAR_WINDOWS_DIR", line.windowsDir().path());

    KZTapiShim module(QM_PROVIDER_FILE);
    tel::HLineApp app = 0;
    uint32_t devices = 0;
    ASSERT_EQ(module.lineInitialize(&app, nullptr, deliver, "Quillmar", &devices), 0);
    EXPECT_EQ(devices, 1u);
    tel::HLine lineHandle = 0;
    ASSERT_EQ(module.lineOpen(app, 0, &lineHandle, tel::kApiVersion20, 0, 0, tel::LINECALLPRIVILEGE_NONE,
                              tel::LINEMEDIAMODE_DATAMODEM, nullptr),
              0);
    tel::HCall call = 0;
    // Whatever came before the call is dropped, so that index 0 below is the reply to
    // lineMakeCall.
    g_delivered.clear();
    ASSERT_GT(module.lineMakeCall(lineHandle, &call, "5551234", 0, nullptr), 0);
    ASSERT_TRUE(line.modem().waitForEvent("answer BUSY"));
    std::this_thread::sleep_for(100ms);  // the worker has queued its events by now
    EXPECT_TRUE(g_delivered.empty());
    // Four deliveries are the least a busy call gives: the reply, dial tone, dialling and
    // disconnected. The deadline keeps a lost event from hanging the test; the size check after
    // the loop then reports it.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (g_delivered.size() < 4 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();
    ASSERT_GE(g_delivered.size(), 4u);
    EXPECT_EQ(g_delivered[0].message, tel::LINE_REPLY);
    EXPECT_EQ(g_delivered.back().message, tel::LINE_CALLSTATE);
    EXPECT_EQ(g_delivered.back().param1, tel::LINECALLSTATE_DISCONNECTED);
    EXPECT_EQ(g_delivered.back().param2, tel::LINEDISCONNECTMODE_BUSY);
    for (const Delivery& d : g_delivered)
        EXPECT_EQ(d.thread, std::this_thread::get_id());
    EXPECT_EQ(module.lineClose(lineHandle), 0);
    EXPECT_EQ(module.lineShutdown(app), 0);
}

class ProviderDialogs : public ::testing::Test, public uitest::WithApplication {};

// One location with id 1, which is also the current one. No long-distance prefix is set here.
tel::DialingLocations office() {
    tel::Location here;
    here.id = 1;
    here.name = "Office";
    here.countryId = 49;
    here.areaCode = "30";
    return {{here}, 1};
}

// The preview follows each keystroke. From area 30 the number needs the 0 and the area code:
// 089123456. The outside line "0," goes in front of that. Once the location's own area code is 89
// the call is local, and 0,123456 remains.
TEST_F(ProviderDialogs, DialingPropertiesShowWhatTheNumberBecomesAndKeepTheEdits) {
    tel::DialingPropertiesDialog dialog(nullptr, "+49 (89) 123456", office());
    EXPECT_EQ(dialog.preview()->text(), "Number to dial: 089123456");
    QTest::keyClicks(dialog.outsideLineEdit(), "0,");
    EXPECT_EQ(dialog.preview()->text(), "Number to dial: 0,089123456");
    dialog.areaCodeEdit()->selectAll();
    QTest::keyClicks(dialog.areaCodeEdit(), "89");
    EXPECT_EQ(dialog.preview()->text(), "Number to dial: 0,123456");

    // The new location gets id 2 and becomes current at once, so removeLocation takes away that
    // one and not the edited office, and id 1 is current again.
    dialog.addLocation();
    EXPECT_EQ(dialog.locationCombo()->count(), 2);
    EXPECT_EQ(dialog.locations().current, 2u);
    dialog.removeLocation();
    dialog.accept();
    ASSERT_EQ(dialog.locations().locations.size(), 1u);
    const tel::Location& kept = dialog.locations().locations.front();
    EXPECT_EQ(kept.outsideLine, "0,");
    EXPECT_EQ(kept.areaCode, "89");
    EXPECT_EQ(dialog.locations().current, 1u);
}

TEST_F(ProviderDialogs, ModemPropertiesEditTheConfigurationTheyWereGiven) {
    tel::ModemDevice modem;
    modem.name = "Fake Modem";
    modem.line.speed = 57600;
    tel::LineConfig stored;
    // A marker for the modem's top speed and not a rate of its own: the dialog shows it with the
    // 57600 of the modem's line in brackets.
    stored.speed = tel::devconfig::kHighestSpeed;
    stored.connectTimeoutS = 30;
    tel::ModemPropertiesDialog dialog(nullptr, modem, tel::encodeDeviceConfig(stored));
    EXPECT_EQ(dialog.speedCombo()->currentText(), "Highest (57600)");
    EXPECT_EQ(dialog.timeoutSpin()->value(), 30);
    // Opening the dialog must not change anything: before the first edit the configuration reads
    // back equal to the one passed in, marker included.
    EXPECT_EQ(tel::decodeDeviceConfig(dialog.config()), stored);
    dialog.speedCombo()->setCurrentIndex(dialog.speedCombo()->findText("19200"));
    dialog.timeoutSpin()->setValue(45);
    const std::optional<tel::LineConfig> edited = tel::decodeDeviceConfig(dialog.config());
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->speed, 19200u);
    EXPECT_EQ(edited->connectTimeoutS, 45u);

    // A configuration of another layout starts from the modem's own line.
    tel::ModemPropertiesDialog foreign(nullptr, modem, {1, 2, 3});
    EXPECT_EQ(foreign.speedCombo()->currentText(), "57600");
}

}  // namespace
