// The status monitor: what the connection pane says in each state and during
// a modem call, the partner panes, and the activity lamps, which reach the
// panes at most once a quarter of a second however many events arrive.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "comm/CommStatusMonitor.h"
#include "comm/PartnerDevice.h"
#include "comm/TCPIPSettings.h"
#include "fixtures/fakecomm/FakeCommServer.h"

namespace {

using Writes = std::vector<std::string>;

// Every write as "<pane>=<text>", lamps as "S=on", "R=off".
class RecordingPanes : public CommStatusPanes {
public:
    void SetConnectionPaneText(const std::string& text) override { writes.push_back("status=" + text); }
    void SetIdentifiedPartnerPaneText(const std::string& text) override { writes.push_back("identified=" + text); }
    void SetPartnerPaneText(const std::string& text) override { writes.push_back("partner=" + text); }
    void EnableReceivePane(bool on) override { writes.push_back(on ? "R=on" : "R=off"); }
    void EnableSendPane(bool on) override { writes.push_back(on ? "S=on" : "S=off"); }
    // What was written once the events so far are handled.
    Writes take() {
        QCoreApplication::processEvents();
        return std::exchange(writes, {});
    }
    Writes writes;
};

class StatusMonitor : public testing::Test {
protected:
    StatusMonitor() { comm.server().SetMonitor(&monitor); }
    ~StatusMonitor() override { comm.server().SetMonitor(nullptr); }

    fixtures::FakeCommServer comm;
    RecordingPanes panes;
    int64_t now = 0;
    CCommStatusMonitor monitor{&comm.server(), &panes, [this] { return now; }};
};

TEST_F(StatusMonitor, TheConnectionPaneShowsTheStateAndWhileConnectedTheConnectionsOwnText) {
    CTCPIPSettings& tcp = *comm.port().GetTCPIPSettings();
    tcp.SetAddress("station-7");
    ASSERT_TRUE(tcp.Apply());
    const std::pair<int, const char*> states[] = {
        {3, "Connecting"}, {4, "Open"}, {5, "station-7"}, {2, "Disconnecting"}, {1, "Disconnected"}};
    for (const auto& [code, text] : states) {
        now += CCommStatusMonitor::kPaneIntervalMs;
        comm.status(code);
        EXPECT_EQ(panes.take(), Writes{std::string("status=") + text}) << code;
    }
    // A modem call shows its progress until the next status.
    now += CCommStatusMonitor::kPaneIntervalMs;
    CDialingProgress dialing(&comm.port(), &comm.server(), DialingState::Dialing);
    comm.deliver(dialing);
    EXPECT_EQ(panes.take(), Writes{"status=Dialing .."});
    // A connection without a text of its own still says it is connected.
    tcp.SetAddress("");
    now += CCommStatusMonitor::kPaneIntervalMs;
    comm.status(5);
    EXPECT_EQ(panes.take(), Writes{"status=Connected"});
}

TEST_F(StatusMonitor, AFailedIdentificationShowsQuestionMarksForBothPartners) {
    fixtures::TempDir dir;
    dir.write("demo.dev", "[Device]\r\nCategory=3\r\nName=Demo Controller\r\n");
    auto device = std::make_unique<CPartnerDevice>(dir.path(), "demo.dev");
    device->LoadAll();
    CPartnerDevice* demo = device.get();
    comm.server().AddPartnerDevice(std::move(device));
    comm.server().SetIdentifiedPartner(demo);
    EXPECT_EQ(panes.take(), (Writes{"identified=Demo Controller", "partner=Demo Controller"}));
    now += CCommStatusMonitor::kPaneIntervalMs;
    comm.server().SetIdentifiedPartner(nullptr);
    EXPECT_EQ(panes.take(), (Writes{"identified=??????????", "partner=??????????"}));
}

TEST_F(StatusMonitor, TheLampsReachThePanesAtMostEveryQuarterSecondWithTheLastState) {
    comm.connect();
    panes.take();
    now += CCommStatusMonitor::kPaneIntervalMs;
    comm.receive("first");
    EXPECT_EQ(panes.take(), Writes{"R=on"}) << "after a quiet time a change shows at once";
    now += 100;
    comm.receive(std::string(5000, 'x'));
    comm.txDone();
    EXPECT_EQ(panes.take(), Writes{}) << "nothing more within the quarter second";
    now += 100;
    comm.rxTimeout();
    now += 50;
    comm.receive("y");
    ASSERT_TRUE(monitor.HasPendingChanges());
    monitor.Flush();  // as its timer does when the quarter second is over
    EXPECT_EQ(panes.take(), (Writes{"S=off", "R=on"})) << "the time-out greyed S; R was lit again after it";
    now += CCommStatusMonitor::kPaneIntervalMs;
    comm.idle();
    EXPECT_EQ(panes.take(), (Writes{"S=off", "R=off"}));
}

TEST_F(StatusMonitor, ChangesHeldBackAreWrittenWhenTheQuarterSecondIsOver) {
    RecordingPanes realPanes;
    CCommStatusMonitor realClock(&comm.server(), &realPanes);
    comm.server().SetMonitor(&realClock);
    comm.receive("a");
    EXPECT_EQ(realPanes.take(), Writes{"R=on"});
    comm.txDone();
    QElapsedTimer waited;
    waited.start();
    while (realPanes.writes.empty() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(realPanes.take(), Writes{"S=on"});
    EXPECT_GE(waited.elapsed(), CCommStatusMonitor::kPaneIntervalMs - 50);
}

}  // namespace
