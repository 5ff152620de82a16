/*
 * Ties an editor text to its block structure and to the downloads and uploads of that text. Edits
 * mark the structure outdated through SetModifiedFlag and BuildContent rebuilds it on demand, so
 * code that needs current blocks calls it first. A transfer command checks CanDownload or
 * CanUpload, fills m_parts or m_statements, then calls StartDownload or StartUpload, which lock
 * the editor; OnDownloadFinished or OnUploadFinished empties that list, clears the running flag
 * and unlocks. Uploaded lines arrive through AppendLine, wait in m_appendedText and reach the text
 * store in FlushAppendedText, which has to run before the text is read.
 */
#include "editor/TamrelDoc.h"

#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"
#include "editor/CommandIds.h"
#include "editor/TamrelDocServices.h"
#include "lang/TamrelCategory.h"
#include "lang/TamrelParser.h"
#include "lang/TamrelText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/MainFrame.h"
#include "textdoc/BasicTextViewer.h"
#include "transfer/ContentUploader.h"
#include "transfer/TamrelDownloader.h"
#include "transfer/TamrelUploader.h"
#include "transfer/ui/DownloadProgressDlg.h"
#include "transfer/ui/SelectBlocksDlg.h"
#include "transfer/ui/UploadDialogs.h"
#include "transfer/ui/UploadProgressDlg.h"
#include "transfer/ui/UploadingContentDlg.h"

QM_IMPLEMENT_CLASS(CTamrelDoc, CBasicTextDocument, true, 0)

namespace {

namespace textid {
constexpr int ErrorsWillBeRemoved = 1210;
constexpr int CannotCloseDuringTransfer = 1213;
constexpr int UploadAppends = 1215;
}  // namespace textid

// Appended lines go into the editor at most this often (ms): a fast station's
// lines then cost a few insertions and repaints, not one each.
constexpr int kAppendInterval = 50;

// What the upload command dialog shows first.
constexpr const char* kUploadCommandPreset = "list ";

// Null when no application runs or when its object does not implement the services; the
// constructor accepts that.
const CTamrelDocServices* applicationServices() {
    return dynamic_cast<const CTamrelDocServices*>(ui::CWinApp::instance());
}

// The lines of the document as the full build reads them.
class DocumentLines : public lang::LineSource {
public:
    // The line count is fixed here, so waiting appended lines must be in the store before this
    // object is made, and the text must not change during the build.
    explicit DocumentLines(const CBasicTextDocument& doc) : m_doc(doc), m_count(doc.GetLineCount()) {}
    int GetLineCount() const override { return m_count; }
    void GetLine(int index, std::string& text) const override { text = m_doc.GetLine(index); }

private:
    const CBasicTextDocument& m_doc;
    int m_count;
};

// The text up to its first blank (0x01 to 0x20).
std::string_view firstWord(std::string_view text) {
    size_t end = 0;
    while (end < text.size() && !lang::isBlank(text[end]))
        ++end;
    return text.substr(0, end);
}

bool isControllerPartner(const CPartnerDevice* partner) {
    return partner && partner->GetCategory() == PartnerCategory::Controller;
}

QWidget* mainWindow() {
    ui::CWinApp* app = ui::CWinApp::instance();
    return app ? app->GetMainWnd() : nullptr;
}

}  // namespace

CTamrelDoc::CTamrelDoc() : CTamrelDoc(applicationServices()) {}

// Without services the document still works as a text: the downloader and uploader get null
// pointers, and CanDownload and CanUpload stay false because they find no server.
CTamrelDoc::CTamrelDoc(const CTamrelDocServices* services) : m_services(services) {
    m_appendTimer.setSingleShot(true);
    m_appendTimer.setInterval(kAppendInterval);
    // The timer is a member, so this connection ends with the document and the captured pointer
    // cannot outlive it.
    QObject::connect(&m_appendTimer, &QTimer::timeout, [this] { FlushAppendedText(); });
    CCommunicationServer* server = services ? services->GetCommunicationServer() : nullptr;
    CTransactionServer* transfer = server ? server->GetTransferTransactionServer() : nullptr;
    CTerminalDisplay* terminal = services ? services->GetTerminalDisplay() : nullptr;
    m_parser = services ? services->GetTamrelParser() : nullptr;
    m_downloader = std::make_unique<CTamrelDownloader>(transfer, m_parser, terminal, this);
    m_uploader = std::make_unique<CTamrelUploader>(transfer, m_parser, terminal, this);
    RegisterCommands();
}

