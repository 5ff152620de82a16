// The line protocol on a fake port: each case scripts what the port reports
// (transmit completions, received bytes, silence) and checks what was sent
// and what the client heard.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommTestSupport.h"
#include "comm/FlowControlSettings.h"
#include "comm/PartnerDevice.h"
#include "comm/TransactionServer.h"
#include "fixtures/TempDir.h"
#include "fixtures/fakecomm/FakeCommServer.h"

namespace {

using commtest::RecordingClient;
using commtest::Log;

// A station-side script step.
struct Step {
    enum Op { TxDone, Receive, Silence, Abort, AbortNow, Status, Reconfigure } op;
    std::string text;
    int value = 0;
};
Step txDone() { return {Step::TxDone, {}, 0}; }
Step rx(std::string text) { return {Step::Receive, std::move(text), 0}; }
Step quiet(int ms) { return {Step::Silence, {}, ms}; }
Step abortLater() { return {Step::Abort, {}, 0}; }
Step abortNow() { return {Step::AbortNow, {}, 0}; }
Step status(int code) { return {Step::Status, {}, code}; }
// New settings for the open device: Open on the same connection until status(5).
Step reconfigure() { return {Step::Reconfigure, {}, 0}; }

struct Flow {
    int transmitControl = TransmitControl::LineEcho;
    int endLine = EndLineDetection::EndLineCharacter;
    int endBlock = EndBlockDetection::EndBlockCharacter;
};

class TransactionTest : public testing::Test {
protected:
    TransactionTest() : client(comm.server().GetTransferTransactionServer()) {}

    CTransactionServer& server() { return *comm.server().GetTransferTransactionServer(); }
    CFlowControlSettings& flow() { return *comm.server().GetFlowControlSettings(); }

    void setFlow(const Flow& f) {
        flow().SetTransmitControl(f.transmitControl);
        flow().SetEndLineDetection(f.endLine);
        flow().SetEndBlockDetection(f.endBlock);
    }

    // A partner of that category becomes the identified one.
    void identify(int category) {
        dir.write("station.dev", "[Device]\r\nCategory=" + std::to_string(category) + "\r\nName=Station\r\n");
        auto device = std::make_unique<CPartnerDevice>(dir.path(), "station.dev");
        device->LoadAll();
        CPartnerDevice* raw = device.get();
        comm.server().AddPartnerDevice(std::move(device));
        comm.server().SetIdentifiedPartner(raw);
    }

    // Registered, connected and given the port at the next receive time-out.
    void start() {
        ASSERT_TRUE(client.Register());
        comm.connect();
        comm.rxTimeout();
        ASSERT_TRUE(client.HasPort());
        ASSERT_EQ(client.log, Log{"started"});
        client.log.clear();
    }

    void run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            switch (step.op) {
            case Step::TxDone: comm.txDone(); break;
            case Step::Receive: comm.receive(step.text); break;
            case Step::Silence: comm.silence(step.value); break;
            case Step::Abort: client.Abort(false); break;
            case Step::AbortNow: client.Abort(true); break;
            case Step::Status: comm.status(step.value); break;
            case Step::Reconfigure: comm.reconfigure(); break;
            }
        }
    }

    std::vector<std::string> sent() {
        std::vector<std::string> all = comm.port().sent;
        comm.port().sent.clear();
        return all;
    }

    fixtures::TempDir dir;
    fixtures::FakeCommServer comm;
    RecordingClient client;
};

const std::string kReply = std::string("\r\n\x02OK\x17\x03");

struct ProtocolCase {
    const char* name;
    Flow flow;
    int category;  // 0: nobody identified
    std::string line;
    std::vector<Step> steps;
    std::vector<std::string> sent;
    Log log;
};

void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.name; }

class ProtocolTest : public TransactionTest, public testing::WithParamInterface<ProtocolCase> {};

