// The communication server over a real TCP connection to the station
// simulator, run as a child process: statements go out through the port's
// threads, and the reply lines and result codes come back.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommTestSupport.h"
#include "comm/CommunicationServer.h"
#include "comm/FlowControlSettings.h"
#include "comm/IdentificationSettings.h"
#include "comm/PartnerDevice.h"
#include "comm/SinglePortManager.h"
#include "comm/TCPIPSettings.h"
#include "comm/TransactionServer.h"
#include "fixtures/TempDir.h"
#include "fixtures/fakecomm/FakeCommServer.h"
#include "fixtures/station/StationProcess.h"

namespace {

using commtest::eventually;
using commtest::Log;
using commtest::RecordingClient;

class StationLink : public testing::Test {
protected:
    // Connects to the station and takes the port for the client.
    void connect(const fixtures::StationProcess& station) {
        ASSERT_TRUE(station.started()) << station.error();
        CommServerSetup setup;
        setup.alerts = &alerts;
        setup.runTimer = false;
        setup.conversionDirectory = dir.path();
        server = std::make_unique<CCommunicationServer>(std::move(setup));
        CTCPIPSettings& tcp = *server->GetPortManager()->GetTCPIPSettings();
        tcp.SetPort(station.port());
        ASSERT_TRUE(tcp.Apply());
        ASSERT_TRUE(eventually([this] { return server->GetConnectionStatus() == ConnectionStatus::Connected; }))
            << "alerts: " << (alerts.messages.empty() ? "none" : alerts.messages.front());
        client = std::make_unique<RecordingClient>(server->GetTransferTransactionServer());
        ASSERT_TRUE(client->Register());
        ASSERT_TRUE(eventually([this] { return client->HasPort(); }));
        client->log.clear();
    }

    // One statement, to its end.
    Log run(const std::string& statement) {
        client->log.clear();
        EXPECT_TRUE(client->SendLine(statement)) << statement;
        EXPECT_TRUE(eventually([this] { return client->finished(); })) << statement;
        return client->log;
    }

    CFlowControlSettings& flow() { return *server->GetFlowControlSettings(); }

    // Short waits for the cases that end in a time-out.
    void shortWaits() {
        flow().SetWaitEndLine(600);
        flow().SetWaitEndBlock(1000);
    }

    void TearDown() override {
        client.reset();
        server.reset();
    }

