/*
 * Wraps one non-blocking descriptor so that reads, writes, connects and accepts which wait can be
 * cancelled per channel or ended by close(). A method enters through a Call, tries its system call
 * and, when that would block, waits in await() on the descriptor, the channel's cancel event and
 * the closing event together. The mutex guards the descriptor, the closing flag and the counters,
 * and is not held during such waits. close() refuses new calls, wakes the waiting ones and lasts
 * until they have ended, so the descriptor's number is not reused under a running call.
 */
#include "platform/io/Fd.h"

#include "platform/os/Clock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io {

namespace {

// A peer that has gone and a descriptor that is no longer valid look alike to callers.
QuandleError errorOf(int errnoValue) {
    if (errnoValue == EPIPE || errnoValue == ECONNRESET || errnoValue == EBADF)
        return brokenPipeError();
    return osError(errnoValue);
}

// The event stays readable until it is drained, so a signal sent just before a wait begins still
// ends that wait.
void signal(int event) {
    uint64_t one = 1;
    ssize_t ignored = ::write(event, &one, sizeof one);
    (void)ignored;
}

// One read resets the counter however many signals came in; with none pending, the non-blocking
// read returns at once.
void drain(int event) {
    uint64_t count;
    ssize_t ignored = ::read(event, &count, sizeof count);
    (void)ignored;
}

int makeEvent() {
    return eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

}  // namespace

// One call in flight: refuses to begin after close(), drains a stale cancel of
// its channel (a control call has none), and keeps the descriptor from being
// closed until it ends.
class Fd::Call {
public:
    Call(Fd& owner, std::optional<Channel> channel) : m_owner(owner) {
        std::lock_guard lock(owner.m_mutex);
        if (owner.m_closing)
            return;
        // A cancel left over from an earlier call must not abort this one. While an Operation is
        // open it is left standing, so that one cancel stops the remaining calls of the sequence
        // too.
        if (channel && owner.m_operations[static_cast<int>(*channel)] == 0)
            drain(owner.eventOf(*channel));
        ++owner.m_inFlight;
        m_admitted = true;
        // Copied under the lock; the in-flight count then keeps close() from releasing the
        // descriptor, so the call can use it unlocked.
        m_fd = owner.m_fd;
        m_isSocket = owner.m_isSocket;
    }
    ~Call() {
        if (!m_admitted)
            return;
        std::lock_guard lock(m_owner.m_mutex);
        if (--m_owner.m_inFlight == 0)
            m_owner.m_idle.notify_all();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // Refused after close(); the error for a missing descriptor otherwise.
    std::optional<QuandleError> refusal(bool needsDescriptor) const {
        if (!m_admitted)
            return osAbortedError();
        if (needsDescriptor && m_fd < 0)
            return brokenPipeError();
        return std::nullopt;
    }
    int fd() const { return m_fd; }
    bool isSocket() const { return m_isSocket; }

private:
    Fd& m_owner;
    bool m_admitted = false;
    int m_fd = -1;
    bool m_isSocket = false;
};

// The drain happens when the count goes from 0 to 1, so a nested Operation does not erase a cancel
// already sent to the outer one.
Fd::Operation::Operation(Fd& fd, Channel channel) : m_fd(fd), m_channel(channel) {
    std::lock_guard lock(fd.m_mutex);
    if (fd.m_operations[static_cast<int>(channel)]++ == 0)
        drain(fd.eventOf(channel));
}

Fd::Operation::~Operation() {
    std::lock_guard lock(m_fd.m_mutex);
    --m_fd.m_operations[static_cast<int>(m_channel)];
}

Fd::Fd()
    : m_receiveCancel(makeEvent()), m_transmitCancel(makeEvent()), m_openCancel(makeEvent()),
      m_closingEvent(makeEvent()) {}

// The delegated constructor makes the events before attach() drains them. After a failed attach,
// isOpen() is false.
Fd::Fd(int fd) : Fd() {
    attach(fd);
}

Fd::~Fd() {
    // Has to come first: calls still in flight poll the events that are closed below.
    close();
    for (int event : {m_receiveCancel, m_transmitCancel, m_openCancel, m_closingEvent})
        ::close(event);
}

// Takes ownership of the descriptor and closes it if it cannot be set up. Otherwise the result is
// that of closing the former one. A negative value leaves the object empty but admits calls again,
// such as waitUntil(), which needs no descriptor.
QuandleError Fd::attach(int fd) {
    QuandleError closed = close();
    std::lock_guard lock(m_mutex);
    // close() has just signalled the closing event; left standing, it would end the next wait at
    // once.
    for (int event : {m_receiveCancel, m_transmitCancel, m_openCancel, m_closingEvent})
        drain(event);
    m_closing = false;
    if (fd < 0)
        return closed;
    int flags = fcntl(fd, F_GETFL);
    // Non-blocking mode makes a transfer return EAGAIN and so reach await(), where a cancel or
    // close() can end it.
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0 || fcntl(fd, F_SETFD, FD_CLOEXEC) < 0) {
        QuandleError error = osError(errno);
        ::close(fd);
        return error;
    }
    struct stat info {};
    m_isSocket = fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
    m_fd = fd;
    return closed;
}

bool Fd::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_fd >= 0 && !m_closing;
}

