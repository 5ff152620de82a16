/*
 * Checks the counting event semaphore, the scoped mutex lock and the registry that records both
 * with a name and a state. A wait returns 0 when a post lets it through and 1 when its time runs
 * out. Tests with a second thread poll for the state they need through eventually, so they don't
 * depend on a guessed delay. The registry is one shared instance, so entries left by one test
 * would be seen by the next.
 */
#include "base/SemRegistry.h"
#include "base/Semaphores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Bounded wait for a condition that another thread brings about.
template <class Test>
bool eventually(Test test, std::chrono::milliseconds limit = 5s) {
    // The steady clock keeps the limit right when the system time is changed.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!test()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Returns the first entry with this name, or nullopt. Names looked up this way must therefore be
// unique among the live entries, and a later state needs a fresh call.
std::optional<SemRecord> recordNamed(const std::string& name) {
    for (int i = 0; i < SemRegistry::kCapacity; ++i)
        if (auto r = SemRegistry::instance().record(i); r && r->name == name)
            return r;
    return std::nullopt;
}

TEST(EventSem, PostBeforeWaitLetsTheWaitPass) {
    EventSem sem("test");
    sem.post();
    EXPECT_EQ(sem.wait(0), 0);
    EXPECT_EQ(sem.count(), 0);
}

TEST(EventSem, TimedWaitWithoutPostTimesOutAndWithdraws) {
    EventSem sem("test");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sem.wait(100), 1);
    // The bound is 5 ms below the 100 asked for, to allow for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 95ms);
    // A blocked waiter takes the count below zero. Had the timed-out wait not given its place
    // back, the count would stay at -1 and the next post would be lost on it.
    EXPECT_EQ(sem.count(), 0);
}

TEST(EventSem, CountsPostsForLaterWaits) {
    EventSem sem("test");
    sem.post();
    sem.post();
    EXPECT_EQ(sem.wait(0), 0);
    EXPECT_EQ(sem.wait(0), 0);
    EXPECT_EQ(sem.wait(20), 1);  // the third blocks

    std::atomic<bool> passed = false;
    std::thread waiter([&] {
        sem.wait();
        passed = true;
    });
    // A negative count proves that the waiter is blocked; before that, passed would be false for
    // the mere reason that the thread hadn't got there.
    ASSERT_TRUE(eventually([&] { return sem.count() < 0; }));
    EXPECT_FALSE(passed);
    sem.post();
    waiter.join();
    EXPECT_TRUE(passed);
}

TEST(EventSem, ResetGivesTheCountAndClearsIt) {
    EventSem sem("test");
    for (int i = 0; i < 3; ++i)
        sem.post();
    // Three posts are reported and dropped, so the wait that follows times out.
    EXPECT_EQ(sem.reset(), 3);
    EXPECT_EQ(sem.wait(20), 1);
}

TEST(EventSem, AWaitThatBlocksNeedsAFreshPost) {
    EventSem sem("test");
    sem.post();
    EXPECT_EQ(sem.wait(0), 0);  // consumes the post
    EXPECT_EQ(sem.wait(20), 1);
}

TEST(SemLock, ShowsWaitingThenRequestInTheRegistry) {
    MutexSem mutex("test mutex");
    std::atomic<bool> holding = false;
    std::atomic<bool> release = false;
    std::thread holder([&] {
        SemLock lock("test holder", mutex);
        holding = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    ASSERT_TRUE(eventually([&] { return holding.load(); }));

    std::atomic<bool> got = false;
    std::atomic<bool> done = false;
    std::thread waiter([&] {
        SemLock lock("test waiter", mutex);
        got = true;
        while (!done)
            std::this_thread::sleep_for(1ms);
    });
    ASSERT_TRUE(eventually([] {
        auto r = recordNamed("test waiter");
        return r && r->state == SemState::Waiting;
    }));
    EXPECT_EQ(recordNamed("test waiter")->kind, SemKind::Lock);
    release = true;
    ASSERT_TRUE(eventually([&] { return got.load(); }));
    // got is set after the lock's constructor has returned, so the state is settled here. The
    // waiter keeps the lock until done is set, which keeps its entry alive for this look.
    EXPECT_EQ(recordNamed("test waiter")->state, SemState::Request);
    done = true;
    waiter.join();
    holder.join();
    EXPECT_FALSE(recordNamed("test waiter"));  // a released lock frees its entry
}

// Reaching the end is the check: a mutex that can't be taken twice by one thread would hang at the
// inner lock.
TEST(SemLock, TheHolderMayTakeTheMutexAgain) {
    MutexSem mutex("test mutex");
    SemLock outer("outer", mutex);
    SemLock inner("inner", mutex);
    SUCCEED();
}

TEST(SemRegistry, AFullRegistryStopsNothing) {
    std::vector<std::unique_ptr<EventSem>> sems;
    // One more than the capacity, so the last semaphore finds no free entry even if the registry
    // was empty before. It gets index -1 but must still count and wait.
    for (int i = 0; i <= SemRegistry::kCapacity; ++i)
        sems.push_back(std::make_unique<EventSem>("filler"));
    EXPECT_EQ(sems.back()->registryIndex(), -1);
    sems.back()->post();
    EXPECT_EQ(sems.back()->wait(0), 0);

    // Destroying the semaphores frees their entries, so a new one is registered again.
    sems.clear();
    EventSem later("later");
    EXPECT_GE(later.registryIndex(), 0);
    EXPECT_EQ(SemRegistry::instance().record(later.registryIndex())->state, SemState::Created);
}

// Shorter names are padded with blanks on the right to a fixed width: "RelErr" gets two.
TEST(SemRegistry, StateNamesAreEightCharacters) {
    EXPECT_EQ(SemRegistry::stateName(SemState::Waiting), "Waiting ");
    EXPECT_EQ(SemRegistry::stateName(SemState::RelErr), "RelErr  ");
}

}  // namespace
