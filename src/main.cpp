// Process set-up, then the application.

#include <csignal>

#include "app/Application.h"

int main(int argc, char** argv) {
    // A peer that closes its socket must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    return runQuillmar(argc, argv);
}
