#include "terminal/TerminalClient.h"

#include "comm/CommunicationServer.h"
#include "comm/FlowControlSettings.h"
#include "comm/PartnerDevice.h"
#include "terminal/TerminalEmulator.h"

QM_IMPLEMENT_CLASS(CTerminalClient, CCooperativeClient, true, 0)

CTerminalClient::CTerminalClient(CCommunicationServer* server, CTerminalEmulator* terminal)
    : CCooperativeClient(server, ClientPriority::Terminal), m_terminal(terminal) {}

CTerminalClient::~CTerminalClient() {
    m_terminal = nullptr;
    m_queue.clear();
}

int CTerminalClient::BlockTimeout() const {
    const CFlowControlSettings* flow = GetServer() ? GetServer()->GetFlowControlSettings() : nullptr;
    return flow ? flow->GetWaitEndBlock() : kNoFlowControlBlockMs;
}

bool CTerminalClient::TakesText() const {
    // Kept for a later connection, text would run stale on the station.
    return GetServer() && GetTag() == 0 && GetServer()->HasConnection();
}

bool CTerminalClient::QueueLine(const std::string& text) {
    if (!TakesText()) {
        if (GetServer() && GetTag() == 0)
            GetServer()->Beep();  // typed without the connection
        return false;
    }
    m_queue.push_back({text, false});
    if (IsTransmitPending())
        return true;
    return SendNextLine();
}

bool CTerminalClient::SendNextLine() {
    if (!HasPort() || m_queue.empty() || m_abortState != AbortState::Normal || IsTransmitPending())
        return false;
    const Queued next = m_queue.front();
    m_queue.pop_front();
    m_holdMs = BlockTimeout();
    const bool sent = Send(next.text);
    // The abort begins when its command really goes out.
    if (sent && next.abortCommand)
        m_abortState = AbortState::Handed;
    return sent;
}

bool CTerminalClient::SendAbortCommand(const std::string& text) {
    if (!m_queue.empty() || m_abortState != AbortState::Normal || !TakesText())
        return false;
    m_queue.push_back({text, true});
    if (!IsTransmitPending())
        SendNextLine();
    return true;
}

void CTerminalClient::ShortenPortHoldTime() {
    const CFlowControlSettings* flow = GetServer() ? GetServer()->GetFlowControlSettings() : nullptr;
    m_holdMs = std::min(m_holdMs, flow ? flow->GetWaitEndBlock() / 3 : kUnfocusedWithoutFlowControlMs);
}

bool CTerminalClient::OnPortAcquired() {
    if (!CCooperativeClient::OnPortAcquired())
        return false;
    m_holdMs = m_queue.empty() ? kReceiveOnlyHoldMs : BlockTimeout();
    SendNextLine();
    return true;
}

void CTerminalClient::OnRxTimeout() {
    CCooperativeClient::OnRxTimeout();
    switch (m_abortState) {
    case AbortState::Normal:
        // Never while its own transmission is pending: the next owner would
        // take the completion for its own.
        if (HasPort() && GetSilence() >= m_holdMs && !IsTransmitPending())
            ReleasePort();
        break;
    case AbortState::Transmitted:
        m_abortState = AbortState::Normal;
        SendNextLine();
        break;
    case AbortState::Handed: break;
    }
}

void CTerminalClient::OnCharReceived(char c) {
    CCooperativeClient::OnCharReceived(c);
    if (m_terminal && m_abortState == AbortState::Normal)
        m_terminal->Display(std::string(1, c));
}

void CTerminalClient::OnTxDone() {
    CCooperativeClient::OnTxDone();
    if (m_abortState == AbortState::Normal)
        SendNextLine();
    else if (m_abortState == AbortState::Handed)
        m_abortState = AbortState::Transmitted;
}

void CTerminalClient::OnTxError() {
    CCooperativeClient::OnTxError();
    m_abortState = AbortState::Normal;
}

void CTerminalClient::OnStatusChanged(ConnectionStatus status) {
    CCooperativeClient::OnStatusChanged(status);
    m_abortState = AbortState::Normal;
    // Lines typed before the connection went would run stale on the next.
    if (!GetServer()->HasConnection())
        ClearQueue();
}

void CTerminalClient::OnPartnerIdentified(CPartnerDevice* device) {
    m_abortState = AbortState::Normal;
    if (m_terminal && device && device->GetCategory() != PartnerCategory::PromptStation &&
        device->GetCategory() != PartnerCategory::PromptStationToo)
        m_terminal->Reset();
}

void CTerminalClient::OnPartnerChanged(CPartnerDevice* device) {
    m_abortState = AbortState::Normal;
    if (!m_terminal || !device)
        return;
    CConfigSection* section = device->FindBySettings(m_terminal->GetSettings());
    if (section && section->Load())
        m_terminal->GetSettings()->Apply();
}
