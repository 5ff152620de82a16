/*
 * Builds documents of one type together with their frames and keeps the list of those open.
 * OpenDocumentFile is the main path: it creates and registers the document, creates a frame for
 * it, loads the contents and then gives the views their first update. The template does not own
 * the documents in m_documents; AddDocument and RemoveDocument keep that list and each document's
 * m_template pointer in step. Names, filter and extension come from one string resource, cut into
 * fields by GetDocString.
 */
#include "platform/ui/DocTemplate.h"

#include <algorithm>
#include <sys/stat.h>

#include "platform/codepage/AsciiCase.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Document.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WinApp.h"

namespace ui {

QM_IMPLEMENT_CLASS(CDocTemplate, CCmdTarget, false, 0)

namespace {

// The same file is the same device and inode, however the paths are spelled.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    // Both calls to stat must succeed, so a path that does not exist yet matches no open document.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

bool IsLargeFile(const std::string& path) {
    struct stat st {};
    // The limit itself counts as large: 4u << 20 is 4194304 bytes. An empty path or a failed stat
    // answers false.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && uint64_t(st.st_size) >= kLargeFileBytes;
}

bool hasExtension(const std::string& path, const std::string& extension) {
    auto dot = path.find_last_of('.');
    auto slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: in "/a.b/file" the dot is at 2 and the
    // slash at 4, so the file has no extension. The extension passed in includes its dot, as the
    // comparison starts there.
    if (extension.empty() || dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    return codepage::equalsNoCase(std::string_view(path).substr(dot), extension);
}

CDocTemplate::CDocTemplate(int resourceId, const rtti::Class* documentClass, const rtti::Class* frameClass,
                           const rtti::Class* viewClass)
    : m_resourceId(resourceId), m_documentClass(documentClass), m_frameClass(frameClass), m_viewClass(viewClass) {}

CDocTemplate::~CDocTemplate() {
    // Documents still open (a test, or a crash path) must not reach a dead template.
    for (CDocument* document : m_documents)
        document->m_template = nullptr;
}

std::string CDocTemplate::GetDocString(DocStringIndex index) const {
    std::string text = strings::get(m_resourceId);
    size_t start = 0;
    // The index is the number of line feeds to skip. For docName (1) in "A\nB\nC", start moves
    // from 0 to 2 and the next line feed is at 3, which gives "B". The last field has no line feed
    // after it and runs to the end.
    for (int field = 0; field < index; ++field) {
        start = text.find('\n', start);
        if (start == std::string::npos)
            return std::string();
        ++start;
    }
    size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void CDocTemplate::AddDocument(CDocument* document) {
    m_documents.push_back(document);
    document->m_template = this;
}

void CDocTemplate::RemoveDocument(CDocument* document) {
    auto it = std::find(m_documents.begin(), m_documents.end(), document);
    if (it != m_documents.end())
        m_documents.erase(it);
    // Cleared even when the document was not in the list, so it keeps no pointer to this template.
    document->m_template = nullptr;
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(const std::string& path, CDocument*& match) {
    match = nullptr;
    for (CDocument* document : m_documents) {
        // An untitled document has no file that could match.
        if (document->GetPathName().empty())
            continue;
        if (sameFile(document->GetPathName(), path)) {
            match = document;
            return yesAlreadyOpen;
        }
    }
    return hasExtension(path, GetDocString(filterExt)) ? yesAttemptNative : yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument() {
    rtti::Object* object = m_documentClass ? m_documentClass->create() : nullptr;
    // An object of another class gives null here and is deleted through its base pointer; deleting
    // null does nothing.
    auto* document = dynamic_cast<CDocument*>(object);
    if (!document) {
        delete object;
        return nullptr;
    }
    AddDocument(document);
    return document;
}

CMDIChildWnd* CDocTemplate::CreateNewFrame(CDocument* document) {
    CWinApp* app = CWinApp::instance();
    CMDIFrameWnd* mainFrame = app ? app->GetMainWnd() : nullptr;
    // Without a main window no frame is created, as LoadFrame needs it as the parent.
    rtti::Object* object = m_frameClass && mainFrame ? m_frameClass->create() : nullptr;
    auto* frame = dynamic_cast<CMDIChildWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    if (!frame->LoadFrame({this, document}, mainFrame))
        return nullptr;  // the frame has removed itself
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CMDIChildWnd* frame, CDocument* document, bool makeVisible) {
    // A frame may hold views of other documents; only those of this one get their first update.
    for (CView* view : frame->GetViews())
        if (view->GetDocument() == document)
            view->OnInitialUpdate();
    frame->OnUpdateFrameTitle();
    if (makeVisible)
        frame->ActivateFrame();
}

CDocument* CDocTemplate::OpenDocumentFile(const std::string& path, bool makeVisible) {
    CDocument* document = CreateNewDocument();
    if (!document)
        return nullptr;
    // The frame keeps the document alive; until it exists nothing may delete it.
    document->setAutoDelete(false);
    // With auto-delete on, a failing frame that takes its view away would empty the view list and
    // make the document delete itself; the delete below would then free it a second time.
    CMDIChildWnd* frame = CreateNewFrame(document);
    document->setAutoDelete(true);
    if (!frame) {
        // The destructor calls RemoveDocument, which takes the document off the list again.
        delete document;
        return nullptr;
    }
    // A large file's window shows while it loads: it stays painted, and its
    // views are laid out before the text comes in, not once for every line after.
    if (makeVisible && IsLargeFile(path))
        frame->ActivateFrame();
    if (!LoadDocument(document, path)) {
        frame->DestroyWindow();  // the document goes with its last view
        return nullptr;
    }
    // The path is set only once loading succeeded. An untitled document keeps the title
    // LoadDocument gave it.
    if (!path.empty())
        document->SetPathName(path);
    // Comes after loading, so OnInitialUpdate finds the contents in place.
    InitialUpdateFrame(frame, document, makeVisible);
    return document;
}

bool CDocTemplate::LoadDocument(CDocument* document, const std::string& path) {
    if (path.empty()) {
        SetDefaultTitle(document);
        return document->OnNewDocument();
    }
    WaitCursor wait;
    return document->OnOpenDocument(path);
}

void CDocTemplate::SetDefaultTitle(CDocument* document) {
    // The counter starts at 0 and rises before use, so the first title ends in 1. Closing a
    // document does not lower it, so numbers are not used again.
    document->SetTitle(toQString(GetDocString(docName)) + QString::number(++m_untitledCount));
}

bool CDocTemplate::SaveAllModified() {
    std::vector<CDocument*> documents = m_documents;
    for (CDocument* document : documents)
        if (!document->SaveModified())
            return false;
    return true;
}

void CDocTemplate::CloseAllDocuments() {
    // Closing can delete a document, whose destructor erases it from m_documents; looping over the
    // copy keeps the iteration valid.
    std::vector<CDocument*> documents = m_documents;
    for (CDocument* document : documents)
        document->OnCloseDocument();
}

}  // namespace ui

