#pragma once
// The simulator: a station behind one endpoint (TCP, a pseudo-terminal or an
// AF_UNIX socket), served on a thread of its own, one partner at a time. The
// program store lives as long as the simulator, so a second connection lists
// what the first one downloaded.

#include <atomic>
#include <string>
#include <thread>

#include "ProgramStore.h"
#include "StationConfig.h"
#include "StationLog.h"

namespace stationsim {

class Simulator {
public:
    Simulator(StationConfig config, Endpoint endpoint, const std::string& logPath = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens the endpoint and starts serving. False with a message when the
    // endpoint, the log or the program file cannot be opened.
    bool start(std::string& error);
    void stop();

    // Where a partner finds the station: "HOST:PORT", the pty's slave path or
    // the socket path.
    std::string address() const;
    // The TCP port, the chosen one when 0 was asked for.
    int port() const { return m_port; }

private:
    bool openTcp(std::string& error);
    bool openUnix(std::string& error);
    bool openPty(std::string& error);
    bool loadProgram(std::string& error);
    void serve();
    // Serves one partner until it goes, the station hangs up or stop().
    void serveConnection(int fd, const std::string& peer);
    int acceptPartner(std::string& peer);

    const StationConfig m_config;
    const Endpoint m_endpoint;
    StationLog m_log;
    ProgramStore m_store;

    int m_port = 0;
    int m_listenFd = -1;  // a listening socket, or the pty's master
    int m_slaveFd = -1;   // held open, so the master never sees a hang-up
    std::string m_slavePath;
    int m_wakeFd = -1;    // signalled by stop()
    std::thread m_thread;
};

}  // namespace stationsim
