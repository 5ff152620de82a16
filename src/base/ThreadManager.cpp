/*
 * Runs work objects on numbered slots, each with at most one thread, which parks after its work
 * and is woken for the next. start() picks or creates a slot and sets it to Starting; threadMain()
 * takes the work from there, runs it, records how it ended and posts termSem. stop() presses in
 * three timed stages and leaves the last wait and the join to awaitEnd(), while ShutDown() ends
 * all slots together. These methods agree through the slot's state, which changes only under the
 * manager's lock.
 */
#include "base/ThreadManager.h"

#include "base/Catalogues.h"
#include "base/SemRegistry.h"
#include "platform/os/Log.h"
#include "platform/os/Thread.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <system_error>

namespace {

using S = OSThreadState;

constexpr uint32_t kDumpAfterMs = 2000;

// Empty and Killed slots have no thread; the other states listed have one that is parked on
// resumeSem.
bool isFreeOrParked(S s) {
    return s == S::Empty || s == S::EndedByItself || s == S::EndedAfterRequest || s == S::EndedAfterNotification ||
           s == S::EndedAfterDrop || s == S::Killed;
}

bool isActive(S s) {
    return s == S::Starting || s == S::Running || s == S::Sleeping || s == S::StopRequested ||
           s == S::TerminateNotified || s == S::ResourceDropped;
}

// The state once the work has returned.
S afterWork(S s) {
    // What stop() or ShutDown() wrote while the work ran decides how the end is recorded. States
    // not listed stay as they are, so Killing survives for threadMain() to see.
    switch (s) {
    case S::Starting:
    case S::Running:
    case S::Sleeping: return S::EndedByItself;
    case S::StopRequested: return S::EndedAfterRequest;
    case S::TerminateNotified: return S::EndedAfterNotification;
    case S::ResourceDropped: return S::EndedAfterDrop;
    case S::TerminationRequested: return S::EndedAfterTermination;
    default: return s;
    }
}

// A stop's judgement between stages: a result when the stop is over.
std::optional<QuandleError> judge(S s) {
    if (isActive(s))
        return std::nullopt;
    if (s == S::Killing || s == S::Invalid)
        return osThreadError(OSThreadErr::StatusError);
    return osThreadError(OSThreadErr::Ok);
}

std::string slotSemName(const char* base, int slot) {
    return std::string(base) + "(" + std::to_string(slot) + ")";
}

}  // namespace

struct OSThreadManager::Entry {
    Entry(int slot, int group_)
        : group(group_),
          sleepSem(slotSemName("OSTMTableEntry.SleepSem ", slot)),
          termSem(slotSemName("OSTMTableEntry.TermSem  ", slot)),
          resumeSem(slotSemName("OSTMTableEntry.ResumeSem", slot)) {}

    void setActivity(std::string_view text) {
        std::lock_guard lock(activityMutex);
        activity = text;
    }
    std::string currentActivity() const {
        std::lock_guard lock(activityMutex);
        return activity;
    }

    // Atomic because queries such as isRunning() and callingEntry() read it without the manager's
    // lock.
    std::atomic<S> state{S::Empty};
    std::atomic<int> threadId{0};
    const int group;
    // Guarded by the manager's lock.
    OSThreadObject* object = nullptr;
    std::string name;
    std::thread thread;

    // A separate mutex, so a thread can report its activity without waiting for the manager's
    // lock. Code that holds the manager's lock may take it, not the other way round.
    mutable std::mutex activityMutex;
    std::string activity;

    EventSem sleepSem;
    EventSem termSem;
    EventSem resumeSem;
};

OSThreadManager& OSThreadManager::instance() {
    // Never deleted, so the destructor does not run for this instance; its threads are ended by a
    // call of ShutDown().
    static OSThreadManager* manager = new OSThreadManager;
    return *manager;
}

OSThreadManager::OSThreadManager() {
    SemLock lock("OSThreadManager::OSThreadManager()", m_mutex);
    // Slot 1 stands for the thread that makes the manager. It has no std::thread to join, and the
    // search in findSlot() begins at 2.
    m_owned.push_back(std::make_unique<Entry>(1, -1));
    Entry* main = m_owned.back().get();
    m_slots[1] = main;
    m_created = 1;
    main->state = S::Running;
    main->threadId = os::currentThreadId();
    main->name = "main thread";
    main->setActivity("main()");
    enterIndex(main->threadId, 1);
}

OSThreadManager::~OSThreadManager() {
    ShutDown();
}

