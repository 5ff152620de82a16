/*
 * Sends document parts to the partner as a state machine driven by the transaction's callbacks.
 * Start resets the run and registers; sending begins in OnStarted. SetState enters a phase and
 * prepares its first statement, and OnStatementDone then prepares the next one or moves to the
 * following phase. m_statement holds the statement in hand, which the error callbacks use to
 * record where an error arose. The normal and aborted ends of a started run pass through Finish,
 * which releases the run's pointers and informs the target.
 */
#include "transfer/TamrelDownloader.h"

#include "comm/PartnerDevice.h"
#include "config/StringUtil.h"
#include "lang/TamrelFileContent.h"
#include "platform/strings/StringTable.h"
#include "transfer/DownloadParts.h"
#include "transfer/TransferError.h"
#include "transfer/TransferTarget.h"

QM_IMPLEMENT_CLASS(CTamrelDownloader, CTamrelTransaction, true, 0)

namespace {

constexpr int kTransferModeFailed = 9030;

// Lines of these categories, and lines without a category, are never sent.
bool isSent(const CTamrelLine& line) {
    return line.GetCategory() && !line.HasCategory(ReservedCategoryId::Prompt) &&
           !line.HasCategory(ReservedCategoryId::NotSent) && !line.HasCategory(ReservedCategoryId::StationError);
}

}  // namespace

CErrorLimit CTamrelDownloader::s_errorLimit{"Download", CTamrelDownloader::kDefaultErrorLimit};

CTamrelDownloader::CTamrelDownloader(CTransactionServer* server, const CTamrelParser* parser,
                                     CTerminalDisplay* echoTerminal, CDownloadTarget* target)
    : CTamrelTransaction(server, parser, echoTerminal), m_target(target) {}

CTamrelDownloader::~CTamrelDownloader() {
    // Leaving quietly: nobody is told of a download that ends with its owner.
    m_target = nullptr;
    Unregister();
    // Discarded without the summary that Finish would show; the pointer is cleared before the
    // call.
    if (m_progress)
        std::exchange(m_progress, nullptr)->Discard();
}

int CTamrelDownloader::GetErrorLimit() { return s_errorLimit.Get(); }

void CTamrelDownloader::LoadErrorLimit(const ini::AppProfile& profile) { s_errorLimit.Load(profile); }

void CTamrelDownloader::SaveErrorLimit(ini::AppProfile& profile, int limit) { s_errorLimit.Save(profile, limit); }

// Refuses while a port is held or the transaction is registered, so a running download keeps its
// parts and counters. The parts are read until Finish, so they must outlive the run.
bool CTamrelDownloader::Start(CDownloadParts* parts, bool withPrePost, bool showProgress) {
    CPartnerDevice* partner = GetCurrentPartner();
    if (HasPort() || IsRegistered() || !parts || parts->GetCount() == 0 || !partner)
        return false;
    m_parts = parts;
    m_partner = partner;
    m_withPrePost = withPrePost;
    ForgetAbortRequest();
    m_linesDone = 0;
    m_errorCount = 0;
    // -1 stands for a figure not known, as in ParseFreeMemory.
    m_freeMemoryBefore = -1;
    m_freeMemoryAfter = -1;
    m_statement = CTamrelLine();
    m_state = DownloadState::Idle;
    // The fields above are set before registering, so that OnStarted finds the parts and partner
    // of this run.
    if (!Register()) {
        m_parts = nullptr;
        m_partner = nullptr;
        return false;
    }
    // The progress display is optional: when none is made or it fails to open, the download runs
    // on without it, which is why m_progress is tested before each use.
    if (showProgress && m_target) {
        m_progress = m_target->CreateDownloadProgress(*this);
        if (m_progress && !m_progress->Open())
            std::exchange(m_progress, nullptr)->Discard();
    }
    return true;
}

// Only asks for the abort; OnStatementDone takes it up through TakeAbort and chooses the phase
// that follows.
bool CTamrelDownloader::RequestAbort() {
    if (!IsRunning() || m_state == DownloadState::Finish)
        return false;
    AbortStatement(false);
    return true;
}

