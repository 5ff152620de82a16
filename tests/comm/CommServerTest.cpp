// The communication server on a fake port: who hears which event, who gets
// the port, and what the server does with errors, partners and conversions.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/CommClient.h"
#include "comm/FlowControlSettings.h"
#include "comm/PartnerDevice.h"
#include "comm/PartnerIdentifier.h"
#include "comm/TCPIPSettings.h"
#include "comm/TransactionServer.h"
#include "config/ConfigStorage.h"
#include "fixtures/TempDir.h"
#include "fixtures/fakecomm/FakeCommServer.h"
#include "platform/event/EventIds.h"

namespace {

using Log = std::vector<std::string>;

// Every event into one shared log, prefixed with the client's name.
template <class Base>
class Recording : public Base {
public:
    template <class... Args>
    Recording(Log& log, std::string name, Args&&... args)
        : Base(std::forward<Args>(args)...), m_log(log), m_name(std::move(name)) {}

    std::function<void(const std::string& event)> react;
    bool wants = false;
    bool refuseAcquire = false;

    void OnStatusChanged(ConnectionStatus s) override { record("status" + std::to_string(static_cast<int>(s))); }
    void OnPartnerIdentified(CPartnerDevice* d) override { record(std::string("identified:") + (d ? d->GetName() : "-")); }
    void OnPartnerChanged(CPartnerDevice* d) override { record(std::string("partner:") + (d ? d->GetName() : "-")); }
    void OnCharReceived(char c) override {
        Base::OnCharReceived(c);
        record(std::string("char:") + c);
    }
    void OnRxTimeout() override {
        Base::OnRxTimeout();
        record("rxtimeout");
    }
    void OnTxDone() override {
        Base::OnTxDone();
        record("txdone");
    }
    void OnTxTimeout() override {
        Base::OnTxTimeout();
        record("txtimeout");
    }
    void OnTxError() override { record("txerror"); }
    void OnIdle() override {
        Base::OnIdle();
        record("idle");
    }
    void OnTimer() override {
        Base::OnTimer();
        record("timer");
    }
    void OnDialingProgress(DialingState s) override { record("dialing" + std::to_string(static_cast<int>(s))); }

protected:
    void record(const std::string& event) {
        m_log.push_back(m_name + " " + event);
        if (react)
            react(event);
    }

private:
    Log& m_log;
    std::string m_name;
};

class Client : public Recording<CCooperativeClient> {
public:
    Client(Log& log, std::string name, CCommunicationServer* server, int priority)
        : Recording(log, std::move(name), server, priority) {}
    bool WantsPort() override { return wants; }
    bool OnPortAcquired() override {
        CCooperativeClient::OnPortAcquired();
        record("acquired");
        return !refuseAcquire;
    }
    bool OnPortReleased() override {
        record("released");
        return CCooperativeClient::OnPortReleased();
    }
};

using Monitor = Recording<CCommClient>;

class CommServerTest : public testing::Test {
protected:
    CCommunicationServer& server() { return comm.server(); }
    std::unique_ptr<Client> client(const std::string& name, int priority) {
        auto c = std::make_unique<Client>(log, name, &server(), priority);
        EXPECT_TRUE(server().RegisterClient(c.get()));
        return c;
    }
    Log take() { return std::exchange(log, {}); }

    fixtures::FakeCommServer comm;
    Log log;
};

TEST_F(CommServerTest, ClientsAreOrderedByPriorityThenByRegistration) {
    auto t = client("terminal", 5);
    auto second = client("second4", 4);
    auto low = client("low0", 0);
    std::vector<std::string> order;
    for (CCooperativeClient* c : server().GetClients()) {
        if (c == server().GetTransferTransactionServer())
            order.push_back("transfer");
        else if (c == server().GetAcquisitionTransactionServer())
            order.push_back("acquisition");
        else if (c == server().GetPartnerIdentifier())
            order.push_back("identifier");
        else
            order.push_back(c == t.get() ? "terminal" : c == second.get() ? "second4" : "low0");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"terminal", "transfer", "second4", "acquisition", "identifier", "low0"}));
    EXPECT_FALSE(server().RegisterClient(t.get()));
    EXPECT_FALSE(server().RegisterClient(nullptr));
    for (auto* c : {t.get(), second.get(), low.get()})
        server().UnregisterClient(c);
}

