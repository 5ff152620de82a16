// Modem connections: the telephony services over the provider and the fake
// modem, the telephony settings with what applying them configures, and a
// call through the communication server to the station simulator.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "CommTestSupport.h"
#include "comm/CommunicationServer.h"
#include "comm/SinglePortManager.h"
#include "comm/TelephonyAPI.h"
#include "comm/TelephonySettings.h"
#include "comm/TransactionServer.h"
#include "config/ConfigStorage.h"
#include "fixtures/fakecomm/FakeCommServer.h"
#include "fixtures/station/StationProcess.h"
#include "fixtures/telephony/ModemLine.h"
#include "platform/ini/IniFile.h"
#include "platform/os/LittleEndian.h"
#include "platform/strings/StringTable.h"
#include "platform/telephony/DeviceConfig.h"
#include "platform/telephony/QueuedEvents.h"
#include "port/KZTapiShim.h"
#include "port/KZTapiWrapper.h"

namespace {

using commtest::eventually;
using namespace std::chrono_literals;

// The provider's events on this thread's event loop, as in the program.
class QtEvents {
public:
    QtEvents() { m_events.open(); }
    // The returned function captures `this`, so the object must stay where it is and outlive
    // whoever holds the function, here the modem line's provider.
    std::function<void(std::function<void()>)> poster() {
        return [this](std::function<void()> event) { m_events.post(std::move(event)); };
    }

private:
    tel::QueuedEvents m_events;
};

// A provider that counts configuration reads and can hide the voice bearer
// mode of one device.
class CountingProvider : public tel::Provider {
public:
    using tel::Provider::Provider;
    // The counter rises before the call is forwarded, so a read that fails counts as well. The
    // cache test relies on this number to tell a real read from a cached answer.
    int32_t lineGetDevConfig(uint32_t device, tel::VARSTRING* config, const char* deviceClass) override {
        ++configReads;
        return tel::Provider::lineGetDevConfig(device, config, deviceClass);
    }
    int32_t lineGetDevCaps(tel::HLineApp app, uint32_t device, uint32_t version, uint32_t extVersion,
                           tel::LINEDEVCAPS* caps) override {
        // The real provider fills the structure first and the bearer modes are cleared afterwards.
        // In the other order the base call would overwrite the zero. A failed result leaves the
        // structure as the base call left it.
        const int32_t result = tel::Provider::lineGetDevCaps(app, device, version, extVersion, caps);
        if (result == 0 && device == dataOnlyDevice)
            caps->dwBearerModes = 0;
        return result;
    }
    int configReads = 0;
    // The default 0xFFFF matches none of the devices in these tests, so nothing is hidden until a
    // test sets a device number.
    uint32_t dataOnlyDevice = 0xFFFF;
};

fixtures::ModemLineSetup lineSetup(QtEvents& events, const std::string& answer = "CONNECT 9600") {
    fixtures::ModemLineSetup setup;
    // The fake modem answers this number with the given text, which by default reports a
    // connection. Tests of other outcomes add numbers of their own.
    setup.modem.numbers["123456"] = answer;
    // This timeout comes back in the device configuration: the speed test below expects
    // `connectTimeoutS` to be 2 because of this key.
    setup.deviceKeys = "ConnectTimeout=2\n";
    setup.post = events.poster();
    return setup;
}

// Built before the modem line, whose provider posts to them.
struct WithEvents {
    // Being in the first base class, the queue is destroyed after `line`, so the pointer captured
    // by `poster()` stays valid until the provider is gone.
    QtEvents qtEvents;
};

// The server over the modem line's provider (or another one).
class TelephonyTest : public WithEvents, public testing::Test {
protected:
    // Derived fixtures hand in their own modem setup here, as `TelephoneCall` does with its
    // station and its busy number.
    explicit TelephonyTest(fixtures::ModemLineSetup setup) : line(std::move(setup)) {}
    TelephonyTest() : TelephonyTest(lineSetup(qtEvents)) {}

