/*
 * Turns an absolute steady-clock deadline into the relative timeout that a semaphore wait takes.
 */
#include "port/KZClock.h"

#include "platform/os/Clock.h"

#include <algorithm>

namespace {

class SteadyClock : public KZClock {
public:
    int64_t now() override { return os::steadyMs(); }
    bool waitUntil(EventSem& sem, int64_t deadline) override {
        // A deadline already past gives 0, not a huge unsigned value; the cap stays below
        // UINT32_MAX.
        int64_t left = std::clamp<int64_t>(deadline - now(), 0, UINT32_MAX - 1);
        return sem.wait(static_cast<uint32_t>(left)) == 1;
    }
};

}  // namespace

KZClock& KZClock::steady() {
    static SteadyClock* clock = new SteadyClock;
    return *clock;
}
