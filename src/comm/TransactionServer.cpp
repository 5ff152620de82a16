#include "comm/TransactionServer.h"

#include <cctype>
#include <utility>

#include "comm/CommunicationServer.h"
#include "comm/FlowControlSettings.h"
#include "comm/PartnerDevice.h"

QM_IMPLEMENT_CLASS(CTransactionServer, CCooperativeClient, true, 0)

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isWhiteSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool hasPrompts(int category) {
    return category == PartnerCategory::PromptStation || category == PartnerCategory::PromptStationToo;
}

// The text up to its first character that is not printable.
std::string upToNonPrintable(const std::string& text) {
    size_t end = 0;
    while (end < text.size() && CTransactionServer::IsPrintable(text[end]))
        ++end;
    return text.substr(0, end);
}

// The index of the blank of the station's prompt that ends the text; -1 when
// the text does not end with one.
int promptAtEnd(const std::string& text) {
    const int prompt = CTransactionServer::FindPrompt(text);
    return prompt >= 0 && static_cast<size_t>(prompt) + 1 == text.size() ? prompt : -1;
}

// The text after its last STX, without the non-printable characters at its ends.
std::string framedText(const std::string& text) {
    const size_t stx = text.rfind(LineControl::Stx);
    std::string line = stx == std::string::npos ? text : text.substr(stx + 1);
    while (!line.empty() && !CTransactionServer::IsPrintable(line.back()))
        line.pop_back();
    size_t start = 0;
    while (start < line.size() && !CTransactionServer::IsPrintable(line[start]))
        ++start;
    return line.substr(start);
}

}  // namespace

CTransactionServer::CTransactionServer(CCommunicationServer* server, int priority)
    : CCooperativeClient(server, priority) {}

CTransactionServer::~CTransactionServer() {
    if (m_client)
        m_client->m_transactionServer = nullptr;
}

CPartnerDevice* CTransactionServer::GetIdentifiedPartner() const {
    return GetServer() ? GetServer()->GetIdentifiedPartner() : nullptr;
}

CPartnerDevice* CTransactionServer::GetCurrentPartner() const {
    return GetServer() ? GetServer()->GetCurrentPartner() : nullptr;
}

const CFlowControlSettings* CTransactionServer::FlowControl() const {
    static const CFlowControlSettings defaults;
    const CFlowControlSettings* settings = GetServer() ? GetServer()->GetFlowControlSettings() : nullptr;
    return settings ? settings : &defaults;
}

int CTransactionServer::Category() const {
    const CPartnerDevice* partner = GetIdentifiedPartner();
    return partner ? partner->GetCategory() : PartnerCategory::Controller;
}

void CTransactionServer::Reset(TransactionState state) {
    m_state = state;
    m_sentLine.clear();
    m_index = 0;
    m_received.clear();
    m_lineCount = 0;
    m_charInFlight = false;
    m_earlyEcho = false;
    ++m_request;
}

template <class Call>
bool CTransactionServer::Notify(Call call) {
    const uint64_t request = m_request;
    if (m_client)
        call(*m_client);
    return m_client && request == m_request;
}

// ---- client handling ---------------------------------------------------------

bool CTransactionServer::AttachClient(CTransactionClient* client) {
    if (!client || m_client)
        return false;
    m_client = client;
    Reset(TransactionState::Idle);
    return true;
}

bool CTransactionServer::StopClient(CTransactionClient* client) {
    if (!client || client != m_client)
        return false;
    if (HasPort())
        ReleasePort();
    else
        client->OnStopped();
    Reset(TransactionState::Idle);
    return true;
}

bool CTransactionServer::DetachClient(CTransactionClient* client) {
    if (!StopClient(client))
        return false;
    if (m_client == client)
        m_client = nullptr;
    return true;
}

bool CTransactionServer::WantsPort() { return m_client && m_client->WantsPort(); }

bool CTransactionServer::OnPortAcquired() {
    CCooperativeClient::OnPortAcquired();
    m_transmitting = false;  // whatever was sent before went through another owner
    if (!m_client)
        return false;
    m_client->OnStarted();
    return true;
}

bool CTransactionServer::OnPortReleased() {
    CCooperativeClient::OnPortReleased();
    Reset(TransactionState::Idle);
    if (m_client)
        m_client->OnStopped();
    return true;
}

// ---- requests ----------------------------------------------------------------

