// Acquisition end to end: the communication server over a real TCP
// connection to the station simulator, the port's own threads and time-outs,
// and the acquisition server on a clock of the test's, stepped second by
// second.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comm/CommTestSupport.h"
#include "comm/CommunicationServer.h"
#include "comm/FlowControlSettings.h"
#include "comm/SinglePortManager.h"
#include "comm/TCPIPSettings.h"
#include "comm/TransactionServer.h"
#include "fixtures/TempDir.h"
#include "fixtures/fakecomm/FakeCommServer.h"
#include "fixtures/scripted/ScriptedStation.h"
#include "fixtures/station/StationProcess.h"
#include "trend/acquisition/AcquisitionClient.h"
#include "trend/acquisition/AcquisitionServer.h"
#include "trend/model/Value.h"

namespace {

using commtest::eventually;

// Keeps the answers apart by name, since names with different intervals answer interleaved and
// each is checked as a series of its own.
class Values : public CAcquisitionClient {
public:
    using CAcquisitionClient::CAcquisitionClient;
    bool OnValue(const std::string& name, int64_t time, double value, int32_t status) override {
        byName[name].push_back({time, value, status});
        return true;
    }
    struct Answer {
        int64_t time;
        double value;
        int32_t status;
    };
    std::map<std::string, std::vector<Answer>> byName;
};

TEST(AcquisitionStation, NamesArePolledAtTheirIntervalsWithTheirStatus) {
    fixtures::TempDir dir;
    // The rule makes the simulator keep silent on MUTE. NOPE is given neither a value nor a rule,
    // so the station answers it with an error.
    dir.write("rules.ini", "[Rule0]\nStatement=MUTE\nSilent=1\n");
    fixtures::StationProcess station({"--value", "TI101=12.5", "--value", "FLOW=?", "--rules", dir.file("rules.ini")});
    ASSERT_TRUE(station.started()) << station.error();

    // Declared before the communication server, which is given a pointer to it, and therefore
    // destroyed after it.
    fixtures::RecordingAlerts alerts;
    CommServerSetup setup;
    setup.alerts = &alerts;
    setup.runTimer = false;
    setup.conversionDirectory = dir.path();
    CCommunicationServer comm(std::move(setup));
    comm.GetFlowControlSettings()->SetWaitEndLine(600);
    comm.GetFlowControlSettings()->SetWaitEndBlock(1000);  // the mute name's time-out
    CTCPIPSettings& tcp = *comm.GetPortManager()->GetTCPIPSettings();
    tcp.SetPort(station.port());
    ASSERT_TRUE(tcp.Apply());
    // Apply only starts the connection; it comes up on the port's own time, so the test waits for
    // the status.
    ASSERT_TRUE(eventually([&] { return comm.GetConnectionStatus() == ConnectionStatus::Connected; }));

    int64_t now = 1000;
    CAcquisitionServer server(comm.GetAcquisitionTransactionServer(), &fixtures::shippedParser(), [&] { return now; });
    Values client(&server);
    const std::pair<const char*, int> names[] = {{"TI101", 1}, {"FLOW", 2}, {"NOPE", 3}, {"MUTE", 5}};
    for (const auto& [name, interval] : names)
        ASSERT_TRUE(client.Subscribe(name, interval));

    // Each second, until every due name has answered and the port is free again.
    std::map<std::string, std::vector<int64_t>> seconds;
    // The loop counts in the very variable the server's clock reads, so each round is one second
    // for the server, however long the real exchange takes.
    for (now = 1001; now <= 1008; ++now) {
        // Both conditions are needed: no name may be left due, and the last request must have
        // given the port back. The clock stands still meanwhile, so even the mute name's answer
        // bears the second in which it was asked.
        ASSERT_TRUE(eventually([&] {
            return !server.NextDueSubscription() && comm.GetPortOwner() != comm.GetAcquisitionTransactionServer();
        })) << "at " << now;
    }
    for (const auto& [name, answers] : client.byName)
        for (const auto& answer : answers)
            seconds[name].push_back(answer.time);

    // Due once the clock has passed the last answer plus the interval.
    EXPECT_EQ(seconds["TI101"], (std::vector<int64_t>{1001, 1003, 1005, 1007}));
    // Interval 2: answered at 1001, due at 1003, asked once the clock is past that, at 1004. With
    // whole seconds the spacing is the interval plus one.
    EXPECT_EQ(seconds["FLOW"], (std::vector<int64_t>{1001, 1004, 1007}));
    EXPECT_EQ(seconds["NOPE"], (std::vector<int64_t>{1001, 1005}));
    // The time-out counts as an answer: 1001 + 5 = 1006, so the next request goes out at 1007.
    EXPECT_EQ(seconds["MUTE"], (std::vector<int64_t>{1001, 1007}));
    for (const auto& answer : client.byName["TI101"]) {
        EXPECT_EQ(answer.value, 12.5);
        EXPECT_EQ(answer.status, ValueStatus::Good);
    }
    EXPECT_EQ(client.byName["FLOW"].front().status, ValueStatus::NoNumber);
    EXPECT_EQ(client.byName["NOPE"].front().status, ValueStatus::StationError);
    EXPECT_EQ(client.byName["MUTE"].front().status, ValueStatus::CommError);
    // The station's own log shows that the name really crossed the connection.
    EXPECT_NE(station.log().find("< TI101"), std::string::npos);
    EXPECT_TRUE(alerts.messages.empty());
    // Done while the client, the server and the connection all still exist.
    client.UnsubscribeAll();
}

}  // namespace
