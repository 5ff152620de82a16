#pragma once
// The application object apart from this program's documents: it owns the
// language definition, the communication server, the settings file with its
// sections, the address books, the default font and the workspace manager;
// it builds them in a fixed order at start-up, binds the settings objects of
// the communication services to their sections, reopens the last connection
// and tears everything down in order at exit. At exit it writes back only
// what this run loaded.

#include <memory>
#include <string>

#include "app/WorkspaceManager.h"
#include "editor/TamrelDocServices.h"
#include "trend/TrendWatchDocServices.h"
#include "config/ConfigStorage.h"
#include "config/SectionArchive.h"
#include "lang/TamrelParser.h"
#include "platform/ini/AppProfile.h"
#include "platform/registry/RegistryStore.h"
#include "platform/ui/WinApp.h"

class CAcquisitionServer;
class CCommunicationServer;
class CDialogAlerts;
class CTerminalDisplay;
class CTerminalSettings;

class CFWApplication : public ui::CWinApp, public CTamrelDocServices, public CTrendWatchDocServices {
    Q_OBJECT
    QM_DECLARE_CLASS(CFWApplication)
public:
    static constexpr const char* kWorkspaceName = "WorkSpace";
    static constexpr const char* kBarStateName = "ControlBar";
    static constexpr int kAnsiCodePage = 1252;

    // Reads the address books of the program directory.
    CFWApplication();
    ~CFWApplication() override;

    // The running application when it is one of these, else none.
    static CFWApplication* GetApp();
    // The program directory, ending with '/'.
    static std::string GetProgramDirectory();
    // The character set number of a Windows code page.
    static int CharSetFromCodePage(int codePage);

    // None before start-up and after exit.
    CCommunicationServer* GetCommunicationServer() const override { return m_server.get(); }
    CAcquisitionServer* GetAcquisitionServer() const override { return m_acquisition.get(); }
    CTamrelParser& GetParser() { return m_parser; }
    const CTamrelParser* GetTamrelParser() const override { return &m_parser; }
    // The terminal window that shows the station's output; null until it exists.
    CTerminalDisplay* GetTerminalDisplay() const override { return m_terminalDisplay; }
    void SetTerminalDisplay(CTerminalDisplay* display) { m_terminalDisplay = display; }
    CConfigStorage& GetSettingsStorage() { return m_settings; }
    CWorkspaceManager& GetWorkspaceManager() { return m_workspace; }

    // Every "*.dev" of the directory (empty: the program directory) as a
    // partner device bound to the live settings, in name order; false when
    // there is none.
    bool LoadPartnerDevices(const std::string& directory);
    // The frame of the first view of the first open document.
    bool ActivateFirstDocumentFrame();

    // Asks the frame of every view once whether its document lets it close.
    virtual bool CanCloseAllFrames();
    // The docking state, then the workspace, then the first document frame.
    virtual bool LoadWorkspace();
    virtual bool SaveWorkspace();
    void AddWorkspaceWindow(ui::CMDIChildWnd* window) override;
    void RemoveWorkspaceWindow(ui::CMDIChildWnd* window) override;
    // Section "DefaultFont" of the profile.
    virtual void LoadDefaultFont();
    virtual void SaveDefaultFont();
    // 39040: the font dialog; OK replaces the default font and saves it.
    void ChooseDefaultFont();
    // "Download"/"ErrorLimit" and "Upload"/"ErrorLimit": loaded at start-up,
    // written back at exit.
    void LoadErrorLimits();
    // Makes the main window object and records it; false when it cannot be made.
    virtual bool CreateMainFrame();

    virtual bool InitInstance();
    virtual void ExitInstance();
    // InitInstance, the event loop while it succeeded, then the exit in
    // order; the process's exit status.
    int Run();
    // Ends Run's event loop; asked before the loop runs, Run starts none.
    void Quit();
    // The main window goes first, then ExitInstance (also after a failed start-up).
    void Terminate();

    // The application's commands first, then the workspace manager's.
    bool OnCmdMsg(int id, ui::CmdPhase phase, ui::CCmdUI* update) override;

protected:
    // The main frame's terminal settings; none without main frame.
    CTerminalSettings* GetTerminalSettings() const;
    // Null when the server cannot be made.
    virtual std::unique_ptr<CCommunicationServer> CreateCommunicationServer();
    void DestroyMainFrame();

private:
    // What this run loaded; the exit writes back only these groups.
    struct Loaded {
        bool defaultFont = false;
        bool connectionSettings = false;
        bool conversionSwitch = false;
        bool lastPortType = false;
        bool phoneDevice = false;
        bool errorLimits = false;
    };

    // The first write that fails in the settings folder is told to the user, once a run.
    void OnSettingsWriteFailed(const std::string& path, int error);
    void LoadSerialPortMap();
    void BindConnectionSections();
    void BindAppliedSections();
    // Before the terminal dies: its sections leave the settings file and every device.
    void UnbindTerminalSections();
    void ReopenLastConnection();
    void SaveConnection();

    ini::AppProfile m_profileFile;
    registry::Store m_registry;
    CWorkspaceManager m_workspace;
    CConfigStorage m_settings;
    CSectionArchive m_namedPipeBook;
    CSectionArchive m_tcpipBook;
    CSectionArchive m_telephoneBook;
    CTamrelParser m_parser;
    std::unique_ptr<CDialogAlerts> m_alerts;
    std::unique_ptr<CCommunicationServer> m_server;
    std::unique_ptr<CAcquisitionServer> m_acquisition;  // on the server's acquisition transaction server
    CTerminalDisplay* m_terminalDisplay = nullptr;  // not owned
    int m_charSet = 0;
    Loaded m_loaded;
    bool m_terminated = false;
    bool m_quitAsked = false;
    bool m_inEventLoop = false;
    bool m_settingsFailureTold = false;
};
