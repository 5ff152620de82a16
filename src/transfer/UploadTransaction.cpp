/*
 * Walks an upload through the states of UploadState, one statement at a time. Begin stores the
 * statements and the partner and registers; OnStarted enters transfer mode; from then on each
 * OnStatementDone either sends the next statement of the state or moves to another state. SetState
 * does the work of the state it enters and may pass straight on to the next one. FirstStatement
 * and NextStatement fill m_statement, which SendCurrent then sends, so a statement has to be
 * prepared before it is sent. The paths out of a started upload lead to Finish, which unregisters
 * before the derived class hears of the end.
 */
#include "transfer/UploadTransaction.h"

#include "comm/PartnerDevice.h"
#include "comm/TransactionServer.h"
#include "transfer/UploadVariants.h"

QM_IMPLEMENT_CLASS(CUploadTransaction, CTamrelTransaction, false, 0)

bool CUploadTransaction::Begin(const CUploadStatements* statements) {
    CPartnerDevice* partner = GetCurrentPartner();
    if (HasPort() || IsRegistered() || !statements || statements->GetCount() == 0 || !partner)
        return false;
    // The run's fields are set before Register, so a callback that follows finds them in place. If
    // registering is refused, the two pointers are taken back.
    m_statements = statements;
    m_partner = partner;
    m_currentUpload = nullptr;
    m_statement = CTamrelLine();
    m_errorCount = 0;
    m_stopReportDue = false;
    m_state = UploadState::Idle;
    ForgetAbortRequest();
    if (Register())
        return true;
    m_statements = nullptr;
    m_partner = nullptr;
    return false;
}

bool CUploadTransaction::RequestAbort() {
    // The state stays Finish while OnFinished runs, so an abort asked for from there is refused.
    if (!IsRunning() || m_state == UploadState::Finish)
        return false;
    AbortStatement(true);
    return true;
}

void CUploadTransaction::AbortAfterFailure() {
    // A statement that failed outright reports its end next; only a drain
    // would wait for silence first.
    const CTransactionServer* server = GetTransactionServer();
    if (server && server->GetState() == TransactionState::Draining)
        AbortStatement(true);
    else
        NoteAbortRequest();
}

void CUploadTransaction::OnStarted() {
    CTamrelTransaction::OnStarted();
    m_state = UploadState::Idle;
    // Even an upload refused by OnUploadStarted goes through Finish, so OnFinished is called for
    // it too.
    if (!m_statements || m_statements->GetCount() == 0 || !OnUploadStarted())
        SetState(static_cast<int>(UploadState::Finish));
    else
        SetState(static_cast<int>(UploadState::TransferMode));
}

// Entering a state can enter others by nested calls, so m_state may differ from the argument on
// return. SetState(2) goes on to 3 and sends the first entry; SetState(5) comes back with the
// state at Idle.
bool CUploadTransaction::SetState(int state) {
    if (state < 0 || state > static_cast<int>(UploadState::Finish))
        return false;
    m_state = static_cast<UploadState>(state);
    switch (m_state) {
    case UploadState::Idle: break;
    case UploadState::TransferMode:
        FirstStatement(state);
        SendCurrent();
        break;
    case UploadState::NoStatement: SetState(static_cast<int>(UploadState::Statements)); break;
    case UploadState::Statements:
        if (FirstStatement(state))
            SendCurrent();
        else
            SetState(static_cast<int>(UploadState::StopReport));
        break;
    case UploadState::StopReport:
        m_currentUpload = nullptr;
        // The flag is cleared as it is read, so one abort sends the StopReport statement at most
        // once. Without the flag, or when the partner has no such statement, the upload finishes
        // here.
        if (std::exchange(m_stopReportDue, false) && FirstStatement(state))
            SendCurrent();
        else
            SetState(static_cast<int>(UploadState::Finish));
        break;
    case UploadState::Finish: Finish(); break;
    }
    return true;
}

// The port and the pointers are given up before OnFinished, while the error count stays readable
// until the next Begin. OnFinished must not destroy this object, because m_state is still written
// afterwards.
void CUploadTransaction::Finish() {
    Unregister();
    m_statements = nullptr;
    m_currentUpload = nullptr;
    m_partner = nullptr;
    m_stopReportDue = false;
    ForgetAbortRequest();
    OnFinished();
    m_state = UploadState::Idle;
}

void CUploadTransaction::SendCurrent() { SendStatement(m_statement.GetText()); }

