#pragma once
// The pool of managed threads of the port library (one process-wide manager,
// OSThreadManager::instance(); tests may build their own).
//
// Up to 199 slots; slot 1 is the thread that built the manager (the main
// thread), so 198 managed threads run at once at most. A thread whose work has
// ended parks in its slot; the next start of the same group reuses it. A stop
// escalates in stages, each waiting for the work to end by itself: request
// (stopRequested() turns true), terminate notification, resource drop. Threads
// are never killed: the last stage waits until the work has ended (and dumps
// the thread table once it has waited 2 s), so every blocking call of a
// managed thread must be cancellable by its hooks.
//
// Hooks run on the stopping thread under the manager's lock: they must return
// promptly and must not call the manager. A thread must not stop itself.
// Lock order: the manager's lock, then the EventSem class mutex, then the
// semaphore registry.

#include "base/QuandleError.h"
#include "base/Semaphores.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The work of a managed thread.
class OSThreadObject {
public:
    virtual ~OSThreadObject() = default;

    // The thread's work; returns when it ends.
    virtual void run() = 0;
    // Stage 2 of a stop: asked to end soon.
    virtual void terminateNotification() {}
    // Stage 3 of a stop: asked to give up its resources.
    virtual void resourceDrop() {}

    // The slot of the last start; -1 before the first.
    int slot() const { return m_slot.load(); }

private:
    friend class OSThreadManager;
    std::atomic<int> m_slot{-1};
};

enum class OSThreadState : int {
    Empty = 0,                  // slot never used
    Starting = 1,               // start issued, work not begun
    Running = 2,                // running the work
    Sleeping = 3,               // recognised by stop and ShutDown; nothing enters it
    EndedByItself = 4,          // parked
    StopRequested = 5,          // stop stage 1
    EndedAfterRequest = 6,      // parked
    TerminateNotified = 7,      // stop stage 2
    EndedAfterNotification = 8, // parked
    ResourceDropped = 9,        // stop stage 3
    EndedAfterDrop = 10,        // parked
    Killing = 11,               // stop stage 4: waiting for the end
    Killed = 12,                // ended in stage 4; the next start makes a new thread
    KillFailed = 13,            // no thread is killed: nothing enters 13 and 14
    EndedAfterFailedKill = 14,
    TerminationRequested = 15,  // ShutDown asked it to end
    EndedAfterTermination = 16, // the thread leaves
    Invalid = 17,
};

struct OSThreadInfo {
    int slot = 0;
    int group = 0;
    OSThreadState state = OSThreadState::Empty;
    int threadId = 0;
    std::string name;
    std::string activity;
};

class OSThreadManager {
public:
    static constexpr int kSlots = 199;
    // OSThreadManager::sleep without end.
    static constexpr uint32_t kEndless = 0xFFFFFFFF;

    static OSThreadManager& instance();

    OSThreadManager();
    // Runs ShutDown when it has not run.
    ~OSThreadManager();
    OSThreadManager(const OSThreadManager&) = delete;
    OSThreadManager& operator=(const OSThreadManager&) = delete;

    // Runs object.run() on a managed thread of the group: the hint slot when it
    // is free or parked and of that group, else the first such slot, else a new
    // one. Errors: "OSThread" 1 (table full), 2 (after ShutDown), 4 (the hint
    // slot still runs this object), "crt" (no thread could be made).
    QuandleError start(int group, const std::string& name, OSThreadObject& object, int slotHint = -1);

    // Stops the object's thread in stages, waiting t1, t2 and t3 ms after the
    // request, the terminate notification and the resource drop. No error
    // when the work ended; "OSThread" 2, 5 (not running that object), 6 (another
    // stop is under way) or 8 (the last stage of another stop).
    QuandleError stop(uint32_t t1, uint32_t t2, uint32_t t3, OSThreadObject& object, int slot);

    // The calling thread's activity text, its trace; ignored for threads the
    // manager does not know.
    void setActivity(std::string_view text);
    // A managed thread waits on its sleep semaphore; others simply sleep.
    void sleep(uint32_t ms);

    bool stopRequested(int slot) const;
    // The same for the calling thread; false for a thread the manager does not run.
    bool callingThreadStopRequested() const;
    bool isRunning(int slot) const;

    // Once: no start or stop after it; parked threads are woken and every
    // thread is joined (a thread still at work is waited for).
    void ShutDown();

    std::vector<OSThreadInfo> threads() const;
    // The thread table with activities and the semaphore registry, as text.
    std::string dump() const;

    // The 11-character state names ("  Running  ", "! StoSpont ", ...).
    static std::string_view stateName(OSThreadState state);

private:
    struct Entry;

    Entry* entry(int slot) const;
    Entry* callingEntry() const;
    int findSlot(int group, int hint) const;
    void enterIndex(int threadId, int slot);
    void removeIndex(int threadId, int slot);
    void threadMain(int slot);
    QuandleError awaitEnd(Entry& e);

    mutable MutexSem m_mutex{"OSThreadManager::mutexsem"};
    std::array<std::atomic<Entry*>, kSlots + 1> m_slots{};
    std::vector<std::unique_ptr<Entry>> m_owned;
    int m_created = 0;
    std::atomic<bool> m_shuttingDown{false};
    // Thread id modulo 1000 -> up to 5 slot numbers (0 = empty).
    static constexpr int kBuckets = 1000;
    static constexpr int kPlaces = 5;
    std::array<std::array<std::atomic<int>, kPlaces>, kBuckets> m_index{};
};
