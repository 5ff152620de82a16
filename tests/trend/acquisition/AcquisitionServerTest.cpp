// The acquisition server on the real transaction server over a scripted
// station, with its own clock: which name goes out when, what each reply
// delivers, and that nothing is delivered twice or to a name no longer
// subscribed.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/CommunicationServer.h"
#include "comm/FlowControlSettings.h"
#include "comm/TransactionServer.h"
#include "fixtures/locale/ScopedLocale.h"
#include "fixtures/scripted/ScriptedStation.h"
#include "trend/acquisition/AcquisitionClient.h"
#include "trend/acquisition/AcquisitionServer.h"
#include "trend/model/Value.h"

namespace {

struct Delivery {
    std::string name;
    int64_t time;
    double value;
    int32_t status;
    bool operator==(const Delivery&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Delivery& d) {
    return out << d.name << "@" << d.time << "=" << d.value << "/" << d.status;
}

class RecordingClient : public CAcquisitionClient {
public:
    using CAcquisitionClient::CAcquisitionClient;
    bool OnValue(const std::string& name, int64_t time, double value, int32_t status) override {
        values.push_back({name, time, value, status});
        if (react)
            react(name);
        return true;
    }
    std::vector<Delivery> values;
    std::function<void(const std::string&)> react;
};

class Acquisition : public testing::Test {
protected:
    Acquisition()
        : server(station.server().GetAcquisitionTransactionServer(), &fixtures::shippedParser(),
                 [this] { return now; }),
          client(&server) {
        station.connect();
        station.setScript([this](const std::string& statement, int) { return answer(statement); });
    }
    ~Acquisition() override { client.UnsubscribeAll(); }

    fixtures::ScriptedStation::Answer answer(const std::string& statement) {
        auto it = replies.find(statement);
        if (it == replies.end())
            return {{"ERROR 20 UNKNOWN STATEMENT"}};
        if (it->second == "<silent>")
            return {{}, true};
        return {{it->second}};
    }

    // One offer of the free port, then everything it leads to.
    void poll() {
        station.grant();
        station.run();
    }
    // The names sent from the n-th statement on.
    std::vector<std::string> sentSince(size_t first) const {
        const auto& all = station.statements();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end()};
    }
    bool portIsFree() { return station.server().GetPortOwner() == nullptr; }
    CFlowControlSettings& flow() { return *station.server().GetFlowControlSettings(); }

