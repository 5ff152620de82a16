/*
 * Runs the application object inside temporary directories. The Program constructor redirects the
 * two directory variables and writes the program files before an application exists. makeApp then
 * replaces the application, start initialises it, and closeMainWindow or exit ends it, with a
 * flush after each ending. Tests set TestApp's public fields between makeApp and start, so that
 * its overrides see them during initialisation.
 */
#include "AppTesting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "app/MainFrame.h"
#include "comm/CommunicationServer.h"
#include "comm/SinglePortManager.h"
#include "port/KZTapiShim.h"
#include "platform/strings/StringTable.h"

namespace apptest {

TestApp::TestApp(std::vector<std::string> files, shell::InstanceListener* listener)
    : CQuillmarApp(std::move(files), listener) {
    // Static, so one provider serves each TestApp of the process and outlives them.
    static KZTapiShim builtProvider(QM_PROVIDER_FILE);
    telephony = &builtProvider;
}

bool TestApp::ShowBetaNotice() {
    ++betaShown;
    return betaAnswer;
}

// Needs a main window that is a CMainFrame, so call it only while the started program has one.
CMainFrame& TestApp::frame() const { return *dynamic_cast<CMainFrame*>(GetMainWnd()); }

std::unique_ptr<CCommunicationServer> TestApp::CreateCommunicationServer() {
    if (server == Server::None)
        return nullptr;
    CommServerSetup setup;
    setup.runTimer = false;
    setup.telephony = telephony;
    // The factory hands back an empty pointer, which leaves a server without a port manager.
    if (server == Server::WithoutPortManager)
        setup.makePortManager = [](CCommunicationServer*, KZPortContext) { return std::unique_ptr<CSinglePortManager>(); };
    return std::make_unique<CCommunicationServer>(std::move(setup));
}

Program::Program()
    : m_windowsDir("QUILLMAR_WINDOWS_DIR", m_dir.path() + "windows/"),
      m_programDir("QUILLMAR_PROGRAM_DIR", m_dir.path() + "program/") {
    writeProgramFile("tamrel.def", fixtures::readFile(fixtures::sourcePath("src/app/data/tamrel.def")));
    writeProgramFile("Res.dll", strings::resourceFileText());
}

Program::~Program() {
    // The application goes first, so the flush still finds the directories and variables in place.
    m_app.reset();
    uitest::Program::flush();
}

void Program::writeWindowsFile(const std::string& name, const std::string& bytes) {
    m_dir.write("windows/" + name, bytes);
}

void Program::writeProgramFile(const std::string& name, const std::string& bytes) {
    m_dir.write("program/" + name, bytes);
}

std::string Program::settingsFile() const {
    std::string path = windowsFile("Quillmar.ini");
    return fixtures::readFile(path);
}

TestApp& Program::makeApp(std::vector<std::string> files, shell::InstanceListener* listener) {
    // Assigning the new object directly would construct it while the old one still lives; the
    // reset keeps the two from overlapping.
    m_app.reset();
    uitest::Program::flush();
    m_app = std::make_unique<TestApp>(std::move(files), listener);
    return *m_app;
}

bool Program::start() {
    if (!m_app)
        makeApp();
    return m_app->InitInstance();
}

bool Program::closeMainWindow() {
    QWidget* window = m_app->GetMainWnd();
    bool closed = window && window->close();
    uitest::Program::flush();
    return closed;
}

void Program::exit() {
    m_app->Terminate();
    uitest::Program::flush();
}

QStringList Program::boxTexts() const {
    QStringList texts;
    for (const ui::MessageBoxRequest& request : m_boxes.shown())
        texts << request.text;
    return texts;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so it gets at least one try even with a timeout of
    // 0.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace apptest
