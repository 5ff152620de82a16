#pragma once
// The synchronisation objects of the port library's threads. Each registers in
// the SemRegistry for diagnostics.
//
//   MutexSem   a named mutex that the holding thread may take again
//   SemLock    a scoped hold on a MutexSem, labelled with the holder's operation
//   EventSem   a counting event semaphore: post, wait, wait with time-out, reset
//
// Lock order: a thread that holds a SemLock may post or reset an EventSem; the
// EventSem class mutex and the registry mutex are innermost.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

class MutexSem {
public:
    explicit MutexSem(std::string name);
    ~MutexSem();
    MutexSem(const MutexSem&) = delete;
    MutexSem& operator=(const MutexSem&) = delete;

    const std::string& name() const { return m_name; }

private:
    friend class SemLock;
    std::recursive_mutex m_mutex;
    std::string m_name;
    int m_registryIndex;
};

// Holds the mutex exactly for its lifetime. While it waits, its registry entry
// shows the label in state "Waiting ", then "Request " while it holds.
class SemLock {
public:
    SemLock(const char* label, MutexSem& mutex);
    ~SemLock();
    SemLock(const SemLock&) = delete;
    SemLock& operator=(const SemLock&) = delete;

private:
    MutexSem& m_mutex;
    int m_registryIndex;
};

// The count goes up with each post and down with each wait; a wait that takes
// it below 0 blocks until the next post. One posted flag, not a counter: two
// posts while two threads wait release only one of them, so each semaphore has
// one waiter at a time (a rule for its users).
class EventSem {
public:
    explicit EventSem(std::string name);
    ~EventSem();
    EventSem(const EventSem&) = delete;
    EventSem& operator=(const EventSem&) = delete;

    void post();
    void wait();
    // 0 when posted, 1 on time-out (the count is then as before the wait).
    int wait(uint32_t timeoutMs);
    // Sets the count to 0; gives the count it had.
    int reset();

    int count() const;
    const std::string& name() const { return m_name; }
    int registryIndex() const { return m_registryIndex; }

private:
    std::string m_name;
    std::condition_variable m_wake;
    int32_t m_count = 0;
    bool m_posted = false;
    int m_registryIndex;
};
