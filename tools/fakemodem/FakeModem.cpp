#include "FakeModem.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace fakemodem {

namespace {

// While no one holds the slave open the master only says so; look again this often.
constexpr int kNoSlavePollMs = 20;
constexpr int kConnectTimeoutMs = 2000;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string digitsOf(const std::string& text) {
    std::string digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '*' || c == '#')
            digits += c;
    return digits;
}

void writeAll(int fd, const char* bytes, size_t count, bool socket) {
    while (count > 0) {
        const ssize_t written = socket ? ::send(fd, bytes, count, MSG_NOSIGNAL) : ::write(fd, bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<size_t>(written);
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, 100);
        } else {
            return;
        }
    }
}

}  // namespace

bool addNumber(Options& options, const std::string& entry) {
    const size_t equals = entry.find('=');
    if (equals == std::string::npos)
        return false;
    options.numbers[digitsOf(entry.substr(0, equals))] = entry.substr(equals + 1);
    return true;
}

FakeModem::FakeModem(Options options) : m_options(std::move(options)) {}

FakeModem::~FakeModem() { stop(); }

bool FakeModem::start(std::string& error) {
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0 || !openPty(error)) {
        if (error.empty())
            error = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    m_thread = std::thread([this] { serve(); });
    return true;
}

void FakeModem::stop() {
    if (m_thread.joinable()) {
        m_stopping = true;
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    closePty();
    if (m_wake >= 0)
        ::close(m_wake);
    m_wake = -1;
}

void FakeModem::dropCarrier() {
    m_dropRequested = true;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
}

std::string FakeModem::slavePath() const {
    std::lock_guard lock(m_mutex);
    return m_slavePath;
}

std::vector<std::string> FakeModem::events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

bool FakeModem::waitForEvent(const std::string& text, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] {
        for (const std::string& event : m_events)
            if (event.rfind(text, 0) == 0)
                return true;
        return false;
    });
}

void FakeModem::note(const std::string& event) {
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    m_changed.notify_all();
    if (!m_options.logPath.empty()) {
        std::ofstream log(m_options.logPath, std::ios::app);
        log << nowMs() << ' ' << event << '\n';
    }
}

bool FakeModem::openPty(std::string& error) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char path[256];
    if (master < 0 || ::grantpt(master) < 0 || ::unlockpt(master) < 0 || ::ptsname_r(master, path, sizeof path) != 0) {
        error = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0)
            ::close(master);
        return false;
    }
    // Raw until the program sets its own line; the slave is let go again, so
    // that its closing shows as DTR going down.
    const int slave = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (slave >= 0 && ::tcgetattr(slave, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
    }
    if (slave >= 0)
        ::close(slave);
    if (!m_options.link.empty()) {
        const std::string fresh = m_options.link + ".new";
        ::unlink(fresh.c_str());
        if (::symlink(path, fresh.c_str()) < 0 || ::rename(fresh.c_str(), m_options.link.c_str()) < 0) {
            error = "cannot link " + m_options.link + ": " + std::strerror(errno);
            ::close(master);
            return false;
        }
    }
    m_master = master;
    std::lock_guard lock(m_mutex);
    m_slavePath = path;
    return true;
}

void FakeModem::closePty() {
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
    if (m_station >= 0)
        ::close(m_station);
    m_station = -1;
}