bool CUploadTransaction::FirstStatement(int state) {
    m_statementIndex = 0;
    switch (static_cast<UploadState>(state)) {
    case UploadState::TransferMode:
        m_transferMode.Begin();
        return PrepareStatement(state, std::string(), 0);
    case UploadState::Statements: return PrepareUploadStatement(0);
    case UploadState::StopReport: {
        const std::string stopReport = m_partner ? m_partner->GetStopReportStatement() : std::string();
        return !stopReport.empty() && PrepareStatement(state, stopReport, 0);
    }
    default: return false;
    }
}

bool CUploadTransaction::NextStatement(int state) {
    switch (static_cast<UploadState>(state)) {
    case UploadState::TransferMode: {
        std::string statement;
        return m_transferMode.Next(m_partner, statement) &&
               PrepareStatement(state, statement, m_transferMode.GetIndex());
    }
    case UploadState::Statements: return PrepareUploadStatement(m_statementIndex + 1);
    default: return false;
    }
}

// A missing or invalid entry ends the list.
bool CUploadTransaction::PrepareUploadStatement(int index) {
    const CUploadStatement* entry = m_statements ? m_statements->GetAt(index) : nullptr;
    if (!entry || !entry->IsValid())
        return false;
    m_statementIndex = index;
    // Set before PrepareStatement, which passes this entry to OnUploadStatement. A refused index
    // leaves the entry and m_statementIndex as they were.
    m_currentUpload = entry;
    return PrepareStatement(static_cast<int>(UploadState::Statements), entry->GetStatement(), index);
}

bool CUploadTransaction::PrepareStatement(int state, const std::string& text, int index) {
    std::string trimmed = text;
    TrimLine(trimmed);
    // The hook runs before m_statement is replaced, so GetCurrentStatement still returns the
    // previous statement inside it.
    if (state == static_cast<int>(UploadState::Statements) && m_currentUpload)
        OnUploadStatement(*m_currentUpload);
    // A statement of blanks only goes out as a bare carriage return.
    m_statement = CTamrelLine(GetParser(), index, trimmed);
    return true;
}

void CUploadTransaction::OnLineReceived(const std::string& line) {
    // Cleared before the base call and read after it, because OnErrorReply sets it when the line
    // is an error reply.
    m_lineWasErrorReply = false;
    CTamrelTransaction::OnLineReceived(line);
    switch (m_state) {
    case UploadState::TransferMode:
        if (GetReplyLineCount() == 1)
            m_transferMode.OnFirstReplyLine(IsPromptLine(line));
        break;
    case UploadState::Statements: OnListedLine(line, m_lineWasErrorReply); break;
    default: break;
    }
}

void CUploadTransaction::OnErrorReply(CTamrelLine& errorLine) {
    if (m_state != UploadState::Statements)
        return;
    m_lineWasErrorReply = true;
    ++m_errorCount;
    OnStationError(errorLine);
}

void CUploadTransaction::OnTransferError(TransactionResult code) {
    CTamrelTransaction::OnTransferError(code);
    ++m_errorCount;
    OnFailedStatement(code);
}

// The success flag matters only to TakeAbort: without an abort, a failed statement is followed by
// the next one. With two entries, index 0 leads to 1, and after 1 GetAt(2) is null, so the upload
// finishes.
void CUploadTransaction::OnStatementDone(bool success) {
    if (m_state == UploadState::Idle) {
        // Aborted before the server had the port.
        if (IsRegistered())
            SetState(static_cast<int>(UploadState::Finish));
        return;
    }
    const int state = static_cast<int>(m_state);
    if (TakeAbort(success)) {
        // Read before SetState changes m_state. An abort in transfer mode or during the StopReport
        // statement itself goes straight to Finish.
        m_stopReportDue = m_state == UploadState::Statements;
        SetState(static_cast<int>(m_stopReportDue ? UploadState::StopReport : UploadState::Finish));
        return;
    }
    if (NextStatement(state)) {
        SendCurrent();
        return;
    }
    if (m_state == UploadState::TransferMode && m_transferMode.IsReached()) {
        SetState(static_cast<int>(UploadState::NoStatement));
        return;
    }
    if (m_state == UploadState::TransferMode)
        OnTransferModeFailed();
    // The statements and the StopReport end in the finish.
    SetState(static_cast<int>(UploadState::Finish));
}

void CUploadTransaction::OnConnectionGone() { SetState(static_cast<int>(UploadState::Finish)); }
