#include "platform/ui/WinApp.h"

#include "platform/ini/AppProfile.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/MainFrame.h"

namespace ui {

QM_IMPLEMENT_CLASS(CWinApp, CCmdTarget, false, 0)

namespace {
CWinApp* g_instance = nullptr;
}

CWinApp::CWinApp() : m_docManager(std::make_unique<CDocManager>()) {
    g_instance = this;
    MapFixedPitchFaces();
    MapCommand(cmd::FileNew, [this] { m_docManager->OnFileNew(); });
    MapCommand(cmd::FileOpen, [this] { m_docManager->OnFileOpen(); });
    MapCommandRange(cmd::FileMruFirst, cmd::FileMruLast, [this](int id) { OpenRecentFile(id - cmd::FileMruFirst); });
    MapUpdateRange(cmd::FileMruFirst, cmd::FileMruLast, [this](CCmdUI& ui) {
        ui.Enable(size_t(ui.GetID() - cmd::FileMruFirst) < m_recentFiles.entries().size());
    });
    MapCommand(cmd::AppExit, [this] {
        if (m_mainWnd)
            m_mainWnd->close();
    });
}

CWinApp::~CWinApp() {
    if (g_instance == this)
        g_instance = nullptr;
}

CWinApp* CWinApp::instance() { return g_instance; }

void CWinApp::SetDocManager(std::unique_ptr<CDocManager> manager) { m_docManager = std::move(manager); }

void CWinApp::AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate) {
    m_docManager->AddDocTemplate(std::move(docTemplate));
}

CDocument* CWinApp::OpenDocumentFile(const std::string& path) { return m_docManager->OpenDocumentFile(path); }

ini::AppProfile& CWinApp::GetProfile() const { return m_profile ? *m_profile : ini::AppProfile::instance(); }

void CWinApp::LoadStdProfileSettings(int recentFileCount) { m_recentFiles.Load(GetProfile(), recentFileCount); }

void CWinApp::AddToRecentFileList(const std::string& path) { m_recentFiles.Add(path); }

void CWinApp::SetDefaultFont(const QFont& font) {
    m_defaultFont = font;
    emit defaultFontChanged();
}

void CWinApp::OpenRecentFile(int index) {
    if (size_t(index) >= m_recentFiles.entries().size())
        return;
    // A file that no longer opens leaves the list.
    if (!OpenDocumentFile(m_recentFiles.entries()[size_t(index)]))
        m_recentFiles.Remove(index);
}

}  // namespace ui