    fixtures::ScriptedStation station;
    int64_t now = 1000;
    CAcquisitionServer server;
    RecordingClient client;
    std::map<std::string, std::string> replies{{"A", "1"}, {"B", "2"}, {"C", "3"}};
};

TEST_F(Acquisition, DueNamesAreServedInTurnBehindTheOneServedLast) {
    ASSERT_TRUE(client.Subscribe("A", 10));
    ASSERT_TRUE(client.Subscribe("B", 10));
    ASSERT_TRUE(client.Subscribe("C", 10));
    // A and C become due five seconds later, so B goes first, alone.
    ASSERT_TRUE(client.ChangeInterval("A", 15));
    ASSERT_TRUE(server.FindSubscription(&client, "C")->SetInterval(15));
    ASSERT_TRUE(client.ChangeInterval("A", 15));  // unchanged: moves nothing
    EXPECT_EQ(server.FindSubscription(&client, "A")->GetNextDue(), 1005);
    now = 1001;
    poll();
    poll();
    EXPECT_EQ(station.statements(), std::vector<std::string>{"B"});
    now = 1012;  // all three due, B served last
    for (int i = 0; i < 4; ++i)
        poll();
    EXPECT_EQ(sentSince(1), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_TRUE(portIsFree());
}

TEST_F(Acquisition, ANewSubscriptionIsDueOnlyAfterItsCreationSecond) {
    ASSERT_TRUE(client.Subscribe("A", 5));
    poll();
    EXPECT_TRUE(station.statements().empty());
    EXPECT_TRUE(portIsFree());
    now = 1001;
    poll();
    EXPECT_EQ(station.statements(), std::vector<std::string>{"A"});
    EXPECT_EQ(client.values, (std::vector<Delivery>{{"A", 1001, 1, ValueStatus::Good}}));
}

TEST_F(Acquisition, SubscribingTwiceChangesTheIntervalAndTwoClientsAreSeparate) {
    RecordingClient other(&server);
    ASSERT_TRUE(client.Subscribe("A", 5));
    ASSERT_TRUE(client.Subscribe("A", 8));
    ASSERT_TRUE(other.Subscribe("A", 5));
    EXPECT_EQ(server.GetSubscriptions().size(), 2u);
    EXPECT_EQ(server.FindSubscription(&client, "A")->GetNextDue(), 1003);
    EXPECT_FALSE(server.FindSubscription(&client, "a"));
    EXPECT_FALSE(client.Subscribe("", 5));
    EXPECT_FALSE(server.Subscribe(nullptr, "A", 5));
    EXPECT_FALSE(client.ChangeInterval("B", 5));
    EXPECT_FALSE(client.Unsubscribe("B"));
    EXPECT_FALSE(CAcquisitionClient().Subscribe("A", 5));
    now = 1004;
    poll();
    poll();
    EXPECT_EQ(station.statements(), (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(client.values.size(), 1u);
    EXPECT_EQ(other.values.size(), 1u);
    other.UnsubscribeAll();
}

// What each kind of reply delivers, and that the next request follows one
// interval after the delivery whatever it was.
struct ReplyCase {
    const char* what;
    std::string reply;
    double value;
    int32_t status;
};

const ReplyCase kReplies[] = {
    {"a number", "12.5", 12.5, ValueStatus::Good},
    {"a number with blanks and a unit", "  -1.5e3 bar", -1500, ValueStatus::Good},
    {"a question mark", "?", 0, ValueStatus::NoNumber},
    {"an empty line", "", 0, ValueStatus::NoNumber},
    {"a prompt in front", "12> 42.25", 42.25, ValueStatus::Good},
    {"a station error", "ERROR 21 BLOCK NOT FOUND", 0, ValueStatus::StationError},
    {"not a number", "nan", 0, ValueStatus::NoNumber},
    {"infinity", "inf", 0, ValueStatus::NoNumber},
    {"too small for a double", "1E-400", 0, ValueStatus::Good},
    {"too large for a double", "1E400", 0, ValueStatus::NoNumber},
    {"hexadecimal", "0x1A", 0, ValueStatus::Good},
    {"no answer", "<silent>", 0, ValueStatus::CommError},
};

class AcquisitionReplies : public Acquisition {
protected:
    void run() {
        ASSERT_TRUE(client.Subscribe("V", 7));
        for (const ReplyCase& c : kReplies) {
            client.values.clear();
            replies["V"] = c.reply;
            ++now;
            poll();
            // A silent station ends the request at the block time-out.
            for (int i = 0; i < 60 && client.values.empty(); ++i)
                station.silence(200);
            ASSERT_EQ(client.values.size(), 1u) << c.what;
            EXPECT_EQ(client.values[0].value, c.value) << c.what;
            EXPECT_EQ(client.values[0].status, c.status) << c.what;
            EXPECT_EQ(server.FindSubscription(&client, "V")->GetNextDue(), client.values[0].time + 7) << c.what;
            EXPECT_TRUE(portIsFree()) << c.what;
            now = client.values[0].time + 7;  // due again one second later
        }
    }
};

TEST_F(AcquisitionReplies, EachReplyDeliversOnceWithItsStatus) { run(); }

TEST_F(AcquisitionReplies, TheSameUnderAGermanDecimalComma) {
    fixtures::ScopedNumericLocale german(fixtures::kGermanLocale);
    if (!german.active())
        GTEST_SKIP() << "no German locale to test under";
    run();
}

TEST_F(Acquisition, AValueFollowedByATimeOutIsDeliveredOnce) {
    replies["A"] = "<silent>";
    ASSERT_TRUE(client.Subscribe("A", 5));
    now = 1001;
    poll();
    // The reply's first line comes, then a second one, then no end of block.
    station.comm().receive(std::string("\r\n\x02") + "7.5\x17\x02" + "8.5\x17");
    station.silence(12000);
    EXPECT_EQ(client.values, (std::vector<Delivery>{{"A", 1001, 7.5, ValueStatus::Good}}));
    EXPECT_TRUE(portIsFree());
}

TEST_F(Acquisition, ARequestEndingWithoutAReplyLineCountsAsACommunicationFailure) {
    flow().SetEndBlockDetection(EndBlockDetection::Timeout);
    replies["A"] = "<silent>";
    ASSERT_TRUE(client.Subscribe("A", 5));
    now = 1001;
    poll();
    station.silence(12000);
    EXPECT_EQ(client.values, (std::vector<Delivery>{{"A", 1001, 0, ValueStatus::CommError}}));
    EXPECT_EQ(server.FindSubscription(&client, "A")->GetNextDue(), 1006);
    poll();
    EXPECT_EQ(station.statements().size(), 1u);
}

TEST_F(Acquisition, ARefusedStatementAnswersAndWaitsItsInterval) {
    ASSERT_TRUE(client.Subscribe("A", 5));
    now = 1001;
    station.comm().port().refuseSends = true;
    for (int i = 0; i < 5; ++i)
        poll();
    EXPECT_EQ(client.values, (std::vector<Delivery>{{"A", 1001, 0, ValueStatus::CommError}}));
    EXPECT_TRUE(portIsFree());
}

TEST_F(Acquisition, AnOpenEndedReplyEndsWithItsFirstLine) {
    flow().SetEndBlockDetection(EndBlockDetection::UserAbort);
    replies["A"] = "<silent>";
    ASSERT_TRUE(client.Subscribe("A", 5));
    const std::pair<const char*, Delivery> cases[] = {
        {"3.25", {"A", 1001, 3.25, ValueStatus::Good}},
        {"ERROR 21 BLOCK NOT FOUND", {"A", 1010, 0, ValueStatus::StationError}},
    };
    for (const auto& [line, delivered] : cases) {
        client.values.clear();
        now = delivered.time;
        poll();
        station.comm().receive(std::string("\r\n\x02") + line + "\x17");
        station.run();
        EXPECT_EQ(client.values, std::vector<Delivery>{delivered}) << line;
        EXPECT_TRUE(portIsFree()) << line;
    }
}

TEST_F(Acquisition, UnsubscribingDuringARequestDropsItsAnswer) {
    for (int endBlock : {EndBlockDetection::EndBlockCharacter, EndBlockDetection::UserAbort}) {
        flow().SetEndBlockDetection(endBlock);
        replies["A"] = "<silent>";
        ASSERT_TRUE(client.Subscribe("A", 5));
        ++now;
        poll();
        ASSERT_FALSE(portIsFree());
        ASSERT_TRUE(client.Unsubscribe("A"));
        EXPECT_FALSE(server.HasSubscriptions());
        EXPECT_EQ(server.GetCurrentSubscription(), nullptr);
        station.comm().receive(std::string("\r\n\x02") + "9\x17\x03");
        station.silence(6000);
        EXPECT_TRUE(client.values.empty()) << endBlock;
        EXPECT_TRUE(portIsFree()) << endBlock;
    }
}

TEST_F(Acquisition, AClientThatUnsubscribesFromItsValueCallbackIsSafe) {
    ASSERT_TRUE(client.Subscribe("A", 5));
    client.react = [this](const std::string& name) { client.Unsubscribe(name); };
    now = 1001;
    poll();
    EXPECT_EQ(client.values.size(), 1u);
    EXPECT_FALSE(server.HasSubscriptions());
    EXPECT_TRUE(portIsFree());
}

// Wants the port for one statement on the transfer transaction server.
class TransferClient : public CTransactionClient {
public:
    using CTransactionClient::CTransactionClient;
    ~TransferClient() override { Unregister(); }
    void OnStarted() override { started = true; }
    bool started = false;
};

TEST_F(Acquisition, TransfersRankHigherAndAcquisitionGivesThePortBackAfterEachAnswer) {
    ASSERT_TRUE(client.Subscribe("A", 5));
    ASSERT_TRUE(client.Subscribe("B", 5));
    now = 1001;
    TransferClient transfer(&station.transfer());
    ASSERT_TRUE(transfer.Register());
    poll();
    EXPECT_TRUE(transfer.started);
    EXPECT_TRUE(station.statements().empty());
    transfer.Unregister();

    // A transfer that comes while A is answered gets the port before B.
    TransferClient later(&station.transfer());
    client.react = [&](const std::string&) { later.Register(); };
    poll();
    EXPECT_EQ(station.statements(), std::vector<std::string>{"A"});
    EXPECT_TRUE(later.started);
    later.Unregister();
    client.react = nullptr;
    poll();
    EXPECT_EQ(station.statements(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(portIsFree());
}

TEST_F(Acquisition, TheServerStaysRegisteredAndUnregistersWhenItGoes) {
    CTransactionServer* transactions = station.server().GetAcquisitionTransactionServer();
    {
        CAcquisitionServer second(transactions, &fixtures::shippedParser(), [this] { return now; });
        EXPECT_FALSE(second.IsRegistered());  // the first one holds it
    }
    EXPECT_TRUE(server.IsRegistered());
    ASSERT_TRUE(client.Subscribe("A", 5));
    now = 1001;
    poll();
    EXPECT_TRUE(server.IsRegistered());
    auto doomed = std::make_unique<CAcquisitionServer>();
    EXPECT_FALSE(doomed->IsRegistered());
}

}  // namespace
