/*
 * Collects received text in one held buffer, cuts identification requests out of it and sends the
 * replies, while the remaining text goes back to the server. Filter drives this for each piece of
 * text; the transmit completion sends a reply that had to wait, and receive time-outs release an
 * unfinished request. One field remembers the form of a waiting answer, so at most one answer
 * waits at a time.
 */
#include "comm/IdentificationResponder.h"

#include <utility>

#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"

QM_IMPLEMENT_CLASS(CIdentificationResponder, rtti::Object, true, 0)

namespace {

constexpr std::string_view kEscapeRequest = "\x1B[c";
// The literal is split because c is a hexadecimal digit: written in one piece, the escape would
// take it in as part of the character code.
constexpr std::string_view kControlRequest = "\x9B"
                                             "c";
constexpr std::string_view kEscapeIntroducer = "\x1B[";
constexpr char kEscape = '\x1B';
constexpr char kControlIntroducer = '\x9B';

}  // namespace

void CIdentificationResponder::SetActive(bool active) {
    m_active = active;
    if (!active)
        Reset();
}

void CIdentificationResponder::Reset() {
    m_held.clear();
    m_silenceMs = 0;
    m_requestKind = NoRequest;
    m_waitingAnswer = NoRequest;
}

bool CIdentificationResponder::Filter(const std::string& text) {
    if (!m_active)
        return false;
    m_silenceMs = 0;
    m_held += text;
    // After an answer the rest is examined like new text of its own.
    size_t fresh = text.size();
    bool took = false;
    // The active flag is tested again each round, since text passed on during an answer can lead
    // to the responder being switched off.
    while (m_active) {
        if (const Found request = FindRequest(); request.kind != NoRequest) {
            AnswerRequest(request);
            took = true;
            // With fresh at 0, whatever follows a request goes out from here and not through the
            // server. For "ab", ESC [ c, "de", the request step passes on "ab", then the remaining
            // 2 characters exceed 0 and "de" is passed on below.
            fresh = 0;
            continue;
        }
        if (const Found partial = FindPartialRequest(); partial.kind != NoRequest) {
            KeepPartialRequest(partial);
            return true;
        }
        // If nothing was held before and no request was found, held equals the new text, and
        // returning false leaves delivery to the server. If ESC was held and "x" arrives, 2
        // characters exceed 1 and both are passed on here.
        std::string held = std::exchange(m_held, std::string());
        m_requestKind = NoRequest;
            if (held.size() > fresh) {
            // Characters held from before go out with the new ones.
            PassOn(held);
            return true;
        }
        return took;
    }
    return took;
}

CIdentificationResponder::Found CIdentificationResponder::FindRequest() const {
    const size_t escape = m_held.find(kEscapeRequest);
    const size_t control = m_held.find(kControlRequest);
    if (escape == std::string::npos && control == std::string::npos)
        return {};
    // npos is the largest size_t value, so a form that was not found loses the comparison against
    // one that was.
    return escape < control ? Found{escape, EscapeForm} : Found{control, ControlForm};
}

CIdentificationResponder::Found CIdentificationResponder::FindPartialRequest() const {
    const std::string_view held = m_held;
    // For "ab" followed by ESC [ the position is 4 - 2 = 2: "ab" can go out and the last two
    // characters stay.
    if (held.ends_with(kEscapeIntroducer))
        return {held.size() - kEscapeIntroducer.size(), EscapeForm};
    if (held.ends_with(kControlIntroducer))
        return {held.size() - 1, ControlForm};
    if (held.ends_with(kEscape))
        return {held.size() - 1, EscapeForm};
    return {};
}

void CIdentificationResponder::AnswerRequest(const Found& request) {
    const size_t length = request.kind == EscapeForm ? kEscapeRequest.size() : kControlRequest.size();
    std::string before = m_held.substr(0, request.position);
    m_held.erase(0, request.position + length);
    PassOn(before);
    if (!m_active)
        return;  // switched off by whoever saw the text
    m_requestKind = request.kind;
    SendAnswer();
    m_requestKind = NoRequest;
}

void CIdentificationResponder::KeepPartialRequest(const Found& partial) {
    std::string before = m_held.substr(0, partial.position);
    m_held.erase(0, partial.position);
    m_requestKind = partial.kind;
    PassOn(before);
}

bool CIdentificationResponder::SendAnswer() {
    // An answer already waiting keeps its form. A second request arriving meanwhile is not queued,
    // so both get a single reply in the form of the first.
    if (m_waitingAnswer == NoRequest)
        m_waitingAnswer = m_requestKind;
    if (m_waitingAnswer == NoRequest || !m_server)
        return false;
    // The identifier's own exchange is under way: the request stays
    // unanswered, the text around it is kept.
    if (m_server->IsIdentifying()) {
        m_waitingAnswer = NoRequest;
        return false;
    }
    // The waiting kind stays set here, and that is what lets OnTxDone try again.
    if (m_server->IsTransmitPending())
        return false;  // at that transmit's completion
    std::string answer = m_responseSequence;
    // An identified partner's text replaces the configured one even when it is empty, and then no
    // answer is sent.
    if (m_partnerSpecific)
        if (const CPartnerDevice* partner = m_server->GetIdentifiedPartner())
            answer = partner->GetIDResponse();
    // Cleared before sending, so a refused send is not repeated at the next completion.
    const RequestKind kind = std::exchange(m_waitingAnswer, NoRequest);
    if (answer.empty())
        return false;
    const std::string introducer = kind == ControlForm ? std::string(1, kControlIntroducer)
                                                       : std::string(kEscapeIntroducer);
    return m_server->Send(introducer + answer);
}

bool CIdentificationResponder::OnTxDone() {
    if (!m_active || m_waitingAnswer == NoRequest)
        return false;
    return SendAnswer();
}

void CIdentificationResponder::OnRxTimeout() {
    if (!m_active)
        return;
    m_silenceMs += PortTimeout::ReceiveMs;
    if (m_silenceMs < kReleaseSilenceMs)
        return;
    m_silenceMs = 0;
    if (m_held.empty())
        return;
    // The text is taken out before Reset, which clears the buffer and also drops a waiting answer.
    std::string held = std::exchange(m_held, std::string());
    Reset();
    PassOn(held);
}

bool CIdentificationResponder::OnStatusChanged(ConnectionStatus) {
    if (!m_active)
        return false;
    Reset();
    return true;
}

void CIdentificationResponder::PassOn(const std::string& text) {
    if (!text.empty() && m_server)
        m_server->OnCharsReceived(text);
}