bool CTransactionServer::SendRequest(const std::string& line) {
    if (!m_client || !HasPort() || m_state != TransactionState::Idle ||
        line.find_first_of("\r\n") != std::string::npos)
        return false;
    Reset(TransactionState::Idle);
    m_sentLine = line;
    if (line.empty()) {
        // Only the carriage return goes out; there is no echo to wait for.
        // The client hears of it once the port has taken it: a refusal is
        // followed by nothing.
        m_state = TransactionState::EchoWait;
        if (!TransmitCR()) {
            Reset(TransactionState::Idle);
            return false;
        }
        m_state = TransactionState::CrSent;
        Notify([](CTransactionClient& client) { client.OnLineSent(); });
        return true;
    }
    m_state = TransactionState::Sending;
    if (!TransmitLine()) {
        Reset(TransactionState::Idle);
        return false;
    }
    return true;
}

bool CTransactionServer::TransmitLine() {
    if (!GetServer() || GetServer()->IsTransmitPending() ||
        (m_state != TransactionState::Idle && m_state != TransactionState::Sending))
        return false;
    switch (FlowControl()->GetTransmitControl()) {
    case TransmitControl::None:
    case TransmitControl::LineEcho:
        return Transmit(m_sentLine);
    case TransmitControl::CharacterEcho:
        if (m_index < 0 || static_cast<size_t>(m_index) >= m_sentLine.size() ||
            !Transmit(std::string(1, m_sentLine[static_cast<size_t>(m_index)])))
            return false;
        m_charInFlight = true;
        return true;
    default:
        return false;
    }
}

bool CTransactionServer::TransmitCR() {
    if (!GetServer() || GetServer()->IsTransmitPending() || m_state != TransactionState::EchoWait)
        return false;
    return Transmit(std::string(1, LineControl::CarriageReturn));
}

bool CTransactionServer::Transmit(const std::string& text) {
    if (!Send(text))
        return false;
    m_transmitting = true;
    return true;
}

void CTransactionServer::Abort(bool immediately) {
    if (!m_client)
        return;
    // What the port has not begun to send of an aborted request never goes out.
    if (std::exchange(m_transmitting, false) && GetServer() && !GetServer()->WithdrawSend())
        m_transmitting = true;  // already going out: its completion follows
    switch (m_state) {
    case TransactionState::Idle:
        EndWithFailure(TransactionResult::Aborted);
        return;
    case TransactionState::Draining:
        if (immediately) {
            Reset(TransactionState::Idle);
            Notify([](CTransactionClient& client) { client.OnStatementDone(false); });
        }
        return;
    case TransactionState::Receiving:
        // The user's abort is the normal end of an open-ended reply.
        if (FlowControl()->GetEndBlockDetection() == EndBlockDetection::UserAbort) {
            CompleteRequest();
            return;
        }
        [[fallthrough]];
    case TransactionState::Sending:
    case TransactionState::EchoWait:
    case TransactionState::CrSent:
        if (immediately)
            EndWithFailure(TransactionResult::Aborted);
        else
            Drain(TransactionResult::Aborted);
        return;
    }
}

void CTransactionServer::OnEchoComplete() {
    if (!Notify([](CTransactionClient& client) { client.OnLineSent(); }))
        return;
    m_index = 0;
    m_received.clear();
    if (TransmitCR())
        m_state = TransactionState::CrSent;
    else
        Drain(TransactionResult::SendError);
}

void CTransactionServer::CompleteRequest() {
    if (m_client && !DeliverLine())
        return;
    if (m_state == TransactionState::Idle)
        return;
    Reset(TransactionState::Idle);
    Notify([](CTransactionClient& client) { client.OnStatementDone(true); });
}

void CTransactionServer::FailRequest(TransactionResult code) {
    SetSilence(0);
    EndWithFailure(code);
}

void CTransactionServer::EndWithFailure(TransactionResult code) {
    Reset(TransactionState::Idle);
    if (Notify([code](CTransactionClient& client) { client.OnTransferError(code); }))
        Notify([](CTransactionClient& client) { client.OnStatementDone(false); });
}

void CTransactionServer::Drain(TransactionResult code) {
    Reset(TransactionState::Draining);
    Notify([code](CTransactionClient& client) { client.OnTransferError(code); });
}

