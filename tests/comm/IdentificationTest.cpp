// Partner identification and the identification responder on the fake port:
// reply waits, the baud-rate scan, the send delay, the periodic restart, and
// the station's own requests answered inside the character stream.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CommTestSupport.h"

#include "comm/CommClient.h"
#include "comm/FlowControlSettings.h"
#include "comm/IdentificationResponder.h"
#include "comm/IdentificationSettings.h"
#include "comm/PartnerDevice.h"
#include "comm/PartnerIdentifier.h"
#include "comm/SerialPortSettings.h"
#include "comm/SinglePortManager.h"
#include "comm/TCPIPSettings.h"
#include "config/ConfigStorage.h"
#include "fixtures/TempDir.h"
#include "fixtures/fakecomm/FakeCommServer.h"
#include "platform/ini/IniFile.h"

namespace {

constexpr const char* kRequest = "\x1B[c";
constexpr const char* kAnswer61 = "\x1B[?61;1c";

using Terminal = commtest::DefaultOwner;

class Identification : public testing::Test {
protected:
    CCommunicationServer& server() { return comm.server(); }
    CPartnerIdentifier& identifier() { return *server().GetPartnerIdentifier(); }
    CIdentificationResponder& responder() { return *server().GetResponder(); }
    CSinglePortManager& ports() { return *server().GetPortManager(); }
    CCommPortSettings& serial() { return *ports().GetCommPortSettings(); }

    CPartnerDevice* addDevice(const std::string& name, const std::string& body) {
        dir.write(name + ".dev", "[Device]\r\nName=" + name + "\r\n" + body);
        auto device = std::make_unique<CPartnerDevice>(dir.path(), name + ".dev");
        device->Add(new CConfigSection(device.get(), "Identification", server().GetIdentificationSettings()));
        device->LoadAll();
        CPartnerDevice* raw = device.get();
        server().AddPartnerDevice(std::move(device));
        return raw;
    }
    void useTcp() { ports().GetTCPIPSettings()->Apply(); }
    void useSerial(int baudrate, int handshake, bool scan) {
        serial().SetBaudrate(baudrate);
        serial().SetHandshake(handshake);
        serial().Apply();
        identifier().SetScanBaudrate(scan);
    }
    // Connected with automatic identification on; the identifier's request
    // goes out at the next receive time-out.
    void connectAndAsk() {
        identifier().SetMode(true);
        comm.connect();
        comm.rxTimeout();
        ASSERT_TRUE(identifier().HasPort());
        ASSERT_EQ(comm.takeSent(), kRequest);
    }
    // Receive time-outs after a transmit completion until something is sent
    // (or the identifier gives the port up); how many it took.
    int timeoutsUntilNextSend() {
        comm.txDone();
        for (int n = 1; n <= 100; ++n) {
            comm.rxTimeout();
            if (!comm.port().sent.empty() || !identifier().HasPort())
                return n;
        }
        return -1;
    }
    int charDelay() { return ports().GetPort()->delayBetweenSentChars(); }
    // The responder answers with the default sequence; the identifier stays quiet.
    void answerWith(bool partnerSpecific = false) {
        CIdentificationSettings& settings = *server().GetIdentificationSettings();
        settings.SetMode(false);
        settings.SetPartnerSpecificResponse(partnerSpecific);
        settings.Apply();
    }

