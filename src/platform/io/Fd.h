#pragma once
// The cancellable descriptor core that every device wrapper reads and writes
// through. There is no thread kill, so no call here blocks anywhere but in
// poll() together with two events: its channel's cancel and "closing".
//
// - The descriptor is non-blocking and close-on-exec; sockets are written with
//   MSG_NOSIGNAL.
// - cancel(channel) makes the call of that channel that is blocked now return
//   ("os", 995). A cancel that finds no call is stale: the next call of the
//   channel drains it at its start. A wrapper operation made of several calls
//   (a paced write, a write and its drain wait) holds an Fd::Operation, so a
//   cancel that comes between its calls still ends the next one.
// - close() makes every blocked call return ("os", 995), waits until no call
//   is in flight and only then closes the descriptor, so its number is never
//   reused under a blocked call. Calls after close() give 995 too, until a new
//   descriptor is attached.
// - End of file, EPIPE, ECONNRESET, EBADF and a hang-up give brokenPipeError();
//   other failures the "os" error of the call. A read time-out gives 0 bytes
//   and no error.
//
// Channels: reads on the receive service thread, writes on the transmit service
// thread, connects and accepts on the connect service thread; cancel() and
// close() come from the stopping thread. close() must not be called from
// inside a call of the same object (a control() callback).

#include "base/QuandleError.h"

#include <cstddef>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace io {

enum class Channel { Receive, Transmit, Open };

class Fd {
public:
    // The calls of one operation on a channel: the stale cancel is drained once
    // when the operation begins instead of at each call.
    class Operation {
    public:
        Operation(Fd& fd, Channel channel);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        Fd& m_fd;
        const Channel m_channel;
    };

    // Without a descriptor; pause() and waitUntil() already work.
    Fd();
    // Takes ownership of the descriptor.
    explicit Fd(int fd);
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    // Takes ownership of the descriptor, closing one held before, and makes it
    // non-blocking; clears an earlier close() and every pending cancel.
    QuandleError attach(int fd);
    bool isOpen() const;

    // Reads at most length bytes; length returns the count. Waits for the first
    // byte up to the time-out (none: without limit).
    QuandleError read(char* buffer, size_t& length, std::optional<int64_t> timeoutMs = std::nullopt);
    // Waits (channel Receive) until a read would not block: data, the end of
    // the connection or an error to tell; a cancel gives 995.
    QuandleError waitReadable();
    // Writes all bytes; length returns the count written, also when a cancel or
    // an error ends the write early.
    QuandleError write(const char* buffer, size_t& length);
    // The end of a non-blocking connect (channel Open): its SO_ERROR, or
    // ETIMEDOUT after the time-out.
    QuandleError waitConnect(int64_t timeoutMs);
    // One connection on a listening socket (channel Open); client returns the
    // new descriptor, non-blocking and close-on-exec, for another Fd to attach.
    QuandleError accept(int& client, std::optional<int64_t> timeoutMs = std::nullopt);

    // Waits in steps of intervalMs until done(fd, error) is true, e.g. until a
    // tty's output queue is empty. done gets -1 without a descriptor and may
    // set error to end the wait with it.
    QuandleError waitUntil(Channel channel, int64_t intervalMs,
                           const std::function<bool(int fd, QuandleError& error)>& done);
    // Waits ms milliseconds unless the channel is cancelled (995).
    QuandleError pause(Channel channel, int64_t ms);
    // Runs a call on the descriptor (ioctl, tcsetattr, setsockopt, connect)
    // while it cannot be closed; a call returning -1 gives its errno's error.
    QuandleError control(const std::function<int(int fd)>& call);

    void cancel(Channel channel);
    QuandleError close();

private:
    class Call;
    enum class Wake { Ready, TimedOut, Cancelled, Failed };

    int eventOf(Channel channel) const;
    // Polls the descriptor (when fd >= 0) for events with the channel's cancel
    // and the closing event.
    Wake await(int fd, short events, Channel channel, std::optional<int64_t> deadline, int& error);

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_fd = -1;
    bool m_isSocket = false;
    bool m_closing = false;
    int m_inFlight = 0;
    int m_operations[3] = {};  // open Operations per channel
    int m_receiveCancel;
    int m_transmitCancel;
    int m_openCancel;
    int m_closingEvent;
};

}  // namespace io