int Fd::eventOf(Channel channel) const {
    switch (channel) {
    case Channel::Receive: return m_receiveCancel;
    case Channel::Transmit: return m_transmitCancel;
    case Channel::Open: return m_openCancel;
    }
    return m_openCancel;
}

// A negative descriptor waits for the events and the deadline alone. The error is set just for
// Wake::Failed.
Fd::Wake Fd::await(int fd, short events, Channel channel, std::optional<int64_t> deadline, int& error) {
    pollfd fds[3];
    nfds_t count = 0;
    fds[count++] = {eventOf(channel), POLLIN, 0};
    fds[count++] = {m_closingEvent, POLLIN, 0};
    if (fd >= 0)
        fds[count++] = {fd, events, 0};
    for (;;) {
        int timeout = -1;
        // Worked out again on each turn, so interruptions do not lengthen the wait and one beyond
        // INT_MAX milliseconds goes on in pieces. A deadline already past gives 0, which still
        // polls once.
        if (deadline)
            timeout = static_cast<int>(std::clamp<int64_t>(*deadline - os::steadyMs(), 0, INT_MAX));
        int ready = ::poll(fds, count, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return Wake::Failed;
        }
        // Readiness wins over a cancel seen in the same poll. Error and hang-up bits count as
        // ready too, so that the system call that follows reports the cause.
        if (fd >= 0 && fds[2].revents)
            return Wake::Ready;
        if (fds[0].revents || fds[1].revents)
            return Wake::Cancelled;
        if (ready == 0 && deadline && os::steadyMs() >= *deadline)
            return Wake::TimedOut;
    }
}

// On entry the length is the buffer's size, on return the bytes received. The first successful
// read ends the call, so a short count is normal. A timeout is a success with length 0, while the
// end of the stream is a broken-pipe error.
QuandleError Fd::read(char* buffer, size_t& length, std::optional<int64_t> timeoutMs) {
    const size_t wanted = length;
    length = 0;
    Call call(*this, Channel::Receive);
    if (auto refused = call.refusal(true))
        return *refused;
    if (wanted == 0)
        return QuandleError();
    std::optional<int64_t> deadline;
    if (timeoutMs)
        deadline = os::steadyMs() + *timeoutMs;
    for (;;) {
        ssize_t n = call.isSocket() ? ::recv(call.fd(), buffer, wanted, 0) : ::read(call.fd(), buffer, wanted);
        if (n > 0) {
            length = static_cast<size_t>(n);
            return QuandleError();
        }
        if (n == 0)
            return brokenPipeError();
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return errorOf(errno);
        int error = 0;
        switch (await(call.fd(), POLLIN, Channel::Receive, deadline, error)) {
        case Wake::Ready: break;
        case Wake::TimedOut: return QuandleError();
        case Wake::Cancelled: return osAbortedError();
        case Wake::Failed: return osError(error);
        }
    }
}

// Success may also stand for a hang-up, which the next read then reports.
QuandleError Fd::waitReadable() {
    Call call(*this, Channel::Receive);
    if (auto refused = call.refusal(true))
        return *refused;
    int error = 0;
    switch (await(call.fd(), POLLIN, Channel::Receive, std::nullopt, error)) {
    case Wake::Ready:
    case Wake::TimedOut: return QuandleError();
    case Wake::Cancelled: return osAbortedError();
    case Wake::Failed: return osError(error);
    }
    return QuandleError();
}

