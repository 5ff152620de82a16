/*
 * Brings queued messages from a receiver window to its owner, passing on only the ids registered
 * with that window. A window message receiver is enabled exactly while its window handle is open.
 */
#include "msg/MessageReceiver.h"

#include <algorithm>

#include "msg/Message.h"

QM_IMPLEMENT_CLASS(CMessageReceiver, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CReceiverWindow, rtti::Object, false, 0)
QM_IMPLEMENT_CLASS(CWindowMessageReceiver, CMessageReceiver, true, 0)

bool CMessageReceiver::Receive(uint32_t, int32_t, CMessage*) { return true; }

CReceiverWindow::CReceiverWindow(CMessageReceiver* owner) : m_owner(owner), m_receiver(*this) {}

bool CReceiverWindow::RegisterMessageID(uint32_t messageId) {
    // Refusing a duplicate keeps each id in the list once.
    if (IsRegistered(messageId))
        return false;
    m_messageIds.push_back(messageId);
    return true;
}

bool CReceiverWindow::IsRegistered(uint32_t messageId) const {
    return std::find(m_messageIds.begin(), m_messageIds.end(), messageId) != m_messageIds.end();
}

bool CReceiverWindow::deliver(uint32_t messageId, int32_t hint, rtti::Object* payload) {
    // False here means that Receive was not called. A payload that is not a CMessage does reach
    // it, but as null.
    if (!m_owner || !IsRegistered(messageId))
        return false;
    // Dealt with whatever Receive answers: each message reaches it once.
    m_owner->Receive(messageId, hint, dynamic_cast<CMessage*>(payload));
    return true;
}

CWindowMessageReceiver::CWindowMessageReceiver() : m_window(this) {}

// Members are destroyed after this body, so the window still exists while Disable runs.
CWindowMessageReceiver::~CWindowMessageReceiver() { Disable(); }

bool CWindowMessageReceiver::Receive(uint32_t, int32_t, CMessage*) { return GetWindowHandle()->isOpen(); }

void CWindowMessageReceiver::SetEnabled(bool enabled) { GetWindowHandle()->setOpen(enabled); }