// Defined here because the header only forward-declares the downloader and uploader, and their
// unique_ptr members need the complete types to delete them.
CTamrelDoc::~CTamrelDoc() = default;

// ---- block structure ---------------------------------------------------------

bool CTamrelDoc::BuildContent(bool updateViews) {
    // Waiting lines go in before the validity check, so that a build reads them and a true result
    // also means that the store holds the whole text.
    FlushAppendedText();
    if (m_contentValid)
        return true;
    ui::WaitCursor wait;
    // Without a parser nothing can be built. The blocks of an earlier build stay as they are,
    // still marked invalid.
    if (!m_parser)
        return false;
    m_content.RemoveAll();
    // Every block pointer taken before this point is dead now; a holder notices by comparing its
    // count with this one.
    ++m_contentGeneration;
    m_content.Build(*m_parser, DocumentLines(*this));
    m_contentValid = true;
    if (updateViews)
        UpdateAllViews(nullptr, static_cast<int>(TamrelDocHint::ContentBuilt));
    return true;
}

void CTamrelDoc::SetModifiedFlag(bool modified) {
    CBasicTextDocument::SetModifiedFlag(modified);
    // Asks the resulting state, not the argument: clearing the flag, as after a save, leaves a
    // valid structure valid because the text did not change.
    if (IsModified())
        m_contentValid = false;
}

CTamrelBlock* CTamrelDoc::AppendLine(const std::string& text) {
    if (!GetView())
        return nullptr;
    // The first waiting line fixes where the batch will land. With 3 lines in the store and a last
    // line "END", the batch starts with a break and this line gets index 3; if the last line is
    // empty, it fills that line and gets index 2. Later lines count on from there, which holds as
    // long as nobody else changes the store before the flush.
    if (m_appendedText.isEmpty()) {
        const textstore::TextStore& store = GetTextStore();
        const int lastLine = store.lineCount() - 1;
        // A last line without its break would swallow the new line.
        const bool breakFirst = !store.lineText(lastLine).empty();
        m_appendIndex = breakFirst ? lastLine + 1 : lastLine;
        if (breakFirst)
            m_appendedText = QStringLiteral("\n");
        // Started by the first line of a batch and not restarted by later ones, so a steady stream
        // of lines cannot postpone the flush.
        m_appendTimer.start();
    }
    const int index = m_appendIndex++;
    m_appendedText += ui::toQString(text) + QLatin1Char('\n');
    // This marks the structure invalid although the line is added to it just below. The extended
    // blocks serve until the next BuildContent, which reads everything again from the text.
    SetModifiedFlag(true);
    if (!m_parser)
        return nullptr;
    bool added = false;
    CTamrelBlock* block = m_content.Append(*m_parser, index, text, &added);
    // The hint goes out while the line's text may still be waiting, so a view that receives it can
    // use the block but may not find the text in the store yet.
    if (added && block)
        UpdateAllViews(nullptr, static_cast<int>(TamrelDocHint::BlockAdded), block);
    return block;
}

void CTamrelDoc::FlushAppendedText() {
    // Flushes are also called directly, ahead of the timer; stopping it keeps a leftover timeout
    // from cutting the next batch short.
    m_appendTimer.stop();
    if (m_appendedText.isEmpty())
        return;
    textstore::TextStore& store = GetTextStore();
    const int end = store.length();
    // The exchange empties the buffer before the store changes, so a flush reached again from
    // within this call finds nothing and cannot insert the lines twice.
    store.replaceWithoutUndo(end, end, std::exchange(m_appendedText, QString()));
}

