#pragma once
// A program of its own for the start-up, main window and workspace tests:
// temporary Windows and program directories (the shipped tamrel.def and the
// generated Res.dll in the latter), message boxes answered by a recorder, and
// the application object with a scripted beta notice and communication
// server. The server runs without its timer; no port opens unless a test
// asks for a connection.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/QuillmarApp.h"
#include "fixtures/TempDir.h"
#include "fixtures/ui/UiTesting.h"
#include "platform/telephony/Telephony.h"

class CMainFrame;

namespace apptest {

class TestApp : public CQuillmarApp {
public:
    enum class Server { Real, None, WithoutPortManager };

    TestApp(std::vector<std::string> files = {}, shell::InstanceListener* listener = nullptr);

    bool betaAnswer = true;
    int betaShown = 0;
    Server server = Server::Real;
    // The telephony provider's functions: the built provider unless changed.
    tel::LineApi* telephony;

    bool ShowBetaNotice() override;
    CMainFrame& frame() const;

protected:
    std::unique_ptr<CCommunicationServer> CreateCommunicationServer() override;
};

class Program : public uitest::WithApplication {
public:
    Program();
    ~Program();

    fixtures::TempDir& dir() { return m_dir; }
    std::string windowsFile(const std::string& name) const { return m_dir.path() + "windows/" + name; }
    std::string programFile(const std::string& name) const { return m_dir.path() + "program/" + name; }
    // Writes a file of the Windows or program directory.
    void writeWindowsFile(const std::string& name, const std::string& bytes);
    void writeProgramFile(const std::string& name, const std::string& bytes);
    std::string settingsFile() const;

    // A new application object (the last one is ended first).
    TestApp& makeApp(std::vector<std::string> files = {}, shell::InstanceListener* listener = nullptr);
    TestApp& app() { return *m_app; }
    // InitInstance of the application object made last (or a new one).
    bool start();
    // The user closes the main window; true when it went.
    bool closeMainWindow();
    // The exit in order: the main window, then ExitInstance.
    void exit();

    uitest::MessageBoxes& boxes() { return m_boxes; }
    QStringList boxTexts() const;

private:
    fixtures::TempDir m_dir;
    fixtures::ScopedEnv m_windowsDir;
    fixtures::ScopedEnv m_programDir;
    uitest::MessageBoxes m_boxes;
    std::unique_ptr<TestApp> m_app;
};

// Runs posted events until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 2000);

}  // namespace apptest
