/*
 * Plays the far end of the line for the transfer tests, on the calling thread. A test connects,
 * lets the server hand out the port and sends a statement; run() then takes the transmits from the
 * fake port one at a time. Text is echoed and collected until a lone carriage return passes the
 * whole line to the script, whose answer goes back framed or not at all.
 */
#include "TransferTestSupport.h"

#include <QCoreApplication>

#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"
#include "comm/TransactionServer.h"

namespace transfertest {

const CTamrelParser& shippedParser() {
    // Never deleted, so the reference stays valid until the process ends.
    static const CTamrelParser* parser = [] {
        auto* loaded = new CTamrelParser;
        loaded->Load(fixtures::sourcePath("src/app/data/tamrel.def"));
        return loaded;
    }();
    return *parser;
}

std::string demoDevice() { return fixtures::readFile(fixtures::sourcePath("src/app/data/Demo.dev")); }

std::string framed(const ScriptedStation::Reply& lines) {
    // {"OK"} becomes CR LF STX OK ETB ETX; an empty reply is still CR LF ETX, which differs from
    // silence.
    std::string bytes = "\r\n";
    for (const std::string& line : lines)
        bytes += "\x02" + line + "\x17";
    return bytes + "\x03";
}

ScriptedStation::ScriptedStation() {
    // Calling an empty std::function would throw, so there is a script from the start.
    m_script = [](const std::string&, int) { return Answer{}; };
}

CTransactionServer& ScriptedStation::transfer() { return *server().GetTransferTransactionServer(); }

CPartnerDevice* ScriptedStation::usePartner(const std::string& deviceText) {
    const std::string name = "partner" + std::to_string(server().GetPartnerDevices().size()) + ".dev";
    m_dir.write(name, deviceText);
    auto device = std::make_unique<CPartnerDevice>(m_dir.path(), name);
    device->LoadAll();
    // Taken before the move, after which the server owns the device.
    CPartnerDevice* raw = device.get();
    server().AddPartnerDevice(std::move(device));
    server().SetCurrentPartner(raw);
    return raw;
}

void ScriptedStation::connect() { m_comm.connect(); }

void ScriptedStation::grant() { m_comm.rxTimeout(); }

bool ScriptedStation::serveOne() {
    std::vector<std::string>& sent = m_comm.port().sent;
    if (sent.empty())
        return false;
    const std::string text = sent.front();
    // Removed before txDone, so a transmit queued in response lands behind a consistent front.
    sent.erase(sent.begin());
    if (text != "\r") {
        m_pendingLine += text;
        m_comm.txDone();
        m_comm.receive(text);  // the echo
        return true;
    }
    const std::string statement = std::exchange(m_pendingLine, std::string());
    m_statements.push_back(statement);
    m_comm.txDone();
    // The statement is already stored, so the script's numbers start at 1.
    const Answer answer = m_script(statement, static_cast<int>(m_statements.size()));
    if (!answer.silent)
        m_comm.receive(framed(answer.lines));
    return true;
}

void ScriptedStation::run() {
    // Deferred calls may send again; a few quiet rounds mean nothing moves.
    for (int quiet = 0; quiet < 3;) {
        bool moved = false;
        while (serveOne())
            moved = true;
        QCoreApplication::processEvents();
        // Served or newly queued transmits reset the count; three quiet rounds in a row end the
        // loop.
        quiet = moved || !m_comm.port().sent.empty() ? 0 : quiet + 1;
    }
}

void ScriptedStation::silence(int ms) {
    // Counts whole receive time-outs, rounded up; zero does nothing.
    for (int passed = 0; passed < ms; passed += PortTimeout::ReceiveMs) {
        m_comm.rxTimeout();
        run();
    }
}

}  // namespace transfertest
