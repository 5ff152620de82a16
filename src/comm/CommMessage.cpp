#include "comm/CommMessage.h"

#include <array>
#include <string_view>

#include "msg/MessageReceiver.h"
#include "platform/event/EventIds.h"

// CCommBytesMessage has no class information, so its two subclasses name CCommMessage as their
// base here.
QM_IMPLEMENT_CLASS(CCommMessage, CWindowMessage, true, 0)
QM_IMPLEMENT_CLASS(CCharsReceived, CCommMessage, true, 0)
QM_IMPLEMENT_CLASS(CSendRequest, CCommMessage, true, 0)
QM_IMPLEMENT_CLASS(CCommStatusChanged, CCommMessage, true, 0)
QM_IMPLEMENT_CLASS(CCommError, CCommMessage, true, 0)
QM_IMPLEMENT_CLASS(CDialingProgress, CCommMessage, true, 0)

namespace {

// Indexed by the CommMessageKind value: order and count must follow the enum, so a new kind needs
// its text at the same position.
constexpr std::array<const char*, 15> kKindTexts = {
    " (undefined)",   " (idle tick)", " (status changed)", " (config error)", " (open error)",
    " (Rx request)",  " (Tx request)", " (rx done)",       " (rx timout)",    " (rx error)",
    " (tx done)",     " (tx timout)", " (tx error)",       " (rx chars lost)", " (dialing progress)",
};

// Indexed by the port's status code, not by ConnectionStatus, which is one lower: code 5 gives "
// (connected)" here, while GetConnectionStatus returns the value 4.
constexpr std::array<const char*, 6> kStatusTexts = {
    " (unknown)", " (disconnected)", " (disconnecting)", " (connecting)", " (open)", " (connected)",
};

// Indexed by the numeric value of DialingState, so the order here is tied to that enum.
constexpr std::array<const char*, 16> kDialingTexts = {
    " (Unknwon)",     " (Idle)",       " (Offering)",   " (Accepted)",      " (DialTone)",
    " (Dialing)",     " (RingBack)",   " (Busy)",       " (SpecialInfo)",   " (Connected)",
    " (Proceeding)",  " (OnHold)",     " (Conference)", " (OnHoldPendCon)", " (OnHoldPendTransfer)",
    " (Disconnected)",
};

template <size_t N>
std::string_view textAt(const std::array<const char*, N>& texts, int index) {
    // The sign is tested before the cast, which would turn -1 into a huge index. An index outside
    // the table gives an empty text: kind 14 is the last with a name, kind 15 adds nothing. The
    // view stays valid because it refers to string literals.
    return index >= 0 && static_cast<size_t>(index) < N ? texts[static_cast<size_t>(index)] : "";
}

}  // namespace

CCommMessage::CCommMessage(rtti::Object* sender, CWindowMessageReceiver* receiver, CommMessageKind kind)
    : CWindowMessage(sender, receiver, static_cast<int32_t>(kind)) {}

uint32_t CCommMessage::MessageID() {
    // Registered on the first call and kept for the rest of the run. Initialization of a local
    // static is thread-safe, so the port's thread and the GUI thread may both come here first.
    static const uint32_t id = event::registeredId("CCommMessage::m_MessageID");
    return id;
}

uint32_t CCommMessage::GetMessageID() const { return MessageID(); }

std::string CCommMessage::GetHintText() const { return CWindowMessage::GetHintText() + std::string(textAt(kKindTexts, GetHint())); }

CCommBytesMessage::CCommBytesMessage(rtti::Object* sender, CWindowMessageReceiver* receiver, CommMessageKind kind,
                                     const char* data, int count)
    : CCommMessage(sender, receiver, kind), m_data(data && count > 0 ? std::string(data, static_cast<size_t>(count)) : "") {}

std::string CCommBytesMessage::Describe() const {
    return CCommMessage::Describe() + "  nrChars: " + std::to_string(m_data.size()) + "  data: " + m_data;
}

CCharsReceived::CCharsReceived(rtti::Object* sender, CWindowMessageReceiver* receiver, const char* data, int count)
    : CCommBytesMessage(sender, receiver, CommMessageKind::CharsReceived, data, count) {}

CSendRequest::CSendRequest(rtti::Object* sender, CWindowMessageReceiver* receiver, const char* data, int count)
    : CCommBytesMessage(sender, receiver, CommMessageKind::TxRequest, data, count) {}

CCommStatusChanged::CCommStatusChanged(rtti::Object* sender, CWindowMessageReceiver* receiver, int status,
                                       uint32_t connection)
    : CCommMessage(sender, receiver, CommMessageKind::StatusChanged), m_status(status), m_connection(connection) {}

std::string CCommStatusChanged::Describe() const {
    return CCommMessage::Describe() + std::string(textAt(kStatusTexts, m_status));
}

CCommError::CCommError(rtti::Object* sender, CWindowMessageReceiver* receiver, CommMessageKind kind,
                       std::string scope, int32_t errNo, std::string description, uint32_t connection)
    : CCommMessage(sender, receiver, kind), m_scope(std::move(scope)), m_errNo(errNo),
      m_description(std::move(description)), m_connection(connection) {
    while (!m_description.empty() && static_cast<unsigned char>(m_description.back()) <= 0x20)
        m_description.pop_back();
}

std::string CCommError::Describe() const {
    return CCommMessage::Describe() + "  ErrNo: " + std::to_string(m_errNo) + "  scope: " + m_scope +
           "  descr: " + m_description;
}

CDialingProgress::CDialingProgress(rtti::Object* sender, CWindowMessageReceiver* receiver, DialingState state)
    : CCommMessage(sender, receiver, CommMessageKind::DialingProgress), m_state(state) {}

std::string CDialingProgress::Describe() const {
    return CCommMessage::Describe() + std::string(textAt(kDialingTexts, static_cast<int>(m_state)));
}