    fixtures::TempDir dir;
    fixtures::FakeCommServer comm;
};

// ---- the identifier ----------------------------------------------------------------

TEST(ReplyWait, GrowsWithTheTimeTheBytesTakeAndTheAttempt) {
    const struct {
        int baudrate, attempt, wait;
    } cases[] = {{9600, 1, 600}, {300, 1, 1066}, {300, 2, 1732}, {1200, 2, 732}, {115200, 2, 600}, {0, 2, 600}};
    for (const auto& c : cases)
        EXPECT_EQ(CPartnerIdentifier::ReplyWait(c.baudrate, c.attempt), c.wait) << c.baudrate << "/" << c.attempt;
}

TEST(Answers, OnlyAWholeAnswerCompletesTheReply) {
    const struct {
        std::string reply;
        bool complete;
        std::string kept;
    } cases[] = {
        {"\x1B[?1;2c", true, "\x1B[?1;2c"},
        {"\x1B[?c", false, "\x1B[?c"},  // nothing between start and end
        {"\x9B?6c", true, "\x9B?6c"},
        {"\x9B?c", false, "\x9B?c"},
        {"noise\x1B[?6c", true, "\x1B[?6c"},
        {"\x1B[\x1B[?6c", true, "\x1B[?6c"},  // a repeated ESC [ is dropped
        {"\x9B\x9B?6c", true, "\x9B?6c"},
        {"\x1B[?61;1", false, "\x1B[?61;1"},
        {"\x1B[6c", false, "\x1B[6c"},  // no answer start
        {"", false, ""},
    };
    for (const auto& c : cases) {
        std::string reply = c.reply;
        EXPECT_EQ(CPartnerIdentifier::TrimToAnswer(reply), c.complete) << c.reply;
        EXPECT_EQ(reply, c.kept) << c.reply;
    }
}

// The bytes by themselves, as they arrive one by one: an answer exactly, or
// what may still grow into one.
TEST(Answers, ExactlyAnAnswerOrItsBeginning) {
    const struct {
        std::string bytes;
        bool answer;
        bool mayBegin;
    } cases[] = {
        {"\x1B", false, true},           {"\x1B[", false, true},        {"\x9B", false, true},
        {"\x1B[?61;1", false, true},     {"\x1B[?61;1c", true, false},  {"\x9B?6c", true, false},
        {"\x1B[?c", true, false},        {"\x1B[c", false, false},      {"\x1B[2J", false, false},
        {"x\x1B[?6c", false, false},     {"\x1B[?6x", false, false},    {"\x1B[?" + std::string(70, '1'), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CPartnerIdentifier::IsAnswer(c.bytes), c.answer) << c.bytes;
        EXPECT_EQ(CPartnerIdentifier::MayBeginAnswer(c.bytes), c.mayBegin) << c.bytes;
    }
}

TEST_F(Identification, TheDeviceWhoseTextTheAnswerHoldsIsIdentified) {
    addDevice("First", "[Identification]\r\nIDSequence={1;2}\r\n");
    CPartnerDevice* second = addDevice("Second", "[Identification]\r\nIDSequence={6}\r\nScanBaudrate=0\r\nMode=1\r\n");
    identifier().SetScanBaudrate(true);
    useTcp();
    connectAndAsk();
    comm.txDone();
    comm.receive("\x1B[?");
    comm.receive("6c");
    EXPECT_EQ(server().GetIdentifiedPartner(), second);
    EXPECT_EQ(server().GetCurrentPartner(), second);
    EXPECT_FALSE(identifier().HasPort());
    EXPECT_FALSE(identifier().WantsPort()) << "applying the device's section does not ask again";
    EXPECT_FALSE(identifier().GetScanBaudrate()) << "the device's own identification settings";

    // An answer no device knows leaves no partner, also none the user chose.
    server().SetIdentifiedPartner(nullptr);
    server().SetCurrentPartner(second);
    identifier().StartIdentification();
    comm.rxTimeout();
    ASSERT_EQ(comm.takeSent(), kRequest);
    comm.txDone();
    comm.receive("\x1B[?9c");
    EXPECT_EQ(server().GetIdentifiedPartner(), nullptr);
    EXPECT_EQ(server().GetCurrentPartner(), nullptr);
}

TEST_F(Identification, OverTcpTwoRequestsSixHundredMillisecondsApartThenNoPartner) {
    CPartnerDevice* known = addDevice("Known", "[Identification]\r\nIDSequence={6}\r\n");
    server().SetCurrentPartner(known);  // chosen by the user
    useTcp();
    connectAndAsk();
    EXPECT_EQ(timeoutsUntilNextSend(), 3);
    EXPECT_EQ(comm.takeSent(), kRequest);
    EXPECT_EQ(identifier().GetReplyWait(), 600);
    EXPECT_EQ(timeoutsUntilNextSend(), 3);
    EXPECT_TRUE(comm.port().sent.empty()) << "no third request";
    EXPECT_FALSE(identifier().HasPort());
    EXPECT_TRUE(identifier().HasFailed());
    EXPECT_EQ(server().GetIdentifiedPartner(), nullptr);
    EXPECT_EQ(server().GetCurrentPartner(), nullptr);
    // A failure keeps a new Connected status from starting again.
    comm.status(4);
    comm.connect();
    EXPECT_FALSE(identifier().WantsPort());
}

TEST_F(Identification, ASlowSerialLineWaitsLongerForEachAttempt) {
    useSerial(300, CCommPortSettings::HandshakeNone, false);
    connectAndAsk();
    EXPECT_EQ(timeoutsUntilNextSend(), 6) << "1066 ms after the first request";
    EXPECT_EQ(comm.takeSent(), kRequest);
    EXPECT_EQ(timeoutsUntilNextSend(), 9) << "1732 ms after the second";
    EXPECT_TRUE(identifier().HasFailed());
}

TEST_F(Identification, TheScanSendsALoneXonBeforeTheSecondAttemptThenStepsTheRate) {
    useSerial(9600, CCommPortSettings::HandshakeSoftware, true);
    connectAndAsk();
    EXPECT_EQ(timeoutsUntilNextSend(), 3);
    EXPECT_EQ(comm.takeSent(), "\x11");
    EXPECT_EQ(timeoutsUntilNextSend(), 3);
    EXPECT_EQ(comm.takeSent(), kRequest);
    comm.txDone();
    comm.rxTimeout(3);
    EXPECT_EQ(serial().GetBaudrate(), 14400);
    EXPECT_EQ(comm.port().configurations.back().dcb.BaudRate, 14400u) << "applied";
    EXPECT_TRUE(identifier().HasPort());
}

// Runs the scan until the identifier gives up; the rates it applied.
std::vector<uint32_t> scanUntilFailure(fixtures::FakeCommServer& comm) {
    CPartnerIdentifier& identifier = *comm.server().GetPartnerIdentifier();
    const size_t before = comm.port().configurations.size();
    for (int step = 0; step < 2000 && identifier.HasPort(); ++step) {
        if (!comm.takeSent().empty())
            comm.txDone();
        comm.rxTimeout();
    }
    std::vector<uint32_t> rates;
    for (size_t i = before; i < comm.port().configurations.size(); ++i)
        rates.push_back(comm.port().configurations[i].dcb.BaudRate);
    return rates;
}

TEST_F(Identification, TheScanEndsAfterOnePassAndGoesBackToAnUnlistedStartRate) {
    useSerial(115200, CCommPortSettings::HandshakeNone, true);
    connectAndAsk();
    comm.port().sent.push_back(kRequest);  // the first request, taken above
    EXPECT_EQ(scanUntilFailure(comm), (std::vector<uint32_t>{14400, 19200, 38400, 57600, 300, 600, 1200, 2400, 4800,
                                                             9600, 115200}));
    EXPECT_TRUE(identifier().HasFailed());
    EXPECT_FALSE(identifier().HasPort());
    EXPECT_EQ(serial().GetBaudrate(), 115200);
}

TEST_F(Identification, AScanFromAListedRateEndsWhereItStarted) {
    useSerial(9600, CCommPortSettings::HandshakeNone, true);
    connectAndAsk();
    comm.port().sent.push_back(kRequest);
    EXPECT_EQ(scanUntilFailure(comm),
              (std::vector<uint32_t>{14400, 19200, 38400, 57600, 300, 600, 1200, 2400, 4800, 9600}));
    EXPECT_TRUE(identifier().HasFailed());
}

TEST_F(Identification, TheUsersSendDelayComesBackAfterARefusedRequest) {
    server().GetFlowControlSettings()->SetSendDelay(20);
    server().GetFlowControlSettings()->Apply();
    useTcp();
    identifier().SetMode(true);
    comm.connect();
    comm.port().refuseSends = true;
    comm.rxTimeout(2);
    EXPECT_FALSE(identifier().HasPort()) << "a refused request undoes the acquisition";
    EXPECT_EQ(charDelay(), 20);
    comm.port().refuseSends = false;
    comm.rxTimeout();
    ASSERT_TRUE(identifier().HasPort());
    EXPECT_EQ(charDelay(), CPartnerIdentifier::kRequestCharDelayMs) << "while the request is out";
    comm.txDone();
    EXPECT_EQ(charDelay(), 20);
    comm.receive(kAnswer61);
    EXPECT_EQ(charDelay(), 20);
}

TEST_F(Identification, AnIdleIdentifierStartsAgainOnTheTickAfterTheInterval) {
    server().GetIdentificationSettings()->Apply();  // Mode 1, Intervall 11
    useTcp();
    comm.connect();
    comm.rxTimeout();
    ASSERT_EQ(comm.takeSent(), kRequest);
    comm.txDone();
    comm.receive(kAnswer61);
    ASSERT_FALSE(identifier().HasPort());
    for (int tick = 1; tick <= 11; ++tick) {
        comm.tick();
        EXPECT_FALSE(identifier().WantsPort()) << tick;
    }
    comm.tick();
    EXPECT_TRUE(identifier().WantsPort()) << "the twelfth tick";
    comm.rxTimeout();
    EXPECT_EQ(comm.takeSent(), kRequest);
}

TEST_F(Identification, AnIdentificationThatRunsLongerThanTheIntervalGivesUp) {
    useTcp();
    identifier().SetIntervall(11);
    connectAndAsk();
    comm.txDone();
    for (int tick = 1; tick <= 11; ++tick)
        comm.tick();
    EXPECT_TRUE(identifier().HasPort());
    comm.tick();
    EXPECT_FALSE(identifier().HasPort());
    EXPECT_FALSE(identifier().HasFailed()) << "giving up is no failed identification";
}

TEST_F(Identification, AChatteringStationKeepsOnlyTheLastBytes) {
    useTcp();
    connectAndAsk();
    comm.txDone();
    const std::string chatter(255, 'x');
    for (int i = 0; i < 40; ++i)
        comm.receive(chatter);
    EXPECT_EQ(identifier().GetReply().size(), CPartnerIdentifier::kReplyLimit);
}

TEST_F(Identification, DisconnectingClearsBothPartners) {
    CPartnerDevice* device = addDevice("Known", "");
    server().SetIdentifiedPartner(device);
    comm.connect();
    comm.status(1);
    EXPECT_EQ(server().GetIdentifiedPartner(), nullptr);
    EXPECT_EQ(server().GetCurrentPartner(), nullptr);
}

// ---- the responder -----------------------------------------------------------------

// One step of a responder case: bytes received, a receive time-out or a
// transmit completion.
struct Step {
    enum Kind { Receive, RxTimeout, TxDone, Reconfigure, Connected } kind;
    std::string bytes;
};
Step rx(std::string bytes) { return {Step::Receive, std::move(bytes)}; }
const Step kTimeout{Step::RxTimeout, {}};
const Step kTxDone{Step::TxDone, {}};
// New settings for the open device: Open on the same connection, then Connected.
const Step kReconfigure{Step::Reconfigure, {}};
const Step kConnected{Step::Connected, {}};

struct ResponderCase {
    const char* name;
    std::vector<Step> steps;
    std::string shown;  // what reached the terminal
    std::string sent;   // what went to the station
};

void PrintTo(const ResponderCase& c, std::ostream* os) { *os << c.name; }

class Responder : public Identification, public testing::WithParamInterface<ResponderCase> {};

TEST_P(Responder, AnswersRequestsInsideTheCharacterStream) {
    answerWith();
    Terminal terminal(&server());
    comm.connect();
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
        case Step::Receive: comm.receive(step.bytes); break;
        case Step::RxTimeout: comm.rxTimeout(); break;
        case Step::TxDone: comm.txDone(); break;
        case Step::Reconfigure: comm.reconfigure(); break;
        case Step::Connected: comm.connect(); break;
        }
    }
    EXPECT_EQ(terminal.shown, GetParam().shown);
    EXPECT_EQ(comm.takeSent(), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Stream, Responder,
    testing::Values(
        ResponderCase{"RequestBetweenText", {rx("ab\x1B[ccd")}, "abcd", "\x1B[?1c"},
        ResponderCase{"EightBitRequest", {rx("\x9B" "c")}, "", "\x9B?1c"},
        ResponderCase{"TwoRequestsTwoAnswers", {rx("\x1B[cx\x9B" "c"), kTxDone}, "x", "\x1B[?1c\x9B?1c"},
        ResponderCase{"EscapeAtAChunkEndThenTheRest", {rx("ab\x1B"), rx("[c")}, "ab", "\x1B[?1c"},
        ResponderCase{"EscapeAtAChunkEndThenOtherText", {rx("ab\x1B"), rx("x")}, "ab\x1Bx", ""},
        ResponderCase{"EscapeBracketThenAnAnswerIsNoRequest", {rx("\x1B["), rx("?6c")}, "\x1B[?6c", ""},
        ResponderCase{"HeldEscapeReleasedOnTheThirdTimeout", {rx("\x1B"), kTimeout, kTimeout}, "", ""},
        ResponderCase{"HeldEscapeAfterThreeTimeouts", {rx("\x1B"), kTimeout, kTimeout, kTimeout}, "\x1B", ""},
        ResponderCase{"RequestWhileNewSettingsApply", {kReconfigure, rx("a\x1B[c"), kConnected}, "a", "\x1B[?1c"},
        ResponderCase{"EscapeHeldOverNewSettings", {rx("ab\x1B"), kReconfigure, kConnected, rx("[c")}, "ab",
                      "\x1B[?1c"},
        ResponderCase{"AnswerOwedOverNewSettings", {rx("\x1B[c\x1B[c"), kReconfigure, kTxDone, kConnected}, "",
                      "\x1B[?1c\x1B[?1c"}),
    [](const testing::TestParamInfo<ResponderCase>& param) { return std::string(param.param.name); });