TEST_P(ProtocolTest, SendsAndReports) {
    const ProtocolCase& c = GetParam();
    setFlow(c.flow);
    if (c.category)
        identify(c.category);
    start();
    ASSERT_TRUE(client.SendLine(c.line));
    run(c.steps);
    EXPECT_EQ(sent(), c.sent);
    EXPECT_EQ(client.log, c.log);
    EXPECT_EQ(server().GetState(), TransactionState::Idle);
}

const Flow kLineEcho{};
const Flow kCharEcho{TransmitControl::CharacterEcho};
const Flow kNoEcho{TransmitControl::None};
const Flow kUntilSilence{TransmitControl::LineEcho, EndLineDetection::EndLineCharacter, EndBlockDetection::Timeout};
const Flow kUntilAbort{TransmitControl::LineEcho, EndLineDetection::EndLineCharacter, EndBlockDetection::UserAbort};
const Flow kLineFeeds{TransmitControl::LineEcho, EndLineDetection::LineFeed};
const Flow kPromptStation{TransmitControl::LineEcho, EndLineDetection::LineFeed, EndBlockDetection::Timeout};

INSTANTIATE_TEST_SUITE_P(
    Transactions, ProtocolTest,
    testing::Values(
        // Result 0 in every transmit control mode.
        ProtocolCase{"LineEchoThenFramedReply", kLineEcho, 0, "PROG ON",
                     {txDone(), rx("PROG ON"), txDone(), rx(kReply)},
                     {"PROG ON", "\r"},
                     {"sent", "line:OK", "line:", "done:1"}},
        ProtocolCase{"EchoArrivingBeforeTheCompletion", kLineEcho, 0, "AB",
                     {rx("AB"), txDone(), txDone(), rx(kReply)},
                     {"AB", "\r"},
                     {"sent", "line:OK", "line:", "done:1"}},
        ProtocolCase{"CharacterEchoSendsTheNextAfterEachEcho", kCharEcho, 0, "AB",
                     {txDone(), rx("A"), txDone(), rx("B"), txDone(), rx(kReply)},
                     {"A", "B", "\r"},
                     {"sent", "line:OK", "line:", "done:1"}},
        ProtocolCase{"CharacterEchoOvertakingItsCompletion", kCharEcho, 0, "AB",
                     {rx("A"), txDone(), rx("B"), txDone(), txDone(), rx(kReply)},
                     {"A", "B", "\r"},
                     {"sent", "line:OK", "line:", "done:1"}},
        ProtocolCase{"NoEchoWaitSendsCrAtTheFirstTimeout", kNoEcho, 0, "AB",
                     {txDone(), rx("garbage"), quiet(200), txDone(), rx(kReply)},
                     {"AB", "\r"},
                     {"sent", "line:OK", "line:", "done:1"}},
        ProtocolCase{"EmptyLineIsABareCr", kLineEcho, 0, "",
                     {txDone(), rx(std::string("\x02" "12> \x17\x03"))},
                     {"\r"},
                     {"sent", "line:12> ", "line:", "done:1"}},
        ProtocolCase{"ReplyOvertakingTheCompletionOfTheCr", kLineEcho, 0, "X",
                     {txDone(), rx("X"), rx(kReply), txDone()},
                     {"X", "\r"},
                     {"sent", "line:OK", "line:", "done:1"}},
        ProtocolCase{"FramedLineIsTheTextAfterTheLastStx", kLineEcho, 0, "V",
                     {txDone(), rx("V"), txDone(), rx(std::string("xy\x02" "12.5\x17\x03"))},
                     {"V", "\r"},
                     {"sent", "line:12.5", "line:", "done:1"}},
        // End of line and end of block detection.
        ProtocolCase{"LineFeedsEndTheLines", kLineFeeds, 0, "L",
                     {txDone(), rx("L"), txDone(), rx(std::string("\x02" "A\n\x02" "B\n\x03"))},
                     {"L", "\r"},
                     {"sent", "line:A", "line:B", "line:", "done:1"}},
        ProtocolCase{"SilenceEndsTheBlock", kUntilSilence, 0, "L",
                     {txDone(), rx("L"), txDone(), rx(std::string("\x02" "A\x17")), quiet(10000)},
                     {"L", "\r"},
                     {"sent", "line:A", "done:1"}},
        ProtocolCase{"SilenceEndsAPartialLine", kUntilSilence, 0, "L",
                     {txDone(), rx("L"), txDone(), rx(std::string("\x02" "A")), quiet(5000)},
                     {"L", "\r"},
                     {"sent", "line:A", "done:1"}},
        ProtocolCase{"UserAbortEndsAnOpenReply", kUntilAbort, 0, "L",
                     {txDone(), rx("L"), txDone(), rx(std::string("\x02" "A\x17\x02" "B")), abortLater()},
                     {"L", "\r"},
                     {"sent", "line:A", "line:B", "done:1"}},
        // Category 4: prompts.
        ProtocolCase{"PromptStationFirstLineAfterItsPrompt", kPromptStation, 4, "SHOW",
                     {txDone(), rx("SHOW"), txDone(), rx("\r\n12> VALUE\r\n12> "), quiet(1000)},
                     {"SHOW", "\r"},
                     {"sent", "line:VALUE", "line:", "done:1"}},
        ProtocolCase{"PromptStationLaterBarePromptIsEmpty", kPromptStation, 4, "LIST",
                     {txDone(), rx("LIST"), txDone(), rx("\r\nONE\r\n12> \r\nTWO\r\n"), quiet(10000)},
                     {"LIST", "\r"},
                     {"sent", "line:ONE", "line:", "line:TWO", "done:1"}},
        ProtocolCase{"PromptStationLettersBeforeTheMarkAreNoPrompt", kPromptStation, 4, "Q",
                     {txDone(), rx("Q"), txDone(), rx("\r\nAB> "), quiet(1000), quiet(4000)},
                     {"Q", "\r"},
                     {"sent", "line:AB> ", "done:1"}},
        // Results 1 to 6.
        ProtocolCase{"EchoThatNeverStartsFailsAfterTheBlockWait", kLineEcho, 0, "L",
                     {txDone(), quiet(9800), quiet(200)},
                     {"L"},
                     {"error:3", "done:0"}},
        ProtocolCase{"EchoThatStopsHalfWayFailsAfterTheLineWait", kLineEcho, 0, "LINE",
                     {txDone(), rx("LI"), quiet(5000)},
                     {"LINE"},
                     {"error:3", "done:0"}},
        ProtocolCase{"CharacterEchoTimesOut", kCharEcho, 0, "AB",
                     {txDone(), quiet(5000)},
                     {"A"},
                     {"error:3", "done:0"}},
        ProtocolCase{"WrongCharacterEchoDrains", kCharEcho, 0, "AB",
                     {txDone(), rx("X"), quiet(4800), rx("late"), quiet(4800), quiet(200)},
                     {"A"},
                     {"error:4", "done:0"}},
        ProtocolCase{"WrongEchoOvertakingItsCompletion", kCharEcho, 0, "AB",
                     {rx("Q"), quiet(5000)},
                     {"A"},
                     {"error:4", "done:0"}},
        ProtocolCase{"ReplyThatStaysSilentFails", kLineEcho, 0, "L",
                     {txDone(), rx("L"), txDone(), quiet(10000)},
                     {"L", "\r"},
                     {"sent", "error:5", "done:0"}},
        ProtocolCase{"PartialReplyLineTimesOut", kLineEcho, 0, "L",
                     {txDone(), rx("L"), txDone(), rx(std::string("\x02" "A")), quiet(5000)},
                     {"L", "\r"},
                     {"sent", "error:5", "done:0"}},
        ProtocolCase{"AbortDrainsUntilSilence", kLineEcho, 0, "L",
                     {txDone(), abortLater(), rx("L"), quiet(4800), quiet(200)},
                     {"L"},
                     {"error:6", "done:0"}},
        ProtocolCase{"ImmediateAbortEndsAtOnce", kLineEcho, 0, "L", {txDone(), abortNow()}, {"L"}, {"error:6", "done:0"}},
        ProtocolCase{"ImmediateAbortEndsADrain", kCharEcho, 0, "AB",
                     {txDone(), rx("X"), abortNow()},
                     {"A"},
                     {"error:4", "done:0"}},
        ProtocolCase{"DisconnectionWhileReceivingAborts", kLineEcho, 0, "L",
                     {txDone(), rx("L"), txDone(), rx(std::string("\x02" "A")), status(1)},
                     {"L", "\r"},
                     {"sent", "error:6", "done:0"}},
        ProtocolCase{"ConnectionFallingBackToOpenAborts", kLineEcho, 0, "L",
                     {txDone(), status(4)},
                     {"L"},
                     {"error:6", "done:0"}},
        ProtocolCase{"NewSettingsForTheDeviceKeepTheStatement", kLineEcho, 0, "L",
                     {txDone(), reconfigure(), rx("L"), status(5), txDone(), reconfigure(), rx(kReply), status(5)},
                     {"L", "\r"},
                     {"sent", "line:OK", "line:", "done:1"}}),
    [](const testing::TestParamInfo<ProtocolCase>& param) { return std::string(param.param.name); });

