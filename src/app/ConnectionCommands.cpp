// The application's connection commands: connecting through the serial port,
// a named pipe, TCP/IP or a modem call with the connection sheet, the sheet of
// the current connection, disconnecting, the break of a serial line and
// identifying the partner.

#include "app/AppIds.h"
#include "app/QuillmarApp.h"
#include "comm/CommunicationServer.h"
#include "comm/FlowControlSettings.h"
#include "comm/IdentificationSettings.h"
#include "comm/NamedPipeSettings.h"
#include "comm/PartnerIdentifier.h"
#include "comm/SinglePortManager.h"
#include "comm/TCPIPSettings.h"
#include "comm/TelephonySettings.h"
#include "config/pages/BasicPropertySheet.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/TextIds.h"
#include "terminal/TerminalSettings.h"
#include "trend/acquisition/AcquisitionServer.h"

namespace {

CSinglePortManager* portManagerOf(CCommunicationServer* server) {
    return server ? server->GetPortManager() : nullptr;
}

}  // namespace

void CQuillmarApp::MapConnectionCommands() {
    namespace c = app::cmd;
    const std::pair<int, CSerialPortSettings* (*)(CSinglePortManager&)> connections[] = {
        {c::ConnectCommPort, [](CSinglePortManager& m) -> CSerialPortSettings* { return m.GetCommPortSettings(); }},
        {c::ConnectNamedPipe, [](CSinglePortManager& m) -> CSerialPortSettings* { return m.GetNamedPipeSettings(); }},
        {c::ConnectTcpIp, [](CSinglePortManager& m) -> CSerialPortSettings* { return m.GetTCPIPSettings(); }},
        {c::ConnectTelephony, [](CSinglePortManager& m) -> CSerialPortSettings* { return m.GetTelephonySettings(); }},
    };
    for (const auto& [id, settingsOf] : connections) {
        MapCommand(id, [this, of = settingsOf] {
            if (CSinglePortManager* ports = portManagerOf(GetCommunicationServer()))
                Connect(of(*ports));
        });
        MapUpdate(id, [this, id, of = settingsOf](ui::CCmdUI& state) {
            CSinglePortManager* ports = portManagerOf(GetCommunicationServer());
            UpdateConnect(state, ports ? of(*ports) : nullptr);
            // Modem calls also need the telephony provider.
            if (id == c::ConnectTelephony && !(ports && ports->IsTelephonyAvailable()))
                state.Enable(false);
        });
    }

    MapCommand(c::ConnectionProperties, [this] {
        if (CSinglePortManager* ports = portManagerOf(GetCommunicationServer()))
            RunConnectionSheet(ports->GetCurrentSettings());
    });
    MapUpdate(c::ConnectionProperties, [this](ui::CCmdUI& state) {
        CCommunicationServer* server = GetCommunicationServer();
        state.Enable(portManagerOf(server) && !server->IsTransferActive());
    });

    MapCommand(c::Disconnect, [this] {
        if (CCommunicationServer* server = GetCommunicationServer())
            server->Disconnect();
    });
    MapUpdate(c::Disconnect, [this](ui::CCmdUI& state) {
        CCommunicationServer* server = GetCommunicationServer();
        CSinglePortManager* ports = portManagerOf(server);
        const CAcquisitionServer* acquisition = GetAcquisitionServer();
        state.Enable(ports && !server->IsTransferActive() && !(acquisition && acquisition->HasSubscriptions()) &&
                     !ports->IsClosed());
    });

    MapCommand(c::SendBreak, [this] {
        if (CSinglePortManager* ports = portManagerOf(GetCommunicationServer()))
            ports->SendBreak();
    });
    MapUpdate(c::SendBreak, [this](ui::CCmdUI& state) {
        CCommunicationServer* server = GetCommunicationServer();
        CSinglePortManager* ports = portManagerOf(server);
        state.Enable(ports && !server->IsTransferActive() && ports->GetPortType() == PortType::Serial &&
                     ports->IsConnected());
    });

    MapCommand(c::IdentifyPartner, [this] {
        if (CCommunicationServer* server = GetCommunicationServer())
            if (CPartnerIdentifier* identifier = server->GetPartnerIdentifier())
                identifier->StartIdentification();
    });
    MapUpdate(c::IdentifyPartner, [this](ui::CCmdUI& state) {
        CCommunicationServer* server = GetCommunicationServer();
        CSinglePortManager* ports = portManagerOf(server);
        CPartnerIdentifier* identifier = server ? server->GetPartnerIdentifier() : nullptr;
        state.Enable(ports && identifier && !server->IsTransferActive() && ports->IsConnected() &&
                     !identifier->HasPort());
    });
}

// Enabled while no connection is current; while one is, all are disabled and
// the current one carries the check mark.
void CQuillmarApp::UpdateConnect(ui::CCmdUI& state, const CSerialPortSettings* connection) {
    CSinglePortManager* ports = portManagerOf(GetCommunicationServer());
    if (!ports || !connection) {
        state.Enable(false);
        state.SetCheck(0);
        return;
    }
    const CSerialPortSettings* current = ports->GetCurrentSettings();
    state.Enable(current == nullptr);
    state.SetCheck(current && current == connection ? 1 : 0);
}

void CQuillmarApp::Connect(CSerialPortSettings* connection) {
    CConfigCollection sections;
    // OK has applied and saved every page shown; all the sheet's sections once more.
    if (connection && RunConnectionSheet(connection, &sections))
        sections.SaveAll();
}

bool CQuillmarApp::RunConnectionSheet(CSettings* connection, CConfigCollection* shown) {
    CCommunicationServer* server = GetCommunicationServer();
    if (!portManagerOf(server))
        return false;
    CConfigCollection own;
    CConfigCollection& sections = shown ? *shown : own;  // refers to the settings file's sections
    for (CSettings* settings : {connection, static_cast<CSettings*>(server->GetFlowControlSettings()),
                                static_cast<CSettings*>(server->GetIdentificationSettings()),
                                static_cast<CSettings*>(GetTerminalSettings())})
        if (CConfigSection* section = settings ? GetSettingsStorage().FindBySettings(settings) : nullptr)
            sections.Add(section);
    CBasicPropertySheet sheet(GetMainWnd(), &sections, ui::textid::AppTitle);
    return sheet.exec() == QDialog::Accepted;
}
