/*
 * Exercises io::Fd on real sockets: reads, writes, waits, pauses, connects and accepts that end by
 * data, by time-out, by an error or by a cancel. The FdPair tests talk to a raw peer over a socket
 * pair; the later ones use loopback TCP or no descriptor. Several tests run a blocking call in
 * std::async, take a wait_for that times out as the sign that it is blocked, and then end it from
 * the test's thread with cancel or close, expecting osAbortedError. A cancel belongs to one
 * channel, and a new call drops an old one unless an Operation spans the calls.
 */
#include "platform/io/Fd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// A connected pair of stream sockets: `near` in an io::Fd, `far` raw.
class FdPair : public testing::Test {
protected:
    FdPair() {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        // From here on this end belongs to near; the fixture itself closes only the raw one.
        EXPECT_FALSE(near.attach(fds[0]).failed());
        far = fds[1];
    }
    ~FdPair() override {
        if (far >= 0)
            ::close(far);
    }
    void send(const std::string& bytes) { ASSERT_EQ(::write(far, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    void closeFar() {
        ::close(far);
        // Tells the destructor that the descriptor is gone. Closing the same number twice could
        // hit a descriptor opened in the meantime.
        far = -1;
    }

    io::Fd near;
    int far = -1;
};

TEST_F(FdPair, ReadsWhatIsThereAndTimesOutWithoutAnError) {
    send("abc");
    char buffer[16];
    size_t length = sizeof buffer;
    EXPECT_FALSE(near.read(buffer, length, 1000).failed());
    EXPECT_EQ(std::string(buffer, length), "abc");

    // length goes in as the room in the buffer and comes out as the bytes read. Without the reset
    // this read would ask for 3 bytes at most.
    length = sizeof buffer;
    EXPECT_FALSE(near.read(buffer, length, 20).failed());
    // A time-out shows as success with length 0. A peer that has left gives an error instead, so
    // the two can be told apart.
    EXPECT_EQ(length, 0u);

    length = 0;  // a read of nothing asks nothing
    EXPECT_FALSE(near.read(buffer, length).failed());
}

TEST_F(FdPair, ACancelEndsABlockedReadAndTheNextReadWorks) {
    char buffer[16];
    auto reading = std::async(std::launch::async, [&] {
        size_t length = sizeof buffer;
        return near.read(buffer, length);
    });
    // Gives the thread time to enter the read. A cancel sent before that would be dropped as stale
    // and the read, which has no time-out, would never end.
    EXPECT_EQ(reading.wait_for(30ms), std::future_status::timeout);
    const auto start = Steady::now();
    near.cancel(io::Channel::Receive);
    EXPECT_EQ(reading.get(), osAbortedError());
    EXPECT_LT(Steady::now() - start, 500ms);

    // The cancel was used up by the read it ended, so this one gets its byte.
    send("z");
    size_t length = sizeof buffer;
    EXPECT_FALSE(near.read(buffer, length, 1000).failed());
    EXPECT_EQ(length, 1u);
}

TEST_F(FdPair, AStaleCancelIsDrainedByTheNextCall) {
    // No call is running on the channel here, so there is nothing for this cancel to end.
    near.cancel(io::Channel::Receive);
    char buffer[4];
    size_t length = sizeof buffer;
    EXPECT_FALSE(near.read(buffer, length, 20).failed());  // timed out, not cancelled
    EXPECT_EQ(length, 0u);
}

TEST_F(FdPair, AnOperationKeepsACancelForItsNextCall) {
    // While this object lives, its channel counts as busy even between calls, so a cancel that
    // falls into the gap is kept for the next call.
    io::Fd::Operation write(near, io::Channel::Transmit);
    size_t length = 1;
    EXPECT_FALSE(near.write("a", length).failed());
    near.cancel(io::Channel::Transmit);  // arrives between two calls of the operation
    // The pause would succeed after ten seconds; osAbortedError shows that the earlier cancel was
    // still there.
    EXPECT_EQ(near.pause(io::Channel::Transmit, 10000), osAbortedError());
}

TEST_F(FdPair, ACancelReachesOnlyItsChannel) {
    char buffer[4];
    auto reading = std::async(std::launch::async, [&] {
        size_t length = sizeof buffer;
        return near.read(buffer, length, 300);
    });
    near.cancel(io::Channel::Transmit);
    EXPECT_FALSE(reading.get().failed());  // ran into its time-out
}

TEST_F(FdPair, CloseEndsBlockedCallsBeforeTheDescriptorGoes) {
    char buffer[4];
    auto reading = std::async(std::launch::async, [&] {
        size_t length = sizeof buffer;
        return near.read(buffer, length);
    });
    EXPECT_EQ(reading.wait_for(30ms), std::future_status::timeout);
    // Another thread is still inside read. It has to be out before the descriptor is closed, or
    // the system could give the same number to a new file and the reader would work on that.
    EXPECT_FALSE(near.close().failed());
    EXPECT_EQ(reading.get(), osAbortedError());
    EXPECT_FALSE(near.isOpen());
    size_t length = sizeof buffer;
    EXPECT_EQ(near.read(buffer, length), osAbortedError());  // refused after close
}

TEST_F(FdPair, APeerThatLeftIsABrokenPipe) {
    closeFar();
    char buffer[4];
    size_t length = sizeof buffer;
    // End of stream is an error here, not a read of length 0, because that already means a
    // time-out.
    EXPECT_EQ(near.read(buffer, length, 1000), brokenPipeError());
    // No SIGPIPE: the process lives on.
    std::signal(SIGPIPE, SIG_DFL);
    length = 4;
    EXPECT_EQ(near.write("abcd", length), brokenPipeError());
}

TEST_F(FdPair, ACancelledWriteTellsHowMuchWentOut) {
    int small = 4096;
    setsockopt(far, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // 4 << 20 is 4194304 bytes, far more than the pair is expected to buffer, so the write sends a
    // part and then blocks.
    std::string big(4 << 20, 'x');
    auto writing = std::async(std::launch::async, [&] {
        size_t length = big.size();
        QuandleError result = near.write(big.data(), length);
        return std::make_pair(result, length);
    });
    EXPECT_EQ(writing.wait_for(50ms), std::future_status::timeout);  // the peer reads nothing
    near.cancel(io::Channel::Transmit);
    auto [result, written] = writing.get();
    EXPECT_EQ(result, osAbortedError());
    // Even with an error, length tells the bytes already sent: more than none, fewer than all.
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, big.size());
}

TEST_F(FdPair, WaitsAndPausesAreCancellable) {
    auto waiting = std::async(std::launch::async, [&] {
        // The predicate is never true, so only the cancel can end this wait.
        return near.waitUntil(io::Channel::Transmit, 2, [](int, QuandleError&) { return false; });
    });
    EXPECT_EQ(waiting.wait_for(20ms), std::future_status::timeout);
    near.cancel(io::Channel::Transmit);
    EXPECT_EQ(waiting.get(), osAbortedError());

    const auto start = Steady::now();
    EXPECT_FALSE(near.pause(io::Channel::Transmit, 30).failed());
    // One millisecond less than asked for leaves room for rounding in the timer.
    EXPECT_GE(Steady::now() - start, 29ms);

    int calls = 0;
    EXPECT_EQ(near.waitUntil(io::Channel::Transmit, 1,
                             [&](int fd, QuandleError& error) {
                                 EXPECT_GE(fd, 0);
                                 // The first two calls return false and the wait goes on. The
                                 // third sets an error and returns true, which ends the wait with
                                 // that error as its result.
                                 if (++calls == 3)
                                     error = osError(EIO);
                                 return calls == 3;
                             }),
              osError(EIO));
}

TEST_F(FdPair, ControlRunsOnTheDescriptorAndReportsErrno) {
    EXPECT_FALSE(near.control([](int fd) { return fcntl(fd, F_GETFL); }).failed());
    // A negative return makes control report errno, here EINVAL. The flags returned by F_GETFL
    // above are not negative and so count as success.
    EXPECT_EQ(near.control([](int) {
        errno = EINVAL;
        return -1;
    }),
              osError(EINVAL));
    // attach made it non-blocking.
    EXPECT_FALSE(near.control([](int fd) { return fcntl(fd, F_GETFL) & O_NONBLOCK ? 0 : -1; }).failed());
}

TEST(Fd, WithoutADescriptorOnlyWaitsWork) {
    io::Fd none;
    char buffer[4];
    size_t length = sizeof buffer;
    EXPECT_EQ(none.read(buffer, length), brokenPipeError());
    EXPECT_FALSE(none.pause(io::Channel::Open, 1).failed());
    none.cancel(io::Channel::Open);
    // The thread sleeps first so that its cancel lands while the pause below is running.
    std::thread canceller([&] {
        std::this_thread::sleep_for(20ms);
        none.cancel(io::Channel::Open);
    });
    EXPECT_EQ(none.pause(io::Channel::Open, 10000), osAbortedError());
    canceller.join();
}

// A listening loopback socket.
int listener(sockaddr_in& address) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(fd, 1), 0);
    // The zeroed address asks for port 0, which lets the system pick a free one. Reading the
    // address back gives the caller the real port to connect to.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return fd;
}

TEST(FdSockets, ConnectAndAcceptWaitCancellably) {
    sockaddr_in address;
    io::Fd server(listener(address));
    auto accepting = std::async(std::launch::async, [&] {
        int client = -1;
        QuandleError result = server.accept(client, 5000);
        // accept hands out a raw descriptor that its caller must close; -1 means that none came.
        if (client >= 0)
            ::close(client);
        return result;
    });

    io::Fd client(socket(AF_INET, SOCK_STREAM, 0));
    EXPECT_FALSE(client
                     .control([&](int fd) {
                         int r = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
                         // A non-blocking connect may return before the connection stands.
                         // EINPROGRESS therefore counts as a good start, and waitConnect below
                         // waits for the outcome.
                         return r == 0 || errno == EINPROGRESS ? 0 : -1;
                     })
                     .failed());
    EXPECT_FALSE(client.waitConnect(5000).failed());
    EXPECT_FALSE(accepting.get().failed());

    // Nobody comes now: the open channel's cancel ends the accept.
    auto waiting = std::async(std::launch::async, [&] {
        int none = -1;
        return server.accept(none);
    });
    EXPECT_EQ(waiting.wait_for(20ms), std::future_status::timeout);
    server.cancel(io::Channel::Open);
    EXPECT_EQ(waiting.get(), osAbortedError());
}

TEST(FdSockets, ARefusedConnectGivesItsError) {
    sockaddr_in address;
    int fd = listener(address);
    ::close(fd);  // the port is free again: nobody listens
    io::Fd client(socket(AF_INET, SOCK_STREAM, 0));
    // The result is left aside because a connect still in progress also returns -1; waitConnect is
    // the one asked for the refusal.
    client.control([&](int s) { return ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address); });
    EXPECT_EQ(client.waitConnect(5000), osError(ECONNREFUSED));
}

}  // namespace