void CTamrelDownloader::OnStarted() {
    CTamrelTransaction::OnStarted();
    m_state = DownloadState::Idle;
    if (!m_target || !m_parts || m_parts->GetCount() == 0) {
        SetState(static_cast<int>(DownloadState::Finish));
        return;
    }
    if (m_progress) {
        m_progress->SetTotalLines(m_parts->GetTotalLineCount());
        // Shows the target's whole error list, which can hold more than this run's m_errorCount.
        m_progress->SetErrors(m_target->GetTransferErrors().GetCount());
    }
    SetState(static_cast<int>(DownloadState::TransferMode));
}

// Enters a phase and does its entry work. A phase with nothing to send passes on to the next by
// calling SetState again, so one call can run through several phases up to Finish. The state + 1
// steps make the order of the enum values the order of the phases.
bool CTamrelDownloader::SetState(int state) {
    if (state < 0 || state > static_cast<int>(DownloadState::Finish))
        return false;
    m_state = static_cast<DownloadState>(state);
    switch (m_state) {
    case DownloadState::Idle: break;
    case DownloadState::TransferMode:
        // Without the pre and post statements the transfer mode and the first free memory query
        // are skipped too.
        if (!m_withPrePost)
            return SetState(static_cast<int>(DownloadState::DocumentLines));
        // The result needs no test, because PrepareStatement accepts every statement outside
        // DocumentLines.
        FirstStatement(state);
        SendCurrent();
        break;
    case DownloadState::FreeMemoryBefore:
    case DownloadState::FreeMemoryAfter:
        FirstStatement(state);
        SendCurrent();
        break;
    case DownloadState::PreDownload:
    case DownloadState::DocumentLines:
        if (FirstStatement(state))
            SendCurrent();
        else
            SetState(state + 1);
        break;
    case DownloadState::PostDownload:
        if (!m_withPrePost)
            return SetState(static_cast<int>(DownloadState::Finish));
        if (FirstStatement(state))
            SendCurrent();
        else
            SetState(state + 1);
        break;
    case DownloadState::Finish: Finish(); break;
    }
    return true;
}

// Unregisters first, then drops the run's pointers, and only then calls out to the target and the
// progress display. m_state stays at Finish until the last line, so a RequestAbort made from those
// calls is refused.
void CTamrelDownloader::Finish() {
    Unregister();
    m_parts = nullptr;
    m_partner = nullptr;
    ForgetAbortRequest();
    if (m_target)
        m_target->OnDownloadFinished();
    if (CDownloadProgress* progress = std::exchange(m_progress, nullptr))
        progress->ShowSummary();
    m_state = DownloadState::Idle;
}

void CTamrelDownloader::SendCurrent() { SendStatement(m_statement.GetText()); }

// Prepares the first statement of a phase in m_statement without sending it; false means the phase
// has nothing to send.
bool CTamrelDownloader::FirstStatement(int state) {
    m_statementIndex = 0;
    switch (static_cast<DownloadState>(state)) {
    case DownloadState::TransferMode:
        // The phase opens with an empty statement. OnLineReceived reports whether the first reply
        // line is a prompt, and m_transferMode supplies the statements after that.
        m_transferMode.Begin();
        return PrepareStatement(state, std::string(), 0);
    case DownloadState::FreeMemoryBefore:
    case DownloadState::FreeMemoryAfter:
        return PrepareStatement(state, m_partner ? m_partner->GetFreeMemoryStatement() : std::string(), 0);
    case DownloadState::PreDownload:
    case DownloadState::PostDownload: {
        if (!m_partner)
            return false;
        const auto& list = state == static_cast<int>(DownloadState::PreDownload)
                               ? m_partner->GetPreDownloadStatements()
                               : m_partner->GetPostDownloadStatements();
        return !list.empty() && PrepareStatement(state, list.front(), 0);
    }
    case DownloadState::DocumentLines: {
        m_partIndex = 0;
        const CDownloadPart* part = m_parts ? m_parts->GetAt(0) : nullptr;
        return part && part->IsValid() && PrepareDocumentLine(part->GetFirstLine());
    }
    default: return false;
    }
}

