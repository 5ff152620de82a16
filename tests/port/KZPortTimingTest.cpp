/*
 * Checks how far apart a port's receive time-out and idle pulses come on the steady clock. Each
 * test opens the port, waits until the collector holds enough pulses, then compares the times
 * carried by the reports with a lower and an upper bound.
 */
#include "PortFixture.h"

#include <vector>

namespace porttest {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// The port on the real steady clock: the ticks come at their times.
class KZPortTiming : public PortFixture {
protected:
    KZPortTiming() : PortFixture(Time::Steady) {}

    std::vector<Steady::time_point> timesOf(uint32_t pulse) const {
        std::vector<Steady::time_point> times;
        for (const Report& r : collector.reports())
            if (r.changes(pulse))
                times.push_back(r.at);
        return times;
    }
    // Waits for the nth report with the pulse.
    bool waitForPulses(uint32_t pulse, size_t n, std::chrono::milliseconds limit) {
        size_t from = 0;
        for (size_t i = 0; i < n; ++i) {
            auto found = collector.waitFor([pulse](const Report& r) { return r.changes(pulse); }, from, limit);
            if (!found)
                return false;
            // The search resumes behind the report just found, so one report is never counted
            // twice. The limit applies to each pulse anew: 4 pulses at 5 s may take up to 20 s.
            from = *found + 1;
        }
        return true;
    }
};

TEST_F(KZPortTiming, ReceiveTimeOutsTickAbout200MsApart) {
    open();
    char buffer[8];
    ASSERT_FALSE(port.rxReq(buffer, sizeof buffer).failed());
    ASSERT_TRUE(waitForPulses(B::RxTimeout, 4, 5s));
    std::vector<Steady::time_point> t = timesOf(B::RxTimeout);
    for (size_t i = 1; i < t.size(); ++i) {
        // The nominal gap is the rxTimeout of 200 from deviceCfg.
        EXPECT_GE(t[i] - t[i - 1], 190ms);
        EXPECT_LE(t[i] - t[i - 1], 450ms);
    }
    EXPECT_TRUE(timesOf(B::Idle).empty());
}

TEST_F(KZPortTiming, AnIdlePortTicksAfter3000Ms) {
    open();
    ASSERT_TRUE(waitForPulses(B::Idle, 1, 8s));
    const Steady::time_point ready = collector.reports()[0].at;
    const Steady::duration waited = timesOf(B::Idle).front() - ready;
    EXPECT_GE(waited, 2900ms);
    EXPECT_LE(waited, 4500ms);
}

}  // namespace
}  // namespace porttest