bool CTransactionServer::DeliverLine() {
    if (m_received.empty())
        return true;
    // Taken out before the client hears of it, so that nothing the client
    // does in its callback delivers it again.
    const std::string received = std::exchange(m_received, std::string());
    std::string line;
    const int category = Category();
    if (category == PartnerCategory::Controller) {
        line = framedText(received);
    } else if (hasPrompts(category)) {
        const int prompt = m_lineCount == 0 ? FindPrompt(received) : -1;
        if (prompt >= 0) {
            // The first line: what follows the station's prompt.
            size_t start = static_cast<size_t>(prompt) + 1;
            while (start < received.size() && isWhiteSpace(received[start]))
                ++start;
            line = upToNonPrintable(received.substr(start));
        } else {
            line = upToNonPrintable(received);
            if (m_lineCount == 0 && line.empty())
                return true;  // the rest of the echo, not a reply line
            const int endPrompt = m_lineCount > 0 ? promptAtEnd(line) : -1;
            if (endPrompt >= 0 && endPrompt <= 20)
                line.clear();  // a bare prompt
        }
    } else {
        line = received;
    }
    ++m_lineCount;
    return Notify([&line](CTransactionClient& client) { client.OnLineReceived(line); });
}

// ---- events ------------------------------------------------------------------

void CTransactionServer::OnStatusChanged(ConnectionStatus status) {
    CCooperativeClient::OnStatusChanged(status);
    if (!m_client)
        return;
    // A running request ends with any loss of the connection (new settings
    // for its device are none); between requests only a disconnection of the
    // port this server holds counts.
    const bool lost = m_state != TransactionState::Idle ? !GetServer()->HasConnection()
                                                        : status == ConnectionStatus::Disconnected && HasPort();
    if (lost)
        Abort(true);
}

void CTransactionServer::OnCharReceived(char c) {
    CCooperativeClient::OnCharReceived(c);
    if (!m_client || !Notify([c](CTransactionClient& client) { client.OnCharReceived(c); }))
        return;
    switch (m_state) {
    case TransactionState::Sending:
        ReceiveEcho(c);
        break;
    case TransactionState::EchoWait:
        if (IsPrintable(c))
            m_received += c;
        if (FlowControl()->GetTransmitControl() == TransmitControl::CharacterEcho) {
            if (static_cast<size_t>(m_index) < m_sentLine.size() && c == m_sentLine[static_cast<size_t>(m_index)])
                OnEchoComplete();
        } else if (FlowControl()->GetTransmitControl() == TransmitControl::LineEcho && IsEchoComplete()) {
            OnEchoComplete();
        }
        break;
    case TransactionState::CrSent:
        // A fast reply can overtake the report that the carriage return is
        // out; it is held until then.
        m_received += c;
        break;
    case TransactionState::Receiving:
        ReceiveReplyChar(c);
        break;
    case TransactionState::Idle:
    case TransactionState::Draining:
        break;
    }
}

void CTransactionServer::ReceiveEcho(char c) {
    if (IsPrintable(c))
        m_received += c;
    if (FlowControl()->GetTransmitControl() != TransmitControl::CharacterEcho)
        return;
    const size_t index = static_cast<size_t>(m_index);
    if (m_charInFlight) {
        // The echo overtook the completion of its character: remembered, it
        // acts when the completion arrives.
        if (index < m_sentLine.size() && c == m_sentLine[index])
            m_earlyEcho = true;
        else
            Drain(TransactionResult::InvalidEcho);
        return;
    }
    if (index == 0 || c != m_sentLine[index - 1])
        Drain(TransactionResult::InvalidEcho);
    else
        SendNextCharacter();
}

void CTransactionServer::SendNextCharacter() {
    if (!TransmitLine())
        Drain(TransactionResult::SendError);
}

bool CTransactionServer::ReceiveReplyChar(char c) {
    m_received += c;
    if (IsEndOfBlock()) {
        CompleteRequest();
        return false;
    }
    if (IsEndOfLine())
        return DeliverLine();
    return true;
}