TEST_F(Identification, SwitchedOffTheResponderLetsRequestsThroughAndDropsWhatItHeld) {
    answerWith();
    Terminal terminal(&server());
    comm.connect();
    comm.receive("a\x1B");
    ASSERT_EQ(responder().GetHeldText(), "\x1B");
    CIdentificationSettings& settings = *server().GetIdentificationSettings();
    settings.SetResponderActive(false);
    settings.Apply();
    EXPECT_EQ(responder().GetHeldText(), "");
    comm.receive("\x1B[c");
    EXPECT_EQ(terminal.shown, "a\x1B[c");
    EXPECT_EQ(comm.takeSent(), "");
}

TEST_F(Identification, AnAnswerDueDuringAClientsTransmitGoesAtItsCompletion) {
    answerWith();
    Terminal terminal(&server());
    comm.connect();
    comm.receive("x");
    ASSERT_TRUE(terminal.HasPort());
    ASSERT_TRUE(terminal.Send("LIST"));
    comm.receive("\x1B[c");
    EXPECT_EQ(comm.takeSent(), "LIST");
    comm.txDone();
    EXPECT_EQ(comm.takeSent(), "\x1B[?1c");
    EXPECT_EQ(terminal.completions, 0) << "that completion carried the answer";
    comm.txDone();
    EXPECT_EQ(terminal.completions, 1) << "the answer's own completion is reported";
}