bool CTamrelDoc::SelectBlock(const CTamrelBlock* block) {
    return block && SelectLines(block->GetBeginIndex(), block->GetEndIndex());
}

bool CTamrelDoc::SelectLine(const CTamrelLine* line) { return line && SelectLines(line->GetIndex(), line->GetIndex()); }

bool CTamrelDoc::SelectLines(int first, int last) {
    // Blocks made by AppendLine may name lines that are still waiting; their positions exist only
    // after the flush.
    FlushAppendedText();
    CBasicTextViewer* view = GetView();
    if (!view || first < 0 || last < first)
        return false;
    // From the start of the first line to the end of the last one's text.
    const textstore::TextStore& store = GetTextStore();
    // The length comes from the converted QString, so it counts UTF-16 units and not the bytes of
    // the stored text.
    const int end = store.positionOfLine(last) + static_cast<int>(ui::toQString(store.lineText(last)).size());
    view->setSelection(store.positionOfLine(first), end);
    view->ensureCursorVisible();
    view->scrollToLine(std::max(first - 3, 0));
    return true;
}

// ---- transfers ---------------------------------------------------------------

CPartnerDevice* CTamrelDoc::GetCurrentPartner() const {
    CCommunicationServer* server = m_services ? m_services->GetCommunicationServer() : nullptr;
    return server ? server->GetCurrentPartner() : nullptr;
}

// An upload writes into the text, hence the read-only test that CanDownload does without. The
// server is asked for anew on each call, so a change of partner or a transfer started elsewhere
// counts at once.
bool CTamrelDoc::CanUpload() const {
    CCommunicationServer* server = m_services ? m_services->GetCommunicationServer() : nullptr;
    return !m_downloadRunning && !m_uploadRunning && GetView() && server && !server->IsTransferActive() &&
           isControllerPartner(GetCurrentPartner()) && !IsReadOnly();
}

bool CTamrelDoc::CanDownload() const {
    CCommunicationServer* server = m_services ? m_services->GetCommunicationServer() : nullptr;
    return !m_downloadRunning && !m_uploadRunning && GetView() && server && !server->IsTransferActive() &&
           !m_downloader->IsRegistered() && isControllerPartner(GetCurrentPartner());
}

void CTamrelDoc::SetEditorLock(bool lock) {
    CBasicTextViewer* view = GetView();
    // The lock is a plain state and not a count: locking twice needs one unlock. A read-only
    // document refuses the unlock, so the end of a download does not make it editable.
    if (!view || view->isReadOnly() == lock || (!lock && IsReadOnly()))
        return;
    view->setReadOnly(lock);
    UpdateAllViews(nullptr, static_cast<int>(TamrelDocHint::EditorLock));
}

bool CTamrelDoc::IsEditorLocked() const { return !GetView() || GetView()->isReadOnly(); }

bool CTamrelDoc::StartDownload(bool withPrePost, bool showProgress) {
    // Locked before the build, so that the user cannot edit between building the structure and
    // sending from it. Each failing path below has to unlock again; on success the lock stays
    // until OnDownloadFinished.
    SetEditorLock(true);
    BuildContent(true);
    if (m_parts.GetCount() == 0) {
        SetEditorLock(false);
        return false;
    }
    RemoveDownloadErrorsInParts();
    m_downloadRunning = m_downloader->Start(&m_parts, withPrePost, showProgress);
    if (!m_downloadRunning)
        SetEditorLock(false);
    return m_downloadRunning;
}