// The transmit problems: result 1, a drain, and the end after the silence.
TEST_F(TransactionTest, TransmitFailuresReportSendErrorAndDrain) {
    for (CommMessageKind kind : {CommMessageKind::TxError, CommMessageKind::TxTimeout}) {
        SCOPED_TRACE(static_cast<int>(kind));
        fixtures::FakeCommServer fresh;
        RecordingClient other(fresh.server().GetTransferTransactionServer());
        ASSERT_TRUE(other.Register());
        fresh.connect();
        fresh.rxTimeout();
        ASSERT_TRUE(other.SendLine("L"));
        if (kind == CommMessageKind::TxError)
            fresh.error(kind, 32, "broken");
        else
            fresh.txTimeout();
        // The server closes the port after its box; the closing status ends the drain.
        EXPECT_EQ(other.log, (Log{"started", "error:1"}));
        fresh.status(1);
        EXPECT_EQ(other.log, (Log{"started", "error:1", "done:0"}));
    }
}

TEST_F(TransactionTest, RefusedCarriageReturnOrNextCharacterIsASendError) {
    start();
    ASSERT_TRUE(client.SendLine("L"));
    comm.txDone();
    comm.port().refuseSends = true;
    comm.receive("L");
    EXPECT_EQ(client.log, (Log{"sent", "error:1"}));
    comm.silence(5000);
    EXPECT_EQ(client.log, (Log{"sent", "error:1", "done:0"}));

    client.log.clear();
    comm.port().refuseSends = false;
    flow().SetTransmitControl(TransmitControl::CharacterEcho);
    ASSERT_TRUE(client.SendLine("AB"));
    comm.txDone();
    comm.port().refuseSends = true;
    comm.receive("A");
    EXPECT_EQ(client.log, Log{"error:1"});
    EXPECT_EQ(sent(), (std::vector<std::string>{"L", "A"}));
}

