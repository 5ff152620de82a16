#pragma once
// Transfers in the real program: the application with its communication
// server and port, connected over TCP to the station simulator as the saved
// connection (optionally through a relay that keeps a transcript), the
// shipped definition and demo device chosen as partner, and a document
// opened as the user would. Dialogs are answered as a user would, once they
// are on screen.

#include <QApplication>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "AppTesting.h"
#include "fixtures/peers/Peers.h"
#include "fixtures/station/StationProcess.h"

class CBasicTextViewer;
class CCommunicationServer;
class CTamrelDoc;

namespace apptest {

using Lines = std::vector<std::string>;

// The statements the station logged, in order ("" for an empty line), also
// those of a later connection.
Lines loggedStatements(const std::string& log);

// The dialog of that class on screen, if any.
template <class Dialog>
Dialog* shown() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Runs the step every few milliseconds, also inside modal loops, until it
// answers true or the watch goes.
class Watch {
public:
    explicit Watch(std::function<bool()> step);
    ~Watch();

private:
    struct Timer;
    std::unique_ptr<Timer> m_timer;
};

class TransferEndToEnd : public testing::Test {
protected:
    // The station with these rules (INI text, may be empty) and options.
    void startProgram(const std::string& rules, Lines options = {}, bool throughRelay = false);
    // The same, connected but without a partner: no identification starts by itself.
    void connectProgram(const std::string& rules, Lines options = {}, bool throughRelay = false);
    // A file of the test's directory opened through the application.
    void openDocument(const std::string& name, const std::string& bytes);
    void openSample();
    // 36029 as the menu runs it; the user picks the device and confirms.
    void choosePartner(const QString& name);
    // "<description>|<block name>|<line index>"
    Lines rows() const;
    // The document's lines without their breaks.
    Lines lines() const;

    // Before connectProgram: the shipped sample conversion table, switched on.
    bool sampleConversionTable = false;
    Program program;
    std::unique_ptr<fixtures::StationProcess> station;
    std::unique_ptr<fixtures::Relay> relay;
    CCommunicationServer* server = nullptr;
    CTamrelDoc* doc = nullptr;
    CBasicTextViewer* view = nullptr;
    std::string text;  // the document's bytes when it was opened
};

}  // namespace apptest
