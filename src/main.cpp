// Process set-up, then the application.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Application.h"
#include "base/ThreadManager.h"
#include "platform/os/Directories.h"
#include "platform/os/Log.h"
#include "platform/shell/CommandLine.h"
#include "platform/shell/InstanceChannel.h"

namespace {

std::string currentDirectory() {
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

int main(int argc, char** argv) {
    // A peer that closes its socket must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // The main thread takes the thread manager's first slot.
    OSThreadManager::instance();

    const std::vector<std::string> arguments(argv, argv + argc);
    if (shell::hasOleSwitch(arguments)) {
        std::fprintf(stderr, "%s\n", shell::kOleUnavailable);
        return 2;
    }
    std::vector<std::string> files = shell::fileArguments(arguments, currentDirectory());

    // One program per settings directory: a later start hands its files over.
    const std::string socketPath = shell::instanceSocketPath(os::windowsDirectory());
    if (shell::forwardToRunningInstance(socketPath, files))
        return 0;
    shell::InstanceListener listener;
    if (!listener.listen(socketPath))
        os::logWarning("app", "later starts cannot hand their files to this one: " + socketPath);

    int status = runQuillmar(argc, argv, std::move(files), &listener);
    listener.close();
    OSThreadManager::instance().ShutDown();
    return status;
}
