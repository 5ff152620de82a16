// Round trips of a 20-byte line over loopback TCP against an echo peer:
// through KZPort (requests, supervisor, service threads, reports), through the
// socket wrapper alone, and as a plain blocking-socket loop for comparison.
// Then the port's hand-offs one by one: the wake-up of a waiting thread (the
// supervisor's step, a waiting service), a pooled service-thread start, and a
// whole transmit through the port on a device that writes at once.

#include <benchmark/benchmark.h>

#include "fixtures/peers/Peers.h"
#include "port/KZEvCollector.h"
#include "port/KZPort.h"
#include "port/KZPortStatus.h"
#include "port/KZSocketWrappers.h"
#include "port/KZStandardWrappers.h"

#include "base/Semaphores.h"
#include "base/ThreadManager.h"
#include "port/KZWrapperFactory.h"
#include "port/OSMemberThread.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

namespace B = KZStatusBit;

constexpr int kRoundTrips = 10000;
const std::string kLine = "PARAM P01 = 1234.5\r\n";  // 20 bytes

// Counts what the port reports and asks for the rest of a line's echo.
class RoundTripCollector : public KZEvCollector {
public:
    void attach(KZPort& port) { m_port = &port; }

    void collectEvent(int) override {
        const KZPortStatus& status = m_port->status();
        const uint32_t changed = m_port->changedBits();
        std::lock_guard lock(m_mutex);
        m_ready = (status.bits & B::Ready) != 0;
        m_failed = m_failed || (status.bits & (B::OpenError | B::RxError | B::TxError));
        if (changed & B::TxDone)
            m_sent = true;
        if (changed & B::RxDone) {
            m_received += status.receivedCount;
            if (m_received < kLine.size())
                m_port->rxReq(m_buffer, sizeof m_buffer);
        }
        m_changed.notify_all();
    }

    bool waitReady() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_ready || m_failed; }) && m_ready;
    }

    // One line out, without waiting for anything back.
    bool transmit() {
        {
            std::lock_guard lock(m_mutex);
            m_sent = false;
        }
        m_port->txReq(kLine.data(), static_cast<int>(kLine.size()));
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_sent || m_failed; });
        return !m_failed;
    }

    // One line out and its echo back; false when the port failed.
    bool roundTrip() {
        {
            std::lock_guard lock(m_mutex);
            m_received = 0;
            m_sent = false;
        }
        m_port->rxReq(m_buffer, sizeof m_buffer);
        m_port->txReq(kLine.data(), static_cast<int>(kLine.size()));
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return (m_sent && m_received >= kLine.size()) || m_failed; });
        return !m_failed;
    }

private:
    KZPort* m_port = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_failed = false;
    bool m_sent = false;
    size_t m_received = 0;
    char m_buffer[64] = {};
};

// Opens a port on the device and runs the step once per iteration.
void runOnPort(benchmark::State& state, const KZWrapperFactory& factory, const std::string& device,
               bool (RoundTripCollector::*step)()) {
    RoundTripCollector collector;
    KZPort port(&collector, 1, {&factory});
    collector.attach(port);
    KZPortCfg cfg;
    cfg.setName(device);
    cfg.rxTimeout = 200;
    cfg.txTimeout = 5000;
    port.cfg(cfg);
    if (!collector.waitReady()) {
        state.SkipWithError("the port did not open");
        return;
    }
    for (auto _ : state) {
        if (!(collector.*step)()) {
            state.SkipWithError("the port failed");
            break;
        }
    }
}

