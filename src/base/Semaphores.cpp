/*
 * Wraps the standard mutex and condition variable so that each object also reports what it does to
 * the registry. A SemLock blocks on its MutexSem and changes its entry from Waiting to Request to
 * Release as it goes. All EventSem objects share one class mutex for count and flag, but each has
 * its own condition variable, so a post wakes only a waiter of that object.
 */
#include "base/Semaphores.h"

#include "base/SemRegistry.h"

#include <chrono>

namespace {
// Guards count and flag of every EventSem of the process.
std::mutex& eventClassMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
}  // namespace

MutexSem::MutexSem(std::string name)
    : m_name(std::move(name)), m_registryIndex(SemRegistry::instance().add(SemKind::Mutex, m_name)) {}

MutexSem::~MutexSem() {
    SemRegistry::instance().remove(m_registryIndex);
}

SemLock::SemLock(const char* label, MutexSem& mutex)
    : m_mutex(mutex), m_registryIndex(SemRegistry::instance().add(SemKind::Lock, label)) {
    SemRegistry& registry = SemRegistry::instance();
    // Set before blocking, so a listing taken during a deadlock shows who waits.
    registry.setState(m_registryIndex, SemState::Waiting);
    m_mutex.m_mutex.lock();
    registry.setState(m_registryIndex, SemState::Request);
}

SemLock::~SemLock() {
    m_mutex.m_mutex.unlock();
    SemRegistry& registry = SemRegistry::instance();
    // remove() frees the entry only in a state such as Release, so this order matters.
    registry.setState(m_registryIndex, SemState::Release);
    registry.remove(m_registryIndex);
}

EventSem::EventSem(std::string name)
    : m_name(std::move(name)), m_registryIndex(SemRegistry::instance().add(SemKind::Event, m_name)) {
    eventClassMutex();
}

EventSem::~EventSem() {
    SemRegistry::instance().remove(m_registryIndex);
}

void EventSem::post() {
    {
        std::lock_guard lock(eventClassMutex());
        SemRegistry::instance().recordPost(m_registryIndex);
        ++m_count;
        m_posted = true;
    }
    // Woken while the class mutex is still held, the waiter would only block
    // on it again.
    m_wake.notify_one();
}

void EventSem::wait() {
    std::unique_lock lock(eventClassMutex());
    SemRegistry::instance().recordWait(m_registryIndex, -1);
    // A wait covered by an earlier post returns here and leaves m_posted set; the clearing below
    // keeps that old flag from ending the next wait.
    if (--m_count >= 0)
        return;
    // Only a post made after this wait began releases it.
    m_posted = false;
    m_wake.wait(lock, [this] { return m_posted; });
    m_posted = false;
}

int EventSem::wait(uint32_t timeoutMs) {
    std::unique_lock lock(eventClassMutex());
    SemRegistry::instance().recordWait(m_registryIndex, timeoutMs);
    if (--m_count >= 0)
        return 0;
    m_posted = false;
    // One fixed deadline on the steady clock: spurious wake-ups do not prolong the wait and clock
    // changes do not affect it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!m_wake.wait_until(lock, deadline, [this] { return m_posted; })) {
        ++m_count;  // the waiter withdraws
        return 1;
    }
    m_posted = false;
    return 0;
}

int EventSem::reset() {
    std::lock_guard lock(eventClassMutex());
    SemRegistry::instance().recordReset(m_registryIndex);
    // Negative while a thread is blocked; reset() wakes nobody.
    int old = m_count;
    m_count = 0;
    m_posted = false;
    return old;
}

int EventSem::count() const {
    std::lock_guard lock(eventClassMutex());
    return m_count;
}