    void SetUp() override { ASSERT_TRUE(line.started()) << line.error(); }
    void TearDown() override {
        // The server holds plain pointers to the provider and the alerts, so it goes first, while
        // both still exist. The line application is one instance for the whole process and is
        // therefore shut down after each test instead of being carried into the next.
        server.reset();
        KZTapiLineApp::instance().shutdown();
    }

    // On the line's provider, or on one of the test's own.
    void startServer(std::unique_ptr<tel::Provider> provider = nullptr) {
        // The provider is stored in the fixture before its pointer is taken below. The server gets
        // just the pointer, so the fixture has to keep the object alive.
        ownProvider = std::move(provider);
        // The chosen phone device is static and survives the server of an earlier test. Without
        // this reset a test could start with a device that its own modem list lacks.
        CTelephonySettings::SetPhoneDevice(CTelephonySettings::kNoDevice);
        CommServerSetup setup;
        setup.alerts = &alerts;
        setup.runTimer = false;
        setup.conversionDirectory = line.windowsDir().path();
        setup.telephony = ownProvider ? ownProvider.get() : &line.provider();
        server = std::make_unique<CCommunicationServer>(std::move(setup));
    }
    CSinglePortManager& ports() { return *server->GetPortManager(); }
    CTelephonyAPI& services() { return *ports().GetTelephonyAPI(); }
    CTelephonySettings& settings() { return *ports().GetTelephonySettings(); }

    std::vector<uint8_t> deviceConfig(uint32_t device) {
        // The buffer is read through a VARSTRING header, hence the alignment. Header and
        // configuration share the 256 bytes, and `dwTotalSize` tells the provider how much room
        // there is.
        alignas(tel::VARSTRING) uint8_t block[256] = {};
        auto* config = reinterpret_cast<tel::VARSTRING*>(block);
        config->dwTotalSize = sizeof block;
        // This asks the modem line's provider, so the result means nothing for a test that started
        // the server on a provider of its own. A fatal assertion cannot be used here, because it
        // returns no value and the method must return one.
        EXPECT_EQ(line.provider().lineGetDevConfig(device, config, tel::kDataModemClass), 0);
        return std::vector<uint8_t>(block + config->dwStringOffset, block + config->dwStringOffset + config->dwStringSize);
    }

    // Members are destroyed in reverse order: the server first, then a test's own provider, the
    // alerts and finally the line. Moving `server` up would leave it with pointers to destroyed
    // objects during destruction.
    fixtures::ModemLine line;
    fixtures::RecordingAlerts alerts;
    std::unique_ptr<tel::Provider> ownProvider;
    std::unique_ptr<CCommunicationServer> server;
};

// A provider built from this reads the same directory as the modem line, so a test can describe
// its devices by writing the ini file there. The device keys and the event poster of `lineSetup`
// are not carried over.
tel::ProviderSetup providerSetup(const fixtures::ModemLine& line) {
    tel::ProviderSetup setup;
    setup.windowsDirectory = line.windowsDir().path();
    return setup;
}

// ---- Services ----------------------------------------------------------------

TEST_F(TelephonyTest, OnlyDevicesThatCanPlaceADataCallNowAreListed) {
    // Four sections lead to two devices. Device 1 names a port that does not exist, device 2 loses
    // its bearer modes through the counting provider, and number 3 has no section at all. Devices
    // 0 and 4 remain.
    const std::string fake = line.modem().slavePath();
    line.windowsDir().write("QMModems.ini", "[Device0]\nName=Fake Modem\nPort=" + fake +
                                                "\n[Device1]\nName=Unplugged\nPort=/nonexistent/ttyUSB9\n"
                                                "[Device2]\nName=Data Only\nPort=" + fake +
                                                "\n[Device4]\nName=Second Fake\nPort=" + fake + "\n");
    auto provider = std::make_unique<CountingProvider>(providerSetup(line));
    provider->dataOnlyDevice = 2;
    startServer(std::move(provider));
    std::vector<CDeviceCapabilities> devices;
    ASSERT_TRUE(services().GetDeviceList(devices));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].GetDeviceID(), 0u);
    EXPECT_EQ(devices[0].GetLineName(), "Fake Modem");
    EXPECT_EQ(devices[0].GetAPIVersion(), tel::kApiVersion20);
    // The second entry keeps number 4 from its section name. A device ID is therefore not a
    // position in the list, and code must not index the list with it.
    EXPECT_EQ(devices[1].GetDeviceID(), 4u);
    EXPECT_EQ(services().GetDefaultDevice().GetDeviceID(), 0u);
    // `startServer` had set this to `kNoDevice`. The test never chooses a device, so the first
    // usable one was taken over as the default.
    EXPECT_EQ(CTelephonySettings::GetPhoneDevice(), 0u);
}

