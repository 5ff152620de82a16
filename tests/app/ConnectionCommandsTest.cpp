// The Connection menu's sheet: which pages it shows in which order, what OK
// and Cancel leave in the settings file, and when the commands are enabled.

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "AppTesting.h"
#include "app/AppIds.h"
#include "app/MainFrame.h"
#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"
#include "comm/PartnerIdentifier.h"
#include "comm/SinglePortManager.h"
#include "comm/TCPIPSettings.h"
#include "comm/TransactionServer.h"
#include "config/pages/BasicPropertySheet.h"
#include "fixtures/peers/Peers.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/StatusBar.h"
#include "port/KZTapiShim.h"
#include "terminal/FWTerminalEmulator.h"
#include "trend/acquisition/AcquisitionClient.h"
#include "trend/acquisition/AcquisitionServer.h"

namespace {

namespace c = app::cmd;

// The program is not started here, because several tests first write files or choose another
// server; each test calls start itself.
class ConnectionCommands : public ::testing::Test {
protected:
    // Runs the command; the sheet it opens is handed to the step, which ends it.
    QStringList runSheet(int command, const std::function<void(CBasicPropertySheet&)>& step) {
        // Stays empty when no sheet opened, so a comparison with the expected titles fails instead
        // of hanging.
        QStringList titles;
        QObject scope;  // a sheet that never ran its loop leaves no step behind
        // Has to be queued before the command runs: ExecuteCommand does not return until the sheet
        // is closed, and the sheet's own event loop fires the timer. That also keeps the captured
        // references valid while the step runs.
        QTimer::singleShot(0, &scope, [&] {
            auto* sheet = qobject_cast<CBasicPropertySheet*>(QApplication::activeModalWidget());
            if (!sheet)
                return;
            // The titles are taken before the step, which may close the sheet.
            for (int i = 0; i < sheet->GetPageCount(); ++i)
                titles << sheet->GetPage(i)->title();
            step(*sheet);
            // A sheet the step could not end would hold the test for ever.
            if (sheet->isVisible()) {
                // The texts of the recorded message boxes go into the failure, since a page that
                // refuses OK may have given its reason there.
                ADD_FAILURE() << "the sheet stayed open: " << program.boxTexts().join(" | ").toStdString();
                sheet->reject();
            }
        });
        program.app().ExecuteCommand(command);
        return titles;
    }
    static void cancel(CBasicPropertySheet& sheet) { sheet.reject(); }
    // Clicks the real button, so that whatever the sheet does on OK runs as it does for a user.
    static void ok(CBasicPropertySheet& sheet) {
        sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
    ui::CCmdUI state(int command) { return program.app().UpdateCommand(command); }
    // Needs a started program whose server has a port manager; neither pointer is checked.
    CSinglePortManager& ports() { return *program.app().GetCommunicationServer()->GetPortManager(); }

    apptest::Program program;
};

TEST_F(ConnectionCommands, TheSheetShowsTheConnectionFirstAndCancelWritesNothing) {
    ASSERT_TRUE(program.start());
    const std::pair<int, const char*> connections[] = {{c::ConnectCommPort, "Comm Port"},
                                                       {c::ConnectNamedPipe, "Named pipe"},
                                                       {c::ConnectTcpIp, "TCP/IP"},
                                                       {c::ConnectTelephony, "Telephony"}};
    // Each connect command puts its own page before the three common ones. The properties command
    // below has no such page while nothing is connected.
    for (const auto& [command, page] : connections)
        EXPECT_EQ(runSheet(command, cancel), (QStringList{page, "Flow Control", "Identification", "Terminal"})) << page;
    EXPECT_EQ(runSheet(c::ConnectionProperties, cancel), (QStringList{"Flow Control", "Identification", "Terminal"}))
        << "no connection is current";
    EXPECT_EQ(ports().GetPortType(), PortType::None);
    // The TCP/IP sheet was opened and cancelled above, so a section in the file would mean that
    // Cancel had saved it.
    EXPECT_FALSE(ini::File(program.windowsFile("Quillmar.ini")).hasSection("TCPIP"));
    program.exit();
}

TEST_F(ConnectionCommands, OkConnectsSavesTheSheetAndTheConnectRuleFollowsTheConnection) {
    auto station = fixtures::Listener::tcpLoopback(CTCPIPSettings::kMaxPort);
    ASSERT_TRUE(program.start());
    for (int command : {c::ConnectCommPort, c::ConnectNamedPipe, c::ConnectTcpIp, c::ConnectTelephony}) {
        EXPECT_TRUE(state(command).enabled()) << command;
        EXPECT_EQ(state(command).check(), 0) << command;
    }
    EXPECT_FALSE(state(c::Disconnect).enabled());
    EXPECT_FALSE(state(c::IdentifyPartner).enabled()) << "not connected";

    runSheet(c::ConnectTcpIp, [&](CBasicPropertySheet& sheet) {
        // The field is found by its object name. It gets the port of the test's own listener, so
        // OK has something to connect to.
        sheet.findChild<QLineEdit*>("6252")->setText(QString::number(station->port()));
        ok(sheet);
    });
    EXPECT_EQ(ports().GetPortType(), PortType::TcpIp);
    // Only one connection can exist at a time: all four connect commands are disabled, and the
    // current one keeps its check mark although it is disabled.
    for (int command : {c::ConnectCommPort, c::ConnectNamedPipe, c::ConnectTcpIp, c::ConnectTelephony}) {
        EXPECT_FALSE(state(command).enabled()) << command;
        EXPECT_EQ(state(command).check(), command == c::ConnectTcpIp ? 1 : 0) << command;
    }
    EXPECT_TRUE(state(c::Disconnect).enabled());
    EXPECT_TRUE(state(c::ConnectionProperties).enabled());
    EXPECT_EQ(runSheet(c::ConnectionProperties, cancel),
              (QStringList{"TCP/IP", "Flow Control", "Identification", "Terminal"}));
    // Read while the program still runs, so the values come from OK and not from the exit.
    ini::File settings(program.windowsFile("Quillmar.ini"));
    EXPECT_EQ(settings.read("TCPIP", "Port"), std::to_string(station->port()));
    // The step changed only the port; finding these two keys shows that pages left untouched are
    // written too.
    EXPECT_EQ(settings.read("FlowControl", "WaitEndBlock"), "10000") << "every section of the sheet is saved";
    EXPECT_EQ(settings.read("Identification", "ResponseSequence"), "{?1c}");

    program.app().ExecuteCommand(c::Disconnect);
    EXPECT_EQ(ports().GetPortType(), PortType::None);
    EXPECT_TRUE(state(c::ConnectTcpIp).enabled());
    program.exit();
}

TEST_F(ConnectionCommands, TheTerminalPageOfThePropertiesAppliesToTheTerminalAndSavesItsSection) {
    ASSERT_TRUE(program.start());
    CFWTerminalEmulator& terminal = *program.app().frame().GetTerminal();
    runSheet(c::ConnectionProperties, [&](CBasicPropertySheet& sheet) {
        // Without a connection the pages are Flow Control 0, Identification 1 and Terminal 2; a
        // connection page in front would move Terminal to 3. A failing ASSERT leaves only this
        // step, and runSheet then rejects the open sheet.
        ASSERT_TRUE(sheet.SetActivePage(2));
        sheet.findChild<QComboBox*>("7009")->setCurrentIndex(2);  // "Last Commands"
        sheet.findChild<QComboBox*>("7007")->setCurrentIndex(1);  // "132"
        ok(sheet);
    });
    EXPECT_EQ(terminal.GetSettings()->GetCursorKeys(), 2);
    EXPECT_EQ(terminal.GetColumns(), 132);
    ini::File settings(program.windowsFile("Quillmar.ini"));
    // The cursor key choice is saved as its index, 2, but the columns as the width itself: index 1
    // is saved as 132.
    EXPECT_EQ(settings.read("Terminal", "CursorKeys"), "2");
    EXPECT_EQ(settings.read("Terminal", "Columns"), "132");
    program.exit();
}

TEST_F(ConnectionCommands, ThePartnerPaneShowsTheCurrentPartnersName) {
    // Must be written before the start for the server to list the device afterwards.
    program.writeProgramFile("demo.dev", "[Device]\r\nName=Demo Controller\r\n");
    ASSERT_TRUE(program.start());
    CCommunicationServer& server = *program.app().GetCommunicationServer();
    ui::CStatusBar& bar = *program.app().frame().GetStatusBar();
    // Stops the test here if the list is empty, because its first element is used next.
    ASSERT_EQ(server.GetPartnerDevices().size(), 1u);
    server.SetIdentifiedPartner(server.GetPartnerDevices()[0].get());
    // The panes take changes at most every quarter of a second.
    EXPECT_TRUE(apptest::waitFor([&] { return bar.GetPaneText(PartnerPane) == "Demo Controller"; }));
    server.SetIdentifiedPartner(nullptr);
    // Ten question marks stand for no identified partner.
    EXPECT_TRUE(apptest::waitFor([&] { return bar.GetPaneText(PartnerPane) == "??????????"; }));
    program.exit();
}

TEST_F(ConnectionCommands, WithoutAServerEveryConnectionCommandIsDisabled) {
    program.makeApp().server = apptest::TestApp::Server::None;
    // The start fails without a server, yet the application object remains and can still be asked
    // for the state of its commands.
    EXPECT_FALSE(program.start());
    for (int command : {c::ConnectCommPort, c::ConnectNamedPipe, c::ConnectTcpIp, c::ConnectTelephony,
                        c::ConnectionProperties, c::Disconnect, c::IdentifyPartner}) {
        EXPECT_FALSE(state(command).enabled()) << command;
        EXPECT_NE(state(command).check(), 1) << command;
    }
    program.exit();
}

// Each row writes its settings, starts a new application and compares one letter per command in
// the order of menu. For "--c-ee-ee" the TCP/IP command is disabled with its check mark,
// properties and disconnect are enabled, sending a break is not, and the last two partner commands
// are. Sending a break is enabled only in the serial row. A download disables everything, while
// acquired values block only the disconnect among the commands TCP/IP enables.
TEST_F(ConnectionCommands, TheMenuFollowsServerPortManagerConnectionTelephonyTransferAndAcquisition) {
    using Server = apptest::TestApp::Server;
    auto station = fixtures::Listener::tcpLoopback(CTCPIPSettings::kMaxPort);
    fixtures::PtyPair serialLine;
    // The first serial port is redirected to a pseudo terminal, so the serial row needs no
    // hardware.
    fixtures::ScopedEnv com1("QUILLMAR_COM1", serialLine.slavePath());
    // The library path does not exist, so this provider offers no telephony.
    KZTapiShim noProvider("/nonexistent/libquillmar-tel.so");
    const int menu[] = {c::ConnectCommPort,      c::ConnectNamedPipe, c::ConnectTcpIp, c::ConnectTelephony,
                        c::ConnectionProperties, c::Disconnect,       c::SendBreak,    c::IdentifyPartner,
                        c::SetCommunicationPartner};
    enum Connection { None, TcpIp, Serial };
    // One letter per command of the menu: '-' disabled, 'e' enabled, 'c' disabled with its check mark.
    const struct {
        const char* name;
        Server server;
        Connection connection;
        bool telephony, transfer, acquisition;
        const char* expected;
    } rows[] = {
        {"no server", Server::None, None, true, false, false, "---------"},
        {"no port manager", Server::WithoutPortManager, None, true, false, false, "---------"},
        {"nothing connected", Server::Real, None, true, false, false, "eeeee----"},
        {"nothing connected, no telephony", Server::Real, None, false, false, false, "eee-e----"},
        {"nothing connected, values subscribed", Server::Real, None, true, false, true, "eeeee----"},
        {"TCP/IP reopened at start-up", Server::Real, TcpIp, true, false, false, "--c-ee-ee"},
        {"serial port", Server::Real, Serial, true, false, false, "c---eeeee"},
        {"TCP/IP while a download owns the port", Server::Real, TcpIp, true, true, false, "--c------"},
        {"TCP/IP while values are acquired", Server::Real, TcpIp, true, false, true, "--c-e--ee"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The file has its own numbers for the port types, 4 for TCP/IP and 1 for serial, so the
        // value of the local enum must not be written.
        const int lastPortType = row.connection == TcpIp ? 4 : row.connection == Serial ? 1 : 0;
        // The whole file is replaced for each row, so nothing saved at the previous row's exit
        // carries over.
        program.writeWindowsFile("Quillmar.ini", "[Connection]\r\nLastPortType=" + std::to_string(lastPortType) +
                                                     "\r\n[Identification]\r\nMode=0\r\n[TCPIP]\r\nAddress=127.0.0.1\r\n"
                                                     "Port=" + std::to_string(station->port()) + "\r\n");
        apptest::TestApp& app = program.makeApp();
        // Server and provider have to be chosen before start, which creates the server.
        app.server = row.server;
        if (!row.telephony)
            app.telephony = &noProvider;
        const bool started = program.start();
        // The start succeeds only with the complete server. The rows without one go on, as their
        // menu states are checked too.
        ASSERT_EQ(started, row.server == Server::Real);
        CCommunicationServer* server = program.app().GetCommunicationServer();
        if (row.connection != None) {
            // The port may still be connecting when start returns, and the menu is only meaningful
            // once it has connected.
            ASSERT_TRUE(apptest::waitFor([&] { return ports().IsConnected(); }));
        }
        {  // the clients leave before the servers go
            // In the row without a server the client gets null and is never registered, because
            // only rows with a real server ask for a transfer.
            CTransactionClient download(server ? server->GetTransferTransactionServer() : nullptr);
            if (row.transfer) {
                ASSERT_TRUE(download.Register());
                // Registering does not make the transfer active at once; events have to run before
                // the menu can show it.
                ASSERT_TRUE(apptest::waitFor([&] { return server->IsTransferActive(); }));
            }
            CAcquisitionClient values(program.app().GetAcquisitionServer());
            if (row.acquisition) {
                ASSERT_TRUE(values.Subscribe("X1", 1));
            }
            std::string states;
            for (int command : menu) {
                // The local variable hides the fixture's method of the same name, hence this->.
                const ui::CCmdUI state = this->state(command);
                // Enabled is tested first, so a command both enabled and checked would show as
                // 'e'.
                states += state.enabled() ? 'e' : state.check() == 1 ? 'c' : '-';
            }
            EXPECT_EQ(states, row.expected);
        }
        program.exit();
    }
}

TEST_F(ConnectionCommands, TheConnectionReopenedAtStartUpShowsItsAddressAndDisconnectsFromTheMenu) {
    auto station = fixtures::Listener::tcpLoopback(CTCPIPSettings::kMaxPort);
    // Type 4 makes the start reopen TCP/IP to the listener without a sheet being shown.
    program.writeWindowsFile("Quillmar.ini", "[Connection]\r\nLastPortType=4\r\n[Identification]\r\nMode=0\r\n"
                                             "[TCPIP]\r\nAddress=127.0.0.1\r\nPort=" +
                                                 std::to_string(station->port()) + "\r\n");
    ASSERT_TRUE(program.start());
    ui::CStatusBar& bar = *program.app().frame().GetStatusBar();
    // The pane lags behind the connection, so its text is waited for; on a timeout the failure
    // prints what it showed instead.
    EXPECT_TRUE(apptest::waitFor([&] { return bar.GetPaneText(ConnectionPane) == "127.0.0.1"; }))
        << bar.GetPaneText(ConnectionPane).toStdString();
    EXPECT_EQ(runSheet(c::ConnectionProperties, cancel),
              (QStringList{"TCP/IP", "Flow Control", "Identification", "Terminal"}));
    ASSERT_TRUE(program.app().frame().RunCommand(c::Disconnect));
    EXPECT_TRUE(apptest::waitFor([&] { return bar.GetPaneText(ConnectionPane) == "Disconnected"; }));
    EXPECT_TRUE(state(c::ConnectTcpIp).enabled());
    program.exit();
    // The file began with 4. Disconnecting before the exit leaves 0, so the next start has no
    // connection to reopen.
    EXPECT_EQ(ini::File(program.windowsFile("Quillmar.ini")).read("Connection", "LastPortType"), "0");
}

}  // namespace
