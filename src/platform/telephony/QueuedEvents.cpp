#include "platform/telephony/QueuedEvents.h"

#include <QMetaObject>
#include <QObject>

namespace tel {

namespace {

// Lives on the thread that opened the queue and runs it there. It is woken
// through its slot by name, so nothing of ours travels in Qt's queue: the
// events are handed over under our own lock, where the thread sanitizer
// sees it.
class EventTarget : public QObject {
    Q_OBJECT
public:
    explicit EventTarget(std::function<void()> run) : m_run(std::move(run)) {}

public slots:
    void runPending() { m_run(); }

private:
    std::function<void()> m_run;
};

}  // namespace

QueuedEvents::~QueuedEvents() { close(); }

void QueuedEvents::open() {
    std::lock_guard lock(m_mutex);
    if (!m_target)
        m_target = new EventTarget([this] { runPending(); });
}

void QueuedEvents::close() {
    QObject* target;
    {
        std::lock_guard lock(m_mutex);
        target = m_target;
        m_target = nullptr;
        m_events.clear();
    }
    delete target;  // its queued wake-ups go with it
}

void QueuedEvents::post(std::function<void()> event) {
    std::lock_guard lock(m_mutex);
    if (!m_target)
        return;
    m_events.push_back(std::move(event));
    // One wake-up runs everything queued by then.
    if (m_events.size() == 1)
        QMetaObject::invokeMethod(m_target, "runPending", Qt::QueuedConnection);
}

void QueuedEvents::runPending() {
    for (;;) {
        std::function<void()> event;
        {
            std::lock_guard lock(m_mutex);
            if (m_events.empty())
                return;
            event = std::move(m_events.front());
            m_events.pop_front();
        }
        event();
    }
}

}  // namespace tel

#include "QueuedEvents.moc"