TEST_F(TelephonyTest, CountriesLocationsAndTranslatedNumbers) {
    startServer();
    std::vector<CCountryCodeInfo> countries;
    ASSERT_TRUE(services().GetCountryList(countries));
    const auto germany = std::find_if(countries.begin(), countries.end(),
                                      [](const CCountryCodeInfo& c) { return c.GetCountryID() == 49; });
    ASSERT_NE(germany, countries.end());
    EXPECT_EQ(germany->GetDisplayText(), "Germany (49)");

    const CLocationInfo here = services().GetCurrentLocation();
    EXPECT_EQ(here.GetName(), "Office");
    EXPECT_EQ(here.GetCityCode(), "30");
    EXPECT_EQ(here.GetCountryID(), 49u);

    // The location is country 49, city 30. The number lies in the same country but in city 89, so
    // the country code is dropped and a 0 is put before the city code: 0, 89 and 123456 give
    // "089123456".
    const CLineAddress local = services().TranslateAddress(0, "+49 (89) 123456");
    ASSERT_TRUE(local.IsValid());
    EXPECT_EQ(local.GetDialableString(), "089123456");
    // Three kinds of refusal: no text, a plus sign without a country code, and a character that
    // does not belong in a number. A refused address has an empty dialable string, so no part of
    // the input can reach the modem through it.
    for (const char* invalid : {"", "+ (30) 1", "12;ATH"}) {
        const CLineAddress refused = services().TranslateAddress(0, invalid);
        EXPECT_FALSE(refused.IsValid()) << invalid;
        EXPECT_EQ(refused.GetDialableString(), "") << invalid;
    }
}

TEST_F(TelephonyTest, TheDeviceConfigurationIsCachedPerDevice) {
    line.windowsDir().write("QMModems.ini", fixtures::ModemLine::modemListText(line.modem().slavePath(), {}) +
                                                "[Device1]\nName=Other\nPort=" + line.modem().slavePath() + "\n");
    auto counting = std::make_unique<CountingProvider>(providerSetup(line));
    // The reference is taken before the pointer is moved into the fixture. It stays valid because
    // `ownProvider` keeps the same object until the fixture is destroyed.
    CountingProvider& provider = *counting;
    startServer(std::move(counting));
    // Device 1 is read first so that the later read of device 0 must go to the provider again. A
    // cache that ignored the device number would fail the comparison below.
    ASSERT_TRUE(services().GetDevConfig(1));
    const int firstOfDevice1 = provider.configReads;
    ASSERT_TRUE(services().GetDevConfig(0));
    const int firstOfDevice0 = provider.configReads;
    EXPECT_GT(firstOfDevice0, firstOfDevice1);
    ASSERT_TRUE(services().GetDevConfig(0));
    // The counter is compared with its earlier value and not with a fixed number, so the test does
    // not care how many provider calls one read takes.
    EXPECT_EQ(provider.configReads, firstOfDevice0);
    tel::LineConfig fromKeys;
    fromKeys.speed = 57600;
    // The cached bytes belong to device 0, the last one asked for. Apart from the speed they equal
    // a default configuration.
    EXPECT_EQ(services().GetCachedDevConfig(), tel::encodeDeviceConfig(fromKeys));
}

