#include "app/FWApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdlib>

#include "app/AppIds.h"
#include "app/FWDocManager.h"
#include "app/FWMainFrame.h"
#include "comm/CommunicationServer.h"
#include "comm/FlowControlSettings.h"
#include "comm/IdentificationSettings.h"
#include "comm/NamedPipeSettings.h"
#include "comm/PartnerDevice.h"
#include "comm/SinglePortManager.h"
#include "comm/TCPIPSettings.h"
#include "comm/ui/CommPages.h"
#include "comm/TelephonySettings.h"
#include "comm/ui/DialogAlerts.h"
#include "config/StringUtil.h"
#include "config/pages/SettingsPage.h"
#include "platform/codepage/AsciiCase.h"
#include "platform/help/Help.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Directories.h"
#include "platform/os/ErrnoText.h"
#include "platform/print/Printing.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/Document.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextIds.h"
#include "platform/ui/View.h"
#include "port/KZSerialPortMap.h"
#include "trend/acquisition/AcquisitionServer.h"
#include "port/KZTapiWrapper.h"
#include "transfer/TamrelDownloader.h"
#include "transfer/TamrelUploader.h"
#include "terminal/FWTerminalEmulator.h"

QM_IMPLEMENT_CLASS(CFWApplication, ui::CWinApp, false, 0)

namespace {

constexpr int kDefinitionMissing = 8001;
constexpr int kSettingsNotWritten = 65060;
constexpr int kNoCommunication = 6102;
constexpr int kNoTelephony = 6103;
constexpr const char* kRegistryBase = "Software\\Marrowind\\Tools\\";

constexpr const char* kFontSection = "DefaultFont";
constexpr const char* kConnectionSection = "Connection";
constexpr size_t kFaceLimit = 31;
constexpr int kDefaultPointSize = 12;
constexpr int kNormalWeight = 400;

double screenDpi() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

}  // namespace

CFWApplication::CFWApplication()
    : m_profileFile(ini::AppProfile::defaultPath()),
      m_registry(os::windowsDirectory() + "Registry.ini"),
      m_workspace(m_registry),
      m_settings(std::string(), "Quillmar.ini"),
      m_namedPipeBook(GetProgramDirectory(), "QMNamedPipe.ini", QM_RUNTIME_CLASS(CNamedPipeSettings)),
      m_tcpipBook(GetProgramDirectory(), "QMTCPIP.ini", QM_RUNTIME_CLASS(CTCPIPSettings)),
      m_telephoneBook(GetProgramDirectory(), "QMTelephony.ini", QM_RUNTIME_CLASS(CTelephonySettings)) {
    SetProfile(&m_profileFile);
    ini::setWriteFailureHandler([this](const std::string& path, int error) { OnSettingsWriteFailed(path, error); });
    SetDocManager(std::make_unique<CFWDocManager>());
    RegisterBaseSettingsPage();
    RegisterCommSettingsPages();

    MapCommand(app::cmd::SearchTopic, [this] { help::partialKey(std::string(), GetMainWnd()); });
    MapCommand(ui::cmd::HelpIndex, [this] { help::index(GetMainWnd()); });
    MapCommand(ui::cmd::HelpUsing, [] { help::usingHelp(); });
    MapCommand(ui::cmd::FilePrintSetup, [this] { print::runPrinterSetup(GetMainWnd()); });
    MapCommand(app::cmd::DefaultFont, [this] { ChooseDefaultFont(); });
    MapCommand(app::cmd::UseConversionTable, [this] {
        if (m_server)
            m_server->SetUseConversionTable(!m_server->GetUseConversionTable());
    });
    MapUpdate(app::cmd::UseConversionTable, [this](ui::CCmdUI& state) {
        state.Enable(m_server != nullptr);
        state.SetCheck(m_server && m_server->GetUseConversionTable() ? 1 : 0);
    });
}

CFWApplication::~CFWApplication() {
    DestroyMainFrame();
    m_acquisition.reset();
    m_server.reset();
    ini::setWriteFailureHandler({});
}

void CFWApplication::OnSettingsWriteFailed(const std::string& path, int error) {
    const std::string folder = os::windowsDirectory();
    if (m_settingsFailureTold || path.compare(0, folder.size(), folder) != 0)
        return;
    m_settingsFailureTold = true;
    ui::messageBox(ui::format(kSettingsNotWritten, ui::Path{folder}, os::errnoText(error)), ui::Buttons::Ok,
                   ui::Icon::Exclamation);
}

CFWApplication* CFWApplication::GetApp() { return dynamic_cast<CFWApplication*>(ui::CWinApp::instance()); }

std::string CFWApplication::GetProgramDirectory() { return GetModuleDirectory(); }