TEST_F(Identification, APartnerSpecificAnswerMayBeEmptyAndThenNothingIsHeldBack) {
    Terminal terminal(&server());
    CPartnerDevice* silent = addDevice("Silent", "");
    CPartnerDevice* talking = addDevice("Talking", "[Identification]\r\nIDResponse={?6c}\r\n");
    answerWith(true);
    comm.connect();
    server().SetIdentifiedPartner(talking);
    comm.receive("\x1B[c");
    EXPECT_EQ(comm.takeSent(), "\x1B[?6c");
    comm.txDone();

    server().SetIdentifiedPartner(silent);
    comm.receive("x");
    ASSERT_TRUE(terminal.Send("LIST"));
    comm.receive("\x1B[c");
    comm.txDone();
    EXPECT_EQ(comm.takeSent(), "LIST") << "the request is removed and nothing is sent";
    EXPECT_EQ(terminal.completions, 1) << "a completion that carried no answer still reaches the terminal";
    EXPECT_EQ(terminal.shown, "x");
}

TEST_F(Identification, WhileTheIdentifierAsksEchoAndAnswerInOneChunkIdentify) {
    CPartnerDevice* device = addDevice("Demo", "[Identification]\r\nIDSequence={?61;1c}\r\n");
    responder().SetResponseSequence("?1c");
    useTcp();
    connectAndAsk();
    comm.txDone();
    comm.receive(std::string(kRequest) + kAnswer61);
    EXPECT_EQ(comm.takeSent(), "") << "the echoed request is not answered";
    EXPECT_EQ(server().GetIdentifiedPartner(), device);
}