void FakeModem::serve() {
    char buffer[1024];
    while (!m_stopping) {
        int64_t wakeAt = -1;
        for (int64_t at : {m_answerAt, m_escapeAt})
            if (at >= 0 && (wakeAt < 0 || at < wakeAt))
                wakeAt = at;
        int timeout = wakeAt < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, wakeAt - nowMs()));
        if (!m_slaveOpen)
            timeout = timeout < 0 ? kNoSlavePollMs : std::min(timeout, kNoSlavePollMs);
        pollfd fds[3] = {{m_wake, POLLIN, 0}, {m_master, static_cast<short>(m_slaveOpen ? POLLIN : 0), 0},
                         {m_station, POLLIN, 0}};
        const nfds_t count = m_station >= 0 ? 3 : 2;
        if (::poll(fds, count, timeout) < 0 && errno != EINTR)
            return;
        if (fds[0].revents) {
            uint64_t value;
            [[maybe_unused]] ssize_t n = ::read(m_wake, &value, sizeof value);
            if (m_dropRequested.exchange(false) && (m_state == State::Online || m_state == State::OnlineCommand))
                loseCarrier();
        }
        if (m_stopping)
            break;
        const int64_t now = nowMs();
        if (m_answerAt >= 0 && now >= m_answerAt)
            answerDial();
        if (m_escapeAt >= 0 && now >= m_escapeAt) {
            escape();
            reply("OK");
        }
        if (count == 3 && fds[2].revents) {
            const ssize_t n = ::recv(m_station, buffer, sizeof buffer, 0);
            if (n > 0)
                writeAll(m_master, buffer, static_cast<size_t>(n), false);
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                loseCarrier();
        }
        // With no slave open the master hangs up; the slave opening ends that.
        // What the slave wrote before it closed is read first.
        pollfd line{m_master, POLLIN, 0};
        ::poll(&line, 1, 0);
        if (m_slaveOpen && (line.revents & POLLIN)) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                onLineBytes(buffer, static_cast<size_t>(n));
                continue;
            }
        }
        const bool hungUp = (line.revents & POLLHUP) != 0;
        if (m_slaveOpen && hungUp) {
            m_slaveOpen = false;
            if (m_state != State::Command)
                hangUp("DTR dropped");
        } else if (!m_slaveOpen && !hungUp) {
            m_slaveOpen = true;
            note("DTR up");
        }
    }
    if (m_state == State::Online || m_state == State::OnlineCommand)
        reply("NO CARRIER");
}

void FakeModem::onLineBytes(const char* bytes, size_t count) {
    const int64_t now = nowMs();
    for (size_t i = 0; i < count; ++i) {
        const char c = bytes[i];
        if (m_state == State::Online) {
            onlineByte(c, now);
        } else if (m_state == State::Dialing) {
            // Any character ends the dialling.
            m_answerAt = -1;
            m_state = State::Command;
            note("dial aborted");
            reply("NO CARRIER");
        } else {
            onCommandChar(c);
        }
    }
    m_lastByteAt = now;
}

void FakeModem::onlineByte(char c, int64_t now) {
    // Times are taken when the bytes are read, so some slack for the scheduler.
    const int64_t guard = m_options.guardMs / 2;
    if (m_plusRun == 3 && (c == 'A' || c == 'a')) {
        // "+++AT...": a command right after the escape ends it at once.
        escape();
        onCommandChar(c);
        return;
    }
    if (c == '+' && (m_plusRun > 0 || now - m_lastByteAt >= guard) && m_plusRun < 3) {
        if (++m_plusRun == 3)
            m_escapeAt = now + guard;
    } else {
        m_plusRun = 0;
        m_escapeAt = -1;
    }
    if (m_station >= 0)
        writeAll(m_station, &c, 1, true);
    else
        writeAll(m_master, &c, 1, false);  // echo
}

void FakeModem::escape() {
    m_escapeAt = -1;
    m_plusRun = 0;
    m_state = State::OnlineCommand;
    note("escape +++");
}

void FakeModem::onCommandChar(char c) {
    if (m_echo)
        writeAll(m_master, &c, 1, false);
    if (c == '\r') {
        std::string line = std::move(m_commandLine);
        m_commandLine.clear();
        runCommandLine(std::move(line));
    } else if (c != '\n' && m_commandLine.size() < 256) {
        m_commandLine += c;
    }
}

