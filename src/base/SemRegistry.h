#pragma once
// The process-wide diagnostic table of every mutex, lock and event semaphore:
// kind, state, name and the threads that last created, waited on, posted and
// reset it. It only records; a full table (1000 entries) stops nothing, the
// objects then simply work without an entry (index -1).
//
// Its mutex is innermost: nothing else is taken while it is held.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class SemKind { Free = 0, Event = 1, Mutex = 3, Lock = 4 };

enum class SemState {
    Free = 0,
    Created = 1,
    CrErr = 2,
    Destre = 3,
    DestErr = 4,
    PostErr = 5,
    ResetEr = 6,
    WaitErr = 7,
    Waiting = 8,
    TimeOut = 9,
    Request = 10,
    RqError = 11,
    Release = 12,
    RelErr = 13,
    Invalid = 14,
};

struct SemRecord {
    SemKind kind = SemKind::Free;
    SemState state = SemState::Free;
    int64_t lastTimeoutMs = 0;  // -1: the last wait had no time-out
    std::string name;           // the object's name or the lock's label
    int creator = 0;            // thread ids; 0 = none yet
    int waiter = 0;
    int poster = 0;
    int resetter = 0;
};

class SemRegistry {
public:
    static constexpr int kCapacity = 1000;

    static SemRegistry& instance();

    // The entry number, or -1 when every entry is in use.
    int add(SemKind kind, std::string_view name);
    // Frees the entry unless its state records a failure. Every operation
    // ignores index -1.
    void remove(int index);
    void setState(int index, SemState state);
    void recordWait(int index, int64_t timeoutMs);
    void recordPost(int index);
    void recordReset(int index);

    std::optional<SemRecord> record(int index) const;
    // One line per entry in use: number, kind, state name, name, threads.
    std::string listing() const;

    // The 8-character state names of the listing ("Created ", "Waiting ", ...).
    static std::string_view stateName(SemState state);

private:
    SemRegistry();
    SemRecord* entry(int index);

    mutable std::mutex m_mutex;
    std::array<SemRecord, kCapacity> m_entries;
    std::vector<int> m_free;  // a stack: the next number on top
};