void CTamrelDoc::RemoveDownloadErrorsInParts() {
    ui::WaitCursor wait;
    // Errors are gathered first and removed afterwards, because RemoveTransferError changes the
    // very list this loop walks.
    std::vector<CTransferError*> inParts;
    for (const auto& error : m_errors.GetErrors()) {
        // Relocating first matters, since the line numbers of the parts are current while those of
        // the error may be from before an edit. An error whose line is not found again is kept.
        if (error->GetKind() != TransferErrorKind::Download || !RelocateErrorContext(&error->GetContext()))
            continue;
        for (int i = 0; i < m_parts.GetCount(); ++i) {
            const CDownloadPart* part = m_parts.GetAt(i);
            if (error->GetContext().IsLineInRange(part->GetFirstLine(), part->GetLastLine())) {
                inParts.push_back(error.get());
                // Parts may overlap. Without this break an error inside two of them would be
                // gathered twice, and its pointer used again after the first removal had deleted
                // it.
                break;
            }
        }
    }
    for (CTransferError* error : inParts)
        RemoveTransferError(error);
}

void CTamrelDoc::OnDownloadFinished() {
    m_parts.RemoveAll();
    // Cleared before the unlock, whose hint may lead views to ask whether a download is running.
    m_downloadRunning = false;
    if (CBasicTextViewer* view = GetView()) {
        // Collapses the selection to its start, so that no selected text is left to be overwritten
        // by the first key typed after the unlock.
        const int start = view->selectionStart();
        view->setSelection(start, start);
    }
    SetEditorLock(false);
}

bool CTamrelDoc::DownloadBlock(const CTamrelBlock& block) {
    if (!CanDownload() || !block.IsValid())
        return false;
    m_parts.RemoveAll();
    m_parts.Add(new CDownloadBlock(block));
    return StartDownload(true, true);
}

bool CTamrelDoc::DownloadBlockAt(int line) {
    if (!CanDownload() || !HasText())
        return false;
    // The line number refers to the present text, so the lookup needs a current structure.
    // StartDownload's own build then finds it valid and leaves the found block in place.
    BuildContent(true);
    const CTamrelBlock* block = m_content.FindBlockAt(line);
    return block && DownloadBlock(*block);
}

bool CTamrelDoc::DownloadLines(int first, int last, bool withPrePost, bool showProgress) {
    if (!CanDownload())
        return false;
    m_parts.RemoveAll();
    m_parts.Add(new CDownloadRange(first, last));
    return StartDownload(withPrePost, showProgress);
}

bool CTamrelDoc::ConfirmErrorsRemoved() const {
    // No and Cancel both count as refusal, and without errors nobody is asked.
    return m_errors.GetCount() == 0 || ui::messageBox(ui::text(textid::ErrorsWillBeRemoved), ui::Buttons::YesNoCancel,
                                                      ui::Icon::Question) == ui::Answer::Yes;
}

bool CTamrelDoc::DownloadWholeDocument() {
    if (!CanDownload() || !ConfirmErrorsRemoved())
        return false;
    BuildContent(true);
    // The empty line after a final break counts, and is never sent.
    CDownloadRange range(0, GetLineCount() - 1);
    // Leading blocks that are not sent are skipped; the walk resumes at the
    // end line of the last one.
    for (auto position = m_content.GetHeadPosition(); position;) {
        const CTamrelBlock* block = m_content.GetNext(position);
        const CTamrelCategory* category = block->GetCategory();
        // Stops at the first block that is sent, so an unsent block further down stays inside the
        // range. The line comparisons also stop at a block that begins before the current start or
        // ends beyond the range.
        if (!category || !category->Is(ReservedCategoryId::NotSent) || range.GetFirstLine() > block->GetBeginIndex() ||
            range.GetLastLine() < block->GetEndIndex())
            break;
        range.SetFirstLine(block->GetEndIndex());
    }
    m_parts.RemoveAll();
    m_parts.Add(new CDownloadRange(range.GetFirstLine(), range.GetLastLine()));
    return StartDownload(true, true);
}

