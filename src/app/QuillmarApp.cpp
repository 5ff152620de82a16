#include "app/QuillmarApp.h"

#include <QSocketNotifier>
#include <utility>

#include "app/AboutDlg.h"
#include "app/AppMenus.h"
#include "app/BetaNoticeDlg.h"
#include "app/DocumentIcons.h"
#include "app/FWChildFrame.h"
#include "app/FWMultiDocTemplate.h"
#include "app/AppIds.h"
#include "app/MainFrame.h"
#include "comm/CommunicationServer.h"
#include "comm/SinglePortManager.h"
#include "comm/ui/CommunicationPartnerDlg.h"
#include "editor/EditorFrame.h"
#include "editor/EditorView.h"
#include "editor/TamrelDoc.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "terminal/LogFileDoc.h"
#include "terminal/LogView.h"
#include "trend/TrendWatchDoc.h"
#include "trend/TrendWatchFrame.h"
#include "trend/TrendWatchView.h"

namespace {

constexpr int kResourceFileMissing = 1102;
constexpr int kTamrelTemplate = 2;
constexpr int kTrendWatchTemplate = 3;
constexpr int kLogFileTemplate = 4;
// Until a saved workspace places it.
constexpr QSize kDefaultSize(1024, 720);

}  // namespace

CQuillmarApp::CQuillmarApp(std::vector<std::string> files, shell::InstanceListener* listener)
    : m_files(std::move(files)), m_listener(listener) {
    MapCommand(ui::cmd::AppAbout, [this] { CAboutDlg(GetMainWnd()).exec(); });
    MapConnectionCommands();
    MapCommand(app::cmd::TrendWatch, [this] { ActivateTrendWatch(); });
    MapUpdate(app::cmd::TrendWatch, [this](ui::CCmdUI& state) { state.Enable(m_trendWatchTemplate != nullptr); });
    MapCommand(app::cmd::SetCommunicationPartner, [this] { ChooseCommunicationPartner(); });
    MapUpdate(app::cmd::SetCommunicationPartner, [this](ui::CCmdUI& state) {
        const CCommunicationServer* server = GetCommunicationServer();
        const CSinglePortManager* ports = server ? server->GetPortManager() : nullptr;
        // Not while a transfer runs: its statements come from the partner it started with.
        state.Enable(ports && !server->IsIdentifying() && !server->IsTransferActive() && ports->IsConnected());
    });
}

void CQuillmarApp::ChooseCommunicationPartner() {
    CCommunicationServer* server = GetCommunicationServer();
    if (!server)
        return;
    CCommunicationPartnerDlg dialog(server, GetMainWnd());
    dialog.SetPartner(server->GetCurrentPartner());
    if (dialog.exec() == QDialog::Accepted)
        server->SetCurrentPartner(dialog.GetPartner());
}

void CQuillmarApp::ActivateTrendWatch() {
    if (!m_trendWatchTemplate)
        return;
    const std::vector<ui::CDocument*>& documents = m_trendWatchTemplate->GetDocuments();
    if (documents.empty()) {
        m_trendWatchTemplate->OpenDocumentFile(std::string());
        return;
    }
    // Activating the frame also takes the focus from the terminal.
    for (ui::CView* view : documents.front()->GetViews()) {
        if (ui::CMDIChildWnd* frame = view->GetParentFrame()) {
            frame->ActivateFrame();
            return;
        }
    }
}

CQuillmarApp::~CQuillmarApp() = default;

bool CQuillmarApp::InitInstance() {
    LoadResourceFile();
    if (!CFWApplication::InitInstance())
        return false;
    if (!ShowBetaNotice())
        return false;
    // OLE has no counterpart on this platform: nothing to initialise or register.
    LoadStdProfileSettings(kRecentFileCount);
    LoadErrorLimits();
    AddDocTemplates();
    ListenForOtherStarts();
    GetMainWnd()->show();
    // The workspace first, so that the files asked for stay open.
    LoadWorkspace();
    for (const std::string& file : m_files)
        if (!OpenDocumentFile(file))
            return false;
    m_started = true;
    for (const shell::InstanceRequest& request : std::exchange(m_waiting, {}))
        Serve(request);
    return true;
}

void CQuillmarApp::ExitInstance() {
    CFWApplication::ExitInstance();
    strings::unloadResourceFile();
}

void CQuillmarApp::LoadResourceFile() {
    if (strings::loadResourceFile(GetProgramDirectory() + "Res.dll") != strings::LoadResult::Loaded)
        ui::messageBox(ui::text(kResourceFileMissing));
}

bool CQuillmarApp::CreateMainFrame() {
    auto frame = std::make_unique<CMainFrame>();
    if (!frame->Create())
        return false;
    frame->resize(kDefaultSize);
    frame->SetDefaultMenu(appmenu::MainMenu());
    appmenu::InstallAccelerators(*frame);
    SetMainWnd(frame.release());
    return true;
}

bool CQuillmarApp::ShowBetaNotice() {
    CBetaNoticeDlg notice(ui::text(CBetaNoticeDlg::kNoticeText), GetMainWnd());
    return notice.exec() == QDialog::Accepted;
}

void CQuillmarApp::AddDocTemplates() {
    auto tamrel = std::make_unique<CFWMultiDocTemplate>(kTamrelTemplate, QM_RUNTIME_CLASS(CTamrelDoc),
                                                        QM_RUNTIME_CLASS(CEditorFrame),
                                                        QM_RUNTIME_CLASS(CEditorView), false);
    tamrel->SetMenu(appmenu::TamrelMenu());
    AddDocTemplate(std::move(tamrel));
    auto trendWatch = std::make_unique<CFWMultiDocTemplate>(kTrendWatchTemplate, QM_RUNTIME_CLASS(CTrendWatchDoc),
                                                            QM_RUNTIME_CLASS(CTrendWatchFrame),
                                                            QM_RUNTIME_CLASS(CTrendWatchView), true);
    trendWatch->SetMenu(appmenu::TrendWatchMenu());
    m_trendWatchTemplate = trendWatch.get();
    AddDocTemplate(std::move(trendWatch));
    auto logFiles = std::make_unique<CFWMultiDocTemplate>(kLogFileTemplate, QM_RUNTIME_CLASS(CLogFileDoc),
                                                          QM_RUNTIME_CLASS(CFWChildFrame),
                                                          QM_RUNTIME_CLASS(CLogView), false);
    logFiles->SetMenu(appmenu::DocumentMenu());
    AddDocTemplate(std::move(logFiles));
    for (ui::CDocTemplate* docTemplate : GetDocManager()->GetTemplates())
        docTemplate->SetIcon(DocumentIcon(docTemplate->GetResourceId()));
}

void CQuillmarApp::ListenForOtherStarts() {
    if (!m_listener || m_listener->fd() < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_listener->fd(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { OnOtherStart(); });
}

void CQuillmarApp::OnOtherStart() {
    std::optional<shell::InstanceRequest> request = m_listener->acceptOne();
    if (!request)
        return;
    if (m_started)
        Serve(*request);
    else
        m_waiting.push_back(std::move(*request));
}

void CQuillmarApp::Serve(const shell::InstanceRequest& request) {
    for (const std::string& file : request.files)
        OpenDocumentFile(file);
    if (QWidget* window = GetMainWnd()) {
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
    }
}
