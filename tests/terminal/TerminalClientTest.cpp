// The terminal's client on the communication server over a fake port: time
// passes only in receive time-outs of 200 ms.

#include <functional>

#include <gtest/gtest.h>

#include "TerminalTesting.h"
#include "comm/FlowControlSettings.h"
#include "comm/PartnerDevice.h"
#include "comm/PartnerIdentifier.h"
#include "fixtures/TempDir.h"
#include "fixtures/fakecomm/FakeCommServer.h"
#include "terminal/FWTerminalEmulator.h"

namespace {

class TerminalClientTest : public ::testing::Test, public uitest::WithApplication {
protected:
    TerminalClientTest() {
        EXPECT_EQ(terminal->Create(&parent), 0);
        fake.connect();
    }

    CTerminalClient& client() { return terminal->GetClient(); }
    CCommunicationServer& server() { return fake.server(); }
    std::string screenLine(int row) { return terminal->GetLineText(terminal->GetHistoryRows() + row).substr(0, 20); }
    bool owns() { return server().GetPortOwner() == &client(); }

    CPartnerDevice* addDevice(const std::string& file, const std::string& text) {
        dir.write(file, text);
        auto device = std::make_unique<CPartnerDevice>(dir.path(), file);
        device->Add(new CConfigSection(device.get(), "Terminal", terminal->GetSettings()));
        device->LoadAll();
        CPartnerDevice* raw = device.get();
        EXPECT_TRUE(server().AddPartnerDevice(std::move(device)));
        return raw;
    }

    fixtures::TempDir dir;
    fixtures::FakeCommServer fake;
    termtest::Parent parent;
    CFWTerminalEmulator* terminal = new CFWTerminalEmulator(&fake.server());
};

}  // namespace

TEST_F(TerminalClientTest, TheDefaultOwnerShowsWhatArrivesAndLetsGoAfter300Ms) {
    EXPECT_EQ(server().GetDefaultOwner(), &client());
    fake.receive("READY");
    EXPECT_TRUE(owns());
    EXPECT_EQ(client().GetPortHoldTime(), CTerminalClient::kReceiveOnlyHoldMs);
    EXPECT_EQ(screenLine(1).substr(0, 5), "READY");
    fake.rxTimeout();
    EXPECT_TRUE(owns());
    fake.rxTimeout();
    EXPECT_FALSE(owns());
}

TEST_F(TerminalClientTest, TypedLinesGoOutOneAtATimeAndThePortIsHeldForTheBlockTimeOut) {
    // Queued: the port comes at the next receive time-out.
    EXPECT_FALSE(client().QueueLine("DIR\r"));
    EXPECT_FALSE(terminal->Transmit("END\r"));
    EXPECT_EQ(client().HasQueuedLines(), 2);
    fake.rxTimeout();
    EXPECT_TRUE(owns());
    EXPECT_EQ(fake.takeSent(), "DIR\r");
    EXPECT_EQ(client().GetPortHoldTime(), 10000);
    fake.txDone();
    EXPECT_EQ(fake.takeSent(), "END\r");
    fake.txDone();
    fake.rxTimeout(49);
    EXPECT_TRUE(owns());
    fake.rxTimeout();
    EXPECT_FALSE(owns());
}

TEST_F(TerminalClientTest, LosingTheFocusShortensTheHoldToAThirdOfTheBlockTimeOut) {
    server().GetFlowControlSettings()->SetWaitEndBlock(10000);
    client().QueueLine("DIR\r");
    fake.rxTimeout();
    fake.txDone();
    client().ShortenPortHoldTime();
    EXPECT_EQ(client().GetPortHoldTime(), 3333);
    fake.rxTimeout(16);
    EXPECT_TRUE(owns());
    fake.rxTimeout();
    EXPECT_FALSE(owns());

    CTerminalClient alone;
    alone.ShortenPortHoldTime();
    EXPECT_EQ(alone.GetPortHoldTime(), 3000);
}

TEST_F(TerminalClientTest, ThePortIsNotGivenBackWhileItsOwnTransmissionIsPending) {
    fake.receive("x");
    client().QueueLine("A LONG PASTE");
    EXPECT_EQ(fake.takeSent(), "A LONG PASTE");
    client().ShortenPortHoldTime();
    fake.rxTimeout(100);
    EXPECT_TRUE(owns());
    fake.txDone();
    fake.rxTimeout(20);
    EXPECT_FALSE(owns());
}

TEST_F(TerminalClientTest, IdentificationResetsTheScreenExceptForPromptStations) {
    CPartnerDevice* station = addDevice("b.dev", "[Device]\r\nCategory=4\r\nName=Station\r\n");
    CPartnerDevice* controller = addDevice("a.dev", "[Device]\r\nCategory=3\r\nName=Controller\r\n");
    terminal->Display("KEEP ME");
    server().SetIdentifiedPartner(station);
    EXPECT_EQ(screenLine(1).substr(0, 7), "KEEP ME");
    server().SetIdentifiedPartner(controller);
    EXPECT_EQ(screenLine(1).substr(0, 7), "       ");
    // What the screen showed is still in the history, just above it.
    EXPECT_EQ(screenLine(0).substr(0, 7), "KEEP ME");
}

