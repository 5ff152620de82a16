// The port manager: how each report of the port becomes messages, and its
// port on the scripted fake device (threads and all).

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CommTestSupport.h"
#include "comm/CommClient.h"
#include "comm/CommunicationServer.h"
#include "comm/SinglePortManager.h"
#include "comm/TCPIPSettings.h"
#include "fixtures/fakecomm/FakeCommServer.h"
#include "fixtures/fakewrapper/FakeClock.h"
#include "fixtures/fakewrapper/FakeDevice.h"
#include "port/KZErrors.h"
#include "port/KZPortStatus.h"

namespace {

using commtest::eventually;

namespace Bit = KZStatusBit;
using Messages = std::vector<std::string>;

std::string describe(const CCommMessage& message) {
    if (auto* status = dynamic_cast<const CCommStatusChanged*>(&message))
        return "status" + std::to_string(status->GetStatus());
    if (auto* error = dynamic_cast<const CCommError*>(&message))
        return "error" + std::to_string(static_cast<int>(error->GetKind())) + ":" + std::to_string(error->GetErrNo());
    if (auto* chars = dynamic_cast<const CCharsReceived*>(&message))
        return "chars" + std::to_string(chars->GetData().size());
    if (auto* dialing = dynamic_cast<const CDialingProgress*>(&message))
        return "dialing" + std::to_string(static_cast<int>(dialing->GetState()));
    return "kind" + std::to_string(static_cast<int>(message.GetKind()));
}

struct ReportCase {
    const char* name;
    uint32_t bits;
    uint32_t changed;
    std::function<void(KZPortStatus&)> errors;
    Messages messages;
    bool ready = false;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class TranslateTest : public testing::TestWithParam<ReportCase> {};

TEST_P(TranslateTest, PostsTheMessagesInOrder) {
    const ReportCase& c = GetParam();
    CSinglePortManager manager(nullptr);
    KZPortStatus status;
    status.bits = c.bits;
    status.receivedCount = 3;
    status.connection = 7;
    if (c.errors)
        c.errors(status);
    CSinglePortManager::Report report = manager.Translate(status, c.changed);
    Messages messages;
    for (const auto& message : report.messages) {
        messages.push_back(describe(*message));
        // Statuses and errors name the connection they belong to.
        if (auto* changed = dynamic_cast<const CCommStatusChanged*>(message.get())) {
            EXPECT_EQ(changed->GetConnection(), 7u);
        }
        if (auto* error = dynamic_cast<const CCommError*>(message.get())) {
            EXPECT_EQ(error->GetConnection(), 7u);
        }
    }
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(report.becameReady, c.ready);
}

constexpr uint32_t kAllReady = Bit::CfgPresent | Bit::CfgValid | Bit::DeviceExists | Bit::Connected | Bit::Open | Bit::Ready;
auto txFailed = [](KZPortStatus& s) { s.txError = kzError(KZErr::Timeout); };
auto rxFailed = [](KZPortStatus& s) { s.rxError = brokenPipeError(); };

INSTANTIATE_TEST_SUITE_P(
    Reports, TranslateTest,
    testing::Values(
        ReportCase{"TransmitDone", Bit::TxDone, Bit::TxDone, nullptr, {"kind10"}},
        ReportCase{"FailedTransmitIsOneError", Bit::TxDone | Bit::TxError, Bit::TxDone | Bit::TxError, txFailed,
                   {"error12:1"}},
        ReportCase{"TransmitErrorAlone", Bit::TxError, Bit::TxError, txFailed, {"error12:1"}},
        ReportCase{"ReceiveDone", Bit::RxDone, Bit::RxDone, nullptr, {"chars3"}},
        ReportCase{"ReceiveFailed", Bit::RxDone, Bit::RxDone, rxFailed, {"error9:109"}},
        ReportCase{"Ticks", Bit::RxTimeout | Bit::Idle, Bit::RxTimeout | Bit::Idle, nullptr, {"kind8", "kind1"}},
        ReportCase{"CharactersLost", Bit::CharsLost, Bit::CharsLost, nullptr, {"error13:0"}},
        ReportCase{"LevelUnchangedPostsNothing", Bit::TxError | Bit::CharsLost, 0, txFailed, {}},
        ReportCase{"ConfigurationRises", Bit::CfgPresent | Bit::CfgValid | Bit::DeviceExists,
                   Bit::CfgPresent | Bit::CfgValid | Bit::DeviceExists, nullptr, {"status3", "status3", "status3"}},
        ReportCase{"AllRise", kAllReady, kAllReady, nullptr,
                   {"status3", "status3", "status3", "status4", "status4", "status5"}, true},
        ReportCase{"ReadyAndOpenFall", kAllReady & ~(Bit::Ready | Bit::Open), Bit::Ready | Bit::Open, nullptr,
                   {"status4", "status4"}},
        ReportCase{"AllFall", 0, kAllReady, nullptr, {"status4", "status4", "status2", "status2", "status2", "status1"}},
        ReportCase{"RisingAndFallingTogetherPostNoStatus", Bit::Ready, Bit::Ready | Bit::Connected, nullptr, {}},
        ReportCase{"CallProgress", Bit::CallProgress, Bit::CallProgress,
                   [](KZPortStatus& s) { s.callProgress = 2; }, {"dialing5"}},
        ReportCase{"UnknownCallProgress", Bit::CallProgress, Bit::CallProgress,
                   [](KZPortStatus& s) { s.callProgress = 7; }, {"dialing0"}},
        ReportCase{"OpenAndConfigurationErrors", Bit::OpenError | Bit::CfgError, Bit::OpenError | Bit::CfgError,
                   [](KZPortStatus& s) {
                       s.openError = QuandleError("os", 2, "missing");
                       s.cfgError = QuandleError("os", 22, "invalid");
                   },
                   {"error4:2", "error3:22"}},
        ReportCase{"OrderOfAMixedReport", Bit::TxDone | Bit::RxTimeout | kAllReady | Bit::Idle,
                   Bit::TxDone | Bit::RxTimeout | Bit::Ready | Bit::Idle, nullptr,
                   {"kind10", "kind8", "status5", "kind1"}, true}),
    [](const testing::TestParamInfo<ReportCase>& param) { return std::string(param.param.name); });

struct PortTypeCase {
    const char* device;
    PortType type;
};

TEST(PortManager, PortTypeFollowsTheConfiguredDevice) {
    const PortTypeCase cases[] = {
        {"com2", PortType::Serial},         {"pc\\\\.\\pipe\\data", PortType::NamedPipe},
        {"pc\\\\host\\pipe\\x", PortType::NamedPipe}, {"sc127.0.0.1[6000]", PortType::TcpIp},
        {"ss127.0.0.1[6000]", PortType::None},        {"ps\\\\.\\pipe\\x", PortType::None},
        {"lpt1", PortType::None},           {"", PortType::None},
    };
    fixtures::FakeDevice device;
    CSinglePortManager manager(nullptr, {&device.factory(), nullptr});
    for (const PortTypeCase& c : cases) {
        KZPortCfg configuration;
        configuration.setName(c.device);
        EXPECT_TRUE(manager.Configure(configuration));
        EXPECT_EQ(manager.GetPortType(), c.type) << c.device;
    }
    EXPECT_TRUE(manager.Close());
    EXPECT_EQ(manager.GetPortType(), PortType::None);
    EXPECT_EQ(manager.GetCurrentSettings(), nullptr);
    EXPECT_EQ(manager.GetConnectionText(), "");
}

class PortOnFakeDevice : public testing::Test {
protected:
    void open(const char* name = "com1") {
        KZPortCfg configuration;
        configuration.setName(name);
        configuration.rxTimeout = 10000;
        configuration.txTimeout = 10000;
        ASSERT_TRUE(manager.Configure(configuration));
        device.releaseOpen();
        ASSERT_TRUE(eventually([this] { return manager.IsConnected(); }));
    }

