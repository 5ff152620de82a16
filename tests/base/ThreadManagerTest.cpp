/*
 * Checks the thread manager's pool of numbered slots: starting work, reusing parked threads,
 * stopping in stages and shutting down. Most tests start a Work object, wait until its run() has
 * begun, act on its slot and then wait for the state they expect. Work runs on a manager thread
 * while the test thread steers it, so its counters are guarded by its own mutex. A work object has
 * to stay alive until its run has ended, which is why tests finish or stop it before they return.
 */
#include "base/Catalogues.h"
#include "base/ThreadManager.h"
#include "platform/os/Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using S = OSThreadState;

// Work that runs until released, or until the stage it is told to obey.
class Work : public OSThreadObject {
public:
    // PrintTo for StopCase uses these values as an index into its list of names, so both must keep
    // the same order.
    enum class Obeys { Nothing, Request, Terminate, Drop };

    Work(OSThreadManager& manager, Obeys obeys = Obeys::Nothing) : m_manager(manager), m_obeys(obeys) {}

    void run() override {
        std::unique_lock lock(m_mutex);
        // Counts runs over the object's whole life, so a test that starts the same work twice
        // waits for 2.
        ++m_runs;
        m_threadId = os::currentThreadId();
        m_manager.setActivity("working");
        m_changed.notify_all();
        // A stop request doesn't signal m_changed, so the loop wakes every millisecond to ask for
        // it. A release, or a notice the work obeys, does signal and ends the wait at once.
        while (!m_released && !(m_obeys == Obeys::Request && m_manager.stopRequested(slot())))
            m_changed.wait_for(lock, 1ms);
        // Cleared at the end so the same object can run again, and not at the start, where a
        // release given before the thread got going would be lost.
        m_released = false;
    }
    void terminateNotification() override { hook(Obeys::Terminate, m_terminateCalls); }
    void resourceDrop() override { hook(Obeys::Drop, m_dropCalls); }

    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Gives up after 5 seconds and returns false, so a thread that never starts fails the test
    // instead of hanging it.
    bool waitUntilRunning(int runs = 1) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return m_runs >= runs; });
    }
    int threadId() {
        std::lock_guard lock(m_mutex);
        return m_threadId;
    }
    int terminateCalls() {
        std::lock_guard lock(m_mutex);
        return m_terminateCalls;
    }
    int dropCalls() {
        std::lock_guard lock(m_mutex);
        return m_dropCalls;
    }

private:
    // Counts each call, obeyed or not, so tests can tell which stages a stop went through. Only
    // the stage chosen in the constructor releases the work.
    void hook(Obeys stage, int& calls) {
        std::lock_guard lock(m_mutex);
        ++calls;
        if (m_obeys == stage)
            m_released = true;
        m_changed.notify_all();
    }

    OSThreadManager& m_manager;
    const Obeys m_obeys;
    // Guards the members from m_released down, which the managed thread, the stopping thread and
    // the test thread all touch.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    int m_runs = 0;
    int m_threadId = 0;
    int m_terminateCalls = 0;
    int m_dropCalls = 0;
};

