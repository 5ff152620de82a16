// The named-pipe wrappers over AF_UNIX sockets in a private pipe folder of a
// temporary runtime directory.

#include "base/Catalogues.h"
#include "fixtures/TempDir.h"
#include "fixtures/peers/Peers.h"
#include "platform/io/PipePath.h"
#include "port/KZErrors.h"
#include "port/KZPipeWrappers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// Each test gets a new fixture object, and with it an empty runtime directory that XDG_RUNTIME_DIR
// names for as long as the object lives. So several tests can use the pipe name "data" without
// meeting each other's socket. runtime has to be declared before runtimeDir, which takes its path.
class Pipes : public testing::Test {
protected:
    // Asks the same name-to-path mapping the port code has, so the tests look at the file by its
    // real place instead of spelling the path out. The pipe folder must exist on return, because
    // bind in leaveStaleSocket does not create folders.
    std::string socketOf(const std::string& pipeName) {
        std::string path;
        EXPECT_FALSE(io::pipeSocketPath(pipeName, path).failed());
        return path;
    }
    // A socket file whose server has gone.
    void leaveStaleSocket(const std::string& path) {
        // bind creates the file and close does not remove it. Since nobody listens on it, a later
        // connect finds the file but is refused.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // At most all but the last byte is copied, and the address was zeroed, so the path stays
        // terminated.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(stale);
    }
    bool exists(const std::string& path) {
        struct stat info {};
        // lstat asks only about the directory entry: a stale socket counts as existing too, and a
        // link is not followed.
        return ::lstat(path.c_str(), &info) == 0;
    }
    // Opens the server on a thread and a client once the server listens.
    void connectBoth(KZPipeServerWrapper& server, KZPipeClientWrapper& client) {
        // The server's open returns only once a client has come, so it needs its own thread. The
        // lambda holds references, which is fine because opening.get() waits for it before this
        // function returns.
        auto opening = std::async(std::launch::async, [&] { return server.open(); });
        // Starts as a failure so that the loop makes at least one attempt.
        QuandleError connected = osError(ENOENT);
        const auto end = Steady::now() + 5s;
        while (connected.failed() && Steady::now() < end)
            connected = client.open();  // no socket until the server listens
        EXPECT_FALSE(connected.failed());
        EXPECT_FALSE(opening.get().failed());
    }

    fixtures::TempDir runtime;
    fixtures::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.path()};
};

TEST_F(Pipes, ClientAndServerExchangeDataBothWays) {
    KZPipeServerWrapper server("\\\\.\\pipe\\data");
    KZPipeClientWrapper client("\\pipe\\data");  // the short form names the same pipe
    connectBoth(server, client);
    EXPECT_FALSE(exists(socketOf("data")));  // one client per open: the name is gone

    int length = 5;
    EXPECT_FALSE(client.write("HELLO", length).failed());
    char buffer[16];
    length = sizeof buffer;
    // length goes in as the room in the buffer, 16, and comes back as the number of bytes read, 5.
    // That is why it is set again before each read.
    EXPECT_FALSE(server.read(buffer, length).failed());
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), "HELLO");

    length = 3;
    EXPECT_FALSE(server.write("OK\r", length).failed());
    length = sizeof buffer;
    EXPECT_FALSE(client.read(buffer, length).failed());
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), "OK\r");

    EXPECT_FALSE(client.close().failed());
    EXPECT_EQ(client.close(), internalError(InternalErr::NotOpen));
    length = sizeof buffer;
    // The end of the stream is reported as a broken pipe, not as a successful read of length 0.
    // The server still counts as open afterwards, so its own close succeeds.
    EXPECT_EQ(server.read(buffer, length), brokenPipeError());
    EXPECT_FALSE(server.close().failed());
}

TEST_F(Pipes, AClientFindsAServerOfAnotherProgramAtTheDocumentedPath) {
    // As a user would make it: mkdir -m 700 -p $XDG_RUNTIME_DIR/quillmar/pipe
    const std::string folder = runtime.path() + "quillmar/pipe";
    std::filesystem::create_directories(folder);
    // create_directories leaves the modes to the umask, so both levels are set to owner-only
    // afterwards.
    std::filesystem::permissions(runtime.path() + "quillmar", std::filesystem::perms::owner_all);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    auto server = fixtures::EchoPeer::unixSocket(folder + "/data");
    KZPipeClientWrapper client("\\\\.\\pipe\\data");
    ASSERT_FALSE(client.open().failed());
    // A second open is refused without harming the first connection, as the echo below shows.
    EXPECT_EQ(client.open(), internalError(InternalErr::AlreadyOpen));
    int length = 4;
    EXPECT_FALSE(client.write("ping", length).failed());
    char buffer[8];
    length = sizeof buffer;
    EXPECT_FALSE(client.read(buffer, length).failed());
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), "ping");
}

TEST_F(Pipes, AClientWithoutAServerFails) {
    KZPipeClientWrapper client("\\\\.\\pipe\\nobody");
    EXPECT_EQ(client.open(), osError(ENOENT));
    EXPECT_FALSE(client.isOpen());

    leaveStaleSocket(socketOf("nobody"));
    // The file is there now but has no listener, so the error changes from ENOENT. The same
    // wrapper may try again after a failed open, which connectBoth relies on too.
    EXPECT_EQ(client.open(), osError(ECONNREFUSED));
}