void CTransactionServer::OnRxTimeout() {
    CCooperativeClient::OnRxTimeout();
    const int transmitControl = FlowControl()->GetTransmitControl();
    const bool endsBySilence = FlowControl()->GetEndBlockDetection() == EndBlockDetection::Timeout;
    switch (m_state) {
    case TransactionState::Idle:
        SetSilence(0);
        break;
    case TransactionState::Draining:
        if (IsLineTimeout()) {
            SetSilence(0);
            Reset(TransactionState::Idle);
            Notify([](CTransactionClient& client) { client.OnStatementDone(false); });
        }
        break;
    case TransactionState::Sending:
        if (transmitControl == TransmitControl::CharacterEcho && IsLineTimeout())
            FailRequest(TransactionResult::EchoTimeout);
        break;
    case TransactionState::EchoWait: {
        if (transmitControl == TransmitControl::None) {
            OnEchoComplete();
            break;
        }
        // A line echo that has not begun may take as long as a reply block.
        const bool echoNotBegun = transmitControl != TransmitControl::CharacterEcho && m_received.empty();
        if (echoNotBegun ? IsBlockTimeout() : IsLineTimeout())
            FailRequest(TransactionResult::EchoTimeout);
        break;
    }
    case TransactionState::CrSent:
        break;
    case TransactionState::Receiving: {
        const bool timedOut = m_received.empty() ? IsBlockTimeout() : IsLineTimeout();
        if (timedOut) {
            if (endsBySilence)
                CompleteRequest();
            else
                FailRequest(TransactionResult::ResultTimeout);
            break;
        }
        // A prompt station's reply ends at its prompt after a short silence.
        if (endsBySilence && hasPrompts(Category()) && promptAtEnd(m_received) >= 0 &&
            GetSilence() >= FlowControl()->GetWaitEndLine() / 5)
            CompleteRequest();
        break;
    }
    }
}

void CTransactionServer::OnTxDone() {
    CCooperativeClient::OnTxDone();
    m_transmitting = false;
    switch (m_state) {
    case TransactionState::Sending:
        switch (FlowControl()->GetTransmitControl()) {
        case TransmitControl::None:
            m_state = TransactionState::EchoWait;
            m_index = static_cast<int>(m_sentLine.size());
            break;
        case TransmitControl::CharacterEcho: {
            m_charInFlight = false;
            const bool echoed = std::exchange(m_earlyEcho, false);
            if (static_cast<size_t>(m_index) + 1 >= m_sentLine.size()) {
                m_state = TransactionState::EchoWait;
                if (echoed)
                    OnEchoComplete();
            } else {
                ++m_index;
                if (echoed)
                    SendNextCharacter();
            }
            break;
        }
        case TransmitControl::LineEcho:
            m_state = TransactionState::EchoWait;
            m_index = static_cast<int>(m_sentLine.size());
            if (IsEchoComplete())
                OnEchoComplete();
            break;
        }
        break;
    case TransactionState::CrSent: {
        m_state = TransactionState::Receiving;
        const std::string held = std::exchange(m_received, std::string());
        for (char c : held)
            if (!ReceiveReplyChar(c))
                break;
        break;
    }
    default:
        break;
    }
}

void CTransactionServer::OnTxTimeout() {
    CCooperativeClient::OnTxTimeout();
    OnTransmitFailed();
}

void CTransactionServer::OnTxError() {
    CCooperativeClient::OnTxError();
    OnTransmitFailed();
}

void CTransactionServer::OnTransmitFailed() {
    m_transmitting = false;
    if (m_state != TransactionState::Idle && m_state != TransactionState::Draining)
        Drain(TransactionResult::SendError);
}

// ---- tests -------------------------------------------------------------------

bool CTransactionServer::IsEchoComplete() const { return m_received.starts_with(m_sentLine); }

bool CTransactionServer::IsEndOfLine() const {
    if (m_received.empty())
        return false;
    switch (FlowControl()->GetEndLineDetection()) {
    case EndLineDetection::EndLineCharacter: return m_received.back() == LineControl::Etb;
    case EndLineDetection::LineFeed: return m_received.back() == LineControl::LineFeed;
    default: return false;
    }
}

bool CTransactionServer::IsEndOfBlock() const {
    return FlowControl()->GetEndBlockDetection() == EndBlockDetection::EndBlockCharacter && !m_received.empty() &&
           m_received.back() == LineControl::Etx;
}

bool CTransactionServer::IsLineTimeout() const { return GetSilence() >= FlowControl()->GetWaitEndLine(); }

bool CTransactionServer::IsBlockTimeout() const { return GetSilence() >= FlowControl()->GetWaitEndBlock(); }

bool CTransactionServer::IsEchoWaitOver() const { return GetSilence() >= 500; }

bool CTransactionServer::IsPrintable(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 || byte == 0x09;
}

int CTransactionServer::FindPrompt(const std::string& text) {
    const size_t position = text.find("> ");
    if (position == std::string::npos || position < 2 || !isDigit(text[position - 1]))
        return -1;
    return static_cast<int>(position) + 1;
}