TEST_F(CommServerTest, ArbitrationOffersThePortByPriority) {
    auto high = client("high", 5);
    auto mid = client("mid", 3);
    comm.connect();
    take();
    comm.rxTimeout();
    EXPECT_EQ(server().GetPortOwner(), nullptr) << "nobody wants it";
    EXPECT_TRUE(server().AssignPort());
    high->refuseAcquire = true;
    high->wants = mid->wants = true;
    take();
    comm.rxTimeout();
    EXPECT_EQ(server().GetPortOwner(), mid.get());
    EXPECT_EQ(take(), (Log{"high acquired", "high released", "mid acquired"}));
    // An owner keeps it; releasing does not offer it again until the next time-out.
    EXPECT_TRUE(mid->ReleasePort());
    EXPECT_FALSE(high->ReleasePort()) << "not the owner";
    high->refuseAcquire = false;
    take();
    EXPECT_EQ(server().GetPortOwner(), nullptr);
    comm.rxTimeout();
    EXPECT_EQ(server().GetPortOwner(), high.get());
    server().UnregisterClient(high.get());
    EXPECT_EQ(server().GetPortOwner(), nullptr) << "unregistering ends the role";
    server().UnregisterClient(mid.get());
}

TEST_F(CommServerTest, CountersFollowThePortsClock) {
    auto owner = client("owner", 3);
    owner->wants = true;
    comm.connect();
    comm.rxTimeout();
    ASSERT_TRUE(owner->HasPort());
    comm.rxTimeout(3);
    EXPECT_EQ(owner->GetSilence(), 600);
    comm.receive("x");
    EXPECT_EQ(owner->GetSilence(), 0);
    comm.txTimeout();
    EXPECT_EQ(owner->GetTransmitWait(), 5000);
    comm.status(5);
    EXPECT_TRUE(owner->Send("y"));
    EXPECT_EQ(owner->GetTransmitWait(), 0);
    comm.idle();
    comm.tick();
    comm.tick();
    EXPECT_EQ(owner->GetIdleTicks(), 1);
    EXPECT_EQ(owner->GetSeconds(), 2);
    owner->ReleasePort();
    EXPECT_TRUE(owner->AcquirePort());
    EXPECT_EQ(owner->GetIdleTicks(), 0);
    EXPECT_EQ(owner->GetSeconds(), 0);
    server().UnregisterClient(owner.get());
}

struct DeliveryCase {
    const char* name;
    std::function<void(fixtures::FakeCommServer&)> event;
    Log heard;  // with "owner" owning the port and "other" only registered
};

void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }

class DeliveryTest : public CommServerTest, public testing::WithParamInterface<DeliveryCase> {};

TEST_P(DeliveryTest, ReachesWhoMustHearIt) {
    Monitor monitor(log, "monitor", &server());
    server().SetMonitor(&monitor);
    auto owner = client("owner", 3);
    auto other = client("other", 1);
    comm.connect();
    owner->wants = true;
    comm.rxTimeout();
    ASSERT_EQ(server().GetPortOwner(), owner.get());
    take();
    GetParam().event(comm);
    EXPECT_EQ(take(), GetParam().heard);
    server().SetMonitor(nullptr);
    server().UnregisterClient(owner.get());
    server().UnregisterClient(other.get());
}

INSTANTIATE_TEST_SUITE_P(
    Events, DeliveryTest,
    testing::Values(
        DeliveryCase{"Status", [](auto& c) { c.status(4); }, {"monitor status3", "owner status3", "other status3"}},
        DeliveryCase{"SameStatusAgain", [](auto& c) { c.status(5); }, {}},
        DeliveryCase{"Timer", [](auto& c) { c.tick(); }, {"monitor timer", "owner timer", "other timer"}},
        DeliveryCase{"Characters", [](auto& c) { c.receive("ab"); },
                     {"monitor char:a", "owner char:a", "monitor char:b", "owner char:b"}},
        DeliveryCase{"RxTimeout", [](auto& c) { c.rxTimeout(); }, {"monitor rxtimeout", "owner rxtimeout"}},
        DeliveryCase{"TxDone", [](auto& c) { c.txDone(); }, {"monitor txdone", "owner txdone"}},
        DeliveryCase{"Idle", [](auto& c) { c.idle(); }, {"monitor idle", "owner idle"}},
        DeliveryCase{"Dialing",
                     [](auto& c) {
                         CDialingProgress m(nullptr, &c.server(), DialingState::Dialing);
                         c.deliver(m);
                     },
                     {"monitor dialing5", "owner dialing5"}},
        DeliveryCase{"TxError", [](auto& c) { c.error(CommMessageKind::TxError, 5, "gone"); },
                     {"monitor txerror", "owner txerror"}},
        DeliveryCase{"TxTimeout", [](auto& c) { c.txTimeout(); }, {"monitor txtimeout", "owner txtimeout"}}),
    [](const testing::TestParamInfo<DeliveryCase>& param) { return std::string(param.param.name); });