bool CTamrelDoc::ChooseBlocks(const CTamrelFileContent& from, std::vector<CTamrelBlock*>& chosen) {
    std::vector<CTamrelBlock*> all;
    for (auto position = from.GetHeadPosition(); position;)
        all.push_back(from.GetNext(position));
    // The chosen pointers belong to the given structure, so it must neither be rebuilt nor
    // destroyed while they are in use.
    CSelectBlocksDlg dialog(GetTitle(), &all, &chosen, mainWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool CTamrelDoc::DownloadChosenBlocks() {
    if (!CanDownload())
        return false;
    // No rebuild while the dialog shows the blocks: the editor stays locked.
    SetEditorLock(true);
    BuildContent(true);
    std::vector<CTamrelBlock*> chosen;
    // Accepting the dialog with nothing chosen ends like a cancel, and the lock taken above is
    // released.
    if (!ChooseBlocks(m_content, chosen) || chosen.empty()) {
        SetEditorLock(false);
        return false;
    }
    m_parts.RemoveAll();
    for (const CTamrelBlock* block : chosen)
        m_parts.Add(new CDownloadBlock(*block));
    return StartDownload(true, true);
}

bool CTamrelDoc::StartUpload(bool showProgress) {
    // Tested before locking, so this path has nothing to undo. UploadChosenBlocks relies on it
    // when the user accepts an empty choice.
    if (m_statements.GetCount() == 0)
        return false;
    SetEditorLock(true);
    // The appended lines extend a structure that matches the text.
    BuildContent(true);
    m_uploadRunning = m_uploader->Start(&m_statements, showProgress);
    if (!m_uploadRunning)
        SetEditorLock(false);
    return m_uploadRunning;
}

void CTamrelDoc::OnUploadFinished() {
    // The last lines must be in the store before the unlock: typing in between would shift the
    // positions for which AppendLine has already given out indices.
    FlushAppendedText();
    m_statements.RemoveAll();
    m_uploadRunning = false;
    SetEditorLock(false);
}

bool CTamrelDoc::ConfirmAppendToText() const {
    return !HasText() || ui::messageBox(ui::text(textid::UploadAppends), ui::Buttons::YesNoCancel,
                                        ui::Icon::Question) == ui::Answer::Yes;
}

std::unique_ptr<CContentListingDisplay> CTamrelDoc::CreateContentListingDisplay(CContentUploader& owner,
                                                                                const std::string& station) {
    return std::make_unique<CUploadingContentDlg>(&owner, ui::toQString(station), mainWindow());
}

bool CTamrelDoc::UploadChosenBlocks() {
    if (!CanUpload() || !ConfirmAppendToText())
        return false;
    // CanUpload has just found a server through m_services, so neither pointer needs another test.
    CCommunicationServer* server = m_services->GetCommunicationServer();
    CContentUploader lister(server->GetTransferTransactionServer(), m_parser, m_services->GetTerminalDisplay(),
                            [this](CContentUploader& owner, const std::string& station) {
                                return CreateContentListingDisplay(owner, station);
                            });
    CTamrelFileContent listing;
    // These pointers lead into the local listing. The loop below takes each block's upload command
    // as text, so that nothing refers to the listing when it goes out of scope.
    std::vector<CTamrelBlock*> chosen;
    if (!lister.Start(&listing) || listing.GetCount() == 0 || !ChooseBlocks(listing, chosen))
        return false;
    m_statements.RemoveAll();
    for (const CTamrelBlock* block : chosen)
        m_statements.Add(std::make_unique<CUploadStatement>(0, block->GetUploadCommand(), 0));
    return StartUpload(true);
}

bool CTamrelDoc::ChooseUploadVariant(CUploadStatements& statements) {
    CChooseUploadVariantDlg dialog(GetCurrentPartner(), mainWindow());
    if (dialog.exec() != QDialog::Accepted || !dialog.GetSelectedVariant() ||
        !dialog.GetSelectedVariant()->IsValid())
        return false;
    statements = dialog.GetSelectedVariant()->GetStatements();
    return true;
}

bool CTamrelDoc::UploadPredefined() {
    if (!CanUpload() || !ConfirmAppendToText())
        return false;
    // Collected apart from m_statements, so a cancelled dialog leaves the document's list as it
    // was.
    CUploadStatements chosen;
    if (!ChooseUploadVariant(chosen))
        return false;
    m_statements = chosen;
    return StartUpload(true);
}

bool CTamrelDoc::AskUploadCommand(std::string& statement, bool& asComment) {
    CUploadCommandDlg dialog(mainWindow());
    // Both parameters go in as presets and come back as answers; a cancel leaves them untouched.
    dialog.SetStatement(statement);
    dialog.SetAsComment(asComment);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    statement = dialog.GetStatement();
    asComment = dialog.IsAsComment();
    return true;
}

bool CTamrelDoc::UploadByCommand() {
    if (!CanUpload() || !ConfirmAppendToText())
        return false;
    std::string statement = kUploadCommandPreset;
    bool asComment = false;
    if (!AskUploadCommand(statement, asComment))
        return false;
    auto entry = std::make_unique<CUploadStatement>(0, statement, asComment ? CUploadStatement::kAsComment : 0);
    // Checked before the old statements are dropped, so a rejected entry changes nothing.
    if (!entry->IsValid())
        return false;
    m_statements.RemoveAll();
    m_statements.Add(std::move(entry));
    return StartUpload(true);
}

// ---- transfer errors ---------------------------------------------------------

bool CTamrelDoc::AddTransferError(CTransferError* error) {
    // Views are told only when the list accepted the error.
    if (!m_errors.Add(error))
        return false;
    UpdateAllViews(nullptr, static_cast<int>(TamrelDocHint::ErrorsChanged));
    return true;
}

bool CTamrelDoc::RemoveTransferError(CTransferError* error) {
    // An error that is not listed is not deleted here. After a true result the caller's pointer is
    // dead.
    if (!m_errors.Remove(error))
        return false;
    delete error;
    UpdateAllViews(nullptr, static_cast<int>(TamrelDocHint::ErrorsChanged));
    return true;
}

bool CTamrelDoc::RelocateErrorContext(CTamrelContext* context) {
    if (!context || !context->GetBlock().IsValid() || !context->GetLine().IsClassified())
        return false;
    CTamrelBlock& block = context->GetBlock();
    CTamrelLine& line = context->GetLine();
    // Must be worked out from the old indices, before they are overwritten below.
    const bool isBeginLine = line.GetIndex() == block.GetBeginIndex();
    BuildContent(true);
    std::vector<CTamrelBlock*> candidates;
    if (!m_content.FindBlocksByName(block, candidates))
        return false;
    for (const CTamrelBlock* candidate : candidates) {
        // A begin line needs no comparison of text, because the candidate was already found by its
        // name.
        const int index = isBeginLine ? candidate->GetBeginIndex() : FindLineInBlock(line, *candidate);
        if (index < 0)
            continue;
        block.GetBeginLine().SetIndex(candidate->GetBeginIndex());
        block.GetEndLine().SetIndex(candidate->GetEndIndex());
        line.SetIndex(index);
        return true;
    }
    return false;
}

int CTamrelDoc::FindLineInBlock(const CTamrelLine& wanted, const CTamrelBlock& candidate) const {
    const bool oneLine = candidate.GetBeginIndex() == candidate.GetEndIndex();
    const CTamrelCategory* category = wanted.GetCategory();
    const std::string wantedTrimmed = wanted.GetTrimmedText();
    // The begin line is left out because the caller deals with it, except in a one-line block,
    // where it is the sole line to compare.
    for (int index = oneLine ? candidate.GetBeginIndex() : candidate.GetBeginIndex() + 1;
         index <= candidate.GetEndIndex(); ++index) {
        // GetLine takes its index by reference and may change it, so it gets a copy; a negative
        // value afterwards ends the search.
        int at = index;
        CTamrelLine line(m_parser, index, GetLine(at));
        if (at < 0)
            break;
        line.Classify(oneLine ? nullptr : &candidate);
        // The syntax has to agree in all cases. How much of the text must agree too depends on the
        // category, and a wanted line without one matches nothing.
        if (line.GetSyntax() != wanted.GetSyntax() || !category)
            continue;
        const std::string trimmed = line.GetTrimmedText();
        const bool sameFirstWord = firstWord(trimmed) == firstWord(wantedTrimmed);
        switch (category->GetId()) {
        // Here the first word is enough, so a line whose later words were edited is still found.
        case static_cast<int>(ReservedCategoryId::NoNameCheck):
            if (sameFirstWord)
                return index;
            break;
        // The first line of the same syntax is taken, whatever its text.
        case static_cast<int>(ReservedCategoryId::Prompt): return index;
        default:
            if (sameFirstWord && line.GetSignificantText() == wanted.GetSignificantText())
                return index;
            break;
        }
    }
    return -1;
}

// ---- the downloader's view ---------------------------------------------------

std::string CTamrelDoc::GetDocumentTitle() const { return ui::fromQString(GetTitle()).value_or(std::string()); }

void CTamrelDoc::ShowMessage(const std::string& text) { ui::messageBox(ui::toQString(text)); }

CDownloadProgress* CTamrelDoc::CreateDownloadProgress(CTamrelDownloader& owner) {
    return new CDownloadProgressDlg(&owner, GetTitle(), mainWindow());
}

CUploadProgress* CTamrelDoc::CreateUploadProgress(CTamrelUploader& owner) {
    return new CUploadProgressDlg(&owner, GetTitle(), mainWindow());
}

// ---- framework ---------------------------------------------------------------

bool CTamrelDoc::OnOpenDocument(const std::string& path) {
    if (!CBasicTextDocument::OnOpenDocument(path))
        return false;
    // SetModifiedFlag drops the validity only for a modified document, so after loading a new text
    // it has to be dropped here.
    m_contentValid = false;
    BuildContent(false);
    return true;
}

bool CTamrelDoc::OnSaveDocument(const std::string& path) {
    // Otherwise lines that arrived within the last timer interval would be missing from the saved
    // file.
    FlushAppendedText();
    if (!m_contentValid)
        BuildContent(true);
    return CBasicTextDocument::OnSaveDocument(path);
}

bool CTamrelDoc::CanCloseFrame(ui::CMDIChildWnd* frame) {
    // The transfer objects hold a pointer to this document and report back to it, so it has to
    // stay until they finish.
    if (m_downloadRunning || m_uploadRunning) {
        ui::messageBox(ui::text(textid::CannotCloseDuringTransfer));
        return false;
    }
    if (!ConfirmErrorsRemoved())
        return false;
    if (!CBasicTextDocument::CanCloseFrame(frame))
        return false;
    // Reached once every question was answered in favour of closing; from here on the document
    // counts as unmodified.
    CBasicTextDocument::SetModifiedFlag(false);
    return true;
}

// ---- commands ----------------------------------------------------------------

void CTamrelDoc::RegisterCommands() {
    namespace c = editor::cmd;
    MapCommand(c::DownloadBlocks, [this] { DownloadChosenBlocks(); });
    // Uses the blocks as last built, without starting a build just to refresh a menu state. The
    // command itself checks and builds again.
    MapUpdate(c::DownloadBlocks, [this](ui::CCmdUI& ui) { ui.Enable(CanDownload() && m_content.GetCount() > 0); });
    MapCommand(c::DownloadDocument, [this] { DownloadWholeDocument(); });
    MapUpdate(c::DownloadDocument, [this](ui::CCmdUI& ui) { ui.Enable(HasText() && CanDownload()); });
    MapCommand(c::UploadBlocks, [this] { UploadChosenBlocks(); });
    MapCommand(c::PredefinedUpload, [this] { UploadPredefined(); });
    for (int id : {c::Upload, c::UploadByCommand})
        MapCommand(id, [this] { UploadByCommand(); });
    // Enabling is a matter of display; each upload method repeats the CanUpload test when it runs.
    for (int id : {c::Upload, c::UploadBlocks, c::PredefinedUpload, c::UploadByCommand})
        MapUpdate(id, [this](ui::CCmdUI& ui) { ui.Enable(CanUpload()); });
}
