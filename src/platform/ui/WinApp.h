#pragma once
// The framework's application object: one per run, reachable through
// CWinApp::instance(). It owns the document manager, the recent-file list and
// the default font of the text views, knows the main frame and the profile, and
// handles the standard File commands. While it lives, the fixed-pitch faces
// of Windows stand for a fixed font of this system (Fonts.h).

#include <QFont>
#include <QObject>
#include <memory>
#include <string>

#include "platform/ui/Command.h"
#include "platform/ui/RecentFileList.h"

namespace ini {
class AppProfile;
}

namespace ui {

class CDocManager;
class CDocTemplate;
class CDocument;
class CMDIChildWnd;
class CMDIFrameWnd;

class CWinApp : public QObject, public CCmdTarget {
    Q_OBJECT
    QM_DECLARE_CLASS(CWinApp)
public:
    CWinApp();
    ~CWinApp() override;

    static CWinApp* instance();

    CMDIFrameWnd* GetMainWnd() const { return m_mainWnd; }
    void SetMainWnd(CMDIFrameWnd* mainWnd) { m_mainWnd = mainWnd; }

    CDocManager* GetDocManager() const { return m_docManager.get(); }
    // Installs another document manager (before any template is added).
    void SetDocManager(std::unique_ptr<CDocManager> manager);
    void AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate);
    CDocument* OpenDocumentFile(const std::string& path);

    // The framework profile; the settings file of this run unless replaced.
    ini::AppProfile& GetProfile() const;
    void SetProfile(ini::AppProfile* profile) { m_profile = profile; }

    // The recent-file list with the given number of entries.
    void LoadStdProfileSettings(int recentFileCount);
    void AddToRecentFileList(const std::string& path);
    const RecentFileList& GetRecentFileList() const { return m_recentFiles; }

    const QFont& GetDefaultFont() const { return m_defaultFont; }
    // Replaces the font and tells every text view (defaultFontChanged).
    void SetDefaultFont(const QFont& font);

    // Document windows join and leave the workspace through these.
    virtual void AddWorkspaceWindow(CMDIChildWnd*) {}
    virtual void RemoveWorkspaceWindow(CMDIChildWnd*) {}

signals:
    void defaultFontChanged();

private:
    void OpenRecentFile(int index);

    CMDIFrameWnd* m_mainWnd = nullptr;
    std::unique_ptr<CDocManager> m_docManager;
    ini::AppProfile* m_profile = nullptr;
    RecentFileList m_recentFiles;
    QFont m_defaultFont;
};

}  // namespace ui