TEST_F(TelephonyTest, TheMaximumSpeedIsPatchedIntoAModemConfigurationOnly) {
    startServer();
    ASSERT_TRUE(services().SetMaximumSpeed(0, 19200));
    tel::LineConfig expected;  // the keys' configuration with the new speed
    expected.speed = 19200;
    // The 2 comes from the device keys in `lineSetup`. Comparing the whole encoded block shows
    // that the patch changed the speed and left the other values alone.
    expected.connectTimeoutS = 2;
    EXPECT_EQ(deviceConfig(0), tel::encodeDeviceConfig(expected));

    // Another layout goes back as it was.
    const std::vector<uint8_t> foreign = {16, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
    // This goes straight to the provider and past the cache in `services()`, which still holds the
    // configuration read for the first speed change.
    ASSERT_EQ(line.provider().lineSetDevConfig(0, foreign.data(), static_cast<uint32_t>(foreign.size()),
                                               tel::kDataModemClass),
              0);
    // With the old cache the modem layout would be patched and written back over the foreign
    // bytes. A new object has to read the device and so meets the foreign layout.
    CTelephonyAPI fresh(line.provider(), 0, tel::kApiVersion14, 1);  // a cache of its own
    // An unknown layout is no failure: the call returns true and the 32 bytes are still the same
    // afterwards.
    EXPECT_TRUE(fresh.SetMaximumSpeed(0, 19200));
    EXPECT_EQ(deviceConfig(0), foreign);
}

TEST_F(TelephonyTest, AConfigurationEditedInTheDialogIsWrittenBackAsEdited) {
    tel::ProviderSetup setup = providerSetup(line);
    // This function stands in for the dialog. It gets the encoded configuration, changes it in
    // place and returns true as if the user had accepted.
    setup.configDialog = [](QWidget*, const tel::ModemDevice&, std::vector<uint8_t>& config) {
        tel::LineConfig edited = *tel::decodeDeviceConfig(config);
        edited.speed = 38400;
        config = tel::encodeDeviceConfig(edited);
        return true;
    };
    startServer(std::make_unique<tel::Provider>(setup));
    // The edit went to the test's own provider, so the result is read from that one.
    // `deviceConfig()` would ask the modem line's provider and miss it.
    tel::Provider& provider = *ownProvider;
    ASSERT_TRUE(services().ConfigDialogEdit(0, nullptr));
    alignas(tel::VARSTRING) uint8_t block[256] = {};
    auto* config = reinterpret_cast<tel::VARSTRING*>(block);
    config->dwTotalSize = sizeof block;
    ASSERT_EQ(provider.lineGetDevConfig(0, config, tel::kDataModemClass), 0);
    EXPECT_EQ(tel::decodeDeviceConfig({block + config->dwStringOffset, config->dwStringSize})->speed, 38400u);
}

TEST(LineCallParams, CarryTheDisplayableAddressAfterTheirHeader) {
    CLineCallParams params("089123456", "+49 (89) 123456");
    params.SetMinRate(300);
    params.SetMaxRate(19200);
    const std::vector<uint8_t>& block = params.GetBlock();
    // The header takes 112 bytes, the dialable number 9, the canonical number 15, and each text
    // ends with a zero byte: 112 + 9 + 15 + 2 = 138.
    ASSERT_EQ(block.size(), 112u + 9 + 15 + 2);
    tel::LINECALLPARAMS header{};
    // Copying into a real structure avoids reading the byte vector through a pointer of another
    // type, for which its alignment need not fit.
    std::memcpy(&header, block.data(), sizeof header);
    EXPECT_EQ(header.dwTotalSize, block.size());
    EXPECT_EQ(header.dwBearerMode, tel::LINEBEARERMODE_VOICE);
    EXPECT_EQ(header.dwMediaMode, tel::LINEMEDIAMODE_DATAMODEM);
    EXPECT_EQ(header.dwCallParamFlags, tel::LINECALLPARAMFLAGS_IDLE);
    EXPECT_EQ(header.dwAddressMode, tel::LINEADDRESSMODE_ADDRESSID);
    EXPECT_EQ(header.dwMinRate, 300u);
    EXPECT_EQ(header.dwDisplayableAddressOffset, 112u);
    // The size counts the terminating zero: 9 characters and 1 make 10. The second text therefore
    // has the 16 bytes from offset 122 to the end.
    EXPECT_EQ(header.dwDisplayableAddressSize, 10u);
    EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 112), "089123456");
    // The bytes alone are enough to rebuild the parameters. The port configuration depends on
    // this, as it carries the call parameters as a plain block.
    EXPECT_EQ(CLineCallParams::CopyOf(block.data(), block.size()).GetMaxRate(), 19200u);
}