TEST_F(Pipes, AServerReplacesOnlyAStaleSocketOfOurs) {
    leaveStaleSocket(socketOf("data"));
    KZPipeServerWrapper server("\\\\.\\pipe\\data");
    KZPipeClientWrapper client("\\\\.\\pipe\\data");
    connectBoth(server, client);

    // A regular file is nobody's socket: the server does not remove it.
    runtime.write("quillmar/pipe/file", "keep");
    KZPipeServerWrapper refused("\\\\.\\pipe\\file");
    // This open fails without waiting for a client, so it needs no thread.
    EXPECT_EQ(refused.open(), osError(EADDRINUSE));
    EXPECT_EQ(runtime.read("quillmar/pipe/file"), "keep");
}

TEST_F(Pipes, ACancelEndsTheServersWaitAndFreesTheName) {
    KZPipeServerWrapper server("\\\\.\\pipe\\data");
    auto opening = std::async(std::launch::async, [&] { return server.open(); });
    const auto end = Steady::now() + 5s;
    // The socket file shows that the open has got as far as claiming the name; cancelling earlier
    // would not test the wait.
    while (!exists(socketOf("data")) && Steady::now() < end)
        std::this_thread::yield();
    const auto start = Steady::now();
    server.cancelOpen();
    // A cancelled open has the same result as one that timed out, so callers cannot tell the two
    // apart by the error.
    EXPECT_EQ(opening.get(), kzError(KZErr::Timeout));
    EXPECT_LT(Steady::now() - start, 100ms);
    EXPECT_FALSE(exists(socketOf("data")));
}

TEST_F(Pipes, CancelsEndOneDirectionAndThePipeGoesOn) {
    KZPipeServerWrapper server("\\\\.\\pipe\\data");
    KZPipeClientWrapper client("\\\\.\\pipe\\data");
    connectBoth(server, client);
    char buffer[8];
    auto reading = std::async(std::launch::async, [&] {
        int length = sizeof buffer;
        return client.read(buffer, length);
    });
    // The server has written nothing, so the read must still be waiting; otherwise the cancels
    // below would prove nothing.
    ASSERT_EQ(reading.wait_for(30ms), std::future_status::timeout);
    client.cancelWrite();  // the other direction: the read goes on
    EXPECT_EQ(reading.wait_for(30ms), std::future_status::timeout);
    client.cancelRead();
    EXPECT_EQ(reading.get(), kzError(KZErr::Timeout));

    int length = 1;
    // The cancel must end only the read it met: if it stayed pending, the next read would fail as
    // well. One byte is enough for that read to return, although the buffer has room for 8.
    EXPECT_FALSE(server.write("z", length).failed());
    length = sizeof buffer;
    EXPECT_FALSE(client.read(buffer, length).failed());
    EXPECT_EQ(length, 1);
}

TEST_F(Pipes, APeerThatLeftIsABrokenPipeForWritesToo) {
    KZPipeServerWrapper server("\\\\.\\pipe\\data");
    KZPipeClientWrapper client("\\\\.\\pipe\\data");
    connectBoth(server, client);
    server.close();
    QuandleError result;
    // The loop allows for writes that still succeed after the server's close, and looks at the
    // first failure. A fixed single write would make the test depend on timing.
    for (int attempt = 0; attempt < 100 && !result.failed(); ++attempt) {
        int length = 4;
        result = client.write("data", length);
    }
    EXPECT_EQ(result, brokenPipeError());
}

TEST_F(Pipes, RemotePipesAreNotImplemented) {
    KZPipeClientWrapper client("\\\\host\\pipe\\data");
    KZPipeServerWrapper server("\\\\host\\pipe\\data");
    // exists() is true although no such pipe can be opened: it tells nothing about whether open
    // will work.
    EXPECT_TRUE(client.exists());
    EXPECT_EQ(client.open(), internalError(InternalErr::NotImplemented));
    EXPECT_EQ(server.open(), internalError(InternalErr::NotImplemented));
}

TEST_F(Pipes, NamesAndParameters) {
    KZPipeClientWrapper unnamed("");
    EXPECT_FALSE(unnamed.exists());
    // The error is already set before any open. The open that follows reports DoesNotExist instead
    // of repeating InvalidName.
    EXPECT_EQ(unnamed.lastError(), internalError(InternalErr::InvalidName));
    EXPECT_EQ(unnamed.open(), internalError(InternalErr::DoesNotExist));

    int value = 1;
    KZPipeClientWrapper client("\\\\.\\pipe\\data");
    KZPipeServerWrapper server("\\\\.\\pipe\\data");
    // Both ends refuse parameters, but with different errors: InvalidFunction from the client,
    // NotImplemented from the server.
    EXPECT_EQ(client.get(KZWrapperParam::CharsLost, value), internalError(InternalErr::InvalidFunction));
    EXPECT_EQ(client.set(KZWrapperParam::CharDelay, 1), internalError(InternalErr::InvalidFunction));
    EXPECT_EQ(server.get(KZWrapperParam::CharsLost, value), internalError(InternalErr::NotImplemented));
    EXPECT_EQ(server.set(KZWrapperParam::CharDelay, 1), internalError(InternalErr::NotImplemented));
    char buffer[4];
    int length = sizeof buffer;
    EXPECT_EQ(client.read(buffer, length), internalError(InternalErr::NotOpen));
    EXPECT_EQ(server.write("x", length), internalError(InternalErr::NotOpen));
}

}  // namespace
