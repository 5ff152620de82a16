// The TCP/IP wrappers over loopback, the test playing the other end.

#include "fixtures/peers/Peers.h"
#include "port/KZErrors.h"
#include "port/KZSocketWrappers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

std::string clientName(uint16_t port) {
    return "sc127.0.0.1[" + std::to_string(port) + "]";
}

// A plain client connection to a port on 127.0.0.1; -1 when refused.
int connectTo(uint16_t port) {
    // On success the caller owns the descriptor. On a refusal it is closed here, since
    // TakesOneClientPerOpen calls this in a tight loop and would otherwise use up one descriptor
    // per attempt.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    ::close(fd);
    return -1;
}

TEST(SocketNames, AreReadAtConstruction) {
    struct Case {
        const char* name;
        const char* address;
        uint16_t port;
    };
    // Blanks around the address are dropped. With "ss" any text before the bracket is ignored and
    // the address stays empty. 65535 is the highest port that is accepted.
    const Case good[] = {
        {"sc127.0.0.1[6000]", "127.0.0.1", 6000},
        {"sc localhost [23]", "localhost", 23},  // resolved by name
        {"ss[6000]", "", 6000},
        {"ssignored text[6001]", "", 6001},
        {"sc10.1.2.3[65535]", "10.1.2.3", 65535},
    };
    for (const Case& c : good) {
        KZSocketClientWrapper wrapper(c.name);
        EXPECT_TRUE(wrapper.exists()) << c.name;
        EXPECT_EQ(wrapper.addressText(), c.address) << c.name;
        EXPECT_EQ(wrapper.port(), c.port) << c.name;
        EXPECT_FALSE(wrapper.lastError().failed()) << c.name;
    }
    // Each name breaks one rule: a client without an address, a bracket that is missing or not
    // closed, or a port that is zero, empty or too large. 70000 must be refused before it is
    // narrowed, because cut to 16 bits it would pass as port 4464.
    for (const char* name : {"sc[6000]", "sc127.0.0.1", "sc127.0.0.1[", "sc127.0.0.1[0]", "sc127.0.0.1[]",
                             "sc127.0.0.1[70000]", "ss6000", "sc"}) {
        KZSocketClientWrapper wrapper(name);
        EXPECT_FALSE(wrapper.exists()) << name;
        EXPECT_EQ(wrapper.port(), CWinSocket::kFallbackPort) << name;
        EXPECT_EQ(wrapper.addressText(), "") << name;
        EXPECT_EQ(wrapper.lastError(), winSocketError(WinSocketErr::BadDeviceName)) << name;
        // The two errors differ on purpose of the check: lastError() keeps the fault in the name,
        // while open() on such a wrapper answers that there is no such host.
        EXPECT_EQ(wrapper.open(), winSocketError(WinSocketErr::NoSuchHost)) << name;
    }
}

TEST(SocketNames, AnUnknownHostIsReportedAndLeavesNoDevice) {
    // The top-level domain "invalid" is reserved and never resolves, so the lookup fails on any
    // network.
    KZSocketClientWrapper wrapper("scno-such-host.invalid[23]");
    EXPECT_FALSE(wrapper.exists());
    // Without a name server the answer is "Try later again" instead.
    const QuandleError why = wrapper.lastError();
    EXPECT_EQ(why.module(), "TCP/IP Library");
    EXPECT_TRUE(why == tcpIpError(TcpIpErr::HostNotFound) || why == tcpIpError(TcpIpErr::TryLater)) << why.code();
    EXPECT_EQ(wrapper.port(), CWinSocket::kFallbackPort);
}

TEST(SocketConnect, ARefusedConnectionGivesTheWindowsSocketsText) {
    KZSocketClientWrapper wrapper(clientName(fixtures::unusedLoopbackPort()));
    const QuandleError refused = wrapper.open();
    // 10061 is the Windows Sockets number for a refused connection, so the system's own errno
    // value must have been translated.
    EXPECT_EQ(refused, QuandleError("CWinSocket", 10061, ""));
    EXPECT_EQ(refused.text(), " Connection refused ");
    EXPECT_FALSE(wrapper.isOpen());
}

class SocketClient : public testing::Test {
protected:
    void SetUp() override {
        // open() can finish before accept() is called because the kernel completes the handshake
        // for a listening socket and queues the connection. That is why one thread is enough here.
        ASSERT_FALSE(wrapper.open().failed());
        peer = listener->accept();
        ASSERT_GE(peer, 0);
    }
    void TearDown() override {
        if (peer >= 0)
            ::close(peer);
    }
    void closePeer() {
        ::close(peer);
        // The -1 keeps TearDown from closing the number again, when it might already belong to
        // another descriptor.
        peer = -1;
    }

    // Must stay declared before the wrapper: members are initialised in this order, and the
    // wrapper's name is built from the listener's port.
    std::unique_ptr<fixtures::Listener> listener = fixtures::Listener::tcpLoopback();
    KZSocketClientWrapper wrapper{clientName(listener->port())};
    int peer = -1;
};

