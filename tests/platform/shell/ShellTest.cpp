/*
 * Covers how a second start of the program hands its files to the one already running. The command
 * line is sorted into OLE switches and file arguments, a request is encoded to bytes and decoded
 * strictly, and the bytes travel over a local socket in a private folder. The channel tests play
 * both sides: a thread forwards while the test's own thread waits for the listener and accepts.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <thread>

#include "fixtures/TempDir.h"
#include "platform/shell/CommandLine.h"
#include "platform/shell/InstanceChannel.h"

namespace {

using shell::InstanceRequest;

TEST(CommandLine, RecognisesTheOleSwitches) {
    for (const char* a : {"/Embedding", "-embedding", "/AUTOMATION", "-Automation"})
        EXPECT_TRUE(shell::isOleSwitch(a)) << a;
    for (const char* a : {"/Embed", "Embedding", "--automation", "file.tml"})
        EXPECT_FALSE(shell::isOleSwitch(a)) << a;
    EXPECT_TRUE(shell::hasOleSwitch({"quillmar", "a.tml", "-Embedding"}));
    EXPECT_FALSE(shell::hasOleSwitch({"-Embedding"})) << "the program name is no switch";
    // The program name and the switch -x are dropped, and the relative a.tml is joined to the
    // given folder.
    EXPECT_EQ(shell::fileArguments({"quillmar", "a.tml", "-x", "/abs/b.kqr"}, "/home/u"),
              (std::vector<std::string>{"/home/u/a.tml", "/abs/b.kqr"}));
}

TEST(InstanceRequest, OnlyOpenWithAbsolutePathsAndActivatePass) {
    // Encoding does not check the request, so a bad one reaches decodeRequest, which returns
    // nothing for it.
    auto round = [](InstanceRequest r) { return shell::decodeRequest(shell::encodeRequest(r)); };
    auto activated = round({InstanceRequest::Kind::Activate, {}});
    ASSERT_TRUE(activated);
    EXPECT_EQ(activated->kind, InstanceRequest::Kind::Activate);
    auto opened = round({InstanceRequest::Kind::Open, {"/a b.tml", "/c"}});
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->files, (std::vector<std::string>{"/a b.tml", "/c"}));

    EXPECT_FALSE(round({InstanceRequest::Kind::Open, {"relative.tml"}}));
    EXPECT_FALSE(round({InstanceRequest::Kind::Open, {}})) << "open needs files";
    std::string valid = shell::encodeRequest({InstanceRequest::Kind::Open, {"/x"}});
    EXPECT_FALSE(shell::decodeRequest(valid.substr(0, valid.size() - 1))) << "cut short";
    EXPECT_FALSE(shell::decodeRequest(valid + "x")) << "trailing bytes";
    std::string unknown = valid;
    // The new word is as long as the bytes it replaces, so the framing stays intact and the
    // refusal is due to the content.
    unknown.replace(8, 4, "exec");
    EXPECT_FALSE(shell::decodeRequest(unknown));
    // Four bytes that claim 4294967295 fields with nothing behind them.
    EXPECT_FALSE(shell::decodeRequest(std::string("\xFF\xFF\xFF\xFF", 4))) << "a huge field count";
}

// The GUI calls acceptOne when the listener is readable; so does the test.
std::optional<InstanceRequest> acceptWhenReady(shell::InstanceListener& listener) {
    pollfd p{listener.fd(), POLLIN, 0};
    // The limit of five seconds makes a lost client fail the test instead of hanging it.
    if (poll(&p, 1, 5000) != 1)
        return std::nullopt;
    return listener.acceptOne();
}

class InstanceChannelTest : public ::testing::Test {
protected:
    fixtures::TempDir runtime;
    // The order of these members matters: env needs the folder, and path is worked out from the
    // variable env has set. The final slash of the folder is cut off here.
    fixtures::ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path().substr(0, runtime.path().size() - 1)};
    std::string path = shell::instanceSocketPath("/home/u/.config/quillmar/");
};

TEST_F(InstanceChannelTest, HandsFilesToTheRunningProgram) {
    // rfind with position 0 looks only at the start, so this checks the prefix.
    EXPECT_EQ(path.rfind(runtime.path() + "quillmar/instance-", 0), 0u);
    EXPECT_NE(path, shell::instanceSocketPath("/elsewhere/")) << "one channel per settings folder";
    EXPECT_FALSE(shell::forwardToRunningInstance(path, {"/a.tml"})) << "nobody listens yet";

    shell::InstanceListener listener;
    ASSERT_TRUE(listener.listen(path));
    struct stat st{};
    ASSERT_EQ(stat((runtime.path() + "quillmar").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Forwarding gets its own thread because this one has to accept the connection. The join comes
    // before the checks, as an ASSERT that returned with the thread still joinable would end the
    // process.
    std::thread second([&] { EXPECT_TRUE(shell::forwardToRunningInstance(path, {"/a.tml", "/b.kqr"})); });
    auto request = acceptWhenReady(listener);
    second.join();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->kind, InstanceRequest::Kind::Open);
    EXPECT_EQ(request->files, (std::vector<std::string>{"/a.tml", "/b.kqr"}));

    // An empty file list is sent as Activate, since Open without files would be refused.
    std::thread third([&] { EXPECT_TRUE(shell::forwardToRunningInstance(path, {})); });
    request = acceptWhenReady(listener);
    third.join();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->kind, InstanceRequest::Kind::Activate);

    listener.close();
    EXPECT_FALSE(shell::forwardToRunningInstance(path, {})) << "the socket left with the listener";
}

TEST_F(InstanceChannelTest, TakesOverAStaleSocketButNothingElse) {
    {
        shell::InstanceListener crashed;
        ASSERT_TRUE(crashed.listen(path));
        // A crash leaves the socket file behind: simulate by keeping it.
        std::string kept = path + ".kept";
        // The second hard link keeps the socket file alive while close removes the first name.
        // Renaming it back leaves a socket at the path that nobody listens on.
        ASSERT_EQ(link(path.c_str(), kept.c_str()), 0);
        crashed.close();
        ASSERT_EQ(rename(kept.c_str(), path.c_str()), 0);
    }
    shell::InstanceListener next;
    EXPECT_TRUE(next.listen(path));
    next.close();

    // A plain file under the very name of the socket; listen must fail and not delete it.
    runtime.write("quillmar/" + path.substr(path.rfind('/') + 1), "a plain file");
    EXPECT_FALSE(shell::InstanceListener().listen(path)) << "only a socket of ours is removed";
}

TEST_F(InstanceChannelTest, RefusesAFolderOpenToOthers) {
    std::string folder = runtime.path() + "quillmar";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // mkdir's mode is reduced by the umask: with 077 the folder would come out as 0700 and be
    // accepted. chmod sets the bits regardless.
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(shell::preparePrivateFolder(path));
    EXPECT_FALSE(shell::InstanceListener().listen(path));
}

}  // namespace
