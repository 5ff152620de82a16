#include "platform/ui/Document.h"

#include <algorithm>
#include <cerrno>

#include "platform/os/ErrnoText.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextIds.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"

namespace ui {

QM_IMPLEMENT_CLASS(CDocument, CCmdTarget, false, 0)

CDocument::CDocument() {
    MapCommand(cmd::FileSave, [this] { DoFileSave(); });
    MapCommand(cmd::FileSaveAs, [this] { DoSave(std::string()); });
    MapCommand(cmd::FileClose, [this] { OnFileClose(); });
}

CDocument::~CDocument() {
    for (CView* view : m_views)
        view->m_document = nullptr;
    if (m_template)
        m_template->RemoveDocument(this);
}

void CDocument::SetPathName(const std::string& path, bool addToRecentFiles) {
    m_pathName = path;
    auto slash = path.find_last_of('/');
    SetTitle(pathToQString(slash == std::string::npos ? path : path.substr(slash + 1)));
    if (addToRecentFiles && !path.empty())
        if (CWinApp* app = CWinApp::instance())
            app->AddToRecentFileList(path);
}

void CDocument::SetTitle(const QString& title) {
    m_title = title;
    UpdateFrameTitles();
}

void CDocument::SetModifiedFlag(bool modified) { m_modified = modified; }

void CDocument::AddView(CView* view) {
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    if (view->m_document)
        view->m_document->RemoveView(view);
    m_views.push_back(view);
    view->m_document = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_document = nullptr;
    OnChangedViewList();
}

std::vector<CMDIChildWnd*> CDocument::GetFrames() const {
    std::vector<CMDIChildWnd*> frames;
    for (CView* view : m_views) {
        CMDIChildWnd* frame = view->GetParentFrame();
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    return frames;
}

void CDocument::UpdateAllViews(CView* sender, int hint, rtti::Object* object) {
    // A view may leave the list while it updates.
    std::vector<CView*> views = m_views;
    for (CView* view : views)
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, object);
}

void CDocument::OnChangedViewList() {
    if (m_views.empty() && m_autoDelete)
        OnCloseDocument();
    else
        UpdateFrameTitles();
}

void CDocument::UpdateFrameTitles() {
    for (CMDIChildWnd* frame : GetFrames())
        frame->OnUpdateFrameTitle();
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    m_pathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const std::string& path) {
    fileshare::SharedFile* file = GetFile(path, FileAccess::Read);
    if (!file) {
        ReportOpenFailure(path, errno);
        return false;
    }
    DeleteContents();
    std::string bytes;
    bool read = file->readAll(bytes);
    int error = read ? 0 : errno;
    m_loadCancelled = false;
    bool ok = read && ReadContents(bytes);
    ReleaseFile(file, !ok);
    if (!ok) {
        DeleteContents();
        if (!m_loadCancelled)
            ReportOpenFailure(path, error);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path) {
    fileshare::SharedFile* file = GetFile(path, FileAccess::Write);
    if (!file) {
        ReportSaveFailure(path, errno);
        return false;
    }
    // The contents are ready in memory before the file is touched.
    std::string bytes = WriteContents();
    int error = 0;
    bool ok = file->replaceContents(bytes, &error);
    ReleaseFile(file, false);
    if (!ok) {
        ReportSaveFailure(path, error);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void CDocument::OnCloseDocument() {
    bool autoDelete = m_autoDelete;
    m_autoDelete = false;
    for (CMDIChildWnd* frame : GetFrames())
        frame->DestroyWindow();
    m_autoDelete = autoDelete;
    DeleteContents();
    if (m_autoDelete)
        delete this;
}

void CDocument::OnFileClose() {
    // Each window goes as its close box would take it, so the document's own
    // rule (CanCloseFrame) decides this way of closing too.
    for (CMDIChildWnd* frame : GetFrames())
        if (!frame->OnClose())
            return;
}

bool CDocument::SaveModified() {
    if (!IsModified())
        return true;
    QString question = m_pathName.empty() ? format(textid::SaveChanges, fromQString(m_title).value_or(std::string()))
                                          : format(textid::SaveChanges, Path{m_pathName});
    switch (messageBox(question, Buttons::YesNoCancel, Icon::Exclamation)) {
    case Answer::Yes: return DoFileSave();
    case Answer::No: return true;
    default: return false;
    }
}

bool CDocument::CanCloseFrame(CMDIChildWnd* frame) {
    for (CMDIChildWnd* other : GetFrames())
        if (other != frame)
            return true;
    return SaveModified();
}

bool CDocument::DoSave(const std::string& path) {
    std::string target = path;
    if (target.empty()) {
        CWinApp* app = CWinApp::instance();
        target = m_pathName;
        if (target.empty() && m_template) {
            // A new document proposes its title with the template's extension.
            std::string ext = m_template->GetDocString(CDocTemplate::filterExt);
            target = pathFromQString(m_title) + ext;
        }
        if (!app || !app->GetDocManager()->DoPromptFileName(target, textid::SaveAsTitle, 0, false, m_template))
            return false;
    }
    if (!OnSaveDocument(target))
        return false;
    SetPathName(target);
    return true;
}

bool CDocument::DoFileSave() { return DoSave(m_pathName); }

fileshare::SharedFile* CDocument::GetFile(const std::string& path, FileAccess access) {
    m_transientFile = access == FileAccess::Read ? fileshare::SharedFile::openReadOnly(path)
                                                 : fileshare::SharedFile::openDenyWrite(path, true);
    return m_transientFile.get();
}

void CDocument::ReleaseFile(fileshare::SharedFile* file, bool) {
    if (file == m_transientFile.get())
        m_transientFile.reset();
}

bool CDocument::ReadContents(std::string_view) { return true; }

std::string CDocument::WriteContents() { return std::string(); }

namespace {

void reportFileFailure(const std::string& path, int what, int error) {
    QString message = pathToQString(path) + "\n" + text(what);
    if (std::string reason = error ? os::errnoText(error) : std::string(); !reason.empty())
        message += "\n" + toQString(reason);
    messageBox(message, Buttons::Ok, Icon::Exclamation);
}

}  // namespace

void CDocument::ReportOpenFailure(const std::string& path, int error) {
    reportFileFailure(path, textid::FailedToOpen, error);
}

void CDocument::ReportSaveFailure(const std::string& path, int error) {
    reportFileFailure(path, textid::FailedToSave, error);
}

}  // namespace ui
