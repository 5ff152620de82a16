#pragma once
// Posting to a receiver from any thread. A mailbox is the guarded target of
// one receiver: posts reach the receiver's object only while the mailbox is
// open, and never after the receiver has gone. Each post becomes a queued
// event that owns its payload and deletes it once delivered or discarded.

#include <QEvent>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/rtti/Class.h"

class QObject;

namespace event {

// One posted message on its way: the id is the event type, the hint and the
// payload travel with it. The payload may be null.
class PostedEvent : public QEvent {
public:
    PostedEvent(uint32_t id, int32_t hint, rtti::Object* payload);

    int32_t hint() const { return m_hint; }
    rtti::Object* payload() const { return m_payload.get(); }
    // Gives the payload back to the poster when the post is refused.
    rtti::Object* releasePayload() { return m_payload.release(); }

private:
    int32_t m_hint;
    std::unique_ptr<rtti::Object> m_payload;
};

class Mailbox {
public:
    explicit Mailbox(QObject* target);
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    // Any thread. True: the message is queued for the target's thread and its
    // event owns the payload from now on; the poster must not touch it again.
    // False while the mailbox is closed: the payload stays with the poster.
    bool post(uint32_t id, int32_t hint, rtti::Object* payload);

    void setOpen(bool open);
    bool isOpen() const;
    // The target is about to die: every later post is refused, for good.
    void detach();

private:
    // A leaf: held only for the check and Qt's own queueing, which calls
    // nothing of ours.
    mutable std::mutex m_mutex;
    QObject* m_target;
    bool m_open = true;
};

// Qt's event queue carries a posted event to the receiving thread, but Qt is
// not built for the thread sanitizer, which would not see that hand-over: the
// poster releases the event and the receiver acquires it explicitly.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
inline void announceHandOver(const QEvent* e) { __tsan_release(const_cast<QEvent*>(e)); }
inline void acceptHandOver(const QEvent* e) { __tsan_acquire(const_cast<QEvent*>(e)); }
#else
inline void announceHandOver(const QEvent*) {}
inline void acceptHandOver(const QEvent*) {}
#endif

// What a poster holds on to: it stays valid after the receiver is gone.
using Handle = std::shared_ptr<Mailbox>;

}  // namespace event
