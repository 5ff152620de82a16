// The port on real devices: each standard wrapper against an echo peer on
// this machine, driven only through KZPort's requests and reports.

#include "PortFixture.h"

#include "fixtures/TempDir.h"
#include "fixtures/peers/Peers.h"
#include "platform/io/PipePath.h"
#include "port/KZPort.h"
#include "port/KZPortStatus.h"
#include "port/KZSocketWrappers.h"
#include "port/KZStandardWrappers.h"

#include <gtest/gtest.h>

#include <netdb.h>
#include <optional>
#include <vector>
#include <thread>

namespace {

using namespace std::chrono_literals;
using porttest::deviceCfg;
using Report = fixtures::RecordingCollector::Report;
namespace B = KZStatusBit;

// A port on the standard wrappers and its reports.
class DevicePort {
public:
    explicit DevicePort(const KZWrapperFactory& factory, KZClock* clock = nullptr)
        : port(&collector, 1, {&factory, clock}) {
        collector.attach(port);
    }

    // The first report from `from` on that passes; none within 5 s fails.
    template <class Test>
    std::optional<Report> expect(Test test, size_t& from) {
        std::optional<size_t> found = collector.waitFor(test, from);
        EXPECT_TRUE(found) << "no such report";
        if (!found)
            return std::nullopt;
        from = *found + 1;
        return collector.reports()[*found];
    }

    // Configures the device and waits until the port is ready.
    bool open(const std::string& deviceName, size_t& from) {
        port.cfg(deviceCfg(deviceName));
        return expect([](const Report& r) { return r.has(B::Ready); }, from).has_value();
    }
    static std::string tcp(int port) { return "sc127.0.0.1[" + std::to_string(port) + "]"; }

    // Receives until count bytes have come (or a receive fails).
    std::string receive(size_t count, size_t from) {
        std::string received;
        char buffer[64];
        while (received.size() < count) {
            EXPECT_FALSE(port.rxReq(buffer, sizeof buffer).failed());
            std::optional<Report> done = expect([](const Report& r) { return r.changes(B::RxDone); }, from);
            if (!done || done->has(B::RxError))
                break;
            received.append(buffer, static_cast<size_t>(done->status.receivedCount));
        }
        return received;
    }

    // Sends the line and collects what comes back until it is as long.
    std::string roundTrip(const std::string& line) {
        const size_t start = collector.count();
        EXPECT_FALSE(port.txReq(line.data(), static_cast<int>(line.size())).failed());
        const std::string received = receive(line.size(), start);
        size_t from = start;
        std::optional<Report> sent = expect([](const Report& r) { return r.changes(B::TxDone); }, from);
        EXPECT_TRUE(sent && !sent->has(B::TxError));
        return received;
    }

    fixtures::RecordingCollector collector;
    KZPort port;
};

struct Transport {
    const char* label;
    std::unique_ptr<fixtures::EchoPeer> (*peer)(const fixtures::TempDir& runtime);
    std::string (*deviceName)(const fixtures::EchoPeer& peer);
    bool peerSeesTheClose;
};

void PrintTo(const Transport& c, std::ostream* os) { *os << c.label; }

const Transport kTransports[] = {
    {"TcpClient", [](const fixtures::TempDir&) { return fixtures::EchoPeer::tcp(); },
     [](const fixtures::EchoPeer& peer) { return DevicePort::tcp(peer.port()); }, true},
    {"SerialLine", [](const fixtures::TempDir&) { return fixtures::EchoPeer::pty(); },
     [](const fixtures::EchoPeer&) { return std::string("COM7"); }, false},
    {"NamedPipe",
     [](const fixtures::TempDir&) {
         std::string path;
         EXPECT_FALSE(io::pipeSocketPath("echo", path).failed());
         return fixtures::EchoPeer::unixSocket(path);
     },
     [](const fixtures::EchoPeer&) { return std::string("pc\\\\.\\PIPE\\ECHO"); }, true},
};

class PortOnDevice : public testing::TestWithParam<Transport> {
protected:
    PortOnDevice() { registerStandardWrappers(factory); }

    // The transport's echo peer, and the port open on it.
    void openOnThePeer() {
        peer = GetParam().peer(runtime);
        com7.emplace("QUILLMAR_COM7", peer->slavePath());
        device = std::make_unique<DevicePort>(factory);
        size_t from = 0;
        ASSERT_TRUE(device->open(deviceName(), from));
    }
    std::string deviceName() const { return GetParam().deviceName(*peer); }

    fixtures::TempDir runtime;
    fixtures::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.path()};
    KZWrapperFactory factory;
    std::unique_ptr<fixtures::EchoPeer> peer;
    std::optional<fixtures::ScopedEnv> com7;
    std::unique_ptr<DevicePort> device;
};

TEST_P(PortOnDevice, SendsLinesReceivesTheirEchoAndCloses) {
    ASSERT_NO_FATAL_FAILURE(openOnThePeer());
    for (const std::string& line : std::vector<std::string>{"PROG ON\r", "PARAM P1 = 12.5\r", std::string(40, 'x') + "\r", "END\r"})
        EXPECT_EQ(device->roundTrip(line), line);

    size_t from = device->collector.count();
    device->port.cfg(KZPortCfg());
    EXPECT_TRUE(device->expect([](const Report& r) { return !r.has(B::Connected) && !r.has(B::CfgPresent); }, from));
    if (GetParam().peerSeesTheClose) {
        EXPECT_TRUE(peer->waitForEnded(1));
    }
}

