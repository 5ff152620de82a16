#pragma once
// Receivers of message objects. A window receiver owns a hidden receiver
// window on the thread that made it (the GUI thread); messages posted to it
// from any thread reach its Receive there, once each, in posting order, as do
// the ticks of the window's timers.

#include <cstdint>
#include <vector>

#include "platform/event/Receiver.h"
#include "platform/rtti/Class.h"

class CMessage;

class CMessageReceiver : public rtti::Object {
    QM_DECLARE_CLASS(CMessageReceiver)

public:
    // The base accepts every message and does nothing with it. An override
    // never deletes the message: its event or its sender does.
    virtual bool Receive(uint32_t messageId, int32_t hint, CMessage* message);
};

// Hands the messages of its registered ids, and nothing else, to its owner.
class CReceiverWindow : public rtti::Object, private event::Sink {
    QM_DECLARE_CLASS(CReceiverWindow)

public:
    explicit CReceiverWindow(CMessageReceiver* owner);

    // False when the id is registered already.
    bool RegisterMessageID(uint32_t messageId);
    bool IsRegistered(uint32_t messageId) const;

    // The target of posts; valid on any thread, also after the window is gone.
    const event::Handle& GetHandle() const { return m_receiver.mailbox(); }

    // Ticks arrive as Receive(event::timerMessageId(), timerId, null) once
    // that id is registered. Setting a running id again restarts it.
    void SetTimer(uint32_t timerId, int intervalMs) { m_receiver.setTimer(timerId, intervalMs); }
    bool KillTimer(uint32_t timerId) { return m_receiver.killTimer(timerId); }

private:
    bool deliver(uint32_t messageId, int32_t hint, rtti::Object* payload) override;

    CMessageReceiver* m_owner;  // not owned
    std::vector<uint32_t> m_messageIds;
    event::Receiver m_receiver;  // last, so that it dies first
};

class CWindowMessageReceiver : public CMessageReceiver {
    QM_DECLARE_CLASS(CWindowMessageReceiver)

public:
    CWindowMessageReceiver();
    // Disabled first: later posts are refused; messages still queued are freed.
    ~CWindowMessageReceiver() override;

    // The enabled flag. Subclasses call it first and handle the message only
    // when it returns true.
    bool Receive(uint32_t messageId, int32_t hint, CMessage* message) override;

    CReceiverWindow& GetReceiverWindow() { return m_window; }
    // The hidden window is a plain object made with the receiver: always true.
    bool HasWindow() const { return true; }
    const event::Handle& GetWindowHandle() const { return m_window.GetHandle(); }

    // A disabled receiver refuses posts; messages queued before reach Receive,
    // which refuses them.
    void SetEnabled(bool enabled);
    void Disable() { SetEnabled(false); }

private:
    CReceiverWindow m_window;
};