TEST_F(TransactionTest, DrainEndsOnlyAfterTheLineFellSilent) {
    setFlow(kCharEcho);
    start();
    ASSERT_TRUE(client.SendLine("AB"));
    comm.txDone();
    comm.receive("X");
    ASSERT_EQ(client.log, Log{"error:4"});
    comm.silence(4800);
    comm.receive("more");  // the station still talks: the silence starts again
    comm.silence(4800);
    EXPECT_EQ(client.log, Log{"error:4"});
    comm.silence(200);
    EXPECT_EQ(client.log, (Log{"error:4", "done:0"}));
}

TEST_F(TransactionTest, RefusedRequestsSendNothingAndCallNothing) {
    start();
    EXPECT_FALSE(client.SendLine("A\rB"));
    EXPECT_FALSE(client.SendLine("A\nB"));
    flow().SetTransmitControl(3);
    EXPECT_FALSE(client.SendLine("A"));
    flow().SetTransmitControl(TransmitControl::LineEcho);
    comm.port().refuseSends = true;
    EXPECT_FALSE(client.SendLine("A"));
    EXPECT_FALSE(client.SendLine("")) << "its carriage return is refused";
    EXPECT_TRUE(client.log.empty());
    comm.port().refuseSends = false;
    EXPECT_TRUE(client.SendLine("A"));
    EXPECT_FALSE(client.SendLine("B")) << "a request runs";
    EXPECT_EQ(sent(), std::vector<std::string>{"A"});
    EXPECT_EQ(server().GetState(), TransactionState::Sending);
}

