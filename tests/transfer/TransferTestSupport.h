#pragma once
// What the transfer tests share: the shipped language definition, and a
// station scripted at event level on the real transaction server over a fake
// port. The station completes every transmit, echoes each statement as the
// line echo expects and answers its carriage return with framed reply lines
// (category 3: STX text ETB per line, ETX at the end). Nothing runs on another
// thread and no clock is read.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/TempDir.h"
#include "fixtures/fakecomm/FakeCommServer.h"
#include "lang/TamrelParser.h"

namespace transfertest {

// The definition the program ships, loaded once.
const CTamrelParser& shippedParser();

// The demo device file as shipped.
std::string demoDevice();

class ScriptedStation {
public:
    using Reply = std::vector<std::string>;
    // What the station does after a statement's carriage return: reply lines,
    // or nothing at all (silence).
    struct Answer {
        Reply lines;
        bool silent = false;
    };
    using Script = std::function<Answer(const std::string& statement, int number)>;

    ScriptedStation();

    fixtures::FakeCommServer& comm() { return m_comm; }
    CCommunicationServer& server() { return m_comm.server(); }
    CTransactionServer& transfer();

    // A device file of the program's shape becomes the current partner.
    CPartnerDevice* usePartner(const std::string& deviceText);
    void setScript(Script script) { m_script = std::move(script); }

    // The connection comes up; nobody owns the port yet.
    void connect();
    // A receive time-out, at which the server hands out the free port.
    void grant();
    // Serves everything that was sent, and runs the deferred calls, until
    // nothing moves any more.
    void run();
    // Silence in receive time-outs, served in between.
    void silence(int ms);

    // Every statement that reached the station, in order ("" for a bare CR).
    const std::vector<std::string>& statements() const { return m_statements; }

private:
    bool serveOne();

    fixtures::TempDir m_dir;
    fixtures::FakeCommServer m_comm;
    Script m_script;
    std::vector<std::string> m_statements;
    std::string m_pendingLine;
    bool m_lineEchoed = false;
    bool m_connected = false;
};

// The framed bytes of a category-3 reply.
std::string framed(const ScriptedStation::Reply& lines);

}  // namespace transfertest
