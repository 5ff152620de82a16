// stationsim: plays a process station until interrupted. See usageText().

#include <csignal>
#include <cstdio>
#include <pthread.h>

#include "Simulator.h"

namespace {

const char* kindName(stationsim::Endpoint::Kind kind) {
    switch (kind) {
    case stationsim::Endpoint::Kind::Tcp: return "tcp";
    case stationsim::Endpoint::Kind::Pty: return "pty";
    case stationsim::Endpoint::Kind::Unix: return "unix";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    stationsim::Options options;
    std::string error;
    if (!stationsim::parseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "stationsim: %s\n(stationsim -h lists the options)\n", error.c_str());
        // Exit status 2 means a bad command line, 1 a failed start.
        return 2;
    }
    if (options.help) {
        std::fputs(stationsim::usageText().c_str(), stdout);
        return 0;
    }

    // The serving thread inherits the mask: only this thread takes the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Must come before start(): a thread copies its creator's mask, and sigwait() needs these
    // signals blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the partner has closed then fails with EPIPE instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    stationsim::Simulator simulator(options.station, options.endpoint, options.logPath);
    if (!simulator.start(error)) {
        std::fprintf(stderr, "stationsim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s %s\n", kindName(options.endpoint.kind), simulator.address().c_str());
    // Piped stdout is fully buffered, so without the flush a reading script wouldn't see the
    // address while the station runs.
    std::fflush(stdout);

    int signal = 0;
    // Sleeps until one of the three signals arrives. They stay blocked afterwards, so a second
    // Ctrl+C can't cut stop() short.
    sigwait(&stopSignals, &signal);
    simulator.stop();
    return 0;
}
