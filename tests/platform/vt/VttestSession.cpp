/*
 * Runs vttest as a child process on a pseudo-terminal, with a terminal core as its screen. The
 * constructor forks the child and reads its first output; each later step writes keys to the
 * master side, then pumps what comes back into the core until the child pauses. Replies take two
 * ways, the core's send callback and respond(), and both end in the same master descriptor.
 */
#include "VttestSession.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vttest {

namespace {

// vttest has written a whole screen once it shows a prompt and pauses; a
// screen without prompt counts after a longer pause.
constexpr int kQuietWithPromptMs = 150;
constexpr int kQuietMs = 1000;
constexpr int kLimitMs = 8000;

// Loops because write() may take fewer bytes than offered; an error or a zero count drops the
// rest.
void writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

}  // namespace

VttestSession::VttestSession() : m_core(24, 80, 0) {
    vt::CoreCallbacks callbacks;
    callbacks.user = this;
    callbacks.sendToHost = &VttestSession::onSend;
    m_core.setCallbacks(callbacks);
    m_core.setProperty(vt::prop::Vt220_7Bit, 1);
    m_core.setProperty(vt::prop::AutoWrap, 1);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    m_pid = forkpty(&m_master, nullptr, nullptr, &size);
    if (m_pid == 0) {
        setenv("LC_ALL", "C", 1);
        setenv("TERM", "vt220", 1);
        execlp("vttest", "vttest", "24x80.132", static_cast<char*>(nullptr));
        // Reached when execlp fails. _exit skips the exit handlers and stdio buffers the child
        // inherited from the test process.
        _exit(127);
    }
    if (m_pid > 0)
        pump();
}

VttestSession::~VttestSession() {
    if (m_pid > 0) {
        // SIGKILL cannot be caught, so the waitpid that reaps the child does not hang on a vttest
        // still waiting for keys.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_master >= 0)
        close(m_master);
}

void VttestSession::onSend(void* user, const std::string& bytes) {
    writeAll(static_cast<VttestSession*>(user)->m_master, bytes);
}

void VttestSession::type(const std::string& bytes) {
    writeAll(m_master, bytes);
    pump();
}

bool VttestSession::wrotePrompt(const std::string& output) {
    // Prompts, and the lines the keyboard tests write for each key.
    for (const char* prompt : {"RETURN", "Enter choice number", "Finish with", "key)", "<9>"})
        if (output.find(prompt) != std::string::npos)
            return true;
    return false;
}

void VttestSession::pump() {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kLimitMs);
    char buffer[4096];
    std::string output;  // what this step wrote
    while (Clock::now() < deadline) {
        pollfd fd{m_master, POLLIN, 0};
        // After 150 ms of silence a prompt ends the step; without one, another 850 ms must stay
        // silent, 1000 in all.
        if (poll(&fd, 1, kQuietWithPromptMs) <= 0) {
            if (wrotePrompt(output))
                return;
            if (poll(&fd, 1, kQuietMs - kQuietWithPromptMs) <= 0)
                return;  // quiet: vttest waits for input
        }
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return;
        m_core.write(reinterpret_cast<const uint8_t*>(buffer), size_t(n));
        output.append(buffer, size_t(n));
        respond(std::string(buffer, size_t(n)));
    }
}

void VttestSession::respond(const std::string& output) {
    const std::string text = m_tail + output;
    // A match that lies wholly in the tail was answered last time. With a tail of ESC [ and new
    // output "c", the match ends at 3, past the tail's 2 bytes, and is answered now.
    for (const char* request : {"\x1b[c", "\x1b[0c"})
        for (size_t at = text.find(request); at != std::string::npos; at = text.find(request, at + 1))
            if (at + std::string(request).size() > m_tail.size())
                writeAll(m_master, "\x1b[?62;1;6c");
    // Three bytes are enough: the longest request has four, so a split one leaves at most three
    // behind.
    m_tail = text.substr(text.size() > 3 ? text.size() - 3 : 0);
}

std::string VttestSession::screen() const {
    std::string text;
    const vt::Screen& screen = m_core.screen();
    for (int r = 0; r < screen.rows(); ++r) {
        std::string row = m_core.lineText(screen.historyRows() + r);
        // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, which erases the
        // whole row.
        row.erase(row.find_last_not_of(' ') + 1);
        text += row + "\n";
    }
    return text;
}

}  // namespace vttest
