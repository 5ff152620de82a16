/*
 * Carries an event to its receiver by one of two routes. Send calls Receive directly on the
 * caller's thread; Post of a window message queues the object through the receiver's window
 * handle. Both ask the virtual GetMessageID, so a subclass's number is used on either route.
 */
#include "msg/Message.h"

#include "msg/MessageReceiver.h"
#include "platform/event/EventIds.h"

QM_IMPLEMENT_CLASS(CMessage, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CWindowMessage, CMessage, true, 0)

CMessage::CMessage(rtti::Object* sender, CMessageReceiver* receiver, int32_t hint)
    : m_hint(hint), m_sender(sender), m_receiver(receiver) {}

uint32_t CMessage::GetMessageID() const { return 0; }

std::string CMessage::GetHintText() const { return std::to_string(m_hint); }

std::string CMessage::Describe() const {
    const char* sender = m_sender ? m_sender->GetRuntimeClass()->name : "???";
    return std::string(GetRuntimeClass()->name) + "  sender: " + sender + "  msg: " + std::to_string(GetMessageID()) +
           "  hint: " + GetHintText();
}

bool CMessage::Send() { return m_receiver && m_receiver->Receive(GetMessageID(), GetHint(), this); }

bool CMessage::Post() { return false; }

CWindowMessage::CWindowMessage(rtti::Object* sender, CWindowMessageReceiver* receiver, int32_t hint)
    : CMessage(sender, receiver, hint) {}

uint32_t CWindowMessage::MessageID() {
    // Registered on the first call and kept; initialization of a local static is thread-safe, so
    // any thread may come first.
    static const uint32_t id = event::registeredId("CWindowMessage::m_MessageID");
    return id;
}

uint32_t CWindowMessage::GetMessageID() const { return MessageID(); }

bool CWindowMessage::Post() {
    // The constructor only accepts window receivers.
    auto* receiver = static_cast<CWindowMessageReceiver*>(GetReceiver());
    if (!receiver)
        return false;
    // Nothing may follow this call that uses a member, since the receiver's thread may already
    // have deleted the message.
    return receiver->GetWindowHandle()->post(GetMessageID(), GetHint(), this);
}