// Moves on within the phase; false means it is used up. The free memory phases have no case here,
// as each consists of a single statement.
bool CTamrelDownloader::NextStatement(int state) {
    switch (static_cast<DownloadState>(state)) {
    case DownloadState::TransferMode: {
        std::string statement;
        return m_transferMode.Next(m_partner, statement) &&
               PrepareStatement(state, statement, m_transferMode.GetIndex());
    }
    case DownloadState::PreDownload:
    case DownloadState::PostDownload: {
        const auto& list = state == static_cast<int>(DownloadState::PreDownload)
                               ? m_partner->GetPreDownloadStatements()
                               : m_partner->GetPostDownloadStatements();
        ++m_statementIndex;
        return static_cast<size_t>(m_statementIndex) < list.size() &&
               PrepareStatement(state, list[static_cast<size_t>(m_statementIndex)], m_statementIndex);
    }
    case DownloadState::DocumentLines: {
        // m_statementIndex is the document line last prepared, so the walk goes on from there,
        // past any lines that were skipped.
        const int next = NextPartLine(m_statementIndex);
        return next >= 0 && PrepareDocumentLine(next);
    }
    default: return false;
    }
}

int CTamrelDownloader::NextPartLine(int index) {
    const CDownloadPart* part = m_parts ? m_parts->GetAt(m_partIndex) : nullptr;
    if (!part || !part->IsValid())
        return -1;
    if (index < part->GetLastLine())
        return index + 1;
    part = m_parts->GetAt(++m_partIndex);
    return part && part->IsValid() ? part->GetFirstLine() : -1;
}

// Tries lines from index onwards until one is to be sent, so unsent lines cost no transaction.
bool CTamrelDownloader::PrepareDocumentLine(int index) {
    for (; index >= 0; index = NextPartLine(index)) {
        // GetLine works on a copy: a negative value in it afterwards marks the end of the text,
        // while index stays intact for the walk.
        int at = index;
        const std::string text = m_target ? m_target->GetLine(at) : std::string();
        if (at < 0)
            return false;  // the end of the text
        m_statementIndex = index;
        if (PrepareStatement(static_cast<int>(DownloadState::DocumentLines), text, index))
            return true;
    }
    return false;
}

// Outside DocumentLines the text is only trimmed and accepted. A document line is also counted and
// classified, and false tells PrepareDocumentLine to try the next one.
bool CTamrelDownloader::PrepareStatement(int state, const std::string& text, int index) {
    std::string trimmed = text;
    TrimLine(trimmed);
    m_statement = CTamrelLine(GetParser(), index, trimmed);
    if (state != static_cast<int>(DownloadState::DocumentLines))
        return true;
    const CTamrelBlock* block = m_target ? m_target->GetFileContent().FindBlockAt(index) : nullptr;
    // Counted before the line is judged, to match GetTotalLineCount: 10 lines of which 3 are not
    // sent still count up to 10.
    ++m_linesDone;
    if (m_progress) {
        m_progress->SetLines(m_linesDone);
        if (block)
            m_progress->SetBlock(block->GetBeginLineText());
    }
    // Must come before isSent, which reads the category set here.
    m_statement.Classify(block);
    return isSent(m_statement);
}

void CTamrelDownloader::OnLineReceived(const std::string& line) {
    CTamrelTransaction::OnLineReceived(line);
    switch (m_state) {
    case DownloadState::TransferMode:
        if (GetReplyLineCount() == 1)
            m_transferMode.OnFirstReplyLine(IsPromptLine(line));
        break;
    case DownloadState::FreeMemoryBefore:
        // Only the first reply line carries the figure; further lines leave it unchanged.
        if (GetReplyLineCount() == 1)
            m_freeMemoryBefore = ParseFreeMemory(line);
        if (m_progress)
            m_progress->SetFreeMemoryBefore(m_freeMemoryBefore);
        break;
    case DownloadState::FreeMemoryAfter:
        if (GetReplyLineCount() == 1)
            m_freeMemoryAfter = ParseFreeMemory(line);
        if (m_progress)
            m_progress->SetFreeMemoryAfter(m_freeMemoryAfter);
        break;
    default: break;
    }
}

