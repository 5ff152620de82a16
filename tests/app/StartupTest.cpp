#include <QDialog>
#include <QMdiArea>
#include <QProcess>
#include <QTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "AppTesting.h"
#include "app/MainFrame.h"
#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"
#include "comm/SinglePortManager.h"
#include "platform/ini/IniFile.h"
#include "platform/os/ErrnoText.h"
#include "platform/shell/CommandLine.h"
#include "platform/shell/InstanceChannel.h"
#include "platform/ui/DocManager.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Text.h"
#include "terminal/FWTerminalEmulator.h"
#include "transfer/TamrelDownloader.h"
#include "transfer/TamrelUploader.h"

namespace {

class Startup : public ::testing::Test {
protected:
    std::optional<std::string> setting(const std::string& section, const std::string& key) const {
        return ini::File(program.windowsFile("Quillmar.ini")).read(section, key);
    }
    bool hasSection(const std::string& section) const {
        return ini::File(program.windowsFile("Quillmar.ini")).hasSection(section);
    }

    apptest::Program program;
};

TEST_F(Startup, ACleanStartAndExitLeaveTheSectionsTheExitWrites) {
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.boxTexts().isEmpty());
    EXPECT_EQ(program.app().betaShown, 1);
    EXPECT_TRUE(program.app().frame().isVisible());
    EXPECT_EQ(program.app().frame().windowTitle(), "New QUILLMAR Editor");
    ASSERT_TRUE(program.closeMainWindow());
    program.exit();

    EXPECT_EQ(ini::File(program.windowsFile("Quillmar.ini")).sectionNames(),
              (std::vector<std::string>{"ControlBar-Summary", "Download", "Upload", "DefaultFont", "Connection"}));
    EXPECT_TRUE(setting("ControlBar-Summary", "State"));
    EXPECT_EQ(setting("Download", "ErrorLimit"), "50");
    EXPECT_EQ(setting("Upload", "ErrorLimit"), "20");
    EXPECT_EQ(setting("DefaultFont", "PointSize"), "-12");
    EXPECT_EQ(setting("DefaultFont", "Weight"), "400");
    EXPECT_EQ(setting("DefaultFont", "Italic"), "0");
    EXPECT_EQ(setting("DefaultFont", "Face"), "Courier New");
    EXPECT_EQ(setting("DefaultFont", "CharSet"), "0");
    EXPECT_EQ(setting("Connection", "LastPortType"), "0");
    EXPECT_EQ(setting("Connection", "UseConversionTable"), "0");
    EXPECT_TRUE(ini::File(program.windowsFile("Registry.ini"))
                    .read("HKCU\\Software\\Marrowind\\Tools\\New QUILLMAR Editor\\WorkSpace", "MainFrame"));
}

// In the running program the close ends the event loop; closed while no
// loop runs, it leaves the next one, a dialog's, running until it ends.
TEST_F(Startup, ClosingTheMainWindowEndsTheRunningLoopAndNoLaterOne) {
    apptest::TestApp& app = program.makeApp();
    QObject scope;
    QTimer::singleShot(0, &scope, [&] { app.GetMainWnd()->close(); });
    EXPECT_EQ(app.Run(), 0);

    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.closeMainWindow());
    QDialog dialog;
    QTimer::singleShot(0, &scope, [&] { dialog.done(7); });
    EXPECT_EQ(dialog.exec(), 7);
    program.exit();
}

