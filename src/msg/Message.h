#pragma once
// Message objects: an event wrapped with its sender, its receiver and a hint,
// delivered at once (Send) or posted to the receiver's thread (Post).
//
// Ownership: a posted message belongs to its event once Post returns true and
// is deleted after the receiver's Receive returned, or when the event is
// discarded (receiver gone). A refused post leaves the message with its
// creator, who deletes it. Send never hands the message over. Receive never
// deletes.

#include <cstdint>
#include <string>

#include "platform/rtti/Class.h"

class CMessageReceiver;
class CWindowMessageReceiver;

class CMessage : public rtti::Object {
    QM_DECLARE_CLASS(CMessage)

public:
    CMessage(rtti::Object* sender = nullptr, CMessageReceiver* receiver = nullptr, int32_t hint = 0);

    // The base has no message number: 0.
    virtual uint32_t GetMessageID() const;
    int32_t GetHint() const { return m_hint; }
    // The hint in decimal; subclasses name their hints.
    virtual std::string GetHintText() const;
    rtti::Object* GetSender() const { return m_sender; }
    // One line for diagnosis: class, sender class ("???" without one),
    // message number and hint text.
    virtual std::string Describe() const;
    CMessageReceiver* GetReceiver() const { return m_receiver; }

    // Direct delivery: the receiver's Receive and its result; false without
    // a receiver. The message stays with the caller.
    virtual bool Send();
    // The base cannot post: false.
    virtual bool Post();

private:
    int32_t m_hint;
    rtti::Object* m_sender;        // not owned
    CMessageReceiver* m_receiver;  // not owned
};

class CWindowMessage : public CMessage {
    QM_DECLARE_CLASS(CWindowMessage)

public:
    CWindowMessage(rtti::Object* sender = nullptr, CWindowMessageReceiver* receiver = nullptr, int32_t hint = 0);

    // The id registered for "CWindowMessage::m_MessageID".
    static uint32_t MessageID();
    uint32_t GetMessageID() const override;

    // Any thread: queues the message for the receiver's thread. False without
    // a receiver or while the receiver is disabled or gone; on true the caller
    // must not touch the message again.
    bool Post() override;
};