OSThreadManager::Entry* OSThreadManager::entry(int slot) const {
    return slot >= 1 && slot <= kSlots ? m_slots[slot].load() : nullptr;
}

OSThreadManager::Entry* OSThreadManager::callingEntry() const {
    int tid = os::currentThreadId();
    // Several thread ids can fall into one bucket, so the id in the entry is compared too. An
    // empty place holds 0, for which entry() gives null.
    for (const std::atomic<int>& place : m_index[tid % kBuckets]) {
        Entry* e = entry(place.load());
        if (!e || e->threadId != tid)
            continue;
        S s = e->state;
        if (s == S::Running || s == S::StopRequested || s == S::TerminateNotified || s == S::ResourceDropped)
            return e;
    }
    return nullptr;
}

void OSThreadManager::enterIndex(int threadId, int slot) {
    // Looking for a free place and filling it are two steps, so callers must hold the manager's
    // lock.
    for (std::atomic<int>& place : m_index[threadId % kBuckets]) {
        if (place.load() == 0) {
            place = slot;
            return;
        }
    }
}

void OSThreadManager::removeIndex(int threadId, int slot) {
    for (std::atomic<int>& place : m_index[threadId % kBuckets])
        if (place.load() == slot)
            place = 0;
}

// Prefers the hinted slot, then the lowest reusable slot of the group, then a number one above
// those created, which start() has to set up. With 3 slots created and none fitting the result is
// 4; 0 means the table is full.
int OSThreadManager::findSlot(int group, int hint) const {
    auto fits = [&](int slot) {
        const Entry* e = entry(slot);
        return e && e->group == group && isFreeOrParked(e->state);
    };
    if (hint && fits(hint))
        return hint;
    for (int slot = 2; slot <= m_created; ++slot)
        if (fits(slot))
            return slot;
    return m_created < kSlots ? m_created + 1 : 0;
}

QuandleError OSThreadManager::start(int group, const std::string& name, OSThreadObject& object, int slotHint) {
    if (m_shuttingDown)
        return osThreadError(OSThreadErr::ShuttingDown);
    SemLock lock("OSThreadManager::start()", m_mutex);
    // Asked again under the lock, because ShutDown() may have set the flag while this call waited
    // for it.
    if (m_shuttingDown)
        return osThreadError(OSThreadErr::ShuttingDown);
    if (slotHint < 1 || slotHint > m_created)
        slotHint = 0;
    if (slotHint && entry(slotHint)->object == &object && isActive(entry(slotHint)->state))
        return osThreadError(OSThreadErr::AlreadyStarted);

    int slot = findSlot(group, slotHint);
    if (slot == 0)
        return osThreadError(OSThreadErr::AllRunning);
    if (slot > m_created) {
        m_owned.push_back(std::make_unique<Entry>(slot, group));
        m_slots[slot] = m_owned.back().get();
        m_created = slot;
    }
    Entry& e = *entry(slot);

    // Kept so that a failed thread creation can put slot and object back as they were.
    const S before = e.state;
    OSThreadObject* savedObject = e.object;
    std::string savedName = e.name;
    std::string savedActivity = e.currentActivity();
    int savedSlot = object.m_slot;

    e.object = &object;
    e.name = name;
    e.setActivity("");
    object.m_slot = slot;
    e.state = S::Starting;

    // A parked thread only needs waking; it finds the new work through the state Starting.
    if (before != S::Empty && before != S::Killed) {
        e.resumeSem.post();
        return QuandleError();
    }
    try {
        // e.thread holds no thread here: an Empty slot has none and awaitEnd() moved out that of a
        // Killed one. Assigning over a joinable std::thread would terminate the process. The new
        // thread blocks on the manager's lock until start() returns.
        e.thread = std::thread([this, slot] { threadMain(slot); });
    } catch (const std::system_error& error) {
        e.state = before;
        e.object = savedObject;
        e.name = savedName;
        e.setActivity(savedActivity);
        object.m_slot = savedSlot;
        return crtError(error.code().value());
    }
    return QuandleError();
}