TEST_F(CommServerTest, CharactersWithoutOwnerGoToTheDefaultOwner) {
    auto terminal = client("terminal", 5);
    ASSERT_TRUE(server().SetDefaultOwner(terminal.get()));
    comm.connect();
    take();
    comm.receive("xy");
    EXPECT_EQ(take(), (Log{"terminal acquired", "terminal char:x", "terminal char:y"}));
    EXPECT_EQ(server().GetPortOwner(), terminal.get());

    // It refuses the port: it still sees every character, then the others are asked.
    terminal->ReleasePort();
    terminal->refuseAcquire = true;
    auto other = client("other", 1);
    other->wants = true;
    take();
    comm.receive("xy");
    EXPECT_EQ(take(), (Log{"terminal acquired", "terminal released", "terminal char:x", "terminal acquired",
                           "terminal released", "terminal char:y", "other acquired"}));

    auto stranger = std::make_unique<Client>(log, "stranger", &server(), 2);
    EXPECT_FALSE(server().SetDefaultOwner(stranger.get()));
    EXPECT_EQ(server().GetDefaultOwner(), terminal.get());
    server().UnregisterClient(terminal.get());
    server().UnregisterClient(other.get());
}

TEST_F(CommServerTest, ReplacingTheDefaultOwnerTakesThePortFromIt) {
    auto terminal = client("terminal", 5);
    auto next = client("next", 4);
    server().SetDefaultOwner(terminal.get());
    comm.receive("x");
    ASSERT_EQ(server().GetPortOwner(), terminal.get());
    take();
    EXPECT_TRUE(server().SetDefaultOwner(next.get()));
    EXPECT_EQ(server().GetPortOwner(), nullptr);
    EXPECT_TRUE(take().empty()) << "no release callbacks";
    server().UnregisterClient(terminal.get());
    server().UnregisterClient(next.get());
}

TEST_F(CommServerTest, DisconnectedStatusReachesEveryoneThenClosesThePort) {
    auto c = client("c", 1);
    comm.connect();
    comm.port().configurations.clear();
    take();
    comm.status(1);
    EXPECT_EQ(take(), Log{"c status0"});
    ASSERT_EQ(comm.port().configurations.size(), 1u);
    EXPECT_EQ(comm.port().configurations[0].getType(), KZDeviceType::None);
    EXPECT_EQ(server().GetConnectionStatus(), ConnectionStatus::Disconnected);
    server().UnregisterClient(c.get());
}

TEST_F(CommServerTest, TransmitPendingGuardsTheSingleTransmitBuffer) {
    EXPECT_TRUE(server().Send(""));
    EXPECT_FALSE(server().IsTransmitPending()) << "an empty text sends nothing";
    comm.connect();
    EXPECT_TRUE(server().Send("A"));
    EXPECT_TRUE(server().IsTransmitPending());
    EXPECT_FALSE(server().Send("B")) << "refused while A is out";
    EXPECT_TRUE(server().IsTransmitPending());
    comm.txDone();
    EXPECT_FALSE(server().IsTransmitPending());
    comm.port().refuseSends = true;
    EXPECT_FALSE(server().Send("C"));
    EXPECT_FALSE(server().IsTransmitPending());
    EXPECT_EQ(comm.takeSent(), "A");
}

// What the clients are told of the connection, and whether a text goes out:
// new settings for the open device bring the status back to Open for a
// moment on the same connection, which goes on; a close starts the next.
struct ConnectionCase {
    const char* name;
    std::function<void(fixtures::FakeCommServer&)> steps;
    bool sends;
};

