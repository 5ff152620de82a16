#include "platform/event/Receiver.h"

#include <QObject>
#include <QTimerEvent>

#include "platform/event/EventIds.h"

namespace event {

class Receiver::Object : public QObject {
public:
    explicit Object(Sink& sink) : m_sink(sink) {}

    void setTimer(uint32_t timerId, int intervalMs) {
        killTimer(timerId);
        m_timers[startTimer(intervalMs)] = timerId;
    }

    bool killTimer(uint32_t timerId) {
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second == timerId) {
                QObject::killTimer(it->first);
                m_timers.erase(it);
                return true;
            }
        }
        return false;
    }

protected:
    // Nothing of this object is touched after the sink returns: a handler may
    // destroy the receiver.
    bool event(QEvent* e) override {
        acceptHandOver(e);
        // Qt's default handling of a custom event does nothing, so a posted
        // message the sink declines needs no further call on this object.
        auto* posted = e->type() >= QEvent::User ? dynamic_cast<PostedEvent*>(e) : nullptr;
        if (posted)
            return m_sink.deliver(static_cast<uint32_t>(e->type()), posted->hint(), posted->payload());
        return QObject::event(e);
    }

    void timerEvent(QTimerEvent* e) override {
        auto it = m_timers.find(e->timerId());
        if (it != m_timers.end())
            m_sink.deliver(timerMessageId(), static_cast<int32_t>(it->second), nullptr);
    }

private:
    Sink& m_sink;
    std::map<int, uint32_t> m_timers;  // Qt's timer id -> ours
};

Receiver::Receiver(Sink& sink)
    : m_object(std::make_unique<Object>(sink)), m_mailbox(std::make_shared<Mailbox>(m_object.get())) {}

Receiver::~Receiver() {
    m_mailbox->detach();
    // The object's destruction removes and deletes the events still queued.
    m_object.reset();
}

void Receiver::setTimer(uint32_t timerId, int intervalMs) { m_object->setTimer(timerId, intervalMs); }

bool Receiver::killTimer(uint32_t timerId) { return m_object->killTimer(timerId); }

}  // namespace event