// ---- Settings ----------------------------------------------------------------

TEST(TelephonySettings, CanonicalNumbersAndSpeedEntries) {
    const std::vector<CCountryCodeInfo> countries = {{1, 1, "United States of America"}, {49, 49, "Germany"}};
    EXPECT_EQ(CTelephonySettings::CanonicalNumber(countries, 49, "30", "123456", true), "+49 (30) 123456");
    EXPECT_EQ(CTelephonySettings::CanonicalNumber(countries, 49, "30", "123456", false), "123456");
    // Country 77 is not in the list, so its code stays empty and the number starts with "+ (".
    // `TranslateAddress` refuses that form, so it is never dialled.
    EXPECT_EQ(CTelephonySettings::CanonicalNumber(countries, 77, "30", "123456", true), "+ (30) 123456");

    // Each pair is a speed and what is left of it after the way to an index and back. 56000 moves
    // up to the next entry, 57600, and 0 to the lowest, 110. 230400 lies above the table and falls
    // back to 9600, not to the highest entry.
    const std::pair<int32_t, int32_t> shown[] = {{110, 110}, {56000, 57600}, {115200, 115200}, {230400, 9600}, {0, 110}};
    for (const auto& [speed, entry] : shown)
        EXPECT_EQ(CTelephonySettings::IndexToSpeed(CTelephonySettings::SpeedToIndex(speed)), entry) << speed;
    EXPECT_EQ(CTelephonySettings::IndexToSpeed(12), 115200);
    // A negative index, such as a list without a selection gives, yields 115200. Note that an
    // unknown speed falls back to a different value, 9600.
    EXPECT_EQ(CTelephonySettings::IndexToSpeed(-1), 115200);
}

TEST_F(TelephonyTest, ASectionWithoutTheKeysKeepsTheLocationsDefaults) {
    startServer();
    // Before anything is loaded, the country and area code already come from the current location.
    EXPECT_EQ(settings().GetCountryID(), 49u);
    EXPECT_EQ(settings().GetAreaCode(), "30");
    CConfigStorage storage(line.windowsDir().path(), "Quillmar.ini");
    line.windowsDir().write("Quillmar.ini", "[Telephony]\nPhoneNumber=123456\n");
    CConfigSection section(&storage, "Telephony", &settings());
    ASSERT_TRUE(section.Load());
    EXPECT_EQ(settings().GetCountryID(), 49u);
    EXPECT_EQ(settings().GetAreaCode(), "30");
    EXPECT_EQ(settings().GetPhoneNumber(), "123456");
    EXPECT_TRUE(settings().GetUsePrimaryCodes());
    EXPECT_EQ(settings().GetMaximumSpeed(), 9600);
    // Loading goes through the same object that tracks edits, yet it must not count as an edit.
    EXPECT_FALSE(settings().IsModified());

    settings().SetMaximumSpeed(19200);
    ASSERT_TRUE(section.Save());
    const ini::File file(line.windowsDir().file("Quillmar.ini"));
    // Saving writes the full set of keys although the section held just the phone number before.
    // The country taken from the location thus becomes a stored value.
    EXPECT_EQ(file.keyNames("Telephony"), (std::vector<std::string>{"PhoneNumber", "Description", "CountryID",
                                                                    "AreaCode", "UsePrimaryCodes", "MaximumSpeed"}));
    EXPECT_EQ(file.read("Telephony", "MaximumSpeed"), "19200");
    EXPECT_EQ(file.read("Telephony", "CountryID"), "49");
}