void OSThreadManager::threadMain(int slot) {
    Entry& e = *entry(slot);
    const int tid = os::currentThreadId();
    {
        SemLock lock("OSThreadManager::ThreadExec()#0", m_mutex);
        e.threadId = tid;
        enterIndex(tid, slot);
    }
    for (;;) {
        OSThreadObject* work = nullptr;
        std::string name;
        {
            SemLock lock("OSThreadManager::ThreadExec()#1", m_mutex);
            // Not Starting when ShutDown() came first; the thread then skips the work, passes the
            // park below on the post already made and leaves.
            if (e.state == S::Starting) {
                e.state = S::Running;
                work = e.object;
                name = e.name;
            }
        }
        if (work) {
            os::setCurrentThreadName(name);
            // Called without the lock, since the work may run long and stop() needs the lock to
            // reach it.
            work->run();
        }
        bool leave;
        {
            SemLock lock("OSThreadManager::ThreadExec()#2", m_mutex);
            e.state = afterWork(e.state);
            // The last stage of a stop waits for this thread to end.
            leave = e.state == S::Killing;
            if (leave)
                removeIndex(tid, slot);
            e.termSem.post();
        }
        if (leave)
            return;
        e.resumeSem.wait();
        // Drops the post of the finished run, which nobody may have waited for.
        e.termSem.reset();
        e.resumeSem.reset();
        // ShutDown() sets its flag before it posts, so a post wiped out by the reset above is
        // still noticed here.
        if (e.state == S::EndedAfterTermination || m_shuttingDown) {
            SemLock lock("OSThreadManager::ThreadExec()#3", m_mutex);
            removeIndex(tid, slot);
            return;
        }
    }
}

QuandleError OSThreadManager::stop(uint32_t t1, uint32_t t2, uint32_t t3, OSThreadObject& object, int slot) {
    if (m_shuttingDown)
        return osThreadError(OSThreadErr::ShuttingDown);
    Entry* found = entry(slot);
    if (!found)
        return osThreadError(OSThreadErr::NotRunning);
    Entry& e = *found;
    {
        SemLock lock("OSThreadManager::stop()#1", m_mutex);
        // The slot may have been given to another object since the caller learned its number.
        if (e.object != &object)
            return osThreadError(OSThreadErr::NotRunning);
        switch (e.state.load()) {
        case S::StopRequested:
        case S::TerminateNotified:
        case S::ResourceDropped: return osThreadError(OSThreadErr::BeingStopped);
        // ShutDown() is already ending this thread, so there is nothing left to do.
        case S::TerminationRequested:
        case S::EndedAfterTermination: return QuandleError();
        case S::Killing:
        case S::Invalid: return osThreadError(OSThreadErr::StatusError);
        case S::Starting:
        case S::Running:
        case S::Sleeping: break;
        default: return osThreadError(OSThreadErr::NotRunning);
        }
        // A leftover post would end the first wait at once and send the notification before t1 has
        // passed.
        e.termSem.reset();
        e.state = S::StopRequested;
    }
    static constexpr const char* kLabels[] = {"OSThreadManager::stop()#2", "OSThreadManager::stop()#3",
                                              "OSThreadManager::stop()#4"};
    const uint32_t waits[] = {t1, t2, t3};
    for (int stage = 0; stage < 3; ++stage) {
        // The result is ignored because the state, read under the lock, tells whether the work
        // ended. The wait itself is outside the lock, which the ending thread needs to record its
        // end. With t1 = 1000 and work that returns after 300 ms, the post ends the wait early and
        // terminateNotification() is not called.
        e.termSem.wait(waits[stage]);
        SemLock lock(kLabels[stage], m_mutex);
        if (std::optional<QuandleError> result = judge(e.state))
            return *result;
        if (stage == 0) {
            // Both callbacks run under the manager's lock. They may call the manager from this
            // thread, as the mutex is recursive, but must not wait for another thread that needs
            // this lock.
            object.terminateNotification();
            e.state = S::TerminateNotified;
        } else if (stage == 1) {
            object.resourceDrop();
            e.state = S::ResourceDropped;
        } else {
            // No thread is ended by force: Killing tells it to leave threadMain() once its work
            // returns.
            e.state = S::Killing;
        }
    }
    return awaitEnd(e);
}

QuandleError OSThreadManager::awaitEnd(Entry& e) {
    // The first wait is limited only so that work that hangs is logged with a full table; the
    // second has no limit.
    if (e.termSem.wait(kDumpAfterMs) != 0) {
        os::logWarning("base", "a thread stop waits for the work to end\n" + dump());
        e.termSem.wait();
    }
    std::thread ended;
    {
        SemLock lock("OSThreadManager::stop()#4", m_mutex);
        // Moved out under the lock but joined without it, so other threads can use the manager
        // meanwhile.
        ended = std::move(e.thread);
    }
    if (ended.joinable())
        ended.join();
    SemLock lock("OSThreadManager::stop()#4", m_mutex);
    // Killed marks the slot as free and without a thread, so the next start() creates one.
    e.state = S::Killed;
    e.threadId = 0;
    return osThreadError(OSThreadErr::Ok);
}