void PrintTo(const ConnectionCase& c, std::ostream* os) { *os << c.name; }

class ConnectionTest : public CommServerTest, public testing::WithParamInterface<ConnectionCase> {};

TEST_P(ConnectionTest, TextGoesOutOnlyOnTheConnectionInUse) {
    GetParam().steps(comm);
    EXPECT_EQ(server().HasConnection(), GetParam().sends);
    EXPECT_EQ(server().Send("x"), GetParam().sends);
    EXPECT_EQ(comm.takeSent(), GetParam().sends ? "x" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ConnectionTest,
    testing::Values(ConnectionCase{"Connected", [](auto& c) { c.connect(); }, true},
                    ConnectionCase{"NewSettingsBeingApplied",
                                   [](auto& c) {
                                       c.connect();
                                       c.reconfigure();
                                       c.reconfigure();
                                   },
                                   true},
                    ConnectionCase{"NewSettingsApplied",
                                   [](auto& c) {
                                       c.connect();
                                       c.reconfigure();
                                       c.connect();
                                   },
                                   true},
                    ConnectionCase{"NotYetConnected",
                                   [](auto& c) {
                                       c.status(3);
                                       c.status(4);
                                   },
                                   false},
                    ConnectionCase{"Lost", [](auto& c) { c.connect(); c.status(4); }, false},
                    ConnectionCase{"LostWhileApplyingSettings",
                                   [](auto& c) {
                                       c.connect();
                                       c.reconfigure();
                                       c.status(2);
                                       c.status(4);
                                   },
                                   false},
                    ConnectionCase{"Disconnected", [](auto& c) { c.connect(); c.status(1); }, false}),
    [](const testing::TestParamInfo<ConnectionCase>& param) { return std::string(param.param.name); });

struct ErrorCase {
    const char* name;
    CommMessageKind kind;
    std::string text;  // the box; empty: none
    bool disconnects;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ErrorTest : public CommServerTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorTest, BeepsShowsAndDisconnects) {
    const ErrorCase& c = GetParam();
    comm.connect();
    server().Send("x");
    const int receives = comm.port().receivesStarted;
    comm.port().configurations.clear();
    if (c.kind == CommMessageKind::TxTimeout)
        comm.txTimeout();
    else
        comm.error(c.kind, 42, "line gone\r\n");
    EXPECT_EQ(comm.alerts().beeps, 1);
    EXPECT_EQ(comm.alerts().messages, c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text});
    EXPECT_EQ(comm.port().configurations.size(), c.disconnects ? 1u : 0u);
    if (c.disconnects) {
        EXPECT_FALSE(server().IsTransmitPending());
    }
    if (c.kind == CommMessageKind::RxError) {
        EXPECT_EQ(comm.port().receivesStarted, receives + 1) << "the receive is re-armed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorTest,
    testing::Values(
        ErrorCase{"Config", CommMessageKind::ConfigError,
                  "Invalid configuration !\nConnection could not be established !\n\n(Error: 42,: \"line gone\")", true},
        // The connection is open: the attempt that failed is over (OpenErrorTest).
        ErrorCase{"OpenWhileConnected", CommMessageKind::OpenError,
                  "Could not open the given connection !\nError occured while opening the port.\n\n(Error: 42,: \"line "
                  "gone\")",
                  false},
        ErrorCase{"Transmit", CommMessageKind::TxError,
                  "The transmit request could not be sent!\n\n(Error: 42,: \"line gone\")", true},
        ErrorCase{"TransmitTimeout", CommMessageKind::TxTimeout,
                  "The transmit request could not be sent within 5000 [ms]!\nTry to decrease the \"Send delay\" value "
                  "in the \"Flow Control\" section.\n If this does not help, there might be a serious communication "
                  "problem.",
                  true},
        ErrorCase{"Receive", CommMessageKind::RxError, "", false},
        ErrorCase{"CharsLost", CommMessageKind::CharsLost,
                  "The communication is loosing incoming characters!\nTry a lower baudrate or enable one of the "
                  "handshake protocols for COM Port connections.",
                  false}),
    [](const testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.name); });

// The port keeps trying while box 6101 is open; closing the box gives up
// only the attempt that failed.
struct OpenErrorCase {
    const char* name;
    std::function<void(fixtures::FakeCommServer&)> whileShown;
    bool disconnects;
};