TEST_F(TelephonyTest, ApplyDialsTheTranslatedNumberWithTheSpeedInCallAndDevice) {
    startServer();
    // The same country and area as the location, so the canonical number shrinks to the bare
    // "123456" when it is translated for dialling.
    settings().SetCountryID(49);
    settings().SetAreaCode("30");
    settings().SetPhoneNumber("123456");
    settings().SetMaximumSpeed(19200);
    EXPECT_EQ(settings().GetCanonicalNumber(), "+49 (30) 123456");
    EXPECT_EQ(settings().GetDialableNumber(), "123456");
    ASSERT_TRUE(settings().Apply());
    EXPECT_FALSE(settings().IsModified());
    EXPECT_EQ(ports().GetPortType(), PortType::Telephony);
    EXPECT_EQ(ports().GetCurrentSettings(), &settings());
    EXPECT_EQ(ports().GetConnectionText(), "123456");
    // The speed has to arrive in two places: here in the stored device configuration, and further
    // down as the maximum rate in the call parameters.
    EXPECT_EQ(os::readLE32(&deviceConfig(0)[tel::devconfig::kBaudRateOffset]), 19200u);

    // `Apply` returns before the modem has answered, so the status is polled. If it never
    // connects, the first recorded alert is printed as the likely reason.
    ASSERT_TRUE(eventually([this] { return server->GetConnectionStatus() == ConnectionStatus::Connected; }))
        << (alerts.messages.empty() ? "" : alerts.messages.front());
    const KZPortCfg active = ports().GetPort()->cfg();
    EXPECT_EQ(active.getName(), "tapi");
    EXPECT_EQ(active.dialAddress, "123456");
    EXPECT_EQ(active.lineDeviceId, 0u);
    EXPECT_EQ(active.apiVersion, tel::kApiVersion20);
    EXPECT_EQ(CLineCallParams::CopyOf(active.getCallParams().data(), active.getCallParams().size()).GetMaxRate(),
              19200u);
    // The edit is not applied. `Retrieve` must replace it with the value of the active port, so
    // 9600 turns back into 19200.
    settings().SetMaximumSpeed(9600);
    ASSERT_TRUE(settings().Retrieve());
    EXPECT_EQ(settings().GetMaximumSpeed(), 19200);
    EXPECT_TRUE(line.modem().waitForEvent("command ATDT123456"));
}

TEST_F(TelephonyTest, WithoutAPhoneDeviceNothingIsConfigured) {
    line.windowsDir().write("QMModems.ini", "");
    startServer();
    // A provider without modems still counts as available telephony. What is missing is a device,
    // and so `Apply` fails and there is nothing to translate the number with.
    EXPECT_TRUE(ports().IsTelephonyAvailable());
    EXPECT_EQ(CTelephonySettings::GetPhoneDevice(), CTelephonySettings::kNoDevice);
    settings().SetPhoneNumber("123456");
    EXPECT_FALSE(settings().Apply());
    EXPECT_EQ(ports().GetPortType(), PortType::None);
    EXPECT_EQ(settings().GetDialableNumber(), "");
}

TEST(TelephonyWithoutProvider, IsUnavailableAndLeavesEveryNumberEmpty) {
    // Declared before the server, because the server keeps a pointer to it and must be destroyed
    // first.
    KZTapiShim missing("/nonexistent/libquillmar-tel.so");
    CTelephonySettings::SetPhoneDevice(CTelephonySettings::kNoDevice);
    CommServerSetup setup;
    setup.runTimer = false;
    setup.telephony = &missing;
    CCommunicationServer server(std::move(setup));
    CSinglePortManager& ports = *server.GetPortManager();
    EXPECT_FALSE(ports.IsTelephonyAvailable());
    CTelephonySettings& settings = *ports.GetTelephonySettings();
    EXPECT_EQ(settings.GetCountryID(), 0u);
    EXPECT_EQ(settings.GetAreaCode(), "");
    settings.SetPhoneNumber("123456");
    EXPECT_EQ(settings.GetCanonicalNumber(), "");
    EXPECT_EQ(settings.GetDialableNumber(), "");
    EXPECT_FALSE(settings.Apply());
    EXPECT_FALSE(settings.Retrieve());
    std::vector<CDeviceCapabilities> devices;
    // The telephony object exists even without a provider. Callers get false from its methods and
    // need no check for null.
    EXPECT_FALSE(ports.GetTelephonyAPI()->GetDeviceList(devices));
    // This test has no fixture whose `TearDown` would do it, so the shared line application is
    // shut down by hand.
    KZTapiLineApp::instance().shutdown();
}

