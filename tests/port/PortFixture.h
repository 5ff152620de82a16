#pragma once
// A port on the scripted fake device, its fake clock and a recording collector.

#include "base/ThreadManager.h"
#include "fixtures/fakewrapper/FakeClock.h"
#include "fixtures/fakewrapper/FakeDevice.h"
#include "fixtures/fakewrapper/RecordingCollector.h"
#include "port/KZClock.h"
#include "port/KZPort.h"
#include "port/KZPortStatus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace porttest {

namespace B = KZStatusBit;
using Report = fixtures::RecordingCollector::Report;
using Call = fixtures::FakeDevice::Call;

inline constexpr uint32_t kOpenBits = B::CfgPresent | B::CfgValid | B::DeviceExists | B::Connected | B::Open;

// The port manager's time-outs.
inline KZPortCfg deviceCfg(const std::string& name) {
    KZPortCfg cfg;
    cfg.setName(name);
    cfg.rxTimeout = 200;
    cfg.txTimeout = 5000;
    return cfg;
}

inline std::optional<OSThreadInfo> threadNamed(const std::string& name) {
    for (const OSThreadInfo& t : OSThreadManager::instance().threads())
        if (t.name == name)
            return t;
    return std::nullopt;
}

// Bounded wait until the named thread's work has ended and it is parked.
// Parked slots keep their names, so earlier ports' threads of the same name
// count only once no thread of that name is at work.
inline bool waitUntilParked(const std::string& name) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        bool parked = false;
        bool working = false;
        for (const OSThreadInfo& t : OSThreadManager::instance().threads()) {
            if (t.name != name)
                continue;
            parked = parked || t.state == OSThreadState::EndedByItself;
            switch (t.state) {
            case OSThreadState::Starting:
            case OSThreadState::Running:
            case OSThreadState::StopRequested:
            case OSThreadState::TerminateNotified:
            case OSThreadState::ResourceDropped:
            case OSThreadState::Killing: working = true; break;
            default: break;
            }
        }
        if (parked && !working)
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Bounded wait until the named thread, at work, shows that activity.
inline bool waitForActivity(const std::string& name, const std::string& activity) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        for (const OSThreadInfo& t : OSThreadManager::instance().threads())
            if (t.name == name && t.state == OSThreadState::Running && t.activity == activity)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class PortFixture : public testing::Test {
protected:
    enum class Time { Fake, Steady };
    explicit PortFixture(Time time = Time::Fake)
        : port(&collector, 1, {&device.factory(), time == Time::Fake ? &clock : &KZClock::steady()}) {
        collector.attach(port);
    }

    // The first report from `from` on that passes the test; fails the test when none comes.
    template <class Test>
    Report expectReport(Test test, size_t* index = nullptr, size_t from = 0) {
        std::optional<size_t> found = collector.waitFor(test, from);
        EXPECT_TRUE(found) << "no such report";
        if (!found)
            return {};
        if (index)
            *index = *found;
        return collector.reports()[*found];
    }
    Report expectReady(size_t* index = nullptr, size_t from = 0) {
        return expectReport([](const Report& r) { return r.has(B::Ready); }, index, from);
    }
    // Opens the port on the device.
    void open(const char* name = "com1") {
        device.releaseOpen();
        port.cfg(deviceCfg(name));
        expectReady();
    }

    fixtures::FakeDevice device;
    fixtures::FakeClock clock;
    fixtures::RecordingCollector collector;
    KZPort port;
};

}  // namespace porttest