TEST_F(Startup, TheErrorLimitsAreLoadedAtStartAndWrittenBackAtExit) {
    program.writeWindowsFile("Quillmar.ini", "[Download]\r\nErrorLimit=10\r\n[Upload]\r\nErrorLimit=3\r\n");
    ASSERT_TRUE(program.start());
    EXPECT_EQ(CTamrelDownloader::GetErrorLimit(), 10);
    EXPECT_EQ(CTamrelUploader::GetErrorLimit(), 3);
    ASSERT_TRUE(program.closeMainWindow());
    program.exit();
    EXPECT_EQ(setting("Download", "ErrorLimit"), "10");
    EXPECT_EQ(setting("Upload", "ErrorLimit"), "3");
    ini::AppProfile scratch(program.windowsFile("scratch.ini"));
    CTamrelDownloader::SaveErrorLimit(scratch, CTamrelDownloader::kDefaultErrorLimit);
    CTamrelUploader::SaveErrorLimit(scratch, CTamrelUploader::kDefaultErrorLimit);
}

TEST_F(Startup, AFailedStartShowsItsMessageAndTheExitWritesBackOnlyWhatWasLoaded) {
    using Server = apptest::TestApp::Server;
    struct Case {
        const char* name;
        bool definition;
        Server server;
        bool betaAnswer;
        bool connectionWritten;
    } cases[] = {
        {"no language definition", false, Server::Real, true, false},
        {"no communication server", true, Server::None, true, false},
        {"no port manager", true, Server::WithoutPortManager, true, false},
        {"beta notice cancelled", true, Server::Real, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apptest::Program each;
        each.writeWindowsFile("Quillmar.ini",
                              "[Connection]\r\nLastPortType=3\r\n[DefaultFont]\r\nPointSize=14\r\n[Download]\r\nErrorLimit=7\r\n");
        if (!c.definition)
            ::unlink(each.programFile("tamrel.def").c_str());
        apptest::TestApp& app = each.makeApp();
        app.server = c.server;
        app.betaAnswer = c.betaAnswer;
        EXPECT_FALSE(each.start());
        each.exit();

        QStringList expected;
        if (!c.definition)
            expected << ui::format(8001, ui::Path{each.programFile("tamrel.def")});
        else if (c.server != Server::Real)
            expected << ui::text(6102);
        EXPECT_EQ(each.boxTexts(), expected);
        ini::File settings(each.windowsFile("Quillmar.ini"));
        EXPECT_EQ(settings.read("DefaultFont", "PointSize"), "-14");
        EXPECT_EQ(settings.read("Connection", "LastPortType"), c.connectionWritten ? "0" : "3");
        EXPECT_EQ(settings.read("Connection", "UseConversionTable").has_value(), c.connectionWritten);
        EXPECT_EQ(settings.read("Download", "ErrorLimit"), "7");
        EXPECT_FALSE(settings.hasSection("ControlBar-Summary"));
    }
}

TEST_F(Startup, WithoutAUsableResDllString1102IsShownAndTheBuiltInTextsServe) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        bool message;
        const char* title;
    } cases[] = {
        {"missing", std::nullopt, true, "New QUILLMAR Editor"},
        {"malformed", "MZ\x90\x00", true, "New QUILLMAR Editor"},
        {"own texts", "QMRES 1\n57344=Neuer QUILLMAR Editor\n", false, "Neuer QUILLMAR Editor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apptest::Program each;
        ::unlink(each.programFile("Res.dll").c_str());
        if (c.file)
            each.writeProgramFile("Res.dll", *c.file);
        ASSERT_TRUE(each.start());
        EXPECT_EQ(each.boxTexts(), c.message ? QStringList{ui::text(1102)} : QStringList{});
        EXPECT_EQ(each.app().frame().windowTitle(), c.title);
        each.exit();
        EXPECT_EQ(strings::get(57344), "New QUILLMAR Editor");
    }
}