void PrintTo(const OpenErrorCase& c, std::ostream* os) { *os << c.name; }

class OpenErrorTest : public CommServerTest, public testing::WithParamInterface<OpenErrorCase> {};

TEST_P(OpenErrorTest, TheBoxsDisconnectAppliesToTheAttemptThatFailed) {
    comm.status(3);
    comm.port().configurations.clear();
    comm.alerts().whileShown = [this] { GetParam().whileShown(comm); };
    comm.error(CommMessageKind::OpenError, 10061, " Connection refused ");
    ASSERT_EQ(comm.alerts().messages.size(), 1u);
    EXPECT_EQ(comm.port().configurations.size(), GetParam().disconnects ? 1u : 0u);
    EXPECT_EQ(server().GetConnectionStatus() == ConnectionStatus::Connected, GetParam().name == std::string("OpenAgain"));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, OpenErrorTest,
    testing::Values(OpenErrorCase{"StillFailing", [](auto&) {}, true},
                    OpenErrorCase{"OpenAgain", [](auto& c) { c.connect(); }, false},
                    OpenErrorCase{"OpenAgainThenLost",
                                  [](auto& c) {
                                      c.connect();
                                      c.status(4);
                                  },
                                  false},
                    OpenErrorCase{"AnotherConnectionBegun", [](auto& c) { c.status(3); }, false}),
    [](const testing::TestParamInfo<OpenErrorCase>& param) { return std::string(param.param.name); });

TEST_F(CommServerTest, MessagesKeepComingWhileABoxIsOpen) {
    auto owner = client("owner", 3);
    owner->wants = true;
    comm.connect();
    comm.rxTimeout();
    take();
    comm.alerts().whileShown = [this] { comm.receive("z"); };
    comm.error(CommMessageKind::TxError, 1, "x");
    EXPECT_EQ(take(), (Log{"owner txerror", "owner char:z"}));
    server().UnregisterClient(owner.get());
}

TEST_F(CommServerTest, ClientsMayLeaveDuringTheWalk) {
    auto first = client("first", 3);
    auto second = client("second", 2);
    auto third = client("third", 1);
    first->react = [&](const std::string& event) {
        if (event == "timer")
            server().UnregisterClient(second.get());
    };
    third->react = [&](const std::string& event) {
        if (event == "timer")
            server().UnregisterClient(third.get());
    };
    comm.tick();
    EXPECT_EQ(take(), (Log{"first timer", "third timer"}));
    comm.tick();
    EXPECT_EQ(take(), (Log{"first timer"}));
    server().UnregisterClient(first.get());
}

TEST_F(CommServerTest, RefusesMessagesOnceDisabledAndUnknownKinds) {
    auto c = client("c", 1);
    CCommMessage undefined(nullptr, &server(), CommMessageKind::Undefined);
    EXPECT_FALSE(comm.deliver(undefined));
    EXPECT_FALSE(server().Receive(CCommMessage::MessageID(), 8, nullptr));
    server().Disable();
    take();
    EXPECT_FALSE(comm.status(4));
    comm.tick();  // the timer is the caller's own here
    EXPECT_EQ(take(), Log{"c timer"});
    EXPECT_FALSE(server().Receive(event::timerMessageId(), 1, nullptr));
    server().UnregisterClient(c.get());
}

// ---- partners ----------------------------------------------------------------

class PartnerTest : public CommServerTest {
protected:
    CPartnerDevice* addDevice(const std::string& file, const std::string& text) {
        dir.write(file, text);
        auto device = std::make_unique<CPartnerDevice>(dir.path(), file);
        device->Add(new CConfigSection(device.get(), "FlowControl", server().GetFlowControlSettings()));
        device->Add(new CConfigSection(device.get(), "TCPIP", server().GetPortManager()->GetTCPIPSettings()));
        device->LoadAll();
        CPartnerDevice* raw = device.get();
        EXPECT_TRUE(server().AddPartnerDevice(std::move(device)));
        return raw;
    }

    fixtures::TempDir dir;
};