TEST_F(TransactionTest, SendLineNeedsThePort) {
    ASSERT_TRUE(client.Register());
    EXPECT_FALSE(client.SendLine("A"));
    EXPECT_TRUE(sent().empty());
}

TEST_F(TransactionTest, AbortWhileIdleReportsAtOnce) {
    start();
    EXPECT_TRUE(client.Abort(false));
    EXPECT_EQ(client.log, (Log{"error:6", "done:0"}));
}

TEST_F(TransactionTest, DisconnectionBetweenStatementsAbortsOnlyTheOwner) {
    // The acquisition server's client stays attached without the port.
    RecordingClient idle(comm.server().GetAcquisitionTransactionServer());
    start();
    ASSERT_TRUE(idle.Register());
    comm.status(1);
    EXPECT_EQ(client.log, (Log{"error:6", "done:0"}));
    EXPECT_TRUE(idle.log.empty());
}

// ---- nothing refused or failed goes out later ---------------------------------

struct LostConnection {
    const char* name;
    std::vector<Step> loss;  // while the statement "L" waits for its reply
    std::vector<Step> reconnect;
};

void PrintTo(const LostConnection& c, std::ostream* os) { *os << c.name; }

class StaleStatement : public TransactionTest, public testing::WithParamInterface<LostConnection> {};

// The statement sent inside the failure (or after it) is refused, and the
// next connection receives only what was sent on it.
TEST_P(StaleStatement, IsRefusedAndNeverSentLater) {
    start();
    bool refused = false;
    client.react = [&](const std::string& event) {
        if (event == "done:0")
            refused = !client.SendLine("PAR 3");
    };
    ASSERT_TRUE(client.SendLine("L"));
    run({txDone(), rx("L"), txDone()});
    run(GetParam().loss);
    EXPECT_EQ(client.log, (Log{"sent", "error:6", "done:0"}));
    EXPECT_TRUE(refused);
    EXPECT_FALSE(client.SendLine("PAR 2"));
    EXPECT_FALSE(comm.server().IsTransmitPending());

    client.react = nullptr;
    client.log.clear();
    run(GetParam().reconnect);
    EXPECT_TRUE(client.log.empty()) << "a failure at connecting";
    ASSERT_TRUE(client.SendLine("MEM"));
    EXPECT_EQ(sent(), (std::vector<std::string>{"L", "\r", "MEM"}));
}

INSTANTIATE_TEST_SUITE_P(
    Losses, StaleStatement,
    testing::Values(LostConnection{"Disconnected", {status(1)}, {status(2), status(3), status(4), status(5)}},
                    LostConnection{"DroppedByTheStation", {status(4), status(3)}, {status(3), status(4), status(5)}}),
    [](const testing::TestParamInfo<LostConnection>& param) { return std::string(param.param.name); });

