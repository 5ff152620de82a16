#include "transfer/TamrelTransaction.h"

#include "comm/CommunicationServer.h"
#include "comm/TerminalDisplay.h"
#include "comm/TransactionServer.h"
#include "lang/TamrelLine.h"

QM_IMPLEMENT_CLASS(CTamrelTransaction, CTransactionClient, true, 0)

CTamrelTransaction::CTamrelTransaction(CTransactionServer* server, const CTamrelParser* parser,
                                       CTerminalDisplay* echoTerminal)
    : CTransactionClient(server), m_parser(parser), m_echoTerminal(echoTerminal) {}

// Leaves the server while this is still a whole transaction.
CTamrelTransaction::~CTamrelTransaction() { Unregister(); }

void CTamrelTransaction::TrimLine(std::string& text) {
    constexpr const char* kBlanks = " \t\n\r";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(kBlanks) + 1);
    text.erase(0, first);
}

bool CTamrelTransaction::IsPromptLine(const std::string& line) const {
    if (!m_parser)
        return false;
    CTamrelLine classified(m_parser, GetReplyLineCount(), line);
    if (!classified.Classify(nullptr))
        return false;
    return classified.HasPrompt() || classified.HasCategory(ReservedCategoryId::Prompt);
}

bool CTamrelTransaction::ClassifyReply(const std::string& line, CTamrelLine& classified) const {
    if (!m_parser)
        return false;
    classified = CTamrelLine(m_parser, GetReplyLineCount(), line);
    if (!classified.Classify(nullptr))
        return false;
    if (classified.HasPrompt()) {
        classified.StripPrompt();
        classified.SetSyntax(nullptr);
        return classified.Classify(nullptr);
    }
    return true;
}

void CTamrelTransaction::CheckErrorReply(const std::string& line) {
    CTamrelLine classified;
    if (ClassifyReply(line, classified) && classified.HasCategory(ReservedCategoryId::StationError))
        OnErrorReply(classified);
}

void CTamrelTransaction::OnErrorReply(CTamrelLine&) {}

void CTamrelTransaction::OnCharReceived(char c) {
    CTransactionClient::OnCharReceived(c);
    if (m_echoTerminal)
        m_echoTerminal->Display(std::string(1, c));
}

void CTamrelTransaction::OnStopped() {}

void CTamrelTransaction::OnLineReceived(const std::string& line) {
    CTransactionClient::OnLineReceived(line);
    if (GetReplyLineCount() == 1)
        CheckErrorReply(line);
}

void CTamrelTransaction::OnStatementDone(bool success) {
    CTransactionClient::OnStatementDone(success);
    Unregister();
}

bool CTamrelTransaction::SendStatement(const std::string& line) {
    const bool connected = IsConnected();
    if (connected && SendLine(line))
        return true;
    m_refusalPending = true;
    // The last bytes of an aborted statement may still be going out: the
    // line follows them.
    if (connected && IsTransmitPending()) {
        Defer([this, line] {
            m_refusalPending = false;
            SendStatement(line);
        });
        return true;
    }
    m_refusedWithoutConnection = !connected;
    Defer([this] {
        m_refusalPending = false;
        OnTransferError(TransactionResult::SendError);
        OnSendRefused();
    });
    return false;
}

void CTamrelTransaction::OnSendRefused() {
    if (WasRefusedWithoutConnection() || !IsConnected())
        OnConnectionGone();
    else
        OnStatementDone(false);
}

void CTamrelTransaction::OnConnectionGone() { OnStatementDone(false); }

void CTamrelTransaction::AbortStatement(bool immediately) {
    NoteAbortRequest();
    if (!m_refusalPending)
        Abort(immediately);
}

bool CTamrelTransaction::TakeAbort(bool success) {
    return std::exchange(m_abortRequested, false) || (!success && GetLastResult() == TransactionResult::Aborted);
}

bool CTamrelTransaction::IsTransmitPending() const {
    const CTransactionServer* server = GetTransactionServer();
    const CCommunicationServer* comm = server ? server->GetServer() : nullptr;
    return comm && comm->IsTransmitPending();
}

bool CTamrelTransaction::IsConnected() const {
    const CTransactionServer* server = GetTransactionServer();
    const CCommunicationServer* comm = server ? server->GetServer() : nullptr;
    return comm && comm->HasConnection();
}

void CTamrelTransaction::Defer(std::function<void()> call) {
    QMetaObject::invokeMethod(&m_continuations, std::move(call), Qt::QueuedConnection);
}
