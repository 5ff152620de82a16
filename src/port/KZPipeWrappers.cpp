/*
 * Opens local pipes as AF_UNIX stream sockets and hands the connected descriptor to m_fd, through
 * which the base class reads and writes. Both ends start with prepareOpen(), which yields the
 * socket path and a new non-blocking socket. The client connects that socket and keeps it; the
 * server puts it in m_listener, accepts one client into m_fd and closes the listener. cancelOpen()
 * may run on another thread during the server's open(), so it works through an atomic flag and the
 * listener's cancel.
 */
#include "port/KZPipeWrappers.h"

#include "base/Catalogues.h"
#include "platform/io/PipePath.h"
#include "port/KZErrors.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The path fits: pipeSocketPath checked its length.
sockaddr_un unixAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The extra byte copies the terminating zero.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

}  // namespace

// Both ends ---------------------------------------------------------------------

KZPipeWrapper::KZPipeWrapper(const std::string& path) : KZFdWrapper(path) {
    if (!exists())
        setLastError(internalError(InternalErr::InvalidName));
}

QuandleError KZPipeWrapper::prepareOpen(std::string& path, int& fd) const {
    // Stays -1 on each refusal, so a caller that gets an error has no socket to close.
    fd = -1;
    if (!exists())
        return internalError(InternalErr::DoesNotExist);
    if (isOpen())
        return internalError(InternalErr::AlreadyOpen);
    const std::optional<std::string> name = io::localPipeName(deviceName());
    if (!name)
        return internalError(InternalErr::NotImplemented);
    if (QuandleError error = io::pipeSocketPath(*name, path); error.failed())
        return error;
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd < 0 ? osError(errno) : QuandleError();
}

QuandleError KZPipeWrapper::close() {
    if (!isOpen())
        return internalError(InternalErr::NotOpen);
    return m_fd.close();
}

// The client ------------------------------------------------------------------

QuandleError KZPipeClientWrapper::open() {
    std::string path;
    int s = -1;
    if (QuandleError refused = prepareOpen(path, s); refused.failed())
        return refused;
    // A local connect never waits: there is a listener with room, or an error.
    const sockaddr_un address = unixAddress(path);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        // Saved before the close, which may overwrite errno.
        const QuandleError error = osError(errno);
        ::close(s);
        return error;
    }
    return m_fd.attach(s);
}

QuandleError KZPipeClientWrapper::get(KZWrapperParam, int& value) {
    value = 0;
    return internalError(InternalErr::InvalidFunction);
}

QuandleError KZPipeClientWrapper::set(KZWrapperParam, int) {
    return internalError(InternalErr::InvalidFunction);
}

// The server ------------------------------------------------------------------

QuandleError KZPipeServerWrapper::open() {
    std::string path;
    int s = -1;
    if (QuandleError refused = prepareOpen(path, s); refused.failed())
        return refused;
    // The socket goes into m_listener before anything waits, because cancelOpen() reaches the wait
    // through it.
    if (QuandleError attached = m_listener.attach(s); attached.failed())
        return attached;
    QuandleError result;
    {
        io::Fd::Operation operation(m_listener, io::Channel::Open);
        // The flag is read after the operation has begun, and cancelOpen() sets it before it
        // cancels: an earlier cancel shows in the flag, a later one meets the operation. The flag
        // is not cleared again, so further opens of this object end with the timeout too.
        result = m_cancelled ? kzError(KZErr::Timeout) : listenAndAccept(path);
    }
    m_listener.close();
    return result;
}

QuandleError KZPipeServerWrapper::listenAndAccept(const std::string& path) {
    // bind() fails on a path that exists, so a leftover socket has to go first.
    io::removeStaleSocket(path);
    const sockaddr_un address = unixAddress(path);
    QuandleError result = m_listener.control([&](int fd) {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    });
    if (result.failed())
        return result;  // the path is somebody else's: leave it
    // The bind created the path, so from here a failed listen or accept does not return early but
    // runs on to the unlink.
    result = m_listener.control([](int fd) { return ::listen(fd, 1); });
    int client = -1;
    if (!result.failed())
        result = cancelAsTimeout(m_listener.accept(client));
    // One client per open: the name is free again once it is in.
    ::unlink(path.c_str());
    return result.failed() ? result : m_fd.attach(client);
}

void KZPipeServerWrapper::cancelOpen() {
    m_cancelled = true;
    m_listener.cancel(io::Channel::Open);
}

QuandleError KZPipeServerWrapper::get(KZWrapperParam, int& value) {
    value = 0;
    return internalError(InternalErr::NotImplemented);
}

QuandleError KZPipeServerWrapper::set(KZWrapperParam, int) {
    return internalError(InternalErr::NotImplemented);
}
