#include "Simulator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <optional>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include "Station.h"
#include "platform/os/Directories.h"

namespace stationsim {

namespace {

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A connection as the station's line: writes wait for room, pauses end early
// when the simulator stops.
class FdLink : public Link {
public:
    FdLink(int fd, int wakeFd, bool socket, StationLog& log)
        : m_fd(fd), m_wakeFd(wakeFd), m_socket(socket), m_log(log) {}

    void send(std::string_view bytes) override {
        while (!bytes.empty() && !m_gone) {
            const ssize_t n = m_socket ? ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                       : ::write(m_fd, bytes.data(), bytes.size());
            if (n > 0)
                bytes.remove_prefix(static_cast<size_t>(n));
            else if (n < 0 && errno == EAGAIN)
                m_gone = !waitFor(POLLOUT, -1);
            else if (n == 0 || errno != EINTR)
                m_gone = true;
        }
    }

    void pause(int ms) override {
        if (!m_gone)
            waitFor(0, ms);
    }

    bool hangUp() override {
        if (!m_socket)
            m_log.note("a pseudo-terminal cannot hang up; the reply ends here");
        m_gone = m_socket;
        return m_gone;
    }

    bool gone() const { return m_gone; }

    // Waits until the line is ready for the events or the time is up; false
    // when the simulator stops.
    bool waitFor(short events, int ms) {
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_fd, events, 0}};
        while (::poll(fds, events ? 2 : 1, ms) < 0)
            if (errno != EINTR)
                return false;
        if (fds[0].revents) {
            m_gone = true;
            return false;
        }
        return true;
    }

private:
    int m_fd;
    int m_wakeFd;
    bool m_socket;
    StationLog& m_log;
    bool m_gone = false;
};

bool setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

Simulator::Simulator(StationConfig config, Endpoint endpoint, const std::string& logPath)
    : m_config(std::move(config)), m_endpoint(std::move(endpoint)), m_log(logPath), m_store(m_config.statements) {}

Simulator::~Simulator() { stop(); }

bool Simulator::start(std::string& error) {
    if (!m_log.isOpen()) {
        error = systemError("cannot open the log");
        return false;
    }
    if (!loadProgram(error))
        return false;
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        error = systemError("eventfd");
        return false;
    }
    bool opened = false;
    switch (m_endpoint.kind) {
    case Endpoint::Kind::Tcp: opened = openTcp(error); break;
    case Endpoint::Kind::Unix: opened = openUnix(error); break;
    case Endpoint::Kind::Pty: opened = openPty(error); break;
    }
    if (!opened) {
        closeFd(m_listenFd);
        closeFd(m_slaveFd);
        closeFd(m_wakeFd);
        return false;
    }
    m_log.note("station of category " + std::to_string(m_config.category) + " at " + address());
    m_thread = std::thread(&Simulator::serve, this);
    return true;
}

void Simulator::stop() {
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_endpoint.kind == Endpoint::Kind::Unix && m_listenFd >= 0)
        ::unlink(m_endpoint.path.c_str());
    closeFd(m_listenFd);
    closeFd(m_slaveFd);
    closeFd(m_wakeFd);
}

std::string Simulator::address() const {
    switch (m_endpoint.kind) {
    case Endpoint::Kind::Tcp: return m_endpoint.host + ":" + std::to_string(m_port);
    case Endpoint::Kind::Unix: return m_endpoint.path;
    case Endpoint::Kind::Pty: return m_slavePath;
    }
    return {};
}

bool Simulator::loadProgram(std::string& error) {
    if (m_config.programFile.empty())
        return true;
    std::ifstream in(m_config.programFile, std::ios::binary);
    if (!in) {
        error = systemError("cannot read " + m_config.programFile);
        return false;
    }
    m_store.beginDownload();
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            m_store.store(line);
    }
    m_store.endDownload();
    return true;
}

bool Simulator::openTcp(std::string& error) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_endpoint.port));
    if (::inet_pton(AF_INET, m_endpoint.host.c_str(), &address.sin_addr) != 1) {
        error = "not an IPv4 address: " + m_endpoint.host;
        return false;
    }
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listenFd < 0) {
        error = systemError("socket");
        return false;
    }
    const int on = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t length = sizeof address;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || ::listen(m_listenFd, 1) < 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) < 0) {
        error = systemError("cannot listen on " + m_endpoint.host + ":" + std::to_string(m_endpoint.port));
        return false;
    }
    m_port = ntohs(address.sin_port);
    return true;
}