// The shipped conversion table turns '[' into 'Ä': the identifier and the
// responder look at the bytes as they came, everyone else at the text. The
// identifier's answer reaches the terminal as it came, a control sequence the
// terminal ignores; what only began like one goes out as text.
class WithTheSampleTable : public testing::TestWithParam<bool> {
protected:
    WithTheSampleTable() : comm(fixtures::sourcePath("src/app/data/samples/")) {
        server().SetUseConversionTable(GetParam());
        dir.write("demo.dev", "[Device]\r\nName=Demo\r\n[Identification]\r\nIDSequence={?61;1c}\r\n");
        auto device = std::make_unique<CPartnerDevice>(dir.path(), "demo.dev");
        device->LoadAll();
        demo = device.get();
        server().AddPartnerDevice(std::move(device));
        server().GetResponder()->SetResponseSequence("?1c");
        server().GetPortManager()->GetTCPIPSettings()->Apply();
        comm.connect();
    }
    CCommunicationServer& server() { return comm.server(); }
    CPartnerIdentifier& identifier() { return *server().GetPartnerIdentifier(); }
    void ask() {
        ASSERT_TRUE(identifier().StartIdentification());
        comm.rxTimeout();
        ASSERT_EQ(comm.takeSent(), kRequest);
        comm.txDone();
    }
    // The text as the terminal gets it with conversion on, or as it came.
    std::string text(const std::string& converted, const std::string& asItCame) {
        return GetParam() ? converted : asItCame;
    }

