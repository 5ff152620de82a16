#include "trend/acquisition/AcquisitionServer.h"

#include <algorithm>
#include <ctime>

#include "comm/CommunicationServer.h"
#include "comm/FlowControlSettings.h"
#include "comm/TransactionServer.h"
#include "lang/TamrelLine.h"
#include "trend/model/Value.h"
#include "trend/model/ValueReply.h"

QM_IMPLEMENT_CLASS(CAcquisitionServer, CTamrelTransaction, true, 0)

int64_t CAcquisitionServer::SystemNow() { return static_cast<int64_t>(std::time(nullptr)); }

CAcquisitionServer::CAcquisitionServer(CTransactionServer* server, const CTamrelParser* parser, Clock clock)
    : CTamrelTransaction(server, parser, nullptr), m_clock(std::move(clock)) {
    Register();
}

CAcquisitionServer::~CAcquisitionServer() {
    m_current = nullptr;
    m_subscriptions.clear();
    Stop();
    Unregister();
}

bool CAcquisitionServer::Subscribe(CAcquisitionClient* client, const std::string& name, int32_t intervalSeconds) {
    if (!client || name.empty())
        return false;
    if (CSubscription* existing = FindSubscription(client, name)) {
        existing->SetInterval(intervalSeconds);
        return true;
    }
    m_subscriptions.push_back(std::make_unique<CSubscription>(client, name, intervalSeconds, m_clock()));
    if (m_subscriptions.size() == 1 && !IsRegistered())
        Register();
    return true;
}

bool CAcquisitionServer::ChangeInterval(CAcquisitionClient* client, const std::string& name, int32_t intervalSeconds) {
    if (!client || name.empty())
        return false;
    CSubscription* subscription = FindSubscription(client, name);
    return subscription && subscription->SetInterval(intervalSeconds);
}

bool CAcquisitionServer::Unsubscribe(CAcquisitionClient* client, const std::string& name) {
    auto it = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                           [&](const auto& s) { return s->GetClient() == client && s->GetName() == name; });
    if (it == m_subscriptions.end())
        return false;
    Remove(it);
    return true;
}

void CAcquisitionServer::UnsubscribeAll(CAcquisitionClient* client) {
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
        if ((*it)->GetClient() != client) {
            ++it;
            continue;
        }
        const size_t index = static_cast<size_t>(it - m_subscriptions.begin());
        Remove(it);
        it = m_subscriptions.begin() + static_cast<std::ptrdiff_t>(index);
    }
}

void CAcquisitionServer::Remove(std::vector<std::unique_ptr<CSubscription>>::iterator it) {
    // Only a request still waiting for its answer is worth ending early.
    const bool running = it->get() == m_current && m_requestRunning && !m_delivered && !IsRefusalPending();
    if (it->get() == m_current)
        m_current = nullptr;
    m_subscriptions.erase(it);
    // Its answer has nobody to go to; an open-ended reply ends normally.
    if (running)
        Abort(false);
}

CSubscription* CAcquisitionServer::FindSubscription(const CAcquisitionClient* client, const std::string& name) const {
    for (const auto& subscription : m_subscriptions)
        if (subscription->GetClient() == client && subscription->GetName() == name)
            return subscription.get();
    return nullptr;
}

CSubscription* CAcquisitionServer::NextDueSubscription() const {
    const int64_t now = m_clock();
    const auto due = [now](const auto& s) { return s->IsDue(now); };
    const auto begin = m_subscriptions.begin();
    const auto end = m_subscriptions.end();
    const auto current = std::find_if(begin, end, [this](const auto& s) { return s.get() == m_current; });
    if (current != end) {
        if (auto found = std::find_if(current + 1, end, due); found != end)
            return found->get();
    }
    if (auto found = std::find_if(begin, current, due); found != current)
        return found->get();
    return current != end && (*current)->IsDue(now) ? current->get() : nullptr;
}

bool CAcquisitionServer::WantsPort() {
    m_errorReply = false;
    return NextDueSubscription() != nullptr;
}

void CAcquisitionServer::OnStarted() {
    CTamrelTransaction::OnStarted();
    m_current = NextDueSubscription();
    if (!m_current) {
        Stop();
        return;
    }
    m_errorReply = false;
    m_delivered = false;
    m_requestRunning = true;
    std::string statement = m_current->GetName();
    TrimLine(statement);
    // A refusal comes back as a send error, which answers the request.
    SendStatement(statement);
}

void CAcquisitionServer::OnLineReceived(const std::string& line) {
    m_errorReply = false;
    CTamrelTransaction::OnLineReceived(line);  // may find a station error
    if (GetReplyLineCount() != 1)
        return;
    if (!m_errorReply && GetParser()) {
        const int64_t now = m_clock();
        CTamrelLine reply(GetParser(), GetReplyLineCount(), line);
        reply.StripPrompt();
        const std::optional<double> value = ScanReplyValue(reply.GetText());
        DeliverValue(now, value.value_or(0.0), value ? ValueStatus::Good : ValueStatus::NoNumber);
    }
    // A reply that only the user's abort would end is complete with its first line.
    if (m_requestRunning && IsUserAbortEnd())
        Abort(false);
}

void CAcquisitionServer::OnErrorReply(CTamrelLine&) {
    m_errorReply = true;
    DeliverValue(m_clock(), 0.0, ValueStatus::StationError);
}

void CAcquisitionServer::OnTransferError(TransactionResult code) {
    CTamrelTransaction::OnTransferError(code);
    DeliverValue(m_clock(), 0.0, ValueStatus::CommError);
}

void CAcquisitionServer::OnStatementDone(bool success) {
    CTransactionClient::OnStatementDone(success);
    // A request that ended without a single reply line still answers, so
    // that its interval counts.
    DeliverValue(m_clock(), 0.0, ValueStatus::CommError);
    m_requestRunning = false;
    Stop();
}

bool CAcquisitionServer::DeliverValue(int64_t time, double value, int32_t status) {
    if (!m_current || m_delivered)
        return false;
    const auto listed = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                                     [this](const auto& s) { return s.get() == m_current; });
    if (listed == m_subscriptions.end())
        return false;
    m_delivered = true;
    return m_current->Deliver(time, value, status);
}

bool CAcquisitionServer::IsUserAbortEnd() const {
    const CTransactionServer* server = GetTransactionServer();
    const CCommunicationServer* comm = server ? server->GetServer() : nullptr;
    const CFlowControlSettings* flow = comm ? comm->GetFlowControlSettings() : nullptr;
    return flow && flow->GetEndBlockDetection() == EndBlockDetection::UserAbort;
}