bool Simulator::openUnix(std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (m_endpoint.path.empty() || m_endpoint.path.size() >= sizeof address.sun_path) {
        error = "socket path empty or too long: " + m_endpoint.path;
        return false;
    }
    std::memcpy(address.sun_path, m_endpoint.path.c_str(), m_endpoint.path.size() + 1);
    // The program's pipe folder is private to its user.
    const size_t slash = m_endpoint.path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        os::makeDirectories(m_endpoint.path.substr(0, slash), 0700);
    // Only a socket left behind by an earlier run gives way.
    struct stat st {};
    if (::lstat(m_endpoint.path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid())
        ::unlink(m_endpoint.path.c_str());
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
        ::listen(m_listenFd, 1) < 0) {
        error = systemError("cannot listen on " + m_endpoint.path);
        return false;
    }
    return true;
}

bool Simulator::openPty(std::string& error) {
    m_listenFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char path[256];
    if (m_listenFd < 0 || ::grantpt(m_listenFd) < 0 || ::unlockpt(m_listenFd) < 0 ||
        ::ptsname_r(m_listenFd, path, sizeof path) != 0 || !setNonBlocking(m_listenFd)) {
        error = systemError("cannot make a pseudo-terminal");
        return false;
    }
    m_slavePath = path;
    m_slaveFd = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (m_slaveFd < 0 || ::tcgetattr(m_slaveFd, &raw) < 0) {
        error = systemError("cannot open " + m_slavePath);
        return false;
    }
    // No echo or line editing by the kernel until the program sets its own.
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slaveFd, TCSANOW, &raw);
    return true;
}

void Simulator::serve() {
    if (m_endpoint.kind == Endpoint::Kind::Pty) {
        serveConnection(m_listenFd, "pseudo-terminal");
        return;
    }
    for (;;) {
        std::string peer;
        const int fd = acceptPartner(peer);
        if (fd < 0)
            return;
        serveConnection(fd, peer);
        ::close(fd);
        m_log.note("connection closed");
    }
}

int Simulator::acceptPartner(std::string& peer) {
    for (;;) {
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_listenFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return -1;
        if (fds[0].revents)
            return -1;
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length,
                                 SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            continue;
        if (address.ss_family == AF_INET) {
            // Each echo and reply piece goes out at once, as on a serial line.
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
            char text[INET_ADDRSTRLEN] = "";
            ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            peer = std::string(text) + ":" + std::to_string(ntohs(in->sin_port));
        } else {
            peer = "a local socket";
        }
        return fd;
    }
}

void Simulator::serveConnection(int fd, const std::string& peer) {
    m_log.note("partner on " + peer);
    const bool socket = m_endpoint.kind != Endpoint::Kind::Pty;
    FdLink link(fd, m_wakeFd, socket, m_log);
    Station station(m_config, m_store, m_log);
    station.begin(link);
    using Clock = std::chrono::steady_clock;
    // The announcement and the chatter wait for the partner: a pseudo-terminal
    // is served before the program has opened it.
    std::optional<Clock::time_point> announceAt;
    bool announced = m_config.announce.empty();
    std::optional<Clock::time_point> chatterAt;
    int chattered = 0;
    bool chatterStarted = m_config.chatterMs == 0;
    char buffer[4096];
    while (!link.gone()) {
        std::optional<Clock::time_point> next = announceAt;
        if (chatterAt && (!next || *chatterAt < *next))
            next = chatterAt;
        int timeoutMs = -1;
        if (next)
            timeoutMs = static_cast<int>(std::max<int64_t>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now()).count()));
        if (!link.waitFor(POLLIN, timeoutMs))
            return;
        const Clock::time_point now = Clock::now();
        if (announceAt && now >= *announceAt) {
            m_log.note("announcement sent: " + visible(m_config.announce));
            link.send(m_config.announce);
            announceAt.reset();
            announced = true;
        }
        if (chatterAt && now >= *chatterAt) {
            const std::string line = "CHATTER " + std::to_string(++chattered);
            m_log.note("sent " + line);
            link.send(line + "\r\n");
            chatterAt.reset();
            if (m_config.chatterLines == 0 || chattered < m_config.chatterLines)
                chatterAt = now + std::chrono::milliseconds(m_config.chatterMs);
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            if (!announced && !announceAt)
                announceAt = Clock::now() + std::chrono::milliseconds(m_config.announceAfterMs);
            if (!chatterStarted) {
                chatterStarted = true;
                chatterAt = Clock::now() + std::chrono::milliseconds(m_config.chatterMs);
            }
            if (!station.receive(std::string_view(buffer, static_cast<size_t>(n)), link))
                return;
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            return;
        }
    }
}

}  // namespace stationsim