TEST_F(TransactionTest, AbortTakesBackWhatThePortHasNotBegunToSend) {
    start();
    ASSERT_TRUE(client.SendLine("L"));
    client.Abort(true);
    EXPECT_EQ(comm.port().withdrawn, std::vector<std::string>{"L"});
    EXPECT_FALSE(comm.server().IsTransmitPending());
    ASSERT_TRUE(client.SendLine("M")) << "nothing is pending";
    run({txDone(), rx("M"), txDone(), rx(kReply)});
    EXPECT_EQ(client.log, (Log{"error:6", "done:0", "sent", "line:OK", "line:", "done:1"}));
    EXPECT_EQ(sent(), (std::vector<std::string>{"M", "\r"}));
}

TEST_F(TransactionTest, AfterAnAbortThatCameTooLateTheNextStatementWaitsForTheCompletion) {
    start();
    ASSERT_TRUE(client.SendLine("L"));
    comm.port().sending = true;
    client.Abort(true);
    EXPECT_TRUE(comm.port().withdrawn.empty());
    EXPECT_TRUE(comm.server().IsTransmitPending());
    client.log.clear();
    EXPECT_FALSE(client.SendLine(""));
    EXPECT_FALSE(client.SendLine("M"));
    EXPECT_TRUE(client.log.empty()) << "nothing follows a refusal";
    comm.port().sending = false;
    comm.txDone();
    EXPECT_TRUE(client.log.empty()) << "the aborted line's completion is nobody's";
    ASSERT_TRUE(client.SendLine(""));
    EXPECT_EQ(client.log, Log{"sent"});
    EXPECT_EQ(sent(), (std::vector<std::string>{"L", "\r"}));
}

// ---- re-entrancy: a client acts inside its callbacks -------------------------

struct AbortInsideALine {
    const char* name;
    int endBlock;
    bool immediately;
    Log log;
};

void PrintTo(const AbortInsideALine& c, std::ostream* os) { *os << c.name; }

class AbortInsideALineTest : public TransactionTest, public testing::WithParamInterface<AbortInsideALine> {};

// Each line reaches the client once, whatever it does while it hears of it.
TEST_P(AbortInsideALineTest, EndsTheRequestOnce) {
    const AbortInsideALine& c = GetParam();
    flow().SetEndBlockDetection(c.endBlock);
    start();
    int lines = 0;
    client.react = [&](const std::string& event) {
        if (event.rfind("line:", 0) == 0 && ++lines < 100)
            client.Abort(c.immediately);
    };
    ASSERT_TRUE(client.SendLine("L"));
    run({txDone(), rx("L"), txDone(), rx(std::string("\x02" "A1\x17")), quiet(5000), quiet(200)});
    EXPECT_EQ(client.log, c.log);
    EXPECT_EQ(server().GetState(), TransactionState::Idle);
}

INSTANTIATE_TEST_SUITE_P(
    Aborts, AbortInsideALineTest,
    testing::Values(AbortInsideALine{"UserAbortEndsAnOpenReply", EndBlockDetection::UserAbort, false,
                                     {"sent", "line:A1", "done:1"}},
                    AbortInsideALine{"ImmediateAbort", EndBlockDetection::EndBlockCharacter, true,
                                     {"sent", "line:A1", "error:6", "done:0"}},
                    AbortInsideALine{"AbortAfterTheDrain", EndBlockDetection::EndBlockCharacter, false,
                                     {"sent", "line:A1", "error:6", "done:0"}}),
    [](const testing::TestParamInfo<AbortInsideALine>& param) { return std::string(param.param.name); });

TEST_F(TransactionTest, NewStatementInsideAFailureReplacesTheOldRequest) {
    start();
    client.react = [this](const std::string& event) {
        if (event == "error:3")
            client.SendLine("STOP");
    };
    ASSERT_TRUE(client.SendLine("L"));
    run({txDone(), quiet(10000)});
    EXPECT_EQ(client.log, (Log{"error:3"}));
    EXPECT_EQ(server().GetState(), TransactionState::Sending);
    client.react = nullptr;
    run({txDone(), rx("STOP"), txDone(), rx(kReply)});
    EXPECT_EQ(client.log, (Log{"error:3", "sent", "line:OK", "line:", "done:1"}));
    EXPECT_EQ(sent(), (std::vector<std::string>{"L", "STOP", "\r"}));
}

