#pragma once
// The port supervisor's clock: "now" for its deadlines and the timed wait on
// its semaphore. The steady clock serves the program; tests inject their own.

#include "base/Semaphores.h"

#include <cstdint>

class KZClock {
public:
    virtual ~KZClock() = default;

    // Milliseconds, monotonic.
    virtual int64_t now() = 0;
    // Waits until the semaphore is posted or the clock reaches the deadline;
    // true when the deadline came first.
    virtual bool waitUntil(EventSem& sem, int64_t deadline) = 0;

    // The steady millisecond clock.
    static KZClock& steady();
};