    fixtures::FakeDevice device;
    CSinglePortManager manager{nullptr, {&device.factory(), nullptr}};
};

TEST_F(PortOnFakeDevice, ConfigurationTimeOutsAreForced) {
    open();
    const KZPortCfg active = manager.GetPort()->cfg();
    EXPECT_EQ(active.rxTimeout, 200);
    EXPECT_EQ(active.txTimeout, 5000);
    EXPECT_FALSE(manager.IsClosed());
}

TEST_F(PortOnFakeDevice, RefusedSendLeavesTheTransmitInProgressAlone) {
    open();
    EXPECT_FALSE(manager.Send(std::string(4097, 'x')));
    const std::string full(4096, 'a');
    ASSERT_TRUE(manager.Send(full));
    ASSERT_TRUE(device.waitUntilBlocked(fixtures::FakeDevice::Call::Write));
    EXPECT_FALSE(manager.Send("BBBB")) << "one transmit at a time";
    device.releaseWrite();
    ASSERT_TRUE(eventually([&] { return device.written().size() >= full.size(); }));
    EXPECT_EQ(device.written(), full);
    EXPECT_FALSE(manager.Send("")) << "the port refuses an empty text";
}

TEST_F(PortOnFakeDevice, ZeroBytesAreSentToo) {
    open();
    const std::string text("A\0B", 3);
    ASSERT_TRUE(eventually([&] { return manager.Send(text); }));
    device.releaseWrite();
    ASSERT_TRUE(eventually([&] { return device.written() == text; }));
}

// The whole chain: the port's threads post, the server handles on this thread.
TEST(CommChainOnFakeDevice, StatusCharactersAndCompletionsReachTheClients) {
    fixtures::FakeDevice device;
    fixtures::RecordingAlerts alerts;
    CommServerSetup setup;
    setup.alerts = &alerts;
    setup.runTimer = false;
    setup.port = {&device.factory(), nullptr};
    setup.conversionDirectory = "/nonexistent/";
    CCommunicationServer server(std::move(setup));

    struct Monitor : CCommClient {
        using CCommClient::CCommClient;
        void OnStatusChanged(ConnectionStatus s) override { statuses.push_back(static_cast<int>(s)); }
        void OnCharReceived(char c) override { chars += c; }
        void OnTxDone() override { ++completions; }
        std::vector<int> statuses;
        std::string chars;
        int completions = 0;
    } monitor(&server);
    server.SetMonitor(&monitor);

    ASSERT_TRUE(server.GetPortManager()->GetTCPIPSettings()->Apply());
    device.releaseOpen();
    ASSERT_TRUE(eventually([&] { return server.GetConnectionStatus() == ConnectionStatus::Connected; }));
    EXPECT_EQ(monitor.statuses, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(server.GetPortManager()->GetConnectionText(), "127.0.0.1");

    device.releaseRead("hello");
    ASSERT_TRUE(eventually([&] { return monitor.chars == "hello"; }));
    device.releaseRead(" world");
    ASSERT_TRUE(eventually([&] { return monitor.chars == "hello world"; })) << "the receive was re-armed";

    ASSERT_TRUE(server.Send("PING"));
    device.releaseWrite();
    ASSERT_TRUE(eventually([&] { return monitor.completions == 1; }));
    EXPECT_FALSE(server.IsTransmitPending());
    EXPECT_EQ(device.written(), "PING");
    EXPECT_TRUE(alerts.messages.empty());
    server.SetMonitor(nullptr);
}

// The line breaks, and the port has built the next connection before the
// server has handled a single report of it: a text sent for the lost
// connection goes nowhere, not to the next one.
TEST(CommChainOnFakeDevice, ATextForALostConnectionNeverReachesTheNextOne) {
    fixtures::FakeDevice device;
    fixtures::FakeClock clock;
    fixtures::RecordingAlerts alerts;
    CommServerSetup setup;
    setup.alerts = &alerts;
    setup.runTimer = false;
    setup.port = {&device.factory(), &clock};
    setup.conversionDirectory = "/nonexistent/";
    CCommunicationServer server(std::move(setup));
    CSinglePortManager& manager = *server.GetPortManager();
    ASSERT_TRUE(manager.GetTCPIPSettings()->Apply());
    device.releaseOpen();
    ASSERT_TRUE(eventually([&] { return server.GetConnectionStatus() == ConnectionStatus::Connected; }));
    ASSERT_TRUE(device.waitUntilBlocked(fixtures::FakeDevice::Call::Read));

    device.releaseRead("", brokenPipeError());
    ASSERT_TRUE(device.waitForCounts([](const auto& c) { return c.destroyed == 1; }));
    device.releaseOpen();
    ASSERT_TRUE(clock.awaitSleeper());
    clock.advance(KZPort::kIdlePeriodMs);  // the next wake-up builds the line anew
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!manager.IsConnected() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(manager.IsConnected());
    ASSERT_EQ(server.GetConnectionStatus(), ConnectionStatus::Connected) << "the server has heard nothing yet";
    EXPECT_FALSE(server.Send("PAR 2"));
    EXPECT_FALSE(server.IsTransmitPending());

    ASSERT_TRUE(eventually([&] { return server.Send("MEM"); })) << "once the server knows the new connection";
    device.releaseWrite();
    ASSERT_TRUE(eventually([&] { return !server.IsTransmitPending(); }));
    EXPECT_EQ(device.written(), "MEM");
}

}  // namespace