void BM_PortTcpRoundTrip(benchmark::State& state) {
    auto peer = fixtures::EchoPeer::tcp();
    KZWrapperFactory factory;
    registerStandardWrappers(factory);
    runOnPort(state, factory, "sc127.0.0.1[" + std::to_string(peer->port()) + "]", &RoundTripCollector::roundTrip);
}
BENCHMARK(BM_PortTcpRoundTrip)->Iterations(kRoundTrips)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_SocketWrapperTcpRoundTrip(benchmark::State& state) {
    auto peer = fixtures::EchoPeer::tcp();
    KZSocketClientWrapper wrapper("sc127.0.0.1[" + std::to_string(peer->port()) + "]");
    if (wrapper.open().failed()) {
        state.SkipWithError("cannot connect");
        return;
    }
    char buffer[64];
    for (auto _ : state) {
        int length = static_cast<int>(kLine.size());
        bool failed = wrapper.write(kLine.data(), length).failed();
        for (size_t received = 0; !failed && received < kLine.size(); received += static_cast<size_t>(length)) {
            length = sizeof buffer;
            failed = wrapper.read(buffer, length).failed();
        }
        if (failed) {
            state.SkipWithError("the wrapper failed");
            break;
        }
    }
}
BENCHMARK(BM_SocketWrapperTcpRoundTrip)->Iterations(kRoundTrips)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PlainSocketTcpRoundTrip(benchmark::State& state) {
    auto peer = fixtures::EchoPeer::tcp();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(peer->port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        state.SkipWithError("cannot connect");
        ::close(fd);
        return;
    }
    char buffer[64];
    for (auto _ : state) {
        if (::send(fd, kLine.data(), kLine.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(kLine.size())) {
            state.SkipWithError("send failed");
            break;
        }
        size_t received = 0;
        while (received < kLine.size()) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            received += static_cast<size_t>(n);
        }
        if (received < kLine.size()) {
            state.SkipWithError("recv failed");
            break;
        }
    }
    ::close(fd);
}
BENCHMARK(BM_PlainSocketTcpRoundTrip)->Iterations(kRoundTrips)->UseRealTime()->Unit(benchmark::kMicrosecond);

// ---- the hand-offs -----------------------------------------------------------

// A thread waiting on an event semaphore is woken by a post: how a request
// reaches the supervisor and a finished service wakes it. Each iteration is
// two such hand-offs, there and back.
void BM_HandOffWaitingThread(benchmark::State& state) {
    EventSem there("bench there");
    EventSem back("bench back");
    std::atomic<bool> done{false};
    std::thread partner([&] {
        for (;;) {
            there.wait();
            if (done)
                return;
            back.post();
        }
    });
    for (auto _ : state) {
        there.post();
        back.wait();
    }
    done = true;
    there.post();
    partner.join();
}
BENCHMARK(BM_HandOffWaitingThread)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A service started from the pool for one job, as the supervisor starts one
// per receive and per transmit: the stop of the previous run, the start, and
// the job's post back to the starter.
void BM_HandOffPooledServiceStart(benchmark::State& state) {
    OSMemberThread service;
    EventSem back("bench back");
    for (auto _ : state) {
        service.stop(100, 0, 0);
        if (service.start(1, "bench service", [&] { back.post(); }).failed()) {
            state.SkipWithError("no thread");
            break;
        }
        back.wait();
    }
    service.stop(100, 100, 100);
}
BENCHMARK(BM_HandOffPooledServiceStart)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A device that writes everything at once and never has anything to read.
class InstantDevice : public KZWrapper {
public:
    using KZWrapper::KZWrapper;
    QuandleError open() override { return {}; }
    QuandleError close() override {
        cancelRead();
        return {};
    }
    bool exists() const override { return true; }
    bool isOpen() const override { return true; }
    QuandleError read(char*, int& length) override {
        std::unique_lock lock(m_mutex);
        m_cancelled.wait(lock, [this] { return m_cancel; });
        m_cancel = false;
        length = 0;
        return {};
    }
    QuandleError write(const char*, int&) override { return {}; }
    void cancelRead() override {
        std::lock_guard lock(m_mutex);
        m_cancel = true;
        m_cancelled.notify_all();
    }
    void cancelWrite() override {}
    void cancelOpen() override {}
    QuandleError get(KZWrapperParam, int& value) override {
        value = 0;
        return {};
    }
    QuandleError set(KZWrapperParam, int) override { return {}; }

private:
    std::mutex m_mutex;
    std::condition_variable m_cancelled;
    bool m_cancel = false;
};

// One transmit through the port, from the request to the collector's report
// of its completion: every hand-off of a transmit and none of a device.
void BM_PortTransmitOnAnInstantDevice(benchmark::State& state) {
    KZWrapperFactory factory;
    factory.add(KZDeviceType::SocketClient,
                [](const KZPortCfg& cfg) { return std::make_unique<InstantDevice>(cfg.getPath()); });
    runOnPort(state, factory, "sc127.0.0.1[6000]", &RoundTripCollector::transmit);
}
BENCHMARK(BM_PortTransmitOnAnInstantDevice)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
