#include "app/QuillmarApp.h"

#include <QSocketNotifier>
#include <utility>

#include "app/AboutDlg.h"
#include "app/AppMenus.h"
#include "app/BetaNoticeDlg.h"
#include "app/FWChildFrame.h"
#include "app/FWMultiDocTemplate.h"
#include "app/MainFrame.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "textdoc/BasicTextDocument.h"
#include "textdoc/BasicTextViewer.h"

namespace {

constexpr int kResourceFileMissing = 1102;
constexpr int kTamrelTemplate = 2;
constexpr int kLogFileTemplate = 4;
// Until a saved workspace places it.
constexpr QSize kDefaultSize(1024, 720);

}  // namespace

CQuillmarApp::CQuillmarApp(std::vector<std::string> files, shell::InstanceListener* listener)
    : m_files(std::move(files)), m_listener(listener) {
    MapCommand(ui::cmd::AppAbout, [this] { CAboutDlg(GetMainWnd()).exec(); });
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
    // Until the Tamrel editor and the log view exist, both document types
    // open in the text document and viewer they are built on.
    for (int id : {kTamrelTemplate, kLogFileTemplate}) {
        auto docTemplate = std::make_unique<CFWMultiDocTemplate>(id, QM_RUNTIME_CLASS(CBasicTextDocument),
                                                                 QM_RUNTIME_CLASS(CFWChildFrame),
                                                                 QM_RUNTIME_CLASS(CBasicTextViewer), false);
        docTemplate->SetMenu(appmenu::DocumentMenu());
        AddDocTemplate(std::move(docTemplate));
    }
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