TEST_F(TerminalClientTest, APartnerBringsItsTerminalSectionWhenItHasOne) {
    CPartnerDevice* plain = addDevice("plain.dev", "[Device]\r\nCategory=3\r\nName=Plain\r\n");
    CPartnerDevice* wide = addDevice("wide.dev", "[Device]\r\nCategory=3\r\nName=Wide\r\n[Terminal]\r\nColumns=132\r\nRows=30\r\n");
    server().SetCurrentPartner(plain);
    EXPECT_EQ(terminal->GetColumns(), 80);
    EXPECT_EQ(terminal->GetSettings()->GetColumns(), 80);
    server().SetCurrentPartner(wide);
    EXPECT_EQ(terminal->GetColumns(), 132);
    EXPECT_EQ(terminal->GetRows(), 30);
    EXPECT_EQ(terminal->GetSettings()->GetTerminalType(), 2);
}

TEST_F(TerminalClientTest, TheAbortCommandHidesTheStationsAnswerUntilItFallsSilent) {
    fake.receive("x");
    ASSERT_TRUE(client().SendAbortCommand("\x03"));
    EXPECT_EQ(fake.takeSent(), "\x03");
    EXPECT_EQ(client().GetAbortState(), CTerminalClient::AbortState::Handed);
    EXPECT_FALSE(client().SendAbortCommand("\x03"));
    fake.receive("hidden");
    fake.rxTimeout();
    fake.txDone();
    EXPECT_EQ(client().GetAbortState(), CTerminalClient::AbortState::Transmitted);
    fake.receive("hidden too");
    fake.rxTimeout();
    EXPECT_EQ(client().GetAbortState(), CTerminalClient::AbortState::Normal);
    fake.receive("shown");
    EXPECT_EQ(screenLine(1).substr(0, 6), "xshown");
}

TEST_F(TerminalClientTest, AnAbortCommandQueuedBehindAnotherTransmissionWaitsLikeAnyLine) {
    ASSERT_TRUE(server().Send("OTHER"));  // someone else's transmission
    ASSERT_TRUE(client().SendAbortCommand("\x03"));
    EXPECT_EQ(client().GetAbortState(), CTerminalClient::AbortState::Normal);
    fake.receive("still shown");
    fake.txDone();
    fake.rxTimeout(2);
    EXPECT_EQ(fake.takeSent(), "OTHER\x03");
    EXPECT_EQ(client().GetAbortState(), CTerminalClient::AbortState::Handed);
    EXPECT_EQ(screenLine(1).substr(0, 11), "still shown");
}

TEST_F(TerminalClientTest, ATransmitErrorOrADisconnectionEndsTheAbortAndTheQueue) {
    fake.receive("x");
    client().SendAbortCommand("\x03");
    fake.error(CommMessageKind::TxError);
    EXPECT_EQ(client().GetAbortState(), CTerminalClient::AbortState::Normal);

    fake.connect();
    fake.receive("y");
    client().SendAbortCommand("\x03");
    fake.status(4);
    EXPECT_EQ(client().GetAbortState(), CTerminalClient::AbortState::Normal);

    fake.txDone();
    fake.connect();
    ASSERT_TRUE(server().Send("OTHER"));
    client().QueueLine("STALE\r");
    EXPECT_EQ(client().HasQueuedLines(), 1);
    fake.status(1);
    EXPECT_EQ(client().HasQueuedLines(), 0);
}

TEST_F(TerminalClientTest, ATaggedClientTakesNoLinesAndAClosedTerminalNoText) {
    client().SetTag(1);
    EXPECT_FALSE(client().QueueLine("DIR\r"));
    client().ClearTag();
    terminal->OnClose();
    EXPECT_FALSE(server().IsRegistered(&client()));
    EXPECT_EQ(server().GetDefaultOwner(), nullptr);
    fake.receive("nobody");
    EXPECT_EQ(screenLine(1).substr(0, 6), "      ");
}