// New settings for the same device keep the connection: a transmit asked
// for at once, while the port applies them, goes out once it is open again.
TEST_P(PortOnDevice, NewSettingsForTheSameDeviceKeepATransmitAskedForAtOnce) {
    ASSERT_NO_FATAL_FAILURE(openOnThePeer());
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        const std::string line = "PARAM P" + std::to_string(round) + " = 1\r";
        KZPortCfg again = deviceCfg(deviceName());
        again.dcb.BaudRate = round % 2 ? 19200 : 9600;
        device->port.cfg(again);
        EXPECT_EQ(device->roundTrip(line), line);
    }
    for (const Report& r : device->collector.reports())
        EXPECT_FALSE(r.has(B::TxError) || r.has(B::CfgError) || r.has(B::OpenError));
}

INSTANTIATE_TEST_SUITE_P(Transports, PortOnDevice, testing::ValuesIn(kTransports),
                         [](const testing::TestParamInfo<Transport>& param) { return param.param.label; });

// Between receives the receive service waits for data, not for the next
// receive: what arrives meanwhile is the next receive's.
TEST(PortOnTcp, DataBetweenReceivesIsTheNextReceivesOwn) {
    KZWrapperFactory factory;
    registerStandardWrappers(factory);
    auto peer = fixtures::EchoPeer::tcp();
    DevicePort device(factory);
    size_t from = 0;
    ASSERT_TRUE(device.open(DevicePort::tcp(peer->port()), from));
    EXPECT_EQ(device.roundTrip("ONE\r"), "ONE\r");
    EXPECT_TRUE(porttest::waitForActivity("KZPort# 1 rx service", "waiting for data"));

    const std::string two = "TWO\r";
    from = device.collector.count();
    ASSERT_FALSE(device.port.txReq(two.data(), static_cast<int>(two.size())).failed());
    ASSERT_TRUE(device.expect([](const Report& r) { return r.changes(B::TxDone); }, from));
    // The echo is in: the service now waits for a receive to give it to.
    EXPECT_TRUE(porttest::waitForActivity("KZPort# 1 rx service", "waiting for a job"));
    EXPECT_EQ(device.receive(two.size(), from), two);
}

TEST(PortOnTcp, ARefusedConnectionIsReportedWithItsText) {
    KZWrapperFactory factory;
    registerStandardWrappers(factory);
    fixtures::FakeClock clock;
    DevicePort device(factory, &clock);
    device.port.cfg(deviceCfg("sc127.0.0.1[" + std::to_string(fixtures::unusedLoopbackPort()) + "]"));
    // A failed open wakes nobody: it is reported at the supervisor's next
    // wake-up once the connect service has given up.
    auto failedOpen = [](const Report& r) { return r.has(B::OpenError); };
    for (int step = 0; step < 10 && !device.collector.waitFor(failedOpen, 0, 0ms); ++step) {
        ASSERT_TRUE(porttest::waitUntilParked("KZPort# 1 connect   "));
        std::optional<int64_t> deadline = clock.awaitSleeper();
        ASSERT_TRUE(deadline);
        clock.advance(*deadline - clock.now());
    }
    size_t from = 0;
    std::optional<Report> failed = device.expect(failedOpen, from);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status.openError, QuandleError("CWinSocket", 10061, ""));
    EXPECT_EQ(failed->status.openError.text(), " Connection refused ");
    EXPECT_FALSE(failed->has(B::Connected));
}

TEST(PortOnTcp, APeerThatClosesBreaksTheConnection) {
    KZWrapperFactory factory;
    registerStandardWrappers(factory);
    auto listener = fixtures::Listener::tcpLoopback();
    DevicePort device(factory);
    size_t from = 0;
    ASSERT_TRUE(device.open(DevicePort::tcp(listener->port()), from));
    char buffer[8];
    ASSERT_FALSE(device.port.rxReq(buffer, sizeof buffer).failed());
    ::close(listener->accept());
    std::optional<Report> broken = device.expect([](const Report& r) { return r.changes(B::RxDone); }, from);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status.rxError, brokenPipeError());
    // The same report, or the next one, shows the connection gone.
    --from;
    EXPECT_TRUE(device.expect([](const Report& r) { return !r.has(B::Connected); }, from));
}

// The resolution of a host name runs while the port builds its wrapper, where
// nothing can cancel it; it gives up when the port's supervisor is stopped.
TEST(PortOnTcp, DestroyingThePortEndsASlowNameResolution) {
    std::mutex mutex;
    std::condition_variable changed;
    bool resolving = false;
    const CWinSocket::Resolver slowResolver = [&](const std::string&, const std::function<bool()>& giveUp, in_addr&) {
        {
            std::lock_guard lock(mutex);
            resolving = true;
        }
        changed.notify_all();
        while (!giveUp())
            std::this_thread::sleep_for(1ms);
        return EAI_CANCELED;
    };
    KZWrapperFactory factory;
    factory.add(KZDeviceType::SocketClient, [&](const KZPortCfg& cfg) {
        return std::make_unique<KZSocketClientWrapper>(cfg.getPath(), slowResolver);
    });
    auto device = std::make_unique<DevicePort>(factory);
    device->port.cfg(deviceCfg("scstation.example[6000]"));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return resolving; }));
    }
    const auto start = std::chrono::steady_clock::now();
    device.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

}  // namespace
