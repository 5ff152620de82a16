/*
 * Connects clients to the two servers that do their work: cooperative clients compete for the port
 * of the communication server, transaction clients attach to a transaction server and reach the
 * port through it. Ownership and attachment are not stored here; HasPort and IsRegistered ask the
 * server each time, so a client cannot hold a stale answer. A transaction client must be
 * registered, and its server must have the port, before SendLine passes a statement on.
 */
#include "comm/CommClient.h"

#include "comm/CommunicationServer.h"
#include "comm/TransactionServer.h"

QM_IMPLEMENT_CLASS(CCommClient, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CCooperativeClient, CCommClient, true, 0)
QM_IMPLEMENT_CLASS(CTransactionClient, rtti::Object, true, 0)

// ---- CCommClient -------------------------------------------------------------

bool CCommClient::Send(const std::string& text) {
    // A refused text leaves the transmit wait running, so a time-out built on it still counts from
    // before the attempt.
    if (!m_server || !m_server->Send(text))
        return false;
    m_transmitWaitMs = 0;
    return true;
}

bool CCommClient::IsTransmitPending() const { return m_server && m_server->IsTransmitPending(); }

// ---- CCooperativeClient ------------------------------------------------------

bool CCooperativeClient::HasPort() const { return GetServer() && GetServer()->GetPortOwner() == this; }

bool CCooperativeClient::AcquirePort() {
    if (!GetServer() || !CanAcquirePort() || !GetServer()->SetPortOwner(this))
        return false;
    SetIdleTicks(0);
    // Ownership is already set when the hook runs, so HasPort is true inside it; a hook that
    // returns false makes the client hand the port back.
    if (!OnPortAcquired()) {
        ReleasePort();
        return false;
    }
    return true;
}

bool CCooperativeClient::ReleasePort() {
    if (!HasPort() || !CanReleasePort() || !GetServer()->SetPortOwner(nullptr))
        return false;
    // The port is already given up here: false from the hook reports a failure but does not
    // restore ownership.
    return OnPortReleased();
}

bool CCooperativeClient::CanAcquirePort() {
    // These resets happen on the attempt, even when SetPortOwner then refuses the port.
    SetIdleTicks(0);
    SetSeconds(0);
    return true;
}

bool CCooperativeClient::OnPortAcquired() {
    SetIdleTicks(0);
    SetSeconds(0);
    SetSilence(0);
    SetTransmitWait(0);
    return true;
}

bool CCooperativeClient::OnPortReleased() {
    SetSilence(0);
    SetTransmitWait(0);
    return true;
}

// ---- CTransactionClient ------------------------------------------------------

CTransactionClient::~CTransactionClient() { Unregister(); }

CPartnerDevice* CTransactionClient::GetCurrentPartner() const {
    return m_transactionServer ? m_transactionServer->GetCurrentPartner() : nullptr;
}

bool CTransactionClient::Register() {
    // Also false when this client is already attached, since the server then has a client; use
    // IsRegistered to tell the cases apart.
    return m_transactionServer && !m_transactionServer->GetClient() && m_transactionServer->AttachClient(this);
}

bool CTransactionClient::IsRegistered() const {
    return m_transactionServer && m_transactionServer->GetClient() == this;
}

bool CTransactionClient::HasPort() const { return IsRegistered() && m_transactionServer->HasPort(); }

bool CTransactionClient::Stop() { return IsRegistered() && m_transactionServer->StopClient(this); }

bool CTransactionClient::Unregister() { return IsRegistered() && m_transactionServer->DetachClient(this); }

bool CTransactionClient::SendLine(const std::string& line) {
    // HasPort includes the registration test, and with it the null check that the call on the
    // server relies on.
    return HasPort() && m_transactionServer->SendRequest(line);
}

bool CTransactionClient::Abort(bool immediately) {
    if (!IsRegistered())
        return false;
    m_transactionServer->Abort(immediately);
    return true;
}
