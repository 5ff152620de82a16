#pragma once
// The provider's events on their way to the thread that initialised the line
// application: kept in a queue of our own and run from that thread's event
// loop, never inside the call that posted them.

#include <deque>
#include <functional>
#include <mutex>

class QObject;

namespace tel {

class QueuedEvents {
public:
    QueuedEvents() = default;
    ~QueuedEvents();
    QueuedEvents(const QueuedEvents&) = delete;
    QueuedEvents& operator=(const QueuedEvents&) = delete;

    // Events posted from now on run on the calling thread.
    void open();
    // Events not yet run are dropped; on the thread that opened.
    void close();
    // Any thread; dropped while closed.
    void post(std::function<void()> event);

private:
    void runPending();

    std::mutex m_mutex;
    QObject* m_target = nullptr;
    std::deque<std::function<void()>> m_events;
};

}  // namespace tel