int32_t CTamrelDownloader::ParseFreeMemory(const std::string& line) const {
    CTamrelLine reply;
    // An unclassified reply or a station error gives -1, while other text that does not start with
    // a digit gives 0: "512" yields 512, "-5" yields 0.
    if (!ClassifyReply(line, reply) || reply.HasCategory(ReservedCategoryId::StationError))
        return -1;
    const std::string text = reply.GetTrimmedText();
    // Digits only: no sign, no blanks before them.
    return !text.empty() && text[0] >= '0' && text[0] <= '9' ? StringToLong(text) : 0;
}

// Decides what follows a statement. The order of the tests matters: a pending abort comes first,
// then the error limit, and only then the next statement, so no further line goes out once either
// of them applies.
void CTamrelDownloader::OnStatementDone(bool success) {
    // Finish also leaves the state at Idle, but unregistered, so a late call does not finish the
    // run twice.
    if (m_state == DownloadState::Idle) {
        // Aborted before the server had the port.
        if (IsRegistered())
            SetState(static_cast<int>(DownloadState::Finish));
        return;
    }
    const int state = static_cast<int>(m_state);
    if (TakeAbort(success)) {
        // The pre-download statements may already have taken effect in these two phases, so the
        // post-download statements still run; SetState skips them when they were not asked for.
        const bool tidyUp = m_state == DownloadState::PreDownload || m_state == DownloadState::DocumentLines;
        SetState(static_cast<int>(tidyUp ? DownloadState::PostDownload : DownloadState::Finish));
        return;
    }
    // With a limit of 3, the third error stops the download once its line is done.
    if (m_state == DownloadState::DocumentLines && m_errorCount >= s_errorLimit.Get()) {
        RequestAbort();
        return;
    }
    if (NextStatement(state)) {
        SendCurrent();
        return;
    }
    if (m_state == DownloadState::TransferMode) {
        // The phase has run out of statements; unless the mode was reached, the download ends
        // before any document line is sent.
        if (m_transferMode.IsReached()) {
            SetState(static_cast<int>(DownloadState::FreeMemoryBefore));
        } else {
            if (m_target)
                m_target->ShowMessage(strings::get(kTransferModeFailed));
            SetState(static_cast<int>(DownloadState::Finish));
        }
        return;
    }
    SetState(state + 1);
}

// Goes straight to Finish, since the post-download statements would need the connection.
void CTamrelDownloader::OnConnectionGone() { SetState(static_cast<int>(DownloadState::Finish)); }

// Returns a copy, so an error context does not hang on the target's block structure. Outside the
// document lines, or for a line in no block, the block is empty.
CTamrelBlock CTamrelDownloader::ContextBlock() const {
    if (m_state == DownloadState::DocumentLines && m_target)
        if (const CTamrelBlock* block = m_target->GetFileContent().FindBlockAt(m_statement.GetIndex()))
            return *block;
    return CTamrelBlock();
}

// Takes over the error: the target keeps it if AddTransferError accepts it, otherwise it is
// deleted here.
void CTamrelDownloader::AddError(CTransferError* error) {
    if (m_target) {
        if (!m_target->AddTransferError(error))
            delete error;
        if (m_progress)
            m_progress->SetErrors(m_target->GetTransferErrors().GetCount());
    } else {
        delete error;
    }
    // Refused errors count towards the limit too, and so do transfer errors from earlier phases,
    // because only Start resets the count.
    ++m_errorCount;
}

void CTamrelDownloader::OnTransferError(TransactionResult code) {
    CTamrelTransaction::OnTransferError(code);
    AddError(new CCommTransferError(TransferErrorKind::Download, new CTamrelContext(ContextBlock(), m_statement), code));
}

void CTamrelDownloader::OnErrorReply(CTamrelLine& errorLine) {
    // In the other phases an error reply is neither listed nor counted; ParseFreeMemory, for one,
    // turns it into -1.
    if (m_state != DownloadState::DocumentLines)
        return;
    AddError(new CTamrelTransferError(TransferErrorKind::Download,
                                      new CTamrelErrorContext(ContextBlock(), m_statement, errorLine)));
}