int CFWApplication::CharSetFromCodePage(int codePage) {
    switch (codePage) {
    case 874: return 222;
    case 932: return 128;
    case 936: return 134;
    case 949: return 129;
    case 950: return 136;
    case 1250: return 238;
    case 1251: return 204;
    case 1253: return 161;
    case 1254: return 162;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    default: return 0;
    }
}

bool CFWApplication::InitInstance() {
    LoadDefaultFont();
    LoadSerialPortMap();

    const std::string definition = GetProgramDirectory() + "tamrel.def";
    if (!m_parser.Load(definition)) {
        ui::messageBox(ui::format(kDefinitionMissing, ui::Path{definition}));
        return false;
    }
    m_workspace.Init(kRegistryBase + strings::get(ui::textid::AppTitle) + "\\");

    m_server = CreateCommunicationServer();
    if (!m_server) {
        ui::messageBox(ui::text(kNoCommunication));
        return false;
    }
    m_acquisition = std::make_unique<CAcquisitionServer>(m_server->GetAcquisitionTransactionServer(), &m_parser);
    if (!CreateMainFrame())
        return false;
    if (!m_server->GetPortManager()) {
        ui::messageBox(ui::text(kNoCommunication));
        return false;
    }
    if (!m_server->GetPortManager()->IsTelephonyAvailable())
        ui::messageBox(ui::text(kNoTelephony));

    BindConnectionSections();
    BindAppliedSections();
    LoadPartnerDevices(std::string());
    m_server->SetUseConversionTable(GetProfile().GetProfileInt(kConnectionSection, "UseConversionTable", 0) != 0);
    m_loaded.conversionSwitch = true;
    ReopenLastConnection();
    return true;
}

std::unique_ptr<CCommunicationServer> CFWApplication::CreateCommunicationServer() {
    m_alerts = std::make_unique<CDialogAlerts>();
    CommServerSetup setup;
    setup.alerts = m_alerts.get();
    return std::make_unique<CCommunicationServer>(std::move(setup));
}

void CFWApplication::LoadSerialPortMap() {
    // Where com<n> is on this machine: key COM<n> of section "SerialPorts".
    constexpr const char* kSection = "SerialPorts";
    for (const std::string& key : GetProfile().file().keyNames(kSection)) {
        if (key.size() < 4 || !codepage::equalsNoCase(key.substr(0, 3), "COM") ||
            key.find_first_not_of("0123456789", 3) != std::string::npos)
            continue;
        KZSerialPortMap::instance().setPath(StringToLong(key.substr(3)), GetProfile().GetProfileString(kSection, key, ""));
    }
}

void CFWApplication::BindConnectionSections() {
    CSinglePortManager* ports = m_server->GetPortManager();
    CConfigSection* sections[] = {
        new CConfigSection(&m_settings, "CommPort", ports->GetCommPortSettings()),
        new CSectionWithArchive(&m_settings, "NamedPipe", ports->GetNamedPipeSettings(), &m_namedPipeBook),
        new CSectionWithArchive(&m_settings, "TCPIP", ports->GetTCPIPSettings(), &m_tcpipBook),
        new CSectionWithArchive(&m_settings, "Telephony", ports->GetTelephonySettings(), &m_telephoneBook),
    };
    // They are applied when their connection is opened.
    for (CConfigSection* section : sections) {
        m_settings.Add(section);
        section->Load();
    }
    m_loaded.connectionSettings = true;
    const auto phoneDevice = static_cast<int32_t>(CTelephonySettings::GetPhoneDevice());
    CTelephonySettings::SetPhoneDevice(
        static_cast<uint32_t>(GetProfile().GetProfileInt(kConnectionSection, "PhoneDevice", phoneDevice)));
    m_loaded.phoneDevice = true;
}

void CFWApplication::BindAppliedSections() {
    const std::pair<const char*, CSettings*> bound[] = {
        {"Identification", m_server->GetIdentificationSettings()},
        {"FlowControl", m_server->GetFlowControlSettings()},
        {"Terminal", GetTerminalSettings()},
    };
    for (const auto& [name, settings] : bound) {
        if (!settings)
            continue;
        auto* section = new CConfigSection(&m_settings, name, settings);
        m_settings.Add(section);
        section->Load();
        settings->Apply();
    }
}

CTerminalSettings* CFWApplication::GetTerminalSettings() const {
    auto* frame = dynamic_cast<CFWMainFrame*>(GetMainWnd());
    return frame && frame->GetTerminal() ? frame->GetTerminal()->GetSettings() : nullptr;
}

