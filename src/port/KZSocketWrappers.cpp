/*
 * Opens and closes TCP connections for both roles, leaving the connected socket in m_fd. Each open
 * registers an operation on the open channel, then looks at m_cancelled, then makes its waiting
 * calls; cancelOpen sets the flag before it cancels the channel, so the two meet whichever comes
 * first. The client waits on m_fd itself, while the server waits on m_listener and fills m_fd from
 * the accepted connection. m_open becomes true only after the whole sequence has succeeded.
 */
#include "port/KZSocketWrappers.h"

#include "platform/io/NameResolver.h"
#include "port/KZErrors.h"

#include <cerrno>
#include <sys/socket.h>

// The client ------------------------------------------------------------------

KZSocketClientWrapper::KZSocketClientWrapper(const std::string& deviceName, const Resolver& resolve)
    : CWinSocket(deviceName, resolve) {}

CWinSocket::Resolver KZSocketClientWrapper::defaultResolver() {
    return io::resolveIPv4;
}

QuandleError KZSocketClientWrapper::open() {
    if (QuandleError refused = beginOpen(m_fd); refused.failed())
        return refused;
    // Held for the whole open, so a cancel between its calls is not lost; one
    // that came before it is in the flag.
    io::Fd::Operation operation(m_fd, io::Channel::Open);
    QuandleError result = m_cancelled ? kzError(KZErr::Timeout) : connect();
    if (result.failed()) {
        m_fd.close();
        return result;
    }
    m_open = true;
    return QuandleError();
}

QuandleError KZSocketClientWrapper::connect() {
    const sockaddr_in address = socketAddress();
    QuandleError result = m_fd.control([&](int fd) {
        return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    });
    // EINPROGRESS means that the connect has started but not finished, so the wait decides the
    // outcome. Any other result, success included, is final already.
    if (result == osError(EINPROGRESS))
        result = m_fd.waitConnect(kConnectTimeoutMs);
    return socketResult(result);
}

QuandleError KZSocketClientWrapper::close() {
    m_open = false;
    if (!m_fd.isOpen())
        return QuandleError();
    // The shutdown needs the descriptor, so it comes before the close. The close runs even if the
    // shutdown failed, and the first failure is the one returned.
    const QuandleError shutDown = socketResult(m_fd.control([](int fd) { return ::shutdown(fd, SHUT_RDWR); }));
    const QuandleError closed = socketResult(m_fd.close());
    return shutDown.failed() ? shutDown : closed;
}

void KZSocketClientWrapper::cancelOpen() {
    m_cancelled = true;
    m_fd.cancel(io::Channel::Open);
}

// The server ------------------------------------------------------------------

KZSocketServerWrapper::KZSocketServerWrapper(const std::string& deviceName) : CWinSocket(deviceName, {}) {}

QuandleError KZSocketServerWrapper::open() {
    if (QuandleError refused = beginOpen(m_listener); refused.failed())
        return refused;
    QuandleError result;
    {
        io::Fd::Operation operation(m_listener, io::Channel::Open);
        result = m_cancelled ? tcpIpError(TcpIpErr::StopConnect) : listenAndAccept();
    }
    // One client per open: nobody else gets in.
    m_listener.close();
    if (result.failed())
        return result;
    m_open = true;
    return QuandleError();
}

QuandleError KZSocketServerWrapper::bindWithRetries() {
    sockaddr_in address = socketAddress();
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // Any bind failure is retried. The attempt count is tested before the pause, so 200 attempts
    // have 199 pauses of 1000 ms between them, a little over three minutes in all.
    for (int attempt = 1;; ++attempt) {
        QuandleError bound = m_listener.control([&](int fd) {
            return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        });
        if (!bound.failed())
            return bound;
        if (attempt == kBindAttempts)
            return socketResult(bound);
        if (m_listener.pause(io::Channel::Open, kBindRetryMs).failed() || m_cancelled)
            return tcpIpError(TcpIpErr::StopConnect);
    }
}

QuandleError KZSocketServerWrapper::listenAndAccept() {
    // SO_REUSEADDR has to be set before the bind to affect it; it lets the port be bound while old
    // connections on it are still in TIME_WAIT.
    m_listener.control([](int fd) {
        const int on = 1;
        return ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    if (QuandleError bound = bindWithRetries(); bound.failed())
        return bound;
    if (QuandleError listening = m_listener.control([](int fd) { return ::listen(fd, 0); }); listening.failed())
        return socketResult(listening);
    int client = -1;
    if (QuandleError accepted = m_listener.accept(client); accepted.failed())
        return socketResult(accepted);
    // From here on the connection lives in m_fd, so open can close the listener without touching
    // the client.
    return socketResult(m_fd.attach(client));
}

QuandleError KZSocketServerWrapper::close() {
    m_open = false;
    // The listener is closed here as well, but the result tells only of the client connection.
    m_listener.close();
    return socketResult(m_fd.close());
}

void KZSocketServerWrapper::cancelOpen() {
    m_cancelled = true;
    m_listener.cancel(io::Channel::Open);
}