void OSThreadManager::setActivity(std::string_view text) {
    if (Entry* e = callingEntry())
        e->setActivity(text);
}

void OSThreadManager::sleep(uint32_t ms) {
    // Only threads with an active entry wait on their semaphore; others sleep plainly.
    if (Entry* e = callingEntry())
        e->sleepSem.wait(ms == kEndless ? kEndless - 1 : ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool OSThreadManager::callingThreadStopRequested() const {
    const Entry* e = callingEntry();
    // callingEntry() returns entries only in Running or one of the three stop stages, so anything
    // but Running means a stop. Threads without such an entry get false.
    return e && e->state != S::Running;
}

bool OSThreadManager::stopRequested(int slot) const {
    const Entry* e = entry(slot);
    // An unknown slot counts as stopped, so a loop that polls with slot 0 ends.
    if (!e)
        return true;
    S s = e->state;
    return s == S::StopRequested || s == S::TerminateNotified || s == S::ResourceDropped ||
           s == S::TerminationRequested;
}

bool OSThreadManager::isRunning(int slot) const {
    const Entry* e = entry(slot);
    return e && (e->state == S::Running || e->state == S::Sleeping);
}

// Marks all slots and wakes the parked threads under the lock, then joins them without it. A
// second call returns at once and does not wait for the first.
void OSThreadManager::ShutDown() {
    std::vector<std::thread> threads;
    {
        SemLock lock("OSThreadManager::ShutDown()", m_mutex);
        if (m_shuttingDown)
            return;
        m_shuttingDown = true;
        for (int slot = 1; slot <= m_created; ++slot) {
            Entry& e = *entry(slot);
            // A thread with a stop in progress goes to TerminationRequested, which afterWork()
            // turns into EndedAfterTermination; judge() then lets the waiting stop() return with
            // Ok.
            switch (e.state.load()) {
            case S::Starting:
            case S::Running:
            case S::Sleeping: e.state = S::EndedByItself; break;
            case S::StopRequested:
            case S::TerminateNotified:
            case S::ResourceDropped: e.state = S::TerminationRequested; break;
            default: break;
            }
            e.name.clear();
            e.setActivity("");
            // A thread in the last stage of a stop is joined by its stopper.
            if (e.state != S::Killing && e.thread.joinable())
                threads.push_back(std::move(e.thread));
            // For a thread still at work the post stays counted, so it passes its next wait and
            // leaves.
            e.resumeSem.post();
        }
    }
    // The threads need the manager's lock to record their end, so joining while holding it would
    // deadlock.
    for (std::thread& t : threads) {
        // A thread cannot join itself, so when managed work calls ShutDown() its own thread is
        // detached.
        if (t.get_id() == std::this_thread::get_id())
            t.detach();
        else
            t.join();
    }
}

std::vector<OSThreadInfo> OSThreadManager::threads() const {
    SemLock lock("OSThreadManager::threads()", m_mutex);
    std::vector<OSThreadInfo> table;
    for (int slot = 1; slot <= m_created; ++slot) {
        const Entry& e = *entry(slot);
        // Copied under the lock, so the rows fit together and stay valid afterwards.
        table.push_back({slot, e.group, e.state, e.threadId, e.name, e.currentActivity()});
    }
    return table;
}

std::string OSThreadManager::dump() const {
    std::string text = "slot state       group   tid name | activity\n";
    // threads() has released the lock before listing() runs, so the two tables may show slightly
    // different moments.
    for (const OSThreadInfo& t : threads()) {
        char line[64];
        std::snprintf(line, sizeof line, "%4d %.*s %5d %5d ", t.slot, static_cast<int>(stateName(t.state).size()),
                      stateName(t.state).data(), t.group, t.threadId);
        text += line + t.name + " | " + t.activity + "\n";
    }
    return text + SemRegistry::instance().listing();
}

std::string_view OSThreadManager::stateName(OSThreadState state) {
    // Indexed by the state's value, so a new state needs its name at the same position. Equal
    // lengths keep the columns of dump() aligned.
    static constexpr std::string_view kNames[] = {
        "!*Empty    ", "! Starting ", "  Running  ", "  Sleeping ", "! StoSpont ", "  RqToStop ",
        "! StopAfRq ", "  TermNotif", "! StoAfTNot", "  ResDrop  ", "! StoAfResD", "  Killing  ",
        "!*Killed   ", "  UnSuKill ", "! StoUnSuK ", "! ReqToTerm", "!*StopTerRq", "! Invalid  "};
    return kNames[static_cast<int>(state)];
}