TEST_F(Startup, TheDefaultFontIgnoresTheSignOfItsSizeAndIsWrittenBackNegative) {
    struct Case {
        const char* section;
        int points;
        int weight;
        bool italic;
        const char* face;
    } cases[] = {
        {"PointSize=-12\r\n", 12, 400, false, "Courier New"},
        {"PointSize=12\r\n", 12, 400, false, "Courier New"},
        {"PointSize=9\r\nWeight=700\r\nItalic=1\r\nFace=DejaVu Sans Mono Condensed Extra Wide\r\nCharSet=238\r\n", 9,
         700, true, "DejaVu Sans Mono Condensed Extr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        apptest::Program each;
        each.writeWindowsFile("Quillmar.ini", std::string("[DefaultFont]\r\n") + c.section);
        ASSERT_TRUE(each.start());
        const QFont& font = each.app().GetDefaultFont();
        EXPECT_EQ(font.pointSize(), c.points);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(font.family(), c.face);
        each.exit();
        ini::File settings(each.windowsFile("Quillmar.ini"));
        EXPECT_EQ(settings.read("DefaultFont", "PointSize"), "-" + std::to_string(c.points));
        EXPECT_EQ(settings.read("DefaultFont", "Face"), c.face);
    }
}

TEST_F(Startup, ASettingsFolderThatCannotBeMadeIsToldOnceWithTheReason) {
    // Below a plain file no folder can be made, whoever runs the test.
    const std::string folder = program.dir().write("plain", "") + "/windows/";
    fixtures::ScopedEnv windows("QUILLMAR_WINDOWS_DIR", folder);
    program.makeApp();
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.boxTexts().isEmpty());
    program.app().AddToRecentFileList(program.dir().write("a.tml", ""));
    ASSERT_TRUE(program.closeMainWindow());
    program.exit();
    EXPECT_EQ(program.boxTexts(), QStringList{ui::format(65060, ui::Path{folder}, os::errnoText(ENOTDIR))});
}

TEST(Program, TheEmbeddingAndAutomationSwitchesEndItWithAMessage) {
    fixtures::TempDir windows;
    for (const char* option : {"/Embedding", "-automation"}) {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUILLMAR_WINDOWS_DIR", QString::fromStdString(windows.path()));
        run.setProcessEnvironment(environment);
        run.start(QStringLiteral(QM_PROGRAM_FILE), {"a.tml", option});
        ASSERT_TRUE(run.waitForFinished(10000)) << option;
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 2) << option;
        EXPECT_EQ(run.readAllStandardError().trimmed().toStdString(), shell::kOleUnavailable);
    }
    EXPECT_FALSE(windows.exists("Quillmar.ini"));
}

TEST(CharSetFromCodePage, FollowsTheTableAndGivesAnsiOtherwise) {
    const std::pair<int, int> cases[] = {{874, 222},  {932, 128},  {936, 134},  {949, 129},  {950, 136},
                                         {1250, 238}, {1251, 204}, {1252, 0},   {1253, 161}, {1254, 162},
                                         {1255, 177}, {1256, 178}, {1257, 186}, {437, 0},    {65001, 0}};
    for (auto [codePage, charSet] : cases)
        EXPECT_EQ(CFWApplication::CharSetFromCodePage(codePage), charSet) << codePage;
}

