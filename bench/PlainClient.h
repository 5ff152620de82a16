#pragma once
// The station exchange without the program, over a plain blocking socket:
// what the benchmarks compare the program's transfers with.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

class PlainClient {
public:
    explicit PlainClient(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~PlainClient() { ::close(m_fd); }
    PlainClient(const PlainClient&) = delete;
    PlainClient& operator=(const PlainClient&) = delete;

    bool connected() const { return m_connected; }

    // The line at once and its echo, then the carriage return and the reply
    // up to ETX, which goes to the reply when one is given.
    bool exchange(const std::string& statement, std::string* reply = nullptr) {
        if (!sendAll(statement) || !readUntil([&] { return m_received.find(statement) != std::string::npos; }))
            return false;
        m_received.clear();
        return finish(reply);
    }
    // Each character after the echo of the one before.
    bool exchangeByCharacter(const std::string& statement) {
        for (char c : statement) {
            if (!sendAll(std::string(1, c)) || !readUntil([&] { return !m_received.empty() && m_received.back() == c; }))
                return false;
            m_received.clear();
        }
        return finish();
    }

private:
    bool finish(std::string* reply = nullptr) {
        if (!sendAll("\r") || !readUntil([&] { return !m_received.empty() && m_received.back() == '\x03'; }))
            return false;
        if (reply)
            reply->swap(m_received);
        m_received.clear();
        return true;
    }
    bool sendAll(const std::string& bytes) {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    template <class Done>
    bool readUntil(Done done) {
        char buffer[4096];
        while (!done()) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            m_received.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    int m_fd = -1;
    bool m_connected = false;
    std::string m_received;
};

}  // namespace bench