void CFWApplication::UnbindTerminalSections() {
    CTerminalSettings* settings = GetTerminalSettings();
    if (!settings)
        return;
    auto unbind = [settings](CConfigStorage& storage) {
        while (CConfigSection* section = storage.FindBySettings(settings)) {
            storage.Remove(section);
            delete section;
        }
    };
    unbind(m_settings);
    if (m_server)
        for (const std::unique_ptr<CPartnerDevice>& device : m_server->GetPartnerDevices())
            unbind(*device);
}

void CFWApplication::ReopenLastConnection() {
    CSinglePortManager* ports = m_server->GetPortManager();
    CSettings* last = nullptr;
    switch (static_cast<PortType>(GetProfile().GetProfileInt(kConnectionSection, "LastPortType", 0))) {
    case PortType::Serial: last = ports->GetCommPortSettings(); break;
    case PortType::NamedPipe: last = ports->GetNamedPipeSettings(); break;
    case PortType::TcpIp: last = ports->GetTCPIPSettings(); break;
    default: break;  // a telephone call is never placed on its own
    }
    m_loaded.lastPortType = true;
    if (last)
        last->Apply();
}

bool CFWApplication::LoadPartnerDevices(const std::string& directory) {
    CSinglePortManager* ports = m_server ? m_server->GetPortManager() : nullptr;
    if (!ports)
        return false;
    const std::string folder = directory.empty() ? GetProgramDirectory() : os::withTrailingSlash(directory);
    const std::vector<std::string> files = FindPartnerDeviceFiles(folder);
    if (files.empty())
        return false;
    // Loading a device's section changes the live settings.
    const std::pair<const char*, CSettings*> bound[] = {
        {"CommPort", ports->GetCommPortSettings()},
        {"NamedPipe", ports->GetNamedPipeSettings()},
        {"TCPIP", ports->GetTCPIPSettings()},
        {"Telephony", ports->GetTelephonySettings()},
        {"FlowControl", m_server->GetFlowControlSettings()},
        {"Identification", m_server->GetIdentificationSettings()},
        {"Terminal", GetTerminalSettings()},
    };
    for (const std::string& file : files) {
        auto device = std::make_unique<CPartnerDevice>(folder, file);
        for (const auto& [name, settings] : bound)
            if (settings)
                device->Add(new CConfigSection(device.get(), name, settings));
        device->LoadAll();
        m_server->AddPartnerDevice(std::move(device));
    }
    return true;
}

bool CFWApplication::CreateMainFrame() {
    auto frame = std::make_unique<CFWMainFrame>();
    if (!frame->Create())
        return false;
    SetMainWnd(frame.release());
    return true;
}

void CFWApplication::DestroyMainFrame() {
    UnbindTerminalSections();
    delete GetMainWnd();
}

bool CFWApplication::CanCloseAllFrames() {
    for (ui::CDocTemplate* docTemplate : GetDocManager()->GetTemplates()) {
        const std::vector<ui::CDocument*> documents = docTemplate->GetDocuments();
        for (ui::CDocument* doc : documents) {
            ui::CMDIChildWnd* asked = nullptr;
            for (ui::CView* view : doc->GetViews()) {
                ui::CMDIChildWnd* frame = view->GetParentFrame();
                if (!frame || frame == asked)
                    continue;
                if (!doc->CanCloseFrame(frame))
                    return false;
                asked = frame;
            }
        }
    }
    return true;
}

bool CFWApplication::ActivateFirstDocumentFrame() {
    for (ui::CDocTemplate* docTemplate : GetDocManager()->GetTemplates())
        for (ui::CDocument* doc : docTemplate->GetDocuments())
            for (ui::CView* view : doc->GetViews())
                if (ui::CMDIChildWnd* frame = view->GetParentFrame()) {
                    frame->ActivateFrame();
                    return true;
                }
    return true;
}

bool CFWApplication::LoadWorkspace() {
    if (auto* frame = dynamic_cast<CFWMainFrame*>(GetMainWnd()))
        frame->LoadBarState(kBarStateName);
    m_workspace.OpenWorkspace(kWorkspaceName);
    ActivateFirstDocumentFrame();
    return true;
}

bool CFWApplication::SaveWorkspace() {
    if (auto* frame = dynamic_cast<CFWMainFrame*>(GetMainWnd()))
        frame->SaveBarState(kBarStateName);
    m_workspace.SaveWorkspace(kWorkspaceName);
    return true;
}

void CFWApplication::AddWorkspaceWindow(ui::CMDIChildWnd* window) { m_workspace.AddWindow(window); }

void CFWApplication::RemoveWorkspaceWindow(ui::CMDIChildWnd* window) { m_workspace.RemoveWindow(window); }

