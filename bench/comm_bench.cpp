// Statements per second against the station simulator over loopback TCP: one
// statement with a line echo, one reply line and the end of the block, sent
// through the transaction server (port threads, posted messages, the line
// protocol), and the same exchange by a plain blocking socket client. Also the
// last hand-off of every port event: the post to the GUI thread.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <atomic>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>

#include "PlainClient.h"
#include "base/Semaphores.h"
#include "comm/CommClient.h"
#include "comm/CommMessage.h"
#include "comm/CommunicationServer.h"
#include "comm/SinglePortManager.h"
#include "comm/TCPIPSettings.h"
#include "comm/TransactionServer.h"
#include "fixtures/TempDir.h"
#include "fixtures/station/StationProcess.h"
#include "fixtures/ui/UiTesting.h"

namespace {

const std::string kStatement = "SHOW FREE";

// The times this process's threads went to sleep: each is a hand-off that
// some other thread had to wake.
long sleepsOfThisProcess() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// Sleeps per iteration of the timed loop that began with `before`.
void countSleeps(benchmark::State& state, long before) {
    state.counters["sleeps"] =
        benchmark::Counter(static_cast<double>(sleepsOfThisProcess() - before), benchmark::Counter::kAvgIterations);
}

// Ends the event loop when its statement is done.
class StatementClient : public CTransactionClient {
public:
    using CTransactionClient::CTransactionClient;
    ~StatementClient() override { Unregister(); }

    void OnStarted() override {
        CTransactionClient::OnStarted();
        m_loop.quit();
    }
    void OnLineReceived(const std::string& line) override {
        CTransactionClient::OnLineReceived(line);
        if (!line.empty())
            m_reply = line;
    }
    void OnStatementDone(bool success) override {
        m_success = success;
        m_loop.quit();
    }

    // Runs the loop until the statement is done; false when it failed.
    bool run(const std::string& statement) {
        if (!SendLine(statement))
            return false;
        m_loop.exec();
        return m_success;
    }
    void waitForThePort() {
        while (!HasPort())
            m_loop.exec();
    }
    const std::string& reply() const { return m_reply; }

private:
    QEventLoop m_loop;
    bool m_success = false;
    std::string m_reply;
};

void TransactionServerStatements(benchmark::State& state) {
    uitest::ensureApplication();
    fixtures::StationProcess station;
    if (!station.started()) {
        state.SkipWithError(station.error().c_str());
        return;
    }
    fixtures::TempDir dir;
    CommServerSetup setup;
    setup.runTimer = false;
    setup.conversionDirectory = dir.path();
    CCommunicationServer server(std::move(setup));
    server.GetPortManager()->GetTCPIPSettings()->SetPort(station.port());
    server.GetPortManager()->GetTCPIPSettings()->Apply();
    StatementClient client(server.GetTransferTransactionServer());
    client.Register();
    client.waitForThePort();  // given at the first receive time-out once connected
    const long sleeps = sleepsOfThisProcess();
    for (auto _ : state) {
        if (!client.run(kStatement)) {
            state.SkipWithError("statement failed");
            return;
        }
    }
    countSleeps(state, sleeps);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(client.reply());
}

void PlainSocketStatements(benchmark::State& state) {
    fixtures::StationProcess station;
    if (!station.started()) {
        state.SkipWithError(station.error().c_str());
        return;
    }
    bench::PlainClient client(station.port());
    if (!client.connected()) {
        state.SkipWithError("cannot connect");
        return;
    }
    const long sleeps = sleepsOfThisProcess();
    for (auto _ : state) {
        if (!client.exchange(kStatement)) {
            state.SkipWithError("exchange failed");
            return;
        }
    }
    countSleeps(state, sleeps);
    state.SetItemsProcessed(state.iterations());
}

// Ends the event loop when a message arrives.
class PostedReceiver : public CWindowMessageReceiver {
public:
    PostedReceiver() { GetReceiverWindow().RegisterMessageID(CCommMessage::MessageID()); }
    bool Receive(uint32_t messageId, int32_t hint, CMessage* message) override {
        if (!CWindowMessageReceiver::Receive(messageId, hint, message))
            return false;
        loop.quit();
        return true;
    }
    QEventLoop loop;
};

// A message posted on another thread reaches its receiver on the GUI thread,
// as each port event reaches the communication server. Each iteration is a
// wake-up of the posting thread (an event semaphore), then the post.
void PostToTheGuiThread(benchmark::State& state) {
    uitest::ensureApplication();
    PostedReceiver receiver;
    EventSem go("bench go");
    std::atomic<bool> done{false};
    std::thread poster([&] {
        for (;;) {
            go.wait();
            if (done)
                return;
            auto* message = new CCommMessage(nullptr, &receiver, CommMessageKind::IdleTick);
            if (!message->Post())
                delete message;
        }
    });
    for (auto _ : state) {
        go.post();
        receiver.loop.exec();
    }
    done = true;
    go.post();
    poster.join();
}

}  // namespace

BENCHMARK(PostToTheGuiThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(TransactionServerStatements)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PlainSocketStatements)->Unit(benchmark::kMicrosecond)->UseRealTime();
