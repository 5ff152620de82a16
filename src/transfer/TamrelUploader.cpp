/*
 * Turns the replies to upload statements into lines at the end of the target's document and keeps
 * the progress display in step. Start hands the statement list to the base class, and the
 * overridden hooks then handle each statement, listed line, failure and the end. Errors go to the
 * target's list, and their count is held against a limit shared by the whole class. The target and
 * the progress display may both be null, so the hooks test them before use.
 */
#include "transfer/TamrelUploader.h"

#include "comm/PartnerDevice.h"
#include "lang/TamrelFileContent.h"
#include "platform/os/UserName.h"
#include "platform/strings/StringTable.h"
#include "transfer/TransferError.h"
#include "transfer/TransferTarget.h"
#include "transfer/UploadVariants.h"

QM_IMPLEMENT_CLASS(CTamrelUploader, CUploadTransaction, true, 0)

namespace {

namespace textid {
constexpr int UploadHeader = 1216;
constexpr int TransferModeFailed = 9030;
}  // namespace textid

constexpr const char* kStatementPrefix = ";> ";
constexpr const char* kReplyPrefix = ";< ";

}  // namespace

CErrorLimit CTamrelUploader::s_errorLimit{"Upload", CTamrelUploader::kDefaultErrorLimit};

CTamrelUploader::CTamrelUploader(CTransactionServer* server, const CTamrelParser* parser,
                                 CTerminalDisplay* echoTerminal, CUploadTarget* target)
    : CUploadTransaction(server, parser, echoTerminal), m_target(target) {}

CTamrelUploader::~CTamrelUploader() {
    // Leaving quietly: nobody is told of an upload that ends with its owner.
    m_target = nullptr;
    // Done while the overrides of this class are still in place; from the base destructor, virtual
    // calls would no longer reach them.
    Unregister();
    if (m_progress)
        std::exchange(m_progress, nullptr)->Discard();
}

int CTamrelUploader::GetErrorLimit() { return s_errorLimit.Get(); }

void CTamrelUploader::LoadErrorLimit(const ini::AppProfile& profile) { s_errorLimit.Load(profile); }

void CTamrelUploader::SaveErrorLimit(ini::AppProfile& profile, int limit) { s_errorLimit.Save(profile, limit); }

bool CTamrelUploader::Start(const CUploadStatements* statements, bool showProgress) {
    if (!Begin(statements))
        return false;
    // The display is created only once Begin has accepted the upload, so a refused start leaves
    // none behind. One that does not open is discarded, and the upload runs on without it.
    if (showProgress && m_target) {
        m_progress = m_target->CreateUploadProgress(*this);
        if (m_progress && !m_progress->Open())
            std::exchange(m_progress, nullptr)->Discard();
    }
    return true;
}

bool CTamrelUploader::OnUploadStarted() {
    m_headerWritten = false;
    m_linesUploaded = 0;
    if (!m_target)
        return false;
    if (m_progress)
        m_progress->SetErrors(0);
    return true;
}

CTamrelBlock* CTamrelUploader::Append(const std::string& text) { return m_target ? m_target->AppendLine(text) : nullptr; }

void CTamrelUploader::OnUploadStatement(const CUploadStatement& statement) {
    if (statement.IsComment()) {
        // The header waits for the first comment statement, so an upload of program text alone
        // gets none.
        if (!m_headerWritten) {
            const std::string user = os::userName();
            const CPartnerDevice* partner = GetPartner();
            const std::string header = strings::format(textid::UploadHeader, partner ? partner->GetName() : "",
                                                       user.empty() ? "???" : user);
            // One document line per line of the header.
            for (size_t start = 0;;) {
                // For "A\r\nB" the first pass finds 1, appends "A" and moves start to 3; the
                // second finds no break, appends "B" and leaves the loop.
                const size_t end = header.find("\r\n", start);
                Append(header.substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (end == std::string::npos)
                    break;
                start = end + 2;
            }
            m_headerWritten = true;
        }
        Append(std::string());
        Append(kStatementPrefix + statement.GetStatement());
    }
    if (m_progress)
        m_progress->SetStatement(statement.GetStatement());
}

void CTamrelUploader::OnListedLine(const std::string& line, bool errorReply) {
    // Leaving before the counter keeps error replies out of both the document and m_linesUploaded.
    if (errorReply)
        return;
    ++m_linesUploaded;
    const CUploadStatement* statement = GetCurrentUploadStatement();
    // The + binds tighter than the ?:, so the prefix goes only to replies of comment statements;
    // program text is appended unchanged.
    const CTamrelBlock* block = Append(statement && statement->IsComment() ? kReplyPrefix + line : line);
    if (m_progress) {
        m_progress->SetLines(m_linesUploaded);
        if (block && block->IsValid())
            m_progress->SetBlock(block->GetBeginLineText());
    }
}

CTamrelBlock CTamrelUploader::LastBlock() const {
    // Replies are appended at the end of the text, so the last block stands for the place where an
    // error occurred.
    const CTamrelBlock* last = m_target ? m_target->GetFileContent().GetLastBlock() : nullptr;
    return last ? *last : CTamrelBlock();
}

// Takes over the error in every case: the target's list keeps it, or it is deleted here when there
// is no target or the list refuses it.
void CTamrelUploader::AddError(CTransferError* error) {
    if (!m_target) {
        delete error;
        return;
    }
    if (!m_target->AddTransferError(error))
        delete error;
    if (m_progress)
        m_progress->SetErrors(m_target->GetTransferErrors().GetCount());
}

// Reaching the limit is enough: with a limit of 20, a count of 20 aborts and 19 does not.
bool CTamrelUploader::LimitReached() const { return GetErrorCount() >= s_errorLimit.Get(); }

void CTamrelUploader::OnStationError(CTamrelLine& errorLine) {
    AddError(new CTamrelTransferError(TransferErrorKind::Upload,
                                      new CTamrelErrorContext(LastBlock(), GetCurrentStatement(), errorLine)));
    if (LimitReached())
        RequestAbort();
}

void CTamrelUploader::OnFailedStatement(TransactionResult code) {
    AddError(new CCommTransferError(TransferErrorKind::Upload, new CTamrelContext(LastBlock(), GetCurrentStatement()),
                                    code));
    // An aborted statement is listed as an error too, but must not start another abort. The
    // statement has already failed here, hence AbortAfterFailure where OnStationError uses
    // RequestAbort.
    if (code != TransactionResult::Aborted && LimitReached())
        AbortAfterFailure();
}

void CTamrelUploader::OnTransferModeFailed() {
    if (m_target)
        m_target->ShowMessage(strings::get(textid::TransferModeFailed));
}

void CTamrelUploader::OnFinished() {
    if (m_target)
        m_target->OnUploadFinished();
    // The pointer is given up before the summary is shown, because the display disposes of itself
    // afterwards and the destructor must not discard it again.
    if (CUploadProgress* progress = std::exchange(m_progress, nullptr))
        progress->ShowSummary();
}