void CFWApplication::LoadDefaultFont() {
    const ini::AppProfile& profile = GetProfile();
    // The sign of the size is ignored: the exit writes it negative.
    int points = std::abs(profile.GetProfileInt(kFontSection, "PointSize", kDefaultPointSize));
    int weight = profile.GetProfileInt(kFontSection, "Weight", kNormalWeight);
    bool italic = profile.GetProfileInt(kFontSection, "Italic", 0) != 0;
    std::string face = profile.GetProfileString(kFontSection, "Face", "Courier New").substr(0, kFaceLimit);
    m_charSet = profile.GetProfileInt(kFontSection, "CharSet", CharSetFromCodePage(kAnsiCodePage));

    QFont font(ui::toQString(face));
    if (points > 0)
        font.setPointSize(points);
    font.setWeight(weight > 0 ? QFont::Weight(std::min(weight, 1000)) : QFont::Normal);
    font.setItalic(italic);
    SetDefaultFont(font);
    m_loaded.defaultFont = true;
}

void CFWApplication::SaveDefaultFont() {
    const QFont& font = GetDefaultFont();
    const double dpi = screenDpi();
    double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
    ini::AppProfile& profile = GetProfile();
    profile.WriteProfileInt(kFontSection, "PointSize", -int32_t(std::floor(std::abs(pixels) * 72.0 / dpi + 0.5)));
    profile.WriteProfileInt(kFontSection, "Weight", font.weight());
    profile.WriteProfileInt(kFontSection, "Italic", font.italic() ? 1 : 0);
    if (auto face = ui::fromQString(font.family()))
        profile.WriteProfileString(kFontSection, "Face", face->substr(0, kFaceLimit));
    profile.WriteProfileInt(kFontSection, "CharSet", m_charSet);
}

void CFWApplication::ChooseDefaultFont() {
    std::optional<QFont> chosen = ui::chooseFont(GetDefaultFont(), GetMainWnd());
    if (!chosen)
        return;
    // Every text view, the block trees and the error lists take it at once.
    SetDefaultFont(*chosen);
    SaveDefaultFont();
}

void CFWApplication::LoadErrorLimits() {
    CTamrelDownloader::LoadErrorLimit(GetProfile());
    CTamrelUploader::LoadErrorLimit(GetProfile());
    m_loaded.errorLimits = true;
}

void CFWApplication::ExitInstance() {
    if (m_loaded.errorLimits) {
        CTamrelDownloader::SaveErrorLimit(GetProfile(), CTamrelDownloader::GetErrorLimit());
        CTamrelUploader::SaveErrorLimit(GetProfile(), CTamrelUploader::GetErrorLimit());
    }
    if (m_loaded.defaultFont)
        SaveDefaultFont();
    SaveConnection();
    // Leaves its transaction server before the server goes.
    m_acquisition.reset();
    // Stops the port and joins its threads; the line application goes last.
    m_server.reset();
    KZTapiLineApp::instance().shutdown();
}

void CFWApplication::SaveConnection() {
    CSinglePortManager* ports = m_server ? m_server->GetPortManager() : nullptr;
    PortType type = PortType::None;
    if (ports) {
        type = ports->GetPortType();
        if (CSettings* current = ports->GetCurrentSettings(); current && m_loaded.connectionSettings)
            if (CConfigSection* section = m_settings.FindBySettings(current))
                section->Save();
    }
    ini::AppProfile& profile = GetProfile();
    if (m_loaded.lastPortType)
        profile.WriteProfileInt(kConnectionSection, "LastPortType", static_cast<int32_t>(type));
    if (m_loaded.phoneDevice)
        profile.WriteProfileInt(kConnectionSection, "PhoneDevice", static_cast<int32_t>(CTelephonySettings::GetPhoneDevice()));
    if (m_server && m_loaded.conversionSwitch)
        profile.WriteProfileInt(kConnectionSection, "UseConversionTable", m_server->GetUseConversionTable() ? 1 : 0);
}

int CFWApplication::Run() {
    bool started = InitInstance();
    if (started && !m_quitAsked) {
        m_inEventLoop = true;
        QCoreApplication::exec();
        m_inEventLoop = false;
    }
    Terminate();
    return started ? 0 : 1;
}

void CFWApplication::Quit() {
    m_quitAsked = true;
    // Without a running loop the exit would stay pending and end the next
    // loop at once, a dialog's for instance.
    if (m_inEventLoop)
        QCoreApplication::exit(0);
}

void CFWApplication::Terminate() {
    if (m_terminated)
        return;
    m_terminated = true;
    DestroyMainFrame();
    help::closeHelpWindow();
    ExitInstance();
}

bool CFWApplication::OnCmdMsg(int id, ui::CmdPhase phase, ui::CCmdUI* update) {
    return HandleOwn(id, phase, update) || m_workspace.OnCmdMsg(id, phase, update);
}