TEST_F(Startup, PartnerDevicesLoadInNameOrderWhateverTheirLetterCase) {
    program.writeProgramFile("b.DEV", "[Device]\r\nCategory=3\r\nName=Beta\r\n");
    program.writeProgramFile("A.dev", "[Device]\r\nCategory=4\r\nName=Alpha\r\n");
    program.writeProgramFile("notes.txt", "[Device]\r\nName=Not a device\r\n");
    ASSERT_TRUE(program.start());
    std::vector<std::string> names;
    for (const auto& device : program.app().GetCommunicationServer()->GetPartnerDevices())
        names.push_back(device->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_FALSE(program.app().LoadPartnerDevices(program.dir().path()));
}

TEST_F(Startup, TheTerminalSectionIsAppliedAtStartAndLeavesTheStorageBeforeTheTerminalGoes) {
    program.writeWindowsFile("Quillmar.ini", "[Terminal]\r\nRows=30\r\nColumns=132\r\nTerminalType=3\r\n");
    program.writeProgramFile("a.dev", "[Device]\r\nCategory=3\r\nName=Alpha\r\n[Terminal]\r\nRows=25\r\n");
    ASSERT_TRUE(program.start());
    CFWTerminalEmulator* terminal = program.app().frame().GetTerminal();
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->GetRows(), 30);
    EXPECT_EQ(terminal->GetColumns(), 132);
    EXPECT_EQ(terminal->GetTerminalType(), 3);
    EXPECT_EQ(program.app().GetTerminalDisplay(), terminal);
    CCommunicationServer* server = program.app().GetCommunicationServer();
    EXPECT_EQ(server->GetDefaultOwner(), &terminal->GetClient());
    CPartnerDevice* device = server->GetPartnerDevices().front().get();
    ASSERT_NE(device->FindBySettings(terminal->GetSettings()), nullptr);
    ASSERT_NE(program.app().GetSettingsStorage().FindBySettings(terminal->GetSettings()), nullptr);
    // The device's section is the live terminal's.
    server->SetCurrentPartner(device);
    EXPECT_EQ(terminal->GetRows(), 25);

    ASSERT_TRUE(program.closeMainWindow());
    program.exit();
    for (CConfigSection* section : program.app().GetSettingsStorage().GetSections())
        EXPECT_NE(section->GetName(), "Terminal");
    EXPECT_EQ(program.app().GetTerminalDisplay(), nullptr);
}

TEST_F(Startup, ALaterStartHandsItsFilesToTheRunningProgram) {
    const std::string socketPath = program.dir().path() + "run/instance";
    shell::InstanceListener listener;
    ASSERT_TRUE(listener.listen(socketPath));
    program.makeApp({}, &listener);
    ASSERT_TRUE(program.start());
    auto openDocuments = [this] { return program.app().GetDocManager()->GetOpenDocumentCount(); };

    const std::string file = program.dir().write("handed.tml", "A\r\n");
    ASSERT_TRUE(shell::forwardToRunningInstance(socketPath, {file}));
    ASSERT_TRUE(apptest::waitFor([&] { return openDocuments() == 1; }));
    // An activation and the same file again add no document; requests are served in order.
    ASSERT_TRUE(shell::forwardToRunningInstance(socketPath, {}));
    ASSERT_TRUE(shell::forwardToRunningInstance(socketPath, {file}));
    ASSERT_TRUE(shell::forwardToRunningInstance(socketPath, {program.dir().write("other.tml", "B\r\n")}));
    ASSERT_TRUE(apptest::waitFor([&] { return openDocuments() >= 2; }));
    EXPECT_EQ(openDocuments(), 2);
}

// A loopback listener the TCP/IP connection can reach.
class Listener {
public:
    Listener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(m_fd, 4);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(m_fd); }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

TEST_F(Startup, TheLastConnectionIsReopenedExceptATelephoneCall) {
    Listener station;
    const std::string tcpip = "[TCPIP]\r\nDescription=Station\r\nAddress=127.0.0.1\r\nPort=0" +
                              std::to_string(station.port()) + "\r\n";
    struct Case {
        int lastPortType;
        PortType opened;
    } cases[] = {{0, PortType::None}, {3, PortType::None}, {4, PortType::TcpIp}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastPortType);
        apptest::Program each;
        each.writeWindowsFile("Quillmar.ini",
                              "[Connection]\r\nLastPortType=" + std::to_string(c.lastPortType) + "\r\n" + tcpip);
        ASSERT_TRUE(each.start());
        EXPECT_EQ(each.app().GetCommunicationServer()->GetPortManager()->GetPortType(), c.opened);
        each.exit();
        ini::File settings(each.windowsFile("Quillmar.ini"));
        EXPECT_EQ(settings.read("Connection", "LastPortType"), std::to_string(static_cast<int>(c.opened)));
        // Only the current connection's section is saved at exit (without the leading zero).
        EXPECT_EQ(settings.read("TCPIP", "Port"), (c.opened == PortType::TcpIp ? "" : "0") + std::to_string(station.port()));
    }
}

}  // namespace