    fixtures::TempDir dir;
    fixtures::RecordingAlerts alerts;
    std::unique_ptr<CCommunicationServer> server;
    std::unique_ptr<RecordingClient> client;
};

TEST_F(StationLink, DownloadsAndListsAProgram) {
    fixtures::StationProcess station;
    connect(station);
    const std::pair<const char*, Log> dialogue[] = {
        {"", {"sent", "line:12> ", "line:", "done:1"}},
        {"END", {"sent", "line:12> ", "line:", "done:1"}},
        {"SHOW FREE", {"sent", "line:65536 BYTES FREE", "line:", "done:1"}},
        {"PROG ON", {"sent", "line:12> ", "line:", "done:1"}},
        {"PROGRAM 12", {"sent", "line:12> ", "line:", "done:1"}},
        {"10 LOAD X1", {"sent", "line:12> ", "line:", "done:1"}},
        {"END", {"sent", "line:12> ", "line:", "done:1"}},
        {"PROG OFF", {"sent", "line:12> ", "line:", "done:1"}},
        {"LIST PROGRAM 12", {"sent", "line:PROGRAM 12", "line:10 LOAD X1", "line:END", "line:", "done:1"}},
        {"LIST PROGRAM 99", {"sent", "line:ERROR 21 BLOCK NOT FOUND", "line:", "done:1"}},
        {"SHOW FREE", {"sent", "line:65510 BYTES FREE", "line:", "done:1"}},
    };
    for (const auto& [statement, expected] : dialogue)
        EXPECT_EQ(run(statement), expected) << statement;
    EXPECT_TRUE(alerts.messages.empty());
    EXPECT_NE(station.log().find("< LIST PROGRAM 12"), std::string::npos);
}

TEST_F(StationLink, ShippedDemoDeviceStatementsAreUnderstood) {
    fixtures::StationProcess station;
    connect(station);
    CPartnerDevice demo(fixtures::sourcePath("src/app/data/"), "Demo.dev");
    ASSERT_TRUE(demo.LoadAll());
    std::vector<std::string> statements = {demo.GetExitBlockStatement(), demo.GetFreeMemoryStatement()};
    for (const auto* list : {&demo.GetPreDownloadStatements(), &demo.GetPostDownloadStatements()})
        statements.insert(statements.end(), list->begin(), list->end());
    for (const char* variant : {"UploadVariant0", "UploadVariant1"}) {
        const std::string record = demo.ReadString(variant, "Statement0", "");
        statements.push_back(record.substr(record.find(',') + 1));  // flag, statement
    }
    for (const std::string& statement : statements) {
        const Log log = run(statement);
        ASSERT_GE(log.size(), 2u) << statement;
        EXPECT_EQ(log.back(), "done:1") << statement;
        EXPECT_EQ(log[1].find("line:ERROR"), std::string::npos) << statement;
    }
}

TEST_F(StationLink, PromptStationRepliesEndAtTheirPrompt) {
    fixtures::StationProcess station({"--category", "4"});
    connect(station);
    dir.write("prompt.dev", "[Device]\r\nCategory=4\r\nName=Prompt station\r\n");
    auto device = std::make_unique<CPartnerDevice>(dir.path(), "prompt.dev");
    device->LoadAll();
    CPartnerDevice* raw = device.get();
    server->AddPartnerDevice(std::move(device));
    server->SetIdentifiedPartner(raw);
    flow().SetEndLineDetection(EndLineDetection::LineFeed);
    flow().SetEndBlockDetection(EndBlockDetection::Timeout);
    flow().SetWaitEndLine(1000);  // the prompt ends the reply after a fifth of it
    EXPECT_EQ(run("SHOW FREE"), (Log{"sent", "line:65536 BYTES FREE", "line:", "done:1"}));
    EXPECT_EQ(run("LIST PROGRAM 1"), (Log{"sent", "line:ERROR 21 BLOCK NOT FOUND", "line:", "done:1"}));
}

struct FailureCase {
    const char* name;
    std::vector<std::string> options;
    int transmitControl;
    const char* statement;
    Log log;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StationFailure : public StationLink, public testing::WithParamInterface<FailureCase> {
protected:
    static std::string rules() {
        return "[Rule0]\r\nStatement=HANG\r\nSilent=1\r\n"
               "[Rule1]\r\nStatement=BYE\r\nReply0=GOODBYE\r\nCloseAfter=3\r\n";
    }
};

TEST_P(StationFailure, EndsWithItsResultCode) {
    const FailureCase& c = GetParam();
    fixtures::TempDir rulesDir;
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--rules", rulesDir.write("rules.ini", rules())});
    fixtures::StationProcess station(options);
    connect(station);
    shortWaits();
    flow().SetTransmitControl(c.transmitControl);
    EXPECT_EQ(run(c.statement), c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Results, StationFailure,
    testing::Values(FailureCase{"EchoTimeout", {"--echo", "none"}, TransmitControl::LineEcho, "SHOW FREE",
                                {"error:3", "done:0"}},
                    FailureCase{"InvalidEcho", {"--echo", "wrong"}, TransmitControl::CharacterEcho, "SHOW FREE",
                                {"error:4", "done:0"}},
                    FailureCase{"ResultTimeout", {}, TransmitControl::LineEcho, "HANG", {"sent", "error:5", "done:0"}},
                    FailureCase{"DroppedConnection", {}, TransmitControl::LineEcho, "BYE",
                                {"sent", "error:6", "done:0"}}),
    [](const testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

// Nothing a client was refused or saw fail reaches the station later: not
// after a disconnection, not after the station dropped the line.
TEST_F(StationLink, NothingRefusedWhileDisconnectedReachesTheNextConnection) {
    fixtures::StationProcess station;
    connect(station);
    EXPECT_EQ(run("SHOW FREE").back(), "done:1");
    server->Disconnect();
    ASSERT_TRUE(eventually([this] { return server->GetConnectionStatus() == ConnectionStatus::Disconnected; }));
    client->log.clear();
    EXPECT_FALSE(client->SendLine("PAR 2"));
    EXPECT_FALSE(server->IsTransmitPending());

    ASSERT_TRUE(server->GetPortManager()->GetTCPIPSettings()->Apply());
    ASSERT_TRUE(eventually([this] { return server->GetConnectionStatus() == ConnectionStatus::Connected; }));
    EXPECT_TRUE(client->log.empty()) << "a failure at connecting";
    EXPECT_EQ(run("SHOW FREE"), (Log{"sent", "line:65536 BYTES FREE", "line:", "done:1"}));
    EXPECT_EQ(station.log().find("PAR"), std::string::npos) << station.log();
    EXPECT_TRUE(alerts.messages.empty());
}

TEST_F(StationLink, NothingRefusedAfterADroppedLineReachesTheNextConnection) {
    fixtures::TempDir rulesDir;
    fixtures::StationProcess station(
        {"--rules", rulesDir.write("rules.ini", "[Rule0]\r\nStatement=BYE\r\nReply0=GOODBYE\r\nCloseAfter=0\r\n")});
    connect(station);
    bool refused = false;
    client->react = [&](const std::string& event) {
        if (event == "done:0")
            refused = !client->SendLine("PAR 3");
    };
    EXPECT_EQ(run("BYE"), (Log{"sent", "error:6", "done:0"}));
    EXPECT_TRUE(refused);
    client->react = nullptr;

    // The port builds the connection anew by itself.
    ASSERT_TRUE(eventually([this] { return server->GetConnectionStatus() == ConnectionStatus::Connected; }));
    EXPECT_EQ(run("SHOW FREE"), (Log{"sent", "line:65536 BYTES FREE", "line:", "done:1"}));
    EXPECT_EQ(station.log().find("PAR"), std::string::npos) << station.log();
}

TEST_F(StationLink, AbortEndsAReplyInProgress) {
    fixtures::TempDir rulesDir;
    fixtures::StationProcess station(
        {"--rules", rulesDir.write("rules.ini", "[Rule0]\r\nStatement=SLOW\r\nReply0=ONE\r\nReply1=TWO\r\nLineDelay=3000\r\n")});
    connect(station);
    shortWaits();
    client->react = [this](const std::string& event) {
        if (event == "line:ONE")
            client->Abort(true);
    };
    EXPECT_EQ(run("SLOW"), (Log{"sent", "line:ONE", "error:6", "done:0"}));
}

// ---- identification both ways --------------------------------------------------------

// A station that answers the program's request and, a little later, asks its
// own in the middle of its text: the partner is identified, the request is
// answered with exactly the configured bytes (none when the responder is off),
// and the text around it reaches the terminal's place.
TEST(StationIdentification, BothWaysOverTcp) {
    for (bool responderOn : {true, false}) {
        SCOPED_TRACE(responderOn);
        fixtures::StationProcess station({"--announce", "ab^[[ccd", "--announce-after", "300"});
        ASSERT_TRUE(station.started()) << station.error();
        fixtures::TempDir dir;
        fixtures::RecordingAlerts alerts;
        CommServerSetup setup;
        setup.alerts = &alerts;
        setup.runTimer = false;
        setup.conversionDirectory = dir.path();
        CCommunicationServer server(std::move(setup));
        dir.write("demo.dev", "[Device]\r\nName=Demo Controller\r\n[Identification]\r\nIDSequence={?61;1c}\r\n");
        auto device = std::make_unique<CPartnerDevice>(dir.path(), "demo.dev");
        device->LoadAll();
        CPartnerDevice* demo = device.get();
        server.AddPartnerDevice(std::move(device));
        CIdentificationSettings& identification = *server.GetIdentificationSettings();
        identification.SetResponseSequence("?6;2c");
        identification.SetResponderActive(responderOn);
        identification.Apply();
        commtest::DefaultOwner terminal(&server);

        CTCPIPSettings& tcp = *server.GetPortManager()->GetTCPIPSettings();
        tcp.SetPort(station.port());
        ASSERT_TRUE(tcp.Apply());
        EXPECT_TRUE(eventually([&] { return server.GetCurrentPartner() == demo; }, std::chrono::seconds(3)));
        // The terminal sees the answer too, a control sequence it ignores.
        const std::string around = std::string("\x1B[?61;1c") + (responderOn ? "abcd" : "ab\x1B[ccd");
        EXPECT_TRUE(eventually([&] { return terminal.shown == around; }, std::chrono::seconds(5))) << terminal.shown;
        // An empty line behind the answer: once the station has logged it, it
        // has seen everything the program sent before.
        ASSERT_TRUE(eventually([&] { return server.Send("\r"); }));
        EXPECT_TRUE(eventually([&] { return station.log().find("< \n") != std::string::npos; })) << station.log();
        const std::string log = station.log();
        EXPECT_EQ(log.find("* identification answer: <1B>[?6;2c\n") != std::string::npos, responderOn) << log;
        EXPECT_EQ(log.find("identification answer") != std::string::npos, responderOn) << log;
    }
}

}  // namespace