class ThreadManagerTest : public testing::Test {
protected:
    // Slots are numbered from 1 and the vector from 0, so slot 1 is element 0. at() throws for a
    // slot outside the table.
    OSThreadInfo info(int slot) const { return manager.threads().at(static_cast<size_t>(slot - 1)); }
    bool waitForState(int slot, S state) const {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (info(slot).state != state) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Work objects must outlive their run: tests end each one this way.
    void finish(Work& work) {
        // Release has to come first, as the work may have no other way to end. This suits only
        // work that wasn't stopped: a stop leaves a different end state, and the wait would run
        // out.
        work.release();
        EXPECT_TRUE(waitForState(work.slot(), S::EndedByItself));
    }

    // Built anew for each test on the test's own thread, which thereby takes slot 1. As a fixture
    // member it outlives the work objects local to a test body.
    OSThreadManager manager;
};

TEST_F(ThreadManagerTest, SlotOneIsTheBuildingThread) {
    OSThreadInfo main = info(1);
    EXPECT_EQ(main.state, S::Running);
    EXPECT_EQ(main.name, "main thread");
    EXPECT_EQ(main.activity, "main()");
    EXPECT_EQ(main.threadId, os::currentThreadId());
    manager.setActivity("testing");
    EXPECT_EQ(info(1).activity, "testing");
}

TEST_F(ThreadManagerTest, AParkedThreadIsReusedByTheNextStart) {
    Work work(manager);
    ASSERT_FALSE(manager.start(1, "pooled", work).failed());
    ASSERT_TRUE(work.waitUntilRunning());
    const int slot = work.slot();
    const int firstThread = work.threadId();
    EXPECT_TRUE(manager.isRunning(slot));
    EXPECT_EQ(info(slot).activity, "working");
    work.release();
    ASSERT_TRUE(waitForState(slot, S::EndedByItself));

    // The fourth argument asks for a particular slot. The equal thread ids below show that the
    // parked thread took the new work and no new one was made.
    ASSERT_FALSE(manager.start(1, "pooled again", work, slot).failed());
    ASSERT_TRUE(work.waitUntilRunning(2));
    EXPECT_EQ(work.slot(), slot);
    EXPECT_EQ(work.threadId(), firstThread);
    EXPECT_EQ(info(slot).name, "pooled again");
    finish(work);
}

TEST_F(ThreadManagerTest, ThreadsCarryTheirNameInTheSystem) {
    Work work(manager);
    ASSERT_FALSE(manager.start(1, "KZPort# 1 supervisor", work).failed());
    ASSERT_TRUE(work.waitUntilRunning());
    std::ifstream comm("/proc/self/task/" + std::to_string(work.threadId()) + "/comm");
    std::string name;
    std::getline(comm, name);
    // Linux keeps at most 15 characters of a thread name, so the 20 of "KZPort# 1 supervisor" end
    // after "super". The file is read while the work still runs, since it disappears with the
    // thread.
    EXPECT_EQ(name, "KZPort# 1 super");
    finish(work);
}

TEST_F(ThreadManagerTest, AnotherGroupGetsAnotherSlot) {
    Work first(manager);
    Work second(manager);
    ASSERT_FALSE(manager.start(0, "group 0", first).failed());
    ASSERT_TRUE(first.waitUntilRunning());
    first.release();
    // The first thread is parked by now and would be free, so a different slot for the second work
    // can only come from the group number.
    ASSERT_TRUE(waitForState(first.slot(), S::EndedByItself));
    ASSERT_FALSE(manager.start(1, "group 1", second).failed());
    ASSERT_TRUE(second.waitUntilRunning());
    EXPECT_NE(second.slot(), first.slot());
    finish(second);
}

struct StopCase {
    Work::Obeys obeys;
    S endState;
    int terminateCalls;
    int dropCalls;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    const char* const obeys[] = {"nothing", "the request", "the terminate notice", "the drop"};
    *os << "obeys " << obeys[static_cast<int>(c.obeys)];
}

class StagedStop : public ThreadManagerTest, public testing::WithParamInterface<StopCase> {};

// Stop goes from request to terminate notice to drop, giving each stage its own time, here 20. The
// end state names the stage that worked, and the call counts show that later stages were skipped.
// A second stop finds nothing running.
TEST_P(StagedStop, EscalatesUntilTheWorkEnds) {
    const StopCase& c = GetParam();
    Work work(manager, c.obeys);
    ASSERT_FALSE(manager.start(1, "stopped", work).failed());
    ASSERT_TRUE(work.waitUntilRunning());
    EXPECT_EQ(manager.stop(20, 20, 20, work, work.slot()), osThreadError(OSThreadErr::Ok));
    EXPECT_EQ(info(work.slot()).state, c.endState);
    EXPECT_EQ(work.terminateCalls(), c.terminateCalls);
    EXPECT_EQ(work.dropCalls(), c.dropCalls);
    EXPECT_EQ(manager.stop(20, 20, 20, work, work.slot()), osThreadError(OSThreadErr::NotRunning));
}

// Work that obeys the request sees no notice at all; work that obeys the drop has seen the
// terminate notice before it, hence 1 and 1.
INSTANTIATE_TEST_SUITE_P(Stages, StagedStop,
                         testing::Values(StopCase{Work::Obeys::Request, S::EndedAfterRequest, 0, 0},
                                         StopCase{Work::Obeys::Terminate, S::EndedAfterNotification, 1, 0},
                                         StopCase{Work::Obeys::Drop, S::EndedAfterDrop, 1, 1}));

TEST_F(ThreadManagerTest, TheLastStageWaitsForTheEndInsteadOfKilling) {
    Work work(manager);
    ASSERT_FALSE(manager.start(1, "stubborn", work).failed());
    ASSERT_TRUE(work.waitUntilRunning());
    const int slot = work.slot();
    const int firstThread = work.threadId();

    // Stop blocks until the work ends, and this thread is the one that must release it, so the
    // call needs a thread of its own.
    auto stopping = std::async(std::launch::async, [&] { return manager.stop(10, 10, 10, work, slot); });
    ASSERT_TRUE(waitForState(slot, S::Killing));
    // All three stages, 10 each, are used up, yet stop hasn't returned: it waits for run() to end
    // by itself.
    EXPECT_EQ(stopping.wait_for(50ms), std::future_status::timeout);
    // In this last stage a second stop gets StatusError; during the request stage it gets
    // BeingStopped, as RefusesWhatItCannotDo shows.
    EXPECT_EQ(manager.stop(10, 10, 10, work, slot), osThreadError(OSThreadErr::StatusError));
    work.release();
    EXPECT_EQ(stopping.get(), osThreadError(OSThreadErr::Ok));
    EXPECT_EQ(info(slot).state, S::Killed);

    // The slot takes a new thread.
    ASSERT_FALSE(manager.start(1, "fresh", work, slot).failed());
    ASSERT_TRUE(work.waitUntilRunning(2));
    EXPECT_EQ(work.slot(), slot);
    // Unlike a parked thread, one that reached the last stage isn't used again, so the same slot
    // now shows another thread id.
    EXPECT_NE(work.threadId(), firstThread);
    finish(work);
}

TEST_F(ThreadManagerTest, RefusesWhatItCannotDo) {
    Work work(manager, Work::Obeys::Terminate);
    ASSERT_FALSE(manager.start(1, "busy", work).failed());
    ASSERT_TRUE(work.waitUntilRunning());
    EXPECT_EQ(manager.start(1, "busy", work, work.slot()), osThreadError(OSThreadErr::AlreadyStarted));

    Work other(manager);
    // The slot is busy but with other work: object and slot must belong together. The next two
    // lines try slot numbers just outside 1 to kSlots.
    EXPECT_EQ(manager.stop(10, 10, 10, other, work.slot()), osThreadError(OSThreadErr::NotRunning));
    EXPECT_EQ(manager.stop(10, 10, 10, work, 0), osThreadError(OSThreadErr::NotRunning));
    EXPECT_EQ(manager.stop(10, 10, 10, work, OSThreadManager::kSlots + 1), osThreadError(OSThreadErr::NotRunning));

    // This work ignores the request, so the first stage lasts its full 300. That leaves time to
    // see StopRequested and to try a second stop; the terminate notice then ends the work.
    auto stopping = std::async(std::launch::async, [&] { return manager.stop(300, 10, 10, work, work.slot()); });
    ASSERT_TRUE(waitForState(work.slot(), S::StopRequested));
    EXPECT_EQ(manager.stop(10, 10, 10, work, work.slot()), osThreadError(OSThreadErr::BeingStopped));
    EXPECT_EQ(stopping.get(), osThreadError(OSThreadErr::Ok));
}

TEST_F(ThreadManagerTest, HoldsAtMost198ManagedThreads) {
    // Work holds a mutex and can't be moved, and the manager works with the object it was given,
    // so each one needs a fixed address while the vector grows.
    std::vector<std::unique_ptr<Work>> works;
    // Slot 1 belongs to the thread that built the manager, which leaves kSlots - 1 for managed
    // work.
    for (int i = 0; i < OSThreadManager::kSlots - 1; ++i) {
        works.push_back(std::make_unique<Work>(manager));
        ASSERT_FALSE(manager.start(1, "filler", *works.back()).failed()) << i;
    }
    Work extra(manager);
    EXPECT_EQ(manager.start(1, "extra", extra), osThreadError(OSThreadErr::AllRunning));
    for (auto& work : works) {
        ASSERT_TRUE(work->waitUntilRunning());
        finish(*work);
    }
    // Ended work frees its slot for the same group.
    EXPECT_FALSE(manager.start(1, "extra", extra).failed());
    ASSERT_TRUE(extra.waitUntilRunning());
    finish(extra);
}

TEST_F(ThreadManagerTest, UnknownThreadsLeaveNoTrace) {
    Work work(manager);
    ASSERT_FALSE(manager.start(1, "known", work).failed());
    ASSERT_TRUE(work.waitUntilRunning());
    // This thread was not started by the manager and has no slot, so its activity must be dropped
    // and not written over another thread's. Joining at once makes sure the call is over before
    // the table is read.
    std::thread([&] { manager.setActivity("stranger"); }).join();
    for (const OSThreadInfo& t : manager.threads())
        EXPECT_NE(t.activity, "stranger");
    finish(work);
}

TEST_F(ThreadManagerTest, SleepOfAManagedThreadWaitsItsTime) {
    class Sleeper : public OSThreadObject {
    public:
        explicit Sleeper(OSThreadManager& m) : manager(m) {}
        void run() override {
            auto start = std::chrono::steady_clock::now();
            manager.sleep(30);
            slept.set_value(std::chrono::steady_clock::now() - start);
        }
        OSThreadManager& manager;
        std::promise<std::chrono::steady_clock::duration> slept;
    } sleeper(manager);
    // The future is taken before the start, while no other thread uses the promise.
    auto slept = sleeper.slept.get_future();
    ASSERT_FALSE(manager.start(1, "sleeper", sleeper).failed());
    // The bound is a little below the 30 asked for, to allow for timer rounding.
    EXPECT_GE(slept.get(), 25ms);
    // The promise is set while run() is still active, so the test waits for the end state before
    // the local sleeper is destroyed.
    EXPECT_TRUE(waitForState(sleeper.slot(), S::EndedByItself));
}

TEST_F(ThreadManagerTest, ShutDownEndsParkedThreadsAndRefusesWork) {
    Work parked(manager);
    ASSERT_FALSE(manager.start(1, "parked", parked).failed());
    ASSERT_TRUE(parked.waitUntilRunning());
    finish(parked);

    manager.ShutDown();  // joins the parked thread
    EXPECT_EQ(manager.start(1, "late", parked), osThreadError(OSThreadErr::ShuttingDown));
    // ShuttingDown and not NotRunning, although the work had already ended: after a shutdown that
    // answer comes first.
    EXPECT_EQ(manager.stop(10, 10, 10, parked, parked.slot()), osThreadError(OSThreadErr::ShuttingDown));
    EXPECT_EQ(info(parked.slot()).name, "");
    manager.ShutDown();  // once only
}

TEST(ThreadManagerStateNames, AreElevenCharacters) {
    EXPECT_EQ(OSThreadManager::stateName(S::Running), "  Running  ");
    EXPECT_EQ(OSThreadManager::stateName(S::EndedAfterTermination), "!*StopTerRq");
    // Relies on the states being numbered from 0 without gaps and on Invalid being the last; a
    // state added after it would go unchecked.
    for (int s = 0; s <= static_cast<int>(S::Invalid); ++s)
        EXPECT_EQ(OSThreadManager::stateName(static_cast<S>(s)).size(), 11u);
}

}  // namespace
