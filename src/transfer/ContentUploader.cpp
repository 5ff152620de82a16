/*
 * Runs the station's listing as a transaction behind a modal display. Start hands the listing
 * statements to the base class and waits in the display's Run, while the callbacks append lines to
 * the caller's target and pass news to the display. The callbacks share m_target and m_display
 * with Start and test them for null, because both are set only for part of a run.
 */
#include "transfer/ContentUploader.h"

#include "comm/PartnerDevice.h"
#include "lang/TamrelFileContent.h"
#include "platform/strings/StringTable.h"
#include "transfer/TransferTarget.h"

QM_IMPLEMENT_CLASS(CContentUploader, CUploadTransaction, true, 0)

namespace {

namespace textid {
constexpr int ListingFailed = 1218;
constexpr int FirstResult = 6110;
constexpr int TransferModeFailed = 9030;
}  // namespace textid

}  // namespace

CContentUploader::CContentUploader(CTransactionServer* server, const CTamrelParser* parser,
                                   CTerminalDisplay* echoTerminal, DisplayFactory makeDisplay)
    : CUploadTransaction(server, parser, echoTerminal), m_makeDisplay(std::move(makeDisplay)) {}

CContentUploader::~CContentUploader() {
    // Cleared before Unregister, so a callback raised by it finds no display.
    m_display = nullptr;
    Unregister();
}

bool CContentUploader::Start(CTamrelFileContent* target) {
    CPartnerDevice* partner = GetCurrentPartner();
    if (HasPort() || IsRegistered() || !partner || !target || !m_makeDisplay || !GetParser())
        return false;
    // Emptied before the variant is looked up: a partner without a listing variant still leaves
    // the target empty.
    target->RemoveAll();
    const CUploadVariants variants(partner);
    CUploadVariants::Position position = 0;
    const CUploadVariant* listing = variants.FindNext(position, UploadVariantKind::Listing);
    if (!listing)
        return false;
    // Kept in a member because Begin gets a pointer to it; OnFinished empties it.
    m_statements = listing->GetStatements();
    m_target = target;
    m_lines = 0;
    if (!Begin(&m_statements)) {
        m_target = nullptr;
        return false;
    }
    const std::unique_ptr<CContentListingDisplay> display = m_makeDisplay(*this, partner->GetName());
    m_display = display.get();
    const bool confirmed = display->Run();
    // Cleared while the display still exists, so a later callback meets null and not a destroyed
    // object.
    m_display = nullptr;
    m_target = nullptr;
    return confirmed && GetErrorCount() == 0;
}

void CContentUploader::PostMessage(const std::string& text) {
    if (m_display)
        m_display->PostMessage(text);
}

void CContentUploader::OnUploadStatement(const CUploadStatement& statement) {
    if (m_display)
        m_display->SetStatement(statement.GetStatement());
}

// Every line goes into the listing, a station error reply too; the running
// count keeps the order across several listing statements.
void CContentUploader::OnListedLine(const std::string& line, bool) {
    ++m_lines;
    const CTamrelBlock* block = m_target ? m_target->Append(*GetParser(), m_lines, line, nullptr) : nullptr;
    if (block && block->IsValid() && m_display)
        m_display->SetBlock(block->GetBeginLineText());
}

void CContentUploader::OnStationError(CTamrelLine& errorLine) {
    PostMessage(strings::format(textid::ListingFailed, errorLine.GetText()));
}

void CContentUploader::OnFailedStatement(TransactionResult code) {
    // An abort gives no message and needs no second abort.
    if (code == TransactionResult::Aborted)
        return;
    // The code is an offset into the result texts: a code of 3 would pick string 6113.
    PostMessage(strings::format(textid::ListingFailed, strings::get(textid::FirstResult + static_cast<int>(code))));
    AbortAfterFailure();
}

void CContentUploader::OnTransferModeFailed() { PostMessage(strings::get(textid::TransferModeFailed)); }

void CContentUploader::OnFinished() {
    m_statements.RemoveAll();
    // The pointer is cleared before the call, so a message posted from within Finish is dropped.
    if (CContentListingDisplay* display = std::exchange(m_display, nullptr))
        display->Finish(GetErrorCount() == 0);
}