TEST_F(PartnerTest, IdentifiedDeviceAppliesFlowControlThenTheConnectionBeforeAnyoneHears) {
    CPartnerDevice* device = addDevice("demo.dev",
                                       "[Device]\r\nCategory=3\r\nName=Demo\r\n"
                                       "[FlowControl]\r\nTransmitControl=1\r\nWaitEndLine=700\r\n"
                                       "[TCPIP]\r\nPort=7001\r\n");
    server().GetPortManager()->GetTCPIPSettings()->Apply();  // TCP/IP is the current connection
    auto c = client("c", 1);
    std::vector<int> flowAtConfigure;
    comm.port().onConfigure = [&](const KZPortCfg& cfg) {
        flowAtConfigure.push_back(server().GetFlowControlSettings()->GetTransmitControl());
        EXPECT_EQ(cfg.getName(), "sc127.0.0.1[7001]");
        EXPECT_TRUE(log.empty()) << "clients hear of the device only afterwards";
    };
    EXPECT_TRUE(server().SetIdentifiedPartner(device));
    EXPECT_EQ(flowAtConfigure, std::vector<int>{1});
    EXPECT_EQ(server().GetFlowControlSettings()->GetWaitEndLine(), 700);
    EXPECT_EQ(server().GetFlowControlSettings()->GetWaitEndBlock(), 10000) << "missing keys keep their values";
    EXPECT_EQ(take(), (Log{"c identified:Demo", "c partner:Demo"}));
    EXPECT_EQ(server().GetCurrentPartner(), device);

    EXPECT_TRUE(server().SetIdentifiedPartner(device));
    EXPECT_TRUE(take().empty()) << "the same device again changes nothing";
    EXPECT_TRUE(server().SetIdentifiedPartner(nullptr));
    EXPECT_EQ(take(), (Log{"c identified:-", "c partner:-"}));
    EXPECT_EQ(server().GetCurrentPartner(), nullptr);
    server().UnregisterClient(c.get());
}

TEST_F(PartnerTest, ChoosingTheCurrentPartnerTellsEveryoneOnce) {
    CPartnerDevice* device = addDevice("a.dev", "[Device]\r\nName=A\r\n");
    auto c = client("c", 1);
    EXPECT_TRUE(server().SetCurrentPartner(device));
    EXPECT_TRUE(server().SetCurrentPartner(device));
    EXPECT_EQ(take(), Log{"c partner:A"});
    EXPECT_EQ(server().GetIdentifiedPartner(), nullptr);
    EXPECT_FALSE(server().AddPartnerDevice(nullptr));
    server().UnregisterClient(c.get());
}

// ---- conversion --------------------------------------------------------------

TEST(CommServerConversion, ReceivedTextPassesTheReceiveTableOnly) {
    fixtures::TempDir dir;
    dir.write("CommConversion.cnv", "[CommToAnsi]\r\nChar65=97\r\n[AnsiToComm]\r\nChar66=98\r\n");
    fixtures::FakeCommServer comm(dir.path());
    Log log;
    Client c(log, "c", &comm.server(), 1);
    comm.server().RegisterClient(&c);
    comm.server().SetDefaultOwner(&c);
    comm.connect();
    log.clear();
    comm.receive("ABA");
    EXPECT_EQ(log, (Log{"c acquired", "c char:a", "c char:B", "c char:a"}));
    comm.server().Send("AB");
    comm.txDone();
    comm.server().SetUseConversionTable(false);
    comm.server().Send("AB");
    EXPECT_EQ(comm.port().sent, (std::vector<std::string>{"Ab", "AB"}));
    log.clear();
    comm.receive("A");
    EXPECT_EQ(log, Log{"c char:A"});
    comm.server().UnregisterClient(&c);
}

TEST(CommServerConversion, ShippedSampleTablesAreInverse) {
    fixtures::FakeCommServer comm(fixtures::sourcePath("src/app/data/samples/"));
    const CCharConvSettings& received = comm.server().GetReceiveTable();
    const CCharConvSettings& sent = comm.server().GetSendTable();
    EXPECT_EQ(received.GetEntry('['), 0xC4);
    // What a statement sends comes back as its echo, converted again.
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<uint8_t>(code);
        if (sent.GetEntry(c) != c) {
            EXPECT_EQ(received.GetEntry(sent.GetEntry(c)), c) << code;
        }
        if (received.GetEntry(c) != c) {
            EXPECT_EQ(sent.GetEntry(received.GetEntry(c)), c) << code;
        }
    }
}

}  // namespace