// Goes on until the whole buffer is out; there is no deadline, so a stalled peer is left by cancel
// or close(). After an error the length tells how many bytes were written.
QuandleError Fd::write(const char* buffer, size_t& length) {
    const size_t total = length;
    length = 0;
    Call call(*this, Channel::Transmit);
    if (auto refused = call.refusal(true))
        return *refused;
    while (length < total) {
        const char* rest = buffer + length;
        const size_t left = total - length;
        // MSG_NOSIGNAL makes a vanished peer show up as EPIPE instead of raising SIGPIPE.
        ssize_t n = call.isSocket() ? ::send(call.fd(), rest, left, MSG_NOSIGNAL) : ::write(call.fd(), rest, left);
        if (n >= 0) {
            length += static_cast<size_t>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return errorOf(errno);
        int error = 0;
        switch (await(call.fd(), POLLOUT, Channel::Transmit, std::nullopt, error)) {
        case Wake::Ready:
        case Wake::TimedOut: break;
        case Wake::Cancelled: return osAbortedError();
        case Wake::Failed: return osError(error);
        }
    }
    return QuandleError();
}

QuandleError Fd::waitConnect(int64_t timeoutMs) {
    Call call(*this, Channel::Open);
    if (auto refused = call.refusal(true))
        return *refused;
    int error = 0;
    switch (await(call.fd(), POLLOUT, Channel::Open, os::steadyMs() + timeoutMs, error)) {
    case Wake::Ready: break;
    case Wake::TimedOut: return osError(ETIMEDOUT);
    case Wake::Cancelled: return osAbortedError();
    case Wake::Failed: return osError(error);
    }
    // Writable just means that the connection attempt has ended; SO_ERROR tells how, with 0 for
    // connected.
    socklen_t size = sizeof error;
    if (getsockopt(call.fd(), SOL_SOCKET, SO_ERROR, &error, &size) < 0)
        return osError(errno);
    return error ? osError(error) : QuandleError();
}

// The accepted client belongs to the caller. Unlike in read(), a timeout is an error here.
QuandleError Fd::accept(int& client, std::optional<int64_t> timeoutMs) {
    client = -1;
    Call call(*this, Channel::Open);
    if (auto refused = call.refusal(true))
        return *refused;
    std::optional<int64_t> deadline;
    if (timeoutMs)
        deadline = os::steadyMs() + *timeoutMs;
    for (;;) {
        client = ::accept4(call.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client >= 0)
            return QuandleError();
        // ECONNABORTED concerns a client that left before it was accepted; the listener goes on to
        // the next.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return osError(errno);
        int error = 0;
        switch (await(call.fd(), POLLIN, Channel::Open, deadline, error)) {
        case Wake::Ready: break;
        case Wake::TimedOut: return osError(ETIMEDOUT);
        case Wake::Cancelled: return osAbortedError();
        case Wake::Failed: return osError(error);
        }
    }
}

// Asks the callback at once and then after each interval; its error is returned when it says true.
// It runs unlocked but counts as in flight, so it must not call close(), which would wait for it
// forever. Its descriptor is -1 when none is attached.
QuandleError Fd::waitUntil(Channel channel, int64_t intervalMs,
                           const std::function<bool(int fd, QuandleError& error)>& done) {
    Call call(*this, channel);
    if (auto refused = call.refusal(false))
        return *refused;
    for (;;) {
        QuandleError error;
        if (done(call.fd(), error))
            return error;
        int pollError = 0;
        switch (await(-1, 0, channel, os::steadyMs() + intervalMs, pollError)) {
        case Wake::Ready:
        case Wake::TimedOut: break;
        case Wake::Cancelled: return osAbortedError();
        case Wake::Failed: return osError(pollError);
        }
    }
}

// With 250 ms the first check fails, the wait takes the full interval and the second check
// succeeds; a cancel ends it early.
QuandleError Fd::pause(Channel channel, int64_t ms) {
    const int64_t deadline = os::steadyMs() + ms;
    return waitUntil(channel, ms, [deadline](int, QuandleError&) { return os::steadyMs() >= deadline; });
}

// Without a channel no pending cancel is drained. close() waits for the callback to return, so the
// callback must not call it.
QuandleError Fd::control(const std::function<int(int fd)>& call) {
    Call inFlight(*this, std::nullopt);
    if (auto refused = inFlight.refusal(true))
        return *refused;
    return call(inFlight.fd()) < 0 ? osError(errno) : QuandleError();
}

// Needs no lock, as the events keep their numbers for the object's lifetime.
void Fd::cancel(Channel channel) {
    signal(eventOf(channel));
}

QuandleError Fd::close() {
    std::unique_lock lock(m_mutex);
    // Set before waiting, so no new call is admitted and the in-flight count can just fall.
    m_closing = true;
    signal(m_closingEvent);
    // The wait releases the mutex, which ending calls need to lower the count. The closing event
    // stays signalled until attach().
    m_idle.wait(lock, [this] { return m_inFlight == 0; });
    if (m_fd < 0)
        return QuandleError();
    int fd = m_fd;
    m_fd = -1;
    m_isSocket = false;
    // Linux releases the descriptor even when close reports EINTR.
    if (::close(fd) < 0 && errno != EINTR)
        return osError(errno);
    return QuandleError();
}

}  // namespace io
