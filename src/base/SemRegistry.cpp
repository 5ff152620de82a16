/*
 * Keeps a fixed table of semaphore records and hands out entry numbers from a stack of free ones.
 * An object calls add() once, reports its waits, posts, resets and state changes under the number
 * it got, and gives the number back with remove(). Every access to the table takes the one mutex,
 * and record() and listing() return copies, so readers hold nothing afterwards.
 */
#include "base/SemRegistry.h"

#include "platform/os/Thread.h"

#include <cstdio>

SemRegistry& SemRegistry::instance() {
    // Never deleted, because semaphores with static lifetime still call remove() from their
    // destructors at exit.
    static SemRegistry* registry = new SemRegistry;
    return *registry;
}

SemRegistry::SemRegistry() {
    m_free.reserve(kCapacity);
    // Pushed in descending order so that number 0 lies on top and is given out first.
    for (int i = kCapacity - 1; i >= 0; --i)
        m_free.push_back(i);
}

SemRecord* SemRegistry::entry(int index) {
    return index >= 0 && index < kCapacity ? &m_entries[index] : nullptr;
}

int SemRegistry::add(SemKind kind, std::string_view name) {
    std::lock_guard lock(m_mutex);
    if (m_free.empty())
        return -1;
    int index = m_free.back();
    m_free.pop_back();
    // The whole record is replaced, so no thread id or time-out of an earlier user remains.
    m_entries[index] = SemRecord{kind, SemState::Created, 0, std::string(name), os::currentThreadId(), 0, 0, 0};
    return index;
}

void SemRegistry::remove(int index) {
    std::lock_guard lock(m_mutex);
    SemRecord* record = entry(index);
    // A second remove() of the same number stops here; otherwise the number would be on the stack
    // twice and two objects would share one entry.
    if (!record || record->kind == SemKind::Free)
        return;
    // Waiting and Request also end in the default branch, so a lock must be set to Release before
    // its removal or its entry stays taken.
    switch (record->state) {
    case SemState::Created:
    case SemState::Destre:
    case SemState::TimeOut:
    case SemState::Release:
        *record = SemRecord{};
        m_free.push_back(index);
        break;
    default:  // keeps the record of a failure
        break;
    }
}

void SemRegistry::setState(int index, SemState state) {
    std::lock_guard lock(m_mutex);
    if (SemRecord* record = entry(index))
        record->state = state;
}

void SemRegistry::recordWait(int index, int64_t timeoutMs) {
    std::lock_guard lock(m_mutex);
    if (SemRecord* record = entry(index)) {
        record->waiter = os::currentThreadId();
        record->lastTimeoutMs = timeoutMs;
    }
}

void SemRegistry::recordPost(int index) {
    std::lock_guard lock(m_mutex);
    if (SemRecord* record = entry(index))
        record->poster = os::currentThreadId();
}

void SemRegistry::recordReset(int index) {
    std::lock_guard lock(m_mutex);
    if (SemRecord* record = entry(index))
        record->resetter = os::currentThreadId();
}

std::optional<SemRecord> SemRegistry::record(int index) const {
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= kCapacity || m_entries[index].kind == SemKind::Free)
        return std::nullopt;
    return m_entries[index];
}

std::string SemRegistry::listing() const {
    // Indexed by the value of SemKind; the third text fills the gap at 2, which no kind uses.
    static constexpr const char* kKindNames[] = {"free ", "event", "?    ", "mutex", "lock "};
    std::lock_guard lock(m_mutex);
    std::string text;
    for (int i = 0; i < kCapacity; ++i) {
        const SemRecord& r = m_entries[i];
        if (r.kind == SemKind::Free)
            continue;
        // Holds only the columns of bounded width; the name is appended separately, so its length
        // does not matter.
        char line[128];
        std::snprintf(line, sizeof line, "%4d %s %.*s created %d waited %d posted %d reset %d  ", i,
                      kKindNames[static_cast<int>(r.kind)], static_cast<int>(stateName(r.state).size()),
                      stateName(r.state).data(), r.creator, r.waiter, r.poster, r.resetter);
        text += line;
        text += r.name;
        text += '\n';
    }
    return text;
}

std::string_view SemRegistry::stateName(SemState state) {
    // Indexed by the value of SemState, so both lists must keep the same order.
    static constexpr std::string_view kNames[] = {"Free    ", "Created ", "CrErr   ", "Destre  ", "DestErr ",
                                                  "PostErr ", "ResetEr ", "WaitErr ", "Waiting ", "TimeOut ",
                                                  "Request ", "RqError ", "Release ", "RelErr  ", "Invalid "};
    return kNames[static_cast<int>(state)];
}