void FakeModem::runCommandLine(std::string line) {
    const std::string command = upper(line);
    const size_t at = command.find("AT");
    if (at == std::string::npos)
        return;
    note("command " + command.substr(at));
    std::string rest = command.substr(at + 2);
    while (!rest.empty()) {
        const char c = rest[0];
        if (c == ' ') {
            rest.erase(0, 1);
        } else if (c == 'D') {
            dial(rest.substr(1));
            return;
        } else if (c == 'Z' || (c == '&' && rest.size() > 1 && rest[1] == 'F')) {
            m_echo = true;
            rest.erase(0, c == 'Z' ? 1 : 2);
        } else if (c == 'E' || c == 'V' || c == 'Q' || c == 'X' || c == 'M' || c == 'L' || c == 'H' || c == 'O') {
            const bool one = rest.size() > 1 && rest[1] == '1';
            const size_t used = rest.size() > 1 && rest[1] >= '0' && rest[1] <= '9' ? 2 : 1;
            if (c == 'E')
                m_echo = one;
            if (c == 'H' && m_state == State::OnlineCommand) {
                hangUp("hang-up ATH");
            } else if (c == 'O' && m_state == State::OnlineCommand) {
                m_state = State::Online;
                reply("CONNECT");
                return;
            }
            rest.erase(0, used);
        } else if (c == 'S') {
            // S<n>=<value> or S<n>?
            const size_t end = rest.find_first_not_of("0123456789=?", 1);
            rest.erase(0, end == std::string::npos ? rest.size() : end);
        } else if (c == '&' && rest.size() > 1) {
            const size_t used = rest.size() > 2 && rest[2] >= '0' && rest[2] <= '9' ? 3 : 2;
            rest.erase(0, used);
        } else {
            reply("ERROR");
            return;
        }
    }
    reply("OK");
}

void FakeModem::dial(const std::string& dialString) {
    const std::string digits = digitsOf(dialString);
    note("dial " + digits);
    const auto found = m_options.numbers.find(digits);
    m_pendingAnswer = found != m_options.numbers.end() ? found->second : m_options.otherNumbers;
    m_state = State::Dialing;
    m_answerAt = m_pendingAnswer.empty() ? -1 : nowMs() + m_options.answerDelayMs;
    if (m_pendingAnswer.empty())
        note("answer (nothing)");
}

void FakeModem::answerDial() {
    m_answerAt = -1;
    const std::string answer = m_pendingAnswer;
    if (upper(answer).rfind("CONNECT", 0) != 0) {
        m_state = State::Command;
        note("answer " + answer);
        reply(answer);
        return;
    }
    if (!m_options.station.empty() && !connectStation()) {
        m_state = State::Command;
        note("answer NO CARRIER (the station does not answer)");
        reply("NO CARRIER");
        return;
    }
    note("answer " + answer);
    reply(answer);
    goOnline();
}

void FakeModem::goOnline() {
    m_state = State::Online;
    m_plusRun = 0;
    m_escapeAt = -1;
    m_lastByteAt = nowMs();
    note("online");
}

bool FakeModem::connectStation() {
    const size_t colon = m_options.station.rfind(':');
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(m_options.station.c_str() + colon + 1)));
    if (colon == std::string::npos ||
        ::inet_pton(AF_INET, m_options.station.substr(0, colon).c_str(), &address.sin_addr) != 1)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 && errno != EINPROGRESS) {
        ::close(fd);
        return false;
    }
    pollfd out{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    if (::poll(&out, 1, kConnectTimeoutMs) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0 ||
        error != 0) {
        ::close(fd);
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_station = fd;
    return true;
}

void FakeModem::hangUp(const std::string& why) {
    note(why);
    if (m_station >= 0)
        ::close(m_station);
    m_station = -1;
    m_answerAt = -1;
    m_escapeAt = -1;
    m_state = State::Command;
}

void FakeModem::loseCarrier() {
    reply("NO CARRIER");
    hangUp("carrier lost");
    // A pty has no carrier line: it goes away under the program instead.
    ::close(m_master);
    m_master = -1;
    m_slaveOpen = false;
    std::string error;
    if (!openPty(error))
        note("cannot make a new line: " + error);
}

void FakeModem::reply(const std::string& text) { writeLine("\r\n" + text + "\r\n"); }

void FakeModem::writeLine(const std::string& bytes) {
    if (m_master >= 0)
        writeAll(m_master, bytes.data(), bytes.size(), false);
}

}  // namespace fakemodem
