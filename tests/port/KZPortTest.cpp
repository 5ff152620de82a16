#include "PortFixture.h"

#include "port/KZErrors.h"

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace porttest {
namespace {

using namespace std::chrono_literals;

class KZPortTest : public PortFixture {
protected:
    // Lets the fake time run to the supervisor's next deadline; gives the step.
    int64_t runToNextDeadline() {
        std::optional<int64_t> deadline = clock.awaitSleeper();
        EXPECT_TRUE(deadline) << "the supervisor does not sleep";
        if (!deadline)
            return 0;
        const int64_t step = *deadline - clock.now();
        clock.advance(step);
        return step;
    }

    char buffer[64] = {};
};

TEST_F(KZPortTest, AValidConfigurationGetsReadyInConsecutiveSteps) {
    ASSERT_FALSE(port.rxReq(buffer, sizeof buffer).failed());
    device.releaseOpen();
    port.cfg(deviceCfg("COM1"));
    // The clock stands still: no step waited for a time-out.
    size_t ready = 0;
    expectReady(&ready);
    std::vector<Report> reports = collector.reports();
    EXPECT_EQ(reports.front().status.bits, B::CfgPresent | B::CfgValid);
    EXPECT_EQ(reports[ready].status.bits, kOpenBits | B::Ready);
    for (size_t i = 0; i < ready; ++i)
        EXPECT_FALSE(reports[i].has(B::Idle));

    // The receive requested meanwhile starts once the port is open.
    EXPECT_TRUE(device.waitUntilBlocked(Call::Read));
    fixtures::FakeDevice::Counts counts = device.counts();
    EXPECT_EQ(counts.built, 1);
    EXPECT_EQ(counts.opens, 1);
    EXPECT_EQ(counts.lineSettings, 1);
    EXPECT_EQ(device.paths(), std::vector<std::string>{"com1"});
    EXPECT_EQ(port.cfg().getName(), "com1");
}

TEST_F(KZPortTest, AReceiveInServiceTicksEveryReceiveTimeoutAndNeverIdles) {
    open();
    ASSERT_FALSE(port.rxReq(buffer, sizeof buffer).failed());
    ASSERT_TRUE(device.waitUntilBlocked(Call::Read));
    size_t from = collector.count();
    for (int tick = 0; tick < 20; ++tick) {
        EXPECT_EQ(runToNextDeadline(), 200);
        expectReport([](const Report& r) { return r.changes(B::RxTimeout); }, &from, from);
        ++from;
    }
    for (const Report& r : collector.reports())
        EXPECT_FALSE(r.has(B::Idle));

    device.releaseRead("abc");
    Report done = expectReport([](const Report& r) { return r.changes(B::RxDone); });
    EXPECT_EQ(done.status.receivedCount, 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_FALSE(done.has(B::RxError));

    // Nothing in service now: after one wait for the receive that normally
    // follows at once, the port idles every 3000 ms.
    from = collector.count();
    EXPECT_EQ(runToNextDeadline(), 200);
    for (int tick = 0; tick < 2; ++tick) {
        EXPECT_EQ(runToNextDeadline(), KZPort::kIdlePeriodMs);
        expectReport([](const Report& r) { return r.changes(B::Idle) && !r.has(B::CallProgress); }, &from, from);
        ++from;
    }
}

// Once a connection's first receive and transmit have started their
// services, each next one goes straight to its waiting service: the
// supervisor sleeps on, and the time-outs and reports are those of any other.
TEST_F(KZPortTest, FurtherRequestsGoStraightToTheirWaitingServices) {
    open();
    const char text[] = "abc";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        size_t from = collector.count();
        ASSERT_TRUE(clock.awaitSleeper());
        const int sleeps = clock.sleeps();
        ASSERT_FALSE(port.rxReq(buffer, sizeof buffer).failed());
        ASSERT_FALSE(port.txReq(text, 3).failed());
        ASSERT_TRUE(device.waitUntilBlocked(Call::Read));
        ASSERT_TRUE(device.waitUntilBlocked(Call::Write));
        ASSERT_TRUE(clock.awaitSleeper());
        if (round > 0) {
            EXPECT_EQ(clock.sleeps(), sleeps) << "the supervisor was woken";
        }
        EXPECT_EQ(runToNextDeadline(), 200);
        expectReport([](const Report& r) { return r.changes(B::RxTimeout); }, nullptr, from);
        device.releaseWrite();
        expectReport([](const Report& r) { return r.changes(B::TxDone) && !r.has(B::TxError); }, nullptr, from);
        device.releaseRead("xyz");
        expectReport([](const Report& r) { return r.changes(B::RxDone) && r.status.receivedCount == 3; }, nullptr,
                     from);
    }
    EXPECT_EQ(device.written(), "abcabcabc");
}

TEST_F(KZPortTest, AnInvalidConfigurationEndsTheSupervisor) {
    port.cfg(deviceCfg("xyz"));
    Report report = expectReport([](const Report&) { return true; });
    EXPECT_EQ(report.status.bits, B::CfgPresent);
    EXPECT_TRUE(waitUntilParked("KZPort# 1 supervisor"));
    EXPECT_EQ(device.counts().built, 0);
}

TEST_F(KZPortTest, TheSameDeviceTakesNewSettingsWithoutClosing) {
    open();
    ASSERT_FALSE(port.rxReq(buffer, sizeof buffer).failed());
    ASSERT_TRUE(device.waitUntilBlocked(Call::Read));
    KZPortCfg faster = deviceCfg("com1");
    faster.dcb.BaudRate = 19200;
    size_t closed = 0;
    port.cfg(faster);
    expectReport([](const Report& r) { return r.changes(B::Open) && !r.has(B::Open); }, &closed);
    expectReady(nullptr, closed);
    fixtures::FakeDevice::Counts counts = device.counts();
    EXPECT_EQ(counts.closes, 0);
    EXPECT_EQ(counts.opens, 1);
    EXPECT_EQ(counts.built, 1);
    EXPECT_EQ(counts.lineSettings, 2);
    EXPECT_EQ(counts.cancelReads, 0);  // the receive went on
    EXPECT_EQ(device.lastLineSettings().BaudRate, 19200u);
}

TEST_F(KZPortTest, AnotherDeviceReplacesTheWrapper) {
    open("com1");
    size_t from = collector.count();
    device.releaseOpen();
    port.cfg(deviceCfg("com2"));
    expectReady(nullptr, from);
    fixtures::FakeDevice::Counts counts = device.counts();
    EXPECT_EQ(counts.closes, 1);
    EXPECT_EQ(counts.destroyed, 1);
    EXPECT_EQ(counts.built, 2);
    EXPECT_EQ(device.paths(), (std::vector<std::string>{"com1", "com2"}));
}

TEST_F(KZPortTest, ANoDeviceConfigurationClosesEverything) {
    open();
    port.cfg(KZPortCfg());
    expectReport([](const Report& r) { return r.status.bits == 0; });
    EXPECT_TRUE(waitUntilParked("KZPort# 1 supervisor"));
    EXPECT_EQ(device.counts().closes, 1);
    EXPECT_EQ(device.counts().destroyed, 1);
}

class TransmitTimeout : public KZPortTest, public testing::WithParamInterface<bool> {};

// Also when the stopped write claims success: past its deadline a transmit is
// no success.
TEST_P(TransmitTimeout, ATransmitThatNeverEndsIsReportedTimedOut) {
    if (GetParam())
        device.completeWritesOnCancel();
    open();
    const char text[] = "hello";
    ASSERT_FALSE(port.txReq(text, 5).failed());
    ASSERT_TRUE(device.waitUntilBlocked(Call::Write));
    int64_t waited = 0;
    while (waited < 5000 && !HasFailure())
        waited += runToNextDeadline();
    EXPECT_EQ(waited, 5000);
    Report done = expectReport([](const Report& r) { return r.changes(B::TxDone); });
    EXPECT_TRUE(done.has(B::TxError | B::Ready));
    EXPECT_EQ(done.status.txError, kzError(KZErr::Timeout));
    EXPECT_EQ(device.counts().cancelWrites, 1);
    EXPECT_EQ(device.counts().closes, 0);
    for (const Report& r : collector.reports())
        EXPECT_FALSE(r.has(B::Idle));  // a transmit was in service

    // The next transmit clears the error. Its report may come before
    // txReq returns, so the search starts before the request.
    device.releaseWrite();
    const size_t from = collector.count();
    ASSERT_FALSE(port.txReq(text, 5).failed());
    Report next = expectReport([](const Report& r) { return r.changes(B::TxDone); }, nullptr, from);
    EXPECT_FALSE(next.has(B::TxError));
}

INSTANTIATE_TEST_SUITE_P(StoppedWrite, TransmitTimeout, testing::Bool());

TEST_F(KZPortTest, ASerialWriteOfNothingIsATimeout) {
    open();
    device.releaseWrite(QuandleError(), 0);
    ASSERT_FALSE(port.txReq("x", 1).failed());
    Report done = expectReport([](const Report& r) { return r.changes(B::TxDone); });
    EXPECT_EQ(done.status.txError, kzError(KZErr::Timeout));
    EXPECT_TRUE(done.changes(B::TxError));
}

TEST_F(KZPortTest, AWriteOnABrokenLineBreaksTheConnection) {
    open();
    ASSERT_FALSE(port.txReq("x", 1).failed());
    ASSERT_TRUE(device.waitUntilBlocked(Call::Write));
    device.releaseWrite(brokenPipeError(), 0);
    Report done = expectReport([](const Report& r) { return r.changes(B::TxDone); });
    EXPECT_EQ(done.status.txError, brokenPipeError());
    EXPECT_FALSE(done.has(B::Open));
    // Closed in that step, built anew at the next wake-up.
    EXPECT_EQ(device.counts().destroyed, 1);
    runToNextDeadline();
    EXPECT_TRUE(device.waitForCounts([](const auto& c) { return c.built == 2; }));
}

TEST_F(KZPortTest, AReadErrorEndsTheReceiveAndTheConnectionInOneReport) {
    open();
    ASSERT_FALSE(port.rxReq(buffer, sizeof buffer).failed());
    ASSERT_TRUE(device.waitUntilBlocked(Call::Read));
    device.releaseRead("", brokenPipeError());
    Report report = expectReport([](const Report& r) { return r.changes(B::RxDone); });
    EXPECT_TRUE(report.changes(B::RxError | B::Ready | B::Open | B::Connected | B::DeviceExists));
    EXPECT_EQ(report.status.bits & (kOpenBits | B::Ready), B::CfgPresent | B::CfgValid);
    EXPECT_EQ(report.status.rxError, brokenPipeError());
    EXPECT_EQ(report.status.receivedCount, 0);
    EXPECT_EQ(device.counts().closes, 1);
    EXPECT_EQ(device.counts().destroyed, 1);
    // A broken line is built anew and opened again at the next wake-up.
    runToNextDeadline();
    EXPECT_TRUE(device.waitForCounts([](const auto& c) { return c.built == 2 && c.opens == 2; }));
}

// The receive fails while the supervisor is between its decision and its
// report (here: applying new settings to the open line).
TEST_F(KZPortTest, AReadErrorDuringAStepIsReportedByTheStepThatCloses) {
    open();
    ASSERT_FALSE(port.rxReq(buffer, sizeof buffer).failed());
    ASSERT_TRUE(device.waitUntilBlocked(Call::Read));
    device.duringLineSettings([&] {
        device.releaseRead("", brokenPipeError());
        EXPECT_TRUE(waitForActivity("KZPort# 1 rx service", "waiting for a job"));
    });
    port.cfg(deviceCfg("com1"));
    Report report = expectReport([](const Report& r) { return r.changes(B::RxDone); });
    EXPECT_TRUE(report.changes(B::RxError | B::Connected | B::DeviceExists));
    EXPECT_EQ(report.status.bits & (kOpenBits | B::Ready), B::CfgPresent | B::CfgValid);
    EXPECT_EQ(device.counts().destroyed, 1);
}

TEST_F(KZPortTest, AFailedOpenIsReportedAndRetriedAtTheNextWakeUp) {
    port.cfg(deviceCfg("com1"));
    ASSERT_TRUE(device.waitUntilBlocked(Call::Open));
    ASSERT_TRUE(clock.awaitSleeper());
    device.releaseOpen(osError(ENOENT));
    // A failed open wakes nobody: the supervisor sleeps on.
    ASSERT_TRUE(waitUntilParked("KZPort# 1 connect   "));
    EXPECT_FALSE(collector.reports().back().has(B::OpenError));
    size_t from = 0;
    EXPECT_EQ(runToNextDeadline(), KZPort::kIdlePeriodMs);
    Report failed = expectReport([](const Report& r) { return r.changes(B::OpenError); }, &from);
    EXPECT_TRUE(failed.changes(B::Idle));
    EXPECT_EQ(failed.status.openError, osError(ENOENT));
    EXPECT_TRUE(device.waitUntilBlocked(Call::Open));  // the retry
    device.releaseOpen();
    Report ready = expectReady(nullptr, from);
    EXPECT_TRUE(ready.changes(B::OpenError));
    EXPECT_FALSE(ready.has(B::OpenError));
}

TEST_F(KZPortTest, ADeviceThatDoesNotExistReportsWhyOnce) {
    const QuandleError why("CWinSocket", 8, "CWinSocket (parseDeviceName)::input must be of form <addr>[<portNo>]");
    device.setExists(false, why);
    port.cfg(deviceCfg("sc127.0.0.1"));
    Report report = expectReport([](const Report& r) { return r.has(B::OpenError); });
    EXPECT_EQ(report.status.openError, why);
    EXPECT_EQ(report.status.openError.text(), why.text());
    EXPECT_FALSE(report.has(B::DeviceExists));

    size_t from = collector.count();
    runToNextDeadline();
    Report idle = expectReport([](const Report& r) { return r.changes(B::Idle); }, nullptr, from);
    EXPECT_FALSE(idle.changes(B::OpenError));
    EXPECT_EQ(device.counts().opens, 0);
}

TEST_F(KZPortTest, FailedSettingsAreReportedAndAppliedAgain) {
    device.setLineSettingsResult(osError(EINVAL));
    device.releaseOpen();
    port.cfg(deviceCfg("com1"));
    Report failed = expectReport([](const Report& r) { return r.has(B::CfgError); });
    EXPECT_EQ(failed.status.cfgError, osError(EINVAL));
    EXPECT_FALSE(failed.has(B::Open));
    device.setLineSettingsResult(QuandleError());
    runToNextDeadline();
    Report ready = expectReady();
    EXPECT_FALSE(ready.has(B::CfgError));
    EXPECT_EQ(device.counts().lineSettings, 2);
}

TEST_F(KZPortTest, TheCollectorMayRequestTheNextReceive) {
    std::string received;
    collector.setReaction([&](KZPort& p, const Report& r) {
        if (!r.changes(B::RxDone))
            return;
        received.append(buffer, static_cast<size_t>(r.status.receivedCount));
        EXPECT_FALSE(p.rxReq(buffer, sizeof buffer).failed());
    });
    open();
    ASSERT_FALSE(port.rxReq(buffer, sizeof buffer).failed());
    for (const char* piece : {"one", "two", "three"}) {
        ASSERT_TRUE(device.waitUntilBlocked(Call::Read));
        device.releaseRead(piece);
    }
    ASSERT_TRUE(device.waitUntilBlocked(Call::Read));
    collector.setReaction({});
    EXPECT_EQ(received, "onetwothree");
}

TEST_F(KZPortTest, RequestsAreRefusedWhileOneIsPending) {
    EXPECT_EQ(port.rxReq(nullptr, 0), kzError(KZErr::BuffIsZero));
    EXPECT_EQ(port.rxReq(buffer, 0), kzError(KZErr::LenIsZero));
    EXPECT_EQ(port.rxReq(buffer, -1), kzError(KZErr::LenIsZero));
    EXPECT_EQ(port.txReq("x", 0), kzError(KZErr::LenIsZero));
    EXPECT_EQ(port.rxReq(buffer, 1), kzError(KZErr::NoError));
    EXPECT_EQ(port.rxReq(buffer, 1), kzError(KZErr::ReqPending));
    // A receive waits for the connection; a transmit needs it now.
    EXPECT_EQ(port.txReq("x", 1), kzError(KZErr::PortNotOpen));
    EXPECT_FALSE(port.txWithdraw());
    open();
    EXPECT_EQ(port.txReq("x", 1), kzError(KZErr::NoError));
    EXPECT_EQ(port.txReq("x", 1), kzError(KZErr::ReqPending));
}

// Holds the supervisor inside the report of the next idle tick, so that what
// the test requests meanwhile meets the next step all at once.
class HeldSupervisor : public KZPortTest {
protected:
    void hold() {
        collector.setReaction([this](KZPort&, const Report& report) {
            if (!report.changes(B::Idle))
                return;
            std::unique_lock lock(m_mutex);
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        });
        runToNextDeadline();
        std::unique_lock lock(m_mutex);
        ASSERT_TRUE(m_changed.wait_for(lock, 5s, [this] { return m_held; }));
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    void TearDown() override { release(); }

    // Every transmit the collector heard of from `from` on.
    std::vector<Report> transmitsReported(size_t from) {
        std::vector<Report> all = collector.reports();
        std::vector<Report> transmits;
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].changes(B::TxDone))
                transmits.push_back(all[i]);
        return transmits;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
};

struct NewConfiguration {
    const char* name;
    const char* device;  // empty: none, the port closes
    uint32_t baudRate;
};

void PrintTo(const NewConfiguration& c, std::ostream* os) { *os << c.name; }

class StaleTransmit : public HeldSupervisor, public testing::WithParamInterface<NewConfiguration> {};

// A transmit taken while the port was open but not yet begun when the
// connection closes or changes ends with it: reported failed, never written,
// neither to the old device nor to the next connection.
TEST_P(StaleTransmit, EndsWithItsConnection) {
    const NewConfiguration& c = GetParam();
    open();
    hold();
    ASSERT_FALSE(port.txReq("PAR 2", 5).failed());
    KZPortCfg next = *c.device ? deviceCfg(c.device) : KZPortCfg();
    next.dcb.BaudRate = c.baudRate;
    device.releaseOpen();
    port.cfg(next);
    const size_t from = collector.count();
    release();

    Report ended = expectReport([](const Report& r) { return r.changes(B::TxDone); }, nullptr, from);
    EXPECT_EQ(ended.status.txError, kzError(KZErr::PortClosed));
    EXPECT_TRUE(ended.changes(B::TxError));
    if (*c.device) {
        expectReady(nullptr, from);
        ASSERT_FALSE(port.txReq("MEM", 3).failed());
        device.releaseWrite();
        ASSERT_TRUE(collector.waitFor([](const Report& r) { return r.changes(B::TxDone) && !r.has(B::TxError); },
                                      from));
        EXPECT_EQ(transmitsReported(from).size(), 2u);
    }
    EXPECT_EQ(device.written(), *c.device ? "MEM" : "");
}

INSTANTIATE_TEST_SUITE_P(Transmits, StaleTransmit,
                         testing::Values(NewConfiguration{"Close", "", 9600},
                                         NewConfiguration{"AnotherDevice", "com2", 9600}),
                         [](const testing::TestParamInfo<NewConfiguration>& p) { return std::string(p.param.name); });

// New settings for the same device are the same connection: a transmit
// taken before them starts once they are applied, and one asked for while
// they are being applied waits for them.
TEST_F(HeldSupervisor, NewSettingsForTheSameDeviceKeepTheTransmit) {
    open();
    hold();
    ASSERT_FALSE(port.txReq("PAR 2", 5).failed());
    KZPortCfg faster = deviceCfg("com1");
    faster.dcb.BaudRate = 19200;
    port.cfg(faster);
    const size_t from = collector.count();
    release();

    ASSERT_TRUE(device.waitUntilBlocked(Call::Write));
    EXPECT_EQ(device.lastLineSettings().BaudRate, 19200u) << "written after the settings";
    device.releaseWrite();
    size_t first = 0;
    expectReport([](const Report& r) { return r.changes(B::TxDone) && !r.has(B::TxError); }, &first, from);

    // Asked for right after the next settings were taken: the port is not
    // open until they are applied.
    collector.setReaction([this](KZPort&, const Report& report) {
        if (report.changes(B::Open) && !report.has(B::Open)) {
            EXPECT_FALSE(port.txReq("MEM", 3).failed());
        }
    });
    port.cfg(deviceCfg("com1"));
    ASSERT_TRUE(device.waitUntilBlocked(Call::Write));
    device.releaseWrite();
    expectReport([](const Report& r) { return r.changes(B::TxDone) && !r.has(B::TxError); }, nullptr, first + 1);
    EXPECT_EQ(device.written(), "PAR 2MEM");
    EXPECT_EQ(transmitsReported(from).size(), 2u);
    EXPECT_EQ(device.counts().opens, 1);
}

TEST_F(HeldSupervisor, AWithdrawnTransmitIsNeitherWrittenNorReported) {
    open();
    hold();
    ASSERT_FALSE(port.txReq("PAR 2", 5).failed());
    EXPECT_TRUE(port.txWithdraw());
    EXPECT_FALSE(port.txWithdraw());
    const size_t from = collector.count();
    release();

    ASSERT_FALSE(port.txReq("MEM", 3).failed()) << "nothing is pending any more";
    ASSERT_TRUE(device.waitUntilBlocked(Call::Write));
    EXPECT_FALSE(port.txWithdraw()) << "it is being written";
    device.releaseWrite();
    expectReport([](const Report& r) { return r.changes(B::TxDone); }, nullptr, from);
    EXPECT_EQ(transmitsReported(from).size(), 1u);
    EXPECT_EQ(device.written(), "MEM");
}

TEST_F(KZPortTest, BreakAndCharacterDelayNeedAnOpenSerialPort) {
    EXPECT_EQ(port.sendBreak(), kzError(KZErr::NotWorking));
    port.delayBetweenSentChars(7);
    open();
    EXPECT_EQ(device.charDelay(), 7);  // handed over with the settings
    port.delayBetweenSentChars(9);
    EXPECT_EQ(device.charDelay(), 9);
    EXPECT_FALSE(port.sendBreak().failed());
    EXPECT_EQ(device.counts().breaks, 1);

    size_t from = collector.count();
    device.releaseOpen();
    port.cfg(deviceCfg("sc127.0.0.1[6000]"));
    expectReady(nullptr, from);
    EXPECT_EQ(port.sendBreak(), kzError(KZErr::NotWorking));
}

TEST_F(KZPortTest, LostCharactersShowOnAnOpenSerialPort) {
    open();
    device.loseCharacters();
    ASSERT_FALSE(port.rxReq(buffer, sizeof buffer).failed());  // a step, and its report asks the device
    size_t lost = 0;
    expectReport([](const Report& r) { return r.changes(B::CharsLost) && r.has(B::CharsLost); }, &lost);
    device.releaseRead("x");
    Report done = expectReport([](const Report& r) { return r.changes(B::RxDone); }, nullptr, lost);
    EXPECT_FALSE(done.has(B::CharsLost));  // computed anew at each report
}

TEST_F(KZPortTest, IdleTicksOfACallCarryItsProgress) {
    device.setCallProgress(2);
    port.cfg(deviceCfg("tapi"));
    ASSERT_TRUE(device.waitUntilBlocked(Call::Open));
    EXPECT_EQ(runToNextDeadline(), KZPort::kIdlePeriodMs);
    Report report = expectReport([](const Report& r) { return r.changes(B::Idle); });
    EXPECT_TRUE(report.changes(B::CallProgress));
    EXPECT_EQ(report.status.callProgress, 2);
}

TEST_F(KZPortTest, AFailedCallIsNotDialledAgain) {
    device.releaseOpen(QuandleError("tapi", -2147483575, "Operation Unavailable"));
    port.cfg(deviceCfg("tapi"));
    ASSERT_TRUE(device.waitForCounts([](const auto& c) { return c.opens == 1; }));
    // The failure wakes nobody: the next wake-up finds the call broken.
    ASSERT_TRUE(waitUntilParked("KZPort# 1 connect   "));
    runToNextDeadline();  // closes the broken call
    expectReport([](const Report& r) { return r.has(B::OpenError) && !r.has(B::DeviceExists); });
    runToNextDeadline();  // drops its configuration
    expectReport([](const Report& r) { return (r.status.bits & ~B::Pulses) == B::OpenError; });
    EXPECT_TRUE(waitUntilParked("KZPort# 1 supervisor"));
    EXPECT_EQ(device.counts().opens, 1);
    EXPECT_EQ(device.counts().destroyed, 1);
}

TEST_F(KZPortTest, ALeftSupervisorIsStartedByTheNextConfiguration) {
    port.cfg(deviceCfg("xyz"));
    ASSERT_TRUE(waitUntilParked("KZPort# 1 supervisor"));
    open();
}

// Each configuration lands somewhere in the supervisor's run over an invalid
// one, at times just as it decides to leave; none may be lost.
TEST_F(KZPortTest, AConfigurationArrivingWhileTheSupervisorLeavesIsTaken) {
    for (int round = 0; round < 40 && !HasFailure(); ++round) {
        size_t from = collector.count();
        device.releaseOpen();
        port.cfg(deviceCfg("xyz"));
        std::this_thread::sleep_for(std::chrono::microseconds(round * 25));
        port.cfg(deviceCfg("com1"));
        expectReady(nullptr, from);
    }
}

TEST_F(KZPortTest, ThreadsAreNamedAfterThePort) {
    KZPort twelve(nullptr, 12, {&device.factory(), &clock});
    twelve.cfg(deviceCfg("xyz"));
    EXPECT_TRUE(waitUntilParked("KZPort#12 supervisor"));
    open();
    ASSERT_FALSE(port.rxReq(buffer, sizeof buffer).failed());
    ASSERT_TRUE(device.waitUntilBlocked(Call::Read));
    EXPECT_TRUE(threadNamed("KZPort# 1 supervisor"));
    EXPECT_TRUE(threadNamed("KZPort# 1 rx service"));
}

class Destruction : public testing::TestWithParam<Call> {};

TEST_P(Destruction, ReturnsPromptlyAndDeletesTheWrapperAfterItsUse) {
    fixtures::FakeDevice device;
    fixtures::FakeClock clock;
    fixtures::RecordingCollector collector;
    auto port = std::make_unique<KZPort>(&collector, 1, KZPortContext{&device.factory(), &clock});
    collector.attach(*port);
    char buffer[8];
    if (GetParam() == Call::Read) {
        device.releaseOpen();
        ASSERT_FALSE(port->rxReq(buffer, sizeof buffer).failed());
    }
    port->cfg(deviceCfg("com1"));
    ASSERT_TRUE(device.waitUntilBlocked(GetParam()));

    const auto start = std::chrono::steady_clock::now();
    port.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    fixtures::FakeDevice::Counts counts = device.counts();
    EXPECT_EQ(counts.destroyed, 1);
    EXPECT_FALSE(device.destroyedDuringCall());
    if (GetParam() == Call::Open) {
        EXPECT_EQ(counts.cancelOpens, 1);
    } else {
        EXPECT_EQ(counts.cancelReads, 1);
        EXPECT_EQ(counts.closes, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Blocked, Destruction, testing::Values(Call::Open, Call::Read), testing::PrintToStringParamName());

}  // namespace
}  // namespace porttest
