#pragma once
// The receiving end on its own thread (the GUI thread): a hidden object that
// hands every message posted to its mailbox, and every tick of its timers, to
// a sink, once each and in posting order. Nested event loops (modal boxes and
// dialogs) keep delivering.

#include <cstdint>
#include <memory>

#include "platform/event/Mailbox.h"

namespace event {

class Sink {
public:
    // True when the sink dealt with the message; false leaves it to Qt's
    // default handling. The payload (null for ticks) belongs to the event,
    // which deletes it afterwards: the sink never deletes it.
    virtual bool deliver(uint32_t id, int32_t hint, rtti::Object* payload) = 0;

protected:
    ~Sink() = default;
};

class Receiver {
public:
    // Lives on the calling thread from now on; the sink must outlive it.
    explicit Receiver(Sink& sink);
    // Closes the mailbox for good, then frees every message still queued.
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    const Handle& mailbox() const { return m_mailbox; }

    // Every intervalMs a tick arrives as deliver(timerMessageId(), timerId,
    // null); missed ticks coalesce. Setting an id that runs restarts it.
    void setTimer(uint32_t timerId, int intervalMs);
    // False when no timer of that id runs.
    bool killTimer(uint32_t timerId);

private:
    class Object;
    std::unique_ptr<Object> m_object;
    Handle m_mailbox;
};

}  // namespace event