    fixtures::FakeCommServer comm;
    fixtures::TempDir dir;
    CPartnerDevice* demo = nullptr;
    Terminal terminal{&server()};
};

TEST_P(WithTheSampleTable, RequestsAndAnswersPassUnconvertedAndTheTextConverted) {
    ask();
    for (const char* chunk : {"[1]\x1B", "[?61", ";1c"})
        comm.receive(chunk);
    EXPECT_EQ(server().GetIdentifiedPartner(), demo);
    EXPECT_FALSE(identifier().HasPort());
    comm.receive("a\x1B[cb\x1B[2J");
    EXPECT_EQ(comm.takeSent(), "\x1B[?1c");
    EXPECT_EQ(terminal.shown, text("\xC4" "1\xDC", "[1]") + "\x1B[?61;1cab" + text("\x1B\xC4" "2J", "\x1B[2J"));
}

TEST_P(WithTheSampleTable, WhatBeganLikeAnAnswerIsTextWhenTheIdentifierGivesUp) {
    ask();
    comm.receive("x\x1B[?6");
    EXPECT_EQ(terminal.shown, "x") << "this may still be the answer";
    comm.receive("z\x1B[?");
    EXPECT_EQ(terminal.shown, text("x\x1B\xC4?6z", "x\x1B[?6z"));
    for (int tick = 0; tick <= identifier().GetIntervall(); ++tick)
        comm.tick();
    EXPECT_FALSE(identifier().HasPort());
    EXPECT_EQ(terminal.shown, text("x\x1B\xC4?6z\x1B\xC4?", "x\x1B[?6z\x1B[?"));
}

