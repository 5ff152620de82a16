#pragma once
// The program's application object: the resource file, the beta notice, the
// document templates, the command line and "open in the running program".

#include <memory>
#include <string>
#include <vector>

#include "app/FWApplication.h"
#include "platform/shell/InstanceChannel.h"

class CConfigCollection;
class CSerialPortSettings;
class CSettings;
class CFWMultiDocTemplate;
class QSocketNotifier;

class CQuillmarApp : public CFWApplication {
    Q_OBJECT
public:
    static constexpr int kRecentFileCount = 10;

    // The files named on the command line (absolute paths) and the listener
    // through which later starts hand over theirs (none: no such listener).
    explicit CQuillmarApp(std::vector<std::string> files = {}, shell::InstanceListener* listener = nullptr);
    ~CQuillmarApp() override;

    bool InitInstance() override;
    void ExitInstance() override;
    bool CreateMainFrame() override;
    // True only when the notice was closed with OK.
    virtual bool ShowBetaNotice();

    // The connection sheet, modal: the page of the connection's settings
    // (none: left out), then flow control and identification; the sheet's
    // sections into shown when given. True when it ended with OK.
    bool RunConnectionSheet(CSettings* connection, CConfigCollection* shown = nullptr);

private:
    // Connect through, Properties, Disconnect, Send Break and Identify partner.
    void MapConnectionCommands();
    // The sheet with the connection's page first; OK saves all its sections once more.
    void Connect(CSerialPortSettings* connection);
    void UpdateConnect(ui::CCmdUI& state, const CSerialPortSettings* connection);
    void LoadResourceFile();
    // 36029: the partner dialog; OK makes the choice the current partner.
    void ChooseCommunicationPartner();
    // 32795: a new Trend/Watch profile, or the open one's window.
    void ActivateTrendWatch();
    void AddDocTemplates();
    void ListenForOtherStarts();
    void OnOtherStart();
    void Serve(const shell::InstanceRequest& request);

    std::vector<std::string> m_files;
    shell::InstanceListener* m_listener;  // not owned
    std::unique_ptr<QSocketNotifier> m_notifier;
    // Requests of other starts wait until the workspace is restored.
    std::vector<shell::InstanceRequest> m_waiting;
    bool m_started = false;
    CFWMultiDocTemplate* m_trendWatchTemplate = nullptr;  // owned by the document manager
};
