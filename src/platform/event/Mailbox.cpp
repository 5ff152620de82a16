/*
 * Guards one receiver's address with a mutex, so that posting, opening, closing and detaching can
 * come from different threads.
 */
#include "platform/event/Mailbox.h"

#include <QCoreApplication>

namespace event {

PostedEvent::PostedEvent(uint32_t id, int32_t hint, rtti::Object* payload)
    : QEvent(static_cast<QEvent::Type>(id)), m_hint(hint), m_payload(payload) {}

Mailbox::Mailbox(QObject* target) : m_target(target) {}

bool Mailbox::post(uint32_t id, int32_t hint, rtti::Object* payload) {
    auto posted = std::make_unique<PostedEvent>(id, hint, payload);
    {
        std::lock_guard lock(m_mutex);
        if (m_open && m_target) {
            // Must precede postEvent: once queued, the event may be delivered and deleted by the
            // receiving thread at any moment.
            announceHandOver(posted.get());
            QCoreApplication::postEvent(m_target, posted.release());
            return true;
        }
    }
    // Without this the refused event would delete the payload, which still belongs to the caller.
    posted->releasePayload();
    return false;
}

void Mailbox::setOpen(bool open) {
    std::lock_guard lock(m_mutex);
    m_open = open;
}

bool Mailbox::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_open && m_target;
}

void Mailbox::detach() {
    std::lock_guard lock(m_mutex);
    m_target = nullptr;
}

}  // namespace event