INSTANTIATE_TEST_SUITE_P(Conversion, WithTheSampleTable, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) { return param.param ? "On" : "Off"; });

// ---- the settings ------------------------------------------------------------------

class IdentificationSettingsFile : public testing::Test {
protected:
    std::string saved(CIdentificationSettings& settings) {
        CConfigSection section(&storage, "Identification", &settings);
        EXPECT_TRUE(section.Save());
        return dir.read("settings.ini");
    }
    void load(CIdentificationSettings& settings, const std::string& body) {
        dir.write("settings.ini", "[Identification]\r\n" + body);
        CConfigSection section(&storage, "Identification", &settings);
        EXPECT_TRUE(section.Load());
        EXPECT_FALSE(settings.IsModified());
    }

    fixtures::TempDir dir;
    CConfigStorage storage{dir.path(), "settings.ini"};
};

TEST_F(IdentificationSettingsFile, DefaultsAndTheBracedSequence) {
    CIdentificationSettings settings;
    EXPECT_EQ(saved(settings),
              "[Identification]\r\nDescription=\r\nMode=1\r\nIntervall=11\r\nScanBaudrate=1\r\nResponderActive=1\r\n"
              "PartnerSpecificResponse=0\r\nResponseSequence={?1c}\r\n");
    load(settings, "Intervall=30\r\n");
    EXPECT_EQ(settings.GetIntervall(), 30);
    EXPECT_EQ(settings.GetResponseSequence(), "?1c") << "a missing key keeps the value";
    const std::pair<const char*, const char*> stored[] = {
        {"{?1;2c}", "?1;2c"}, {"?1;2c", ""}, {"  { ?6c }", "?6c "}, {"{", ""}, {"{?6", "?6"}};
    for (const auto& [value, sequence] : stored) {
        load(settings, std::string("ResponseSequence=") + value + "\r\n");
        EXPECT_EQ(settings.GetResponseSequence(), sequence) << value;
    }
    // Control characters and trailing blanks survive the file.
    settings.SetResponseSequence("\x1B?1c ");
    saved(settings);
    CIdentificationSettings reread;
    CConfigSection section(&storage, "Identification", &reread);
    section.Load();
    EXPECT_EQ(reread.GetResponseSequence(), "\x1B?1c ");
}

TEST(IdentificationSettingsApply, ReachesTheIdentifierAndTheResponderAndComesBack) {
    fixtures::FakeCommServer comm;
    CIdentificationSettings& settings = *comm.server().GetIdentificationSettings();
    CPartnerIdentifier& identifier = *comm.server().GetPartnerIdentifier();
    CIdentificationResponder& responder = *comm.server().GetResponder();
    EXPECT_FALSE(identifier.WantsPort());
    settings.SetIntervall(25);
    settings.SetResponseSequence("?6c");
    settings.SetPartnerSpecificResponse(true);
    ASSERT_TRUE(settings.Apply());
    EXPECT_FALSE(settings.IsModified());
    EXPECT_TRUE(identifier.WantsPort()) << "mode on arms an identification";
    EXPECT_EQ(identifier.GetIntervall(), 25);
    EXPECT_TRUE(identifier.GetScanBaudrate());
    EXPECT_EQ(responder.GetResponseSequence(), "?6c");
    EXPECT_TRUE(responder.GetPartnerSpecificResponse());

    identifier.SetMode(false);
    responder.SetActive(false);
    ASSERT_TRUE(settings.Retrieve());
    EXPECT_FALSE(settings.GetMode());
    EXPECT_FALSE(settings.GetResponderActive());
    EXPECT_EQ(settings.GetIntervall(), 25);

    std::unique_ptr<CSettings> copy(settings.Clone());
    auto* same = dynamic_cast<CIdentificationSettings*>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->GetResponseSequence(), "?6c");
    EXPECT_FALSE(same->GetMode());
    EXPECT_EQ(same->GetIdentifier(), nullptr);
    EXPECT_TRUE(same->Apply()) << "nothing to reach is no failure";
}

}  // namespace