TEST_F(TransactionTest, NextStatementFromInsideStatementDone) {
    start();
    int statements = 0;
    client.react = [&](const std::string& event) {
        if (event == "done:1" && ++statements < 2) {
            EXPECT_TRUE(client.SendLine("SECOND"));
        }
    };
    ASSERT_TRUE(client.SendLine("FIRST"));
    run({txDone(), rx("FIRST"), txDone(), rx(kReply)});
    run({txDone(), rx("SECOND"), txDone(), rx(kReply)});
    EXPECT_EQ(sent(), (std::vector<std::string>{"FIRST", "\r", "SECOND", "\r"}));
    EXPECT_EQ(statements, 2);
}

TEST_F(TransactionTest, UnregisterInsideStatementDoneGivesThePortBack) {
    start();
    client.react = [this](const std::string& event) {
        if (event == "done:1")
            client.Unregister();
    };
    ASSERT_TRUE(client.SendLine("L"));
    run({txDone(), rx("L"), txDone(), rx(kReply)});
    EXPECT_EQ(client.log, (Log{"sent", "line:OK", "line:", "done:1", "stopped"}));
    EXPECT_FALSE(client.IsRegistered());
    EXPECT_EQ(comm.server().GetPortOwner(), nullptr);
}

// ---- the client's side of the server -----------------------------------------

TEST_F(TransactionTest, RegistrationStopAndUnregister) {
    RecordingClient second(&server());
    ASSERT_TRUE(client.Register());
    EXPECT_FALSE(second.Register());
    EXPECT_TRUE(client.IsRegistered());
    comm.connect();
    comm.rxTimeout();
    ASSERT_TRUE(client.HasPort());
    EXPECT_TRUE(client.Stop());
    EXPECT_TRUE(client.IsRegistered());
    EXPECT_FALSE(client.HasPort());
    EXPECT_EQ(client.log, (Log{"started", "stopped"}));
    EXPECT_TRUE(client.Unregister());
    EXPECT_FALSE(client.Unregister());
    EXPECT_TRUE(second.Register());
}

TEST(TransactionClient, OutlivingItsServerForgetsIt) {
    auto standalone = std::make_unique<CTransactionServer>();
    RecordingClient attached(standalone.get());
    ASSERT_TRUE(attached.Register());
    standalone.reset();
    // Its destructor unregisters too: neither may reach the server that is gone.
    EXPECT_FALSE(attached.IsRegistered());
    EXPECT_FALSE(attached.Register());
}

// ---- helpers -----------------------------------------------------------------

TEST(TransactionHelpers, FindPrompt) {
    const std::pair<const char*, int> cases[] = {
        {"12> ", 3}, {"x12> y", 4}, {"5> ", -1}, {"AB> ", -1}, {"> ", -1}, {"12>", -1}, {"", -1}, {"1 2> 3> ", 4},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CTransactionServer::FindPrompt(text), expected) << text;
}

TEST(TransactionHelpers, Printable) {
    EXPECT_TRUE(CTransactionServer::IsPrintable('\t'));
    EXPECT_TRUE(CTransactionServer::IsPrintable(' '));
    EXPECT_TRUE(CTransactionServer::IsPrintable('\x7F'));
    EXPECT_TRUE(CTransactionServer::IsPrintable('\xE4'));
    EXPECT_FALSE(CTransactionServer::IsPrintable('\x17'));
    EXPECT_FALSE(CTransactionServer::IsPrintable('\0'));
    EXPECT_FALSE(CTransactionServer::IsPrintable('\n'));
}

}  // namespace