TEST_F(SocketClient, CarriesDataBothWays) {
    EXPECT_TRUE(wrapper.isOpen());
    // The length goes in as the size offered and comes back as the number of bytes moved. The read
    // below offers 32 and gets 7 back: the two control bytes and "reply".
    int length = 6;
    EXPECT_FALSE(wrapper.write("LIST\r\n", length).failed());
    EXPECT_EQ(length, 6);
    EXPECT_EQ(fixtures::receiveUpTo(peer, 6), "LIST\r\n");

    ASSERT_TRUE(fixtures::sendAll(peer, "\x02reply\x17"));
    char buffer[32];
    length = sizeof buffer;
    EXPECT_FALSE(wrapper.read(buffer, length).failed());
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), "\x02reply\x17");

    EXPECT_EQ(wrapper.read(nullptr, length), winSocketError(WinSocketErr::ReadNullBuffer));
    EXPECT_EQ(wrapper.write(nullptr, length), winSocketError(WinSocketErr::WriteNullBuffer));
    int value = 0;
    EXPECT_EQ(wrapper.get(KZWrapperParam::CharsLost, value), winSocketError(WinSocketErr::NoGet));
    EXPECT_EQ(wrapper.set(KZWrapperParam::CharDelay, 5), winSocketError(WinSocketErr::NoSet));

    EXPECT_FALSE(wrapper.close().failed());
    EXPECT_FALSE(wrapper.isOpen());
    EXPECT_TRUE(fixtures::peerClosed(peer));
    EXPECT_EQ(wrapper.read(buffer, length), winSocketError(WinSocketErr::ReadNotOpen));
    EXPECT_EQ(wrapper.write("x", length), winSocketError(WinSocketErr::WriteNotOpen));
    EXPECT_FALSE(wrapper.close().failed());  // a second close finds no socket
}

TEST_F(SocketClient, APeerThatClosesIsABrokenPipeEveryTime) {
    closePeer();
    char buffer[8];
    // The second round shows that the end of the stream is reported again and not just once;
    // length falls from 8 to 0 each time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int length = sizeof buffer;
        EXPECT_EQ(wrapper.read(buffer, length), brokenPipeError());
        EXPECT_EQ(length, 0);
    }
}

TEST_F(SocketClient, WritingToAClosedPeerRaisesNoSignal) {
    closePeer();
    // Setting the default action matters, because an ignored SIGPIPE inherited from elsewhere
    // would let the test pass without proving anything.
    std::signal(SIGPIPE, SIG_DFL);  // a SIGPIPE would end the test program
    QuandleError result;
    // The first write after the peer has closed may still succeed, as the kernel only takes the
    // bytes into its buffer. The failure shows once the peer's reset has arrived, hence the
    // repeated attempts with a bound.
    for (int attempt = 0; attempt < 100 && !result.failed(); ++attempt) {
        int length = 4;
        result = wrapper.write("data", length);
    }
    EXPECT_EQ(result, brokenPipeError());
}

TEST_F(SocketClient, ACancelEndsABlockedRead) {
    char buffer[8];
    auto reading = std::async(std::launch::async, [&] {
        int length = sizeof buffer;
        return wrapper.read(buffer, length);
    });
    // A time-out of the future is the wanted outcome: the read has not returned, as no data was
    // sent.
    ASSERT_EQ(reading.wait_for(30ms), std::future_status::timeout);
    wrapper.cancelRead();
    EXPECT_EQ(reading.get(), kzError(KZErr::Timeout));
}

TEST(SocketServer, TakesOneClientPerOpen) {
    const uint16_t port = fixtures::unusedLoopbackPort();
    KZSocketServerWrapper wrapper("ss[" + std::to_string(port) + "]");
    ASSERT_TRUE(wrapper.exists());
    // open() returns only when a client has come, so it runs on its own thread while this one
    // connects.
    auto opening = std::async(std::launch::async, [&] { return wrapper.open(); });
    int client = -1;
    const auto end = Steady::now() + 5s;
    while (client < 0 && Steady::now() < end)
        client = connectTo(port);  // refused until the server listens
    ASSERT_GE(client, 0);
    EXPECT_FALSE(opening.get().failed());
    EXPECT_TRUE(wrapper.isOpen());
    // Taking the client also ends the listening, so a second connection is refused instead of
    // waiting in a queue.
    EXPECT_EQ(connectTo(port), -1);  // nobody listens any more

    ASSERT_TRUE(fixtures::sendAll(client, "ping"));
    char buffer[8];
    int length = sizeof buffer;
    EXPECT_FALSE(wrapper.read(buffer, length).failed());
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), "ping");
    EXPECT_FALSE(wrapper.close().failed());
    EXPECT_TRUE(fixtures::peerClosed(client));
    ::close(client);
}

TEST(SocketServer, ACancelEndsTheBindRetries) {
    const auto holder = fixtures::Listener::tcpLoopback();  // the port is taken
    KZSocketServerWrapper wrapper("ss[" + std::to_string(holder->port()) + "]");
    auto opening = std::async(std::launch::async, [&] { return wrapper.open(); });
    ASSERT_EQ(opening.wait_for(50ms), std::future_status::timeout);  // retrying
    const auto start = Steady::now();
    wrapper.cancelOpen();
    // A cancel during the bind retries gives StopConnect, whereas a cancel during the wait for a
    // client, in the next test, gives Timeout. The bound of 100 ms on the next line shows that the
    // cancel cuts the retrying short.
    EXPECT_EQ(opening.get(), tcpIpError(TcpIpErr::StopConnect));
    EXPECT_LT(Steady::now() - start, 100ms);
    EXPECT_FALSE(wrapper.isOpen());
}

TEST(SocketServer, ACancelEndsTheWaitForAClient) {
    KZSocketServerWrapper wrapper("ss[" + std::to_string(fixtures::unusedLoopbackPort()) + "]");
    auto opening = std::async(std::launch::async, [&] { return wrapper.open(); });
    // The port is free here, so open() gets past the bind and what holds it up is the missing
    // client.
    ASSERT_EQ(opening.wait_for(50ms), std::future_status::timeout);
    wrapper.cancelOpen();
    EXPECT_EQ(opening.get(), kzError(KZErr::Timeout));
}

}  // namespace
