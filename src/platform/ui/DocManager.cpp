/*
 * Owns the document templates and turns requests for files into documents. Opening a path asks the
 * templates how well they fit and hands the path to the best one, while a new document skips the
 * match and comes from the first template. Registration order therefore settles ties, the default
 * document type and the order of the dialog filters.
 */
#include "platform/ui/DocManager.h"

#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextIds.h"

namespace ui {

QM_IMPLEMENT_CLASS(CDocManager, CCmdTarget, true, 0)

CDocManager::CDocManager() = default;

// Defined here because unique_ptr needs the complete CDocTemplate to delete it, and the header
// only declares that class.
CDocManager::~CDocManager() = default;

void CDocManager::AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate) {
    m_templates.push_back(std::move(docTemplate));
}

// The pointers are borrowed; the templates die with the manager.
std::vector<CDocTemplate*> CDocManager::GetTemplates() const {
    std::vector<CDocTemplate*> templates;
    for (const auto& t : m_templates)
        templates.push_back(t.get());
    return templates;
}

CDocument* CDocManager::OpenDocumentFile(const std::string& path) {
    CDocTemplate* best = nullptr;
    CDocument* open = nullptr;
    auto bestConfidence = CDocTemplate::noAttempt;
    for (const auto& t : m_templates) {
        CDocument* match = nullptr;
        auto confidence = t->MatchDocType(path, match);
        // Strictly greater, so the first template registered wins a tie, and one that answers
        // noAttempt is not chosen. With answers yesAttemptForeign, yesAttemptNative,
        // yesAttemptNative the second template opens the file.
        if (confidence > bestConfidence) {
            bestConfidence = confidence;
            best = t.get();
            if (confidence == CDocTemplate::yesAlreadyOpen)
                open = match;
        }
        // No confidence ranks higher, so the other templates need not be asked.
        if (confidence == CDocTemplate::yesAlreadyOpen)
            break;
    }
    if (open) {
        std::vector<CMDIChildWnd*> frames = open->GetFrames();
        if (!frames.empty())
            frames.front()->ActivateFrame();
        return open;
    }
    return best ? best->OpenDocumentFile(path) : nullptr;
}

bool CDocManager::DoPromptFileName(std::string& fileName, int titleId, int, bool openDialog, CDocTemplate* tmpl) {
    FileDialogRequest request;
    request.save = !openDialog;
    request.title = text(titleId);
    request.fileName = pathToQString(fileName);
    for (const auto& t : m_templates) {
        if (tmpl && t.get() != tmpl)
            continue;
        std::string name = t->GetDocString(CDocTemplate::filterName);
        std::string ext = t->GetDocString(CDocTemplate::filterExt);
        if (name.empty() || ext.empty())
            continue;
        // The first template with both a name and an extension sets the default suffix, without
        // the dot: ".TML" becomes "tml".
        if (request.defaultSuffix.isEmpty())
            request.defaultSuffix = toQString(ext.substr(1)).toLower();
        request.filters << fileDialogFilter(toQString(name), {"*" + ext});
    }
    request.filters << fileDialogFilter(text(textid::AllFilesFilter), {"*"});
    FileDialogResult result = runFileDialog(request);
    // A cancelled dialog leaves the caller's proposal unchanged.
    if (result.accepted)
        fileName = result.path;
    return result.accepted;
}

void CDocManager::OnFileNew() {
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(std::string());
}

void CDocManager::OnFileOpen() {
    std::string path;
    if (DoPromptFileName(path, textid::OpenTitle, 0, true, nullptr))
        OpenDocumentFile(path);
}

bool CDocManager::SaveAllModified() {
    // The first refusal ends the walk; documents saved before it stay saved.
    for (const auto& t : m_templates)
        if (!t->SaveAllModified())
            return false;
    return true;
}

void CDocManager::CloseAllDocuments() {
    for (const auto& t : m_templates)
        t->CloseAllDocuments();
}

int CDocManager::GetOpenDocumentCount() const {
    int count = 0;
    for (const auto& t : m_templates)
        count += int(t->GetDocuments().size());
    return count;
}

}  // namespace ui