// ---- Calls through the server --------------------------------------------------

// Started before the modem line, which bridges its calls to it.
struct WithStation {
    fixtures::StationProcess station;
};

// The order of the base classes matters: `callSetup` reads the station's port while
// `TelephonyTest` is being constructed, so the station must already exist. It also outlives the
// modem line that connects to it.
class TelephoneCall : public WithStation, public TelephonyTest {
protected:
    TelephoneCall() : TelephonyTest(callSetup(qtEvents, station)) {}

    static fixtures::ModemLineSetup callSetup(QtEvents& events, const fixtures::StationProcess& station) {
        fixtures::ModemLineSetup setup = lineSetup(events);
        setup.modem.numbers["5550000"] = "BUSY";
        setup.modem.station = "127.0.0.1:" + std::to_string(station.port());
        return setup;
    }
    // A failed assertion in here leaves this method but not the calling test, which then fails on
    // its own expectations.
    void dial(const std::string& number) {
        ASSERT_TRUE(station.started()) << station.error();
        startServer();
        // The number is passed on as typed, without country and area code, so it matches the fake
        // modem's table exactly.
        settings().SetUsePrimaryCodes(false);
        settings().SetPhoneNumber(number);
        ASSERT_TRUE(settings().Apply());
    }
    bool connected() {
        return eventually([this] { return server->GetConnectionStatus() == ConnectionStatus::Connected; });
    }
    bool disconnected() {
        return eventually([this] { return server->GetConnectionStatus() == ConnectionStatus::Disconnected; });
    }
};

TEST_F(TelephoneCall, AStatementReachesTheStationThroughTheModem) {
    dial("123456");
    ASSERT_TRUE(connected()) << (alerts.messages.empty() ? "" : alerts.messages.front());
    commtest::RecordingClient client(server->GetTransferTransactionServer());
    ASSERT_TRUE(client.Register());
    ASSERT_TRUE(eventually([&] { return client.HasPort(); }));
    // Removes "started", which came with the port, so that the log below holds nothing but the
    // statement.
    client.log.clear();
    // An empty line sends a bare carriage return. The station answers with its prompt, reported as
    // the line "12> ", then the empty last line and the successful end.
    ASSERT_TRUE(client.SendLine(""));
    ASSERT_TRUE(eventually([&] { return client.finished(); }));
    EXPECT_EQ(client.log, (commtest::Log{"sent", "line:12> ", "line:", "done:1"}));
    client.Unregister();

    server->Disconnect();
    EXPECT_TRUE(disconnected());
    EXPECT_TRUE(line.modem().waitForEvent("hang-up ATH"));
    // A disconnection that was asked for raises no message, unlike the busy number in the next
    // test.
    EXPECT_TRUE(alerts.messages.empty());
}

TEST_F(TelephoneCall, ABusyNumberIsToldWithItsReason) {
    dial("5550000");
    ASSERT_TRUE(eventually([this] { return !alerts.messages.empty(); }));
    EXPECT_EQ(alerts.messages.front(),
              strings::format(6101, 6, std::string("the remote user's station is busy")));
    EXPECT_TRUE(disconnected());
    EXPECT_EQ(ports().GetPortType(), PortType::None);
}

TEST_F(TelephoneCall, ACarrierLostDuringTheCallEndsTheConnection) {
    dial("123456");
    ASSERT_TRUE(connected());
    // The loss starts at the modem and not with a call to the server, yet it must end in the same
    // state: disconnected and without a port type.
    line.modem().dropCarrier();
    EXPECT_TRUE(disconnected());
    EXPECT_EQ(ports().GetPortType(), PortType::None);
}

}  // namespace
