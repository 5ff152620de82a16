// Statements per second against the station simulator over loopback TCP: one
// statement with a line echo, one reply line and the end of the block, sent
// through the transaction server (port threads, posted messages, the line
// protocol), and the same exchange by a plain blocking socket client. Also the
// last hand-off of every port event: the post to the GUI thread.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <atomic>
#include <chrono>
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

// The program's side of the exchange: the communication server connected to
// a station of its own, with a client that owns the transfer server's port.
class ProgramLink {
public:
    // False, with the benchmark skipped, when the station or the port failed.
    bool start(benchmark::State& state) {
        uitest::ensureApplication();
        if (!m_station.started()) {
            state.SkipWithError(m_station.error().c_str());
            return false;
        }
        CommServerSetup setup;
        setup.runTimer = false;
        setup.conversionDirectory = m_dir.path();
        m_server = std::make_unique<CCommunicationServer>(std::move(setup));
        m_server->GetPortManager()->GetTCPIPSettings()->SetPort(m_station.port());
        m_server->GetPortManager()->GetTCPIPSettings()->Apply();
        m_client = std::make_unique<StatementClient>(m_server->GetTransferTransactionServer());
        m_client->Register();
        m_client->waitForThePort();  // given at the first receive time-out once connected
        return true;
    }
    StatementClient& client() { return *m_client; }

private:
    fixtures::StationProcess m_station;
    fixtures::TempDir m_dir;
    std::unique_ptr<CCommunicationServer> m_server;
    std::unique_ptr<StatementClient> m_client;
};

void TransactionServerStatements(benchmark::State& state) {
    ProgramLink link;
    if (!link.start(state))
        return;
    const long sleeps = sleepsOfThisProcess();
    for (auto _ : state) {
        if (!link.client().run(kStatement)) {
            state.SkipWithError("statement failed");
            return;
        }
    }
    countSleeps(state, sleeps);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(link.client().reply());
}

// The plain side: a blocking socket client on a station of its own.
class PlainLink {
public:
    bool start(benchmark::State& state) {
        if (!m_station.started()) {
            state.SkipWithError(m_station.error().c_str());
            return false;
        }
        m_client = std::make_unique<bench::PlainClient>(m_station.port());
        if (!m_client->connected()) {
            state.SkipWithError("cannot connect");
            return false;
        }
        return true;
    }
    bench::PlainClient& client() { return *m_client; }

private:
    fixtures::StationProcess m_station;
    std::unique_ptr<bench::PlainClient> m_client;
};

void PlainSocketStatements(benchmark::State& state) {
    PlainLink link;
    if (!link.start(state))
        return;
    const long sleeps = sleepsOfThisProcess();
    for (auto _ : state) {
        if (!link.client().exchange(kStatement)) {
            state.SkipWithError("exchange failed");
            return;
        }
    }
    countSleeps(state, sleeps);
    state.SetItemsProcessed(state.iterations());
}

// Both in turn, a run of statements each, so that they meet the same load
// however it changes: the time of a statement by each and their ratio.
void TransactionServerAgainstPlainSocket(benchmark::State& state) {
    constexpr int kRun = 20;  // long enough for each side to run at its pace
    ProgramLink program;
    PlainLink plain;
    if (!program.start(state) || !plain.start(state))
        return;
    using Clock = std::chrono::steady_clock;
    Clock::duration programTime{};
    Clock::duration plainTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        bool done = true;
        for (int i = 0; i < kRun && done; ++i)
            done = program.client().run(kStatement);
        const auto middle = Clock::now();
        for (int i = 0; i < kRun && done; ++i)
            done = plain.client().exchange(kStatement);
        if (!done) {
            state.SkipWithError("statement failed");
            return;
        }
        programTime += middle - start;
        plainTime += Clock::now() - middle;
    }
    const auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations() * kRun);
    };
    state.counters["program_us"] = us(programTime);
    state.counters["plain_us"] = us(plainTime);
    state.counters["ratio"] = us(programTime) / us(plainTime);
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
BENCHMARK(TransactionServerAgainstPlainSocket)->Unit(benchmark::kMicrosecond)->UseRealTime();
