// fakemodem: a Hayes modem on a pseudo-terminal until interrupted. See usage().

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>

#include "FakeModem.h"

namespace {

// The values in parentheses repeat the defaults in Options, so a change to one belongs in both.
// main() prints this text to stdout when help is asked for and to stderr after a mistake.
const char* usage() {
    return "usage: fakemodem [options]\n"
           "  --number DIGITS=ANSWER  what dialling DIGITS answers: \"CONNECT 9600\", \"BUSY\",\n"
           "                          \"NO DIALTONE\", \"NO ANSWER\", or nothing (\"DIGITS=\")\n"
           "  --other ANSWER          the answer for any other number (NO ANSWER)\n"
           "  --station HOST:PORT     bridge a connected call to this station (e.g. stationsim)\n"
           "                          instead of echoing\n"
           "  --guard MS              the quiet before and after +++ (1000)\n"
           "  --delay MS              from the dial command to its answer (0)\n"
           "  --link PATH             keep a symbolic link to the current pseudo-terminal\n"
           "  --log FILE              append every event with its time\n"
           "Prints \"pty <slave path>\"; give that path (or the link) as the modem's Port in\n"
           "QMModems.ini. SIGUSR1 hangs up from the far end (NO CARRIER, the carrier goes).\n";
}

// Returns false both for a help request and for a mistake; only an empty error tells main() that
// it was help. Each other option takes exactly one value, so the arguments are read in pairs.
bool parse(int argc, char** argv, fakemodem::Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "-h" || option == "--help") {
            error.clear();
            return false;
        }
        // Checked before the name is looked at, so an unknown option in last place is reported as
        // needing a value.
        if (i + 1 >= argc) {
            error = option + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        // addNumber() both tests and stores the entry. A value without '=' matches no later branch
        // and ends in the last one: "--number 5551234" gives "unknown option or value: --number
        // 5551234".
        if (option == "--number" && fakemodem::addNumber(options, value))
            continue;
        if (option == "--other")
            options.otherNumbers = value;
        else if (option == "--station")
            options.station = value;
        else if (option == "--guard")
            options.guardMs = std::atoi(value.c_str());
        else if (option == "--delay")
            options.answerDelayMs = std::atoi(value.c_str());
        else if (option == "--link")
            options.link = value;
        else if (option == "--log")
            options.logPath = value;
        else {
            error = "unknown option or value: " + option + " " + value;
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    fakemodem::Options options;
    std::string error;
    if (!parse(argc, argv, options, error)) {
        if (error.empty()) {
            std::fputs(usage(), stdout);
            return 0;
        }
        std::fprintf(stderr, "fakemodem: %s\n%s", error.c_str(), usage());
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    sigaddset(&stopSignals, SIGUSR1);
    // Blocked before start(), because a new thread inherits the mask of its creator. Unblocked in
    // some thread, one of these signals would end the process by its default action instead of
    // waiting for sigwait() below.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    fakemodem::FakeModem modem(options);
    if (!modem.start(error)) {
        std::fprintf(stderr, "fakemodem: %s\n", error.c_str());
        return 1;
    }
    std::printf("pty %s\n", modem.slavePath().c_str());
    // Into a pipe stdout is fully buffered, and a script waiting for the path would see nothing
    // until the program ends.
    std::fflush(stdout);
    int signal = 0;
    // SIGUSR1 drops the carrier and the wait goes on; one of the other three signals, or a failing
    // sigwait(), leads to the stop.
    while (sigwait(&stopSignals, &signal) == 0 && signal == SIGUSR1)
        modem.dropCarrier();
    modem.stop();
    return 0;
}