namespace {

// A line typed while another transmission is out waits in the queue; what
// the status change does to it, and to the text typed after it.
struct StatusChange {
    const char* name;
    std::function<void(fixtures::FakeCommServer&)> change;
    bool sameConnection;  // the queue waits for it; otherwise nothing stale survives
};

void PrintTo(const StatusChange& c, std::ostream* os) { *os << c.name; }

class TypedWhileTheStatusChanges : public TerminalClientTest, public testing::WithParamInterface<StatusChange> {};

TEST_P(TypedWhileTheStatusChanges, TextWaitsOnlyForTheConnectionItWasTypedOn) {
    const StatusChange& c = GetParam();
    ASSERT_TRUE(server().Send("OTHER"));
    ASSERT_TRUE(terminal->Transmit("LIST\r"));
    fake.takeSent();
    c.change(fake);
    EXPECT_EQ(client().HasQueuedLines(), c.sameConnection ? 1 : 0);

    const int beeps = fake.alerts().beeps;
    EXPECT_EQ(terminal->Transmit("Z"), c.sameConnection);
    EXPECT_EQ(fake.alerts().beeps, beeps + (c.sameConnection ? 0 : 1));
    // Opening a line editor without the connection sends no abort command, and beeps no more.
    EXPECT_FALSE(client().SendAbortCommand("\x03"));
    EXPECT_EQ(fake.alerts().beeps, beeps + (c.sameConnection ? 0 : 1));
    EXPECT_EQ(client().HasQueuedLines(), c.sameConnection ? 2 : 0);

    fake.connect();
    fake.txDone();
    fake.rxTimeout();
    fake.txDone();
    EXPECT_EQ(fake.takeSent(), c.sameConnection ? "LIST\rZ" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, TypedWhileTheStatusChanges,
    testing::Values(StatusChange{"NewSettingsForTheDevice", [](auto& f) { f.reconfigure(); }, true},
                    StatusChange{"Disconnected", [](auto& f) { f.status(1); }, false},
                    StatusChange{"Disconnecting", [](auto& f) { f.status(2); }, false},
                    StatusChange{"LineDropped", [](auto& f) { f.status(4); }, false},
                    StatusChange{"Reconnecting",
                                 [](auto& f) {
                                     f.status(2);
                                     f.status(3);
                                 },
                                 false}),
    [](const testing::TestParamInfo<StatusChange>& param) { return std::string(param.param.name); });

}  // namespace

namespace {

// A station that sends a line every 400 ms while the identifier, owning the
// port, waits for the answer to its request.
struct ChattyStation {
    const char* name;
    int answerAfterLine;  // 0: never
};

void PrintTo(const ChattyStation& c, std::ostream* os) { *os << c.name; }

class IdentifyingAChattyStation : public TerminalClientTest, public testing::WithParamInterface<ChattyStation> {
protected:
    // Every line of the history and the screen that holds text.
    std::vector<std::string> shownLines() {
        std::vector<std::string> lines;
        for (int row = 0; row < terminal->GetHistoryRows() + terminal->GetRows(); ++row) {
            std::string line = terminal->GetLineText(row);
            line.erase(line.find_last_not_of(" \r\n") + 1);
            if (!line.empty())
                lines.push_back(line);
        }
        return lines;
    }
};

TEST_P(IdentifyingAChattyStation, EveryLineReachesTheScreenAndTheRecord) {
    // A prompt station: its identification leaves the screen as it is.
    dir.write("station.dev", "[Device]\r\nCategory=4\r\nName=Station\r\n[Identification]\r\nIDSequence={?61;1c}\r\n");
    auto device = std::make_unique<CPartnerDevice>(dir.path(), "station.dev");
    device->LoadAll();
    CPartnerDevice* station = device.get();
    server().AddPartnerDevice(std::move(device));
    ASSERT_TRUE(terminal->SetLogFileName(dir.file("record.log")));
    ASSERT_TRUE(terminal->StartRecording(false));
    CPartnerIdentifier& identifier = *server().GetPartnerIdentifier();
    ASSERT_TRUE(identifier.StartIdentification());
    fake.rxTimeout();
    ASSERT_TRUE(identifier.HasPort());
    ASSERT_EQ(fake.takeSent(), "\x1B[c");
    fake.txDone();

    std::vector<std::string> sent;
    std::string record;
    int timeouts = 0;
    for (int n = 1; n <= 50; ++n) {
        const std::string line = "LINE " + std::to_string(n);
        sent.push_back(line);
        record += line + std::string(80 - line.size(), ' ') + "\r\r\n";
        fake.receive(line + "\r\n" + (n == GetParam().answerAfterLine ? "\x1B[?61;1c" : ""));
        for (int step = 0; step < 2; ++step) {
            fake.rxTimeout();
            if (++timeouts % 5 == 0)
                fake.tick();
        }
    }
    QApplication::processEvents();
    EXPECT_EQ(shownLines(), sent);
    EXPECT_EQ(dir.read("record.log"), record);
    EXPECT_FALSE(identifier.HasPort());
    EXPECT_EQ(server().GetIdentifiedPartner(), GetParam().answerAfterLine ? station : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Stations, IdentifyingAChattyStation,
                         testing::Values(ChattyStation{"AnsweringAmidItsLines", 25},
                                         ChattyStation{"NeverAnswering", 0}),
                         [](const testing::TestParamInfo<ChattyStation>& param) { return std::string(param.param.name); });

}  // namespace
