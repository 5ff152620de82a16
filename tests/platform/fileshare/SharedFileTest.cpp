#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures/ForeignLock.h"
#include "fixtures/TempDir.h"
#include "platform/fileshare/SharedFile.h"

using fileshare::SharedFile;

namespace fixtures {
void PrintTo(ForeignLock::Kind kind, std::ostream* out) { *out << ForeignLock::Name(kind); }
}  // namespace fixtures

namespace {

struct stat statOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

// Runs the body in a child process; its exit status (-1 when it did not exit).
int inChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lines of a text of about the given size, each naming its number and the text's mark.
std::string textOf(char mark, size_t bytes) {
    std::string text;
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes; ++i)
        text += std::string(1, mark) + " PROGRAM LINE " + std::to_string(i) + " ; of a station's program\r\n";
    return text;
}

// The largest size of any file of the folder but the named one, and the named one's size.
std::pair<off_t, off_t> sizesIn(const std::string& folder, const std::string& name) {
    off_t others = 0, named = -1;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string entryName = entry->d_name;
            if (entryName == "." || entryName == "..")
                continue;
            off_t size = statOf(folder + entryName).st_size;
            if (entryName == name)
                named = size;
            else
                others = std::max(others, size);
        }
        ::closedir(dir);
    }
    return {others, named};
}

// What a reader that denies nothing finds in the file.
std::string readOnly(const std::string& path) {
    auto reader = SharedFile::openReadOnly(path);
    std::string bytes;
    if (!reader || !reader->readAll(bytes))
        return "(cannot be read)";
    return bytes;
}

class SharedFileTest : public ::testing::Test {
protected:
    fixtures::TempDir dir;
    std::string path = dir.write("doc.tml", "LIST\r\n");
};

TEST_F(SharedFileTest, SecondWriterIsRefusedUntilTheFirstCloses) {
    auto first = SharedFile::openDenyWrite(path, false);
    ASSERT_TRUE(first);
    int error = 0;
    EXPECT_FALSE(SharedFile::openDenyWrite(path, false, &error));
    EXPECT_EQ(error, EBUSY);
    // Reading is still allowed.
    EXPECT_EQ(readOnly(path), "LIST\r\n");
    first.reset();
    EXPECT_TRUE(SharedFile::openDenyWrite(path, false));
}

// Another program's lock of any kind refuses a writer at once, without
// waiting for it; reading goes on, and the file is free once the lock goes.
class ForeignLockTest : public ::testing::TestWithParam<fixtures::ForeignLock::Kind> {
protected:
    fixtures::TempDir dir;
    std::string path = dir.write("doc.tml", "LIST\r\n");
};

TEST_P(ForeignLockTest, RefusesAWriterAtOnceAndLetsAReaderIn) {
    fixtures::ForeignLock lock(path, GetParam());
    ASSERT_TRUE(lock.held());
    int error = 0;
    // A writer that waited would get the file only when the holder gives up.
    EXPECT_FALSE(SharedFile::openDenyWrite(path, false, &error));
    EXPECT_EQ(error, EBUSY);
    EXPECT_FALSE(SharedFile::openDenyWrite(path, true, &error));
    EXPECT_EQ(error, EBUSY);
    EXPECT_EQ(readOnly(path), "LIST\r\n");
    lock.Release();
    auto writer = SharedFile::openDenyWrite(path, false);
    ASSERT_TRUE(writer);
    // What a writer holds is no foreign lock to the next one: it is refused for being held.
    EXPECT_FALSE(SharedFile::openDenyWrite(path, false, &error));
    EXPECT_EQ(error, EBUSY);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForeignLockTest,
                         ::testing::Values(fixtures::ForeignLock::Kind::LockfWholeFile,
                                           fixtures::ForeignLock::Kind::SharedWholeFile,
                                           fixtures::ForeignLock::Kind::ContentsRange,
                                           fixtures::ForeignLock::Kind::PastTheEnd,
                                           fixtures::ForeignLock::Kind::FlockExclusive,
                                           fixtures::ForeignLock::Kind::FlockShared),
                         [](const auto& kind) { return std::string(fixtures::ForeignLock::Name(kind.param)); });

TEST_F(SharedFileTest, AFifoOpensWithoutWaitingForAWriter) {
    std::string fifo = dir.file("pipe.tml");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A writer comes late, so an open that waits for one ends in the end.
    pid_t late = ::fork();
    if (late == 0) {
        ::sleep(30);
        ::_exit(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK) >= 0 ? 0 : 1);
    }
    auto reader = SharedFile::openReadOnly(fifo);
    ::kill(late, SIGKILL);
    int status = 0;
    ::waitpid(late, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the open waited for a writer";
    ASSERT_TRUE(reader);
    std::string bytes;
    EXPECT_FALSE(reader->readAll(bytes)) << "a pipe is no document";
}

TEST_F(SharedFileTest, AReaderDoesNotKeepAWriterOut) {
    auto reader = SharedFile::openReadOnly(path);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(SharedFile::openDenyWrite(path, false));
}

TEST_F(SharedFileTest, ARefusedCreateLeavesTheHeldFileIntact) {
    auto holder = SharedFile::openDenyWrite(path, false);
    ASSERT_TRUE(holder);
    // Another spelling of the same file.
    EXPECT_FALSE(SharedFile::openDenyWrite(dir.path() + "./doc.tml", true));
    EXPECT_EQ(dir.read("doc.tml"), "LIST\r\n");
}

TEST_F(SharedFileTest, CreateMakesAMissingFileAndKeepsAnExistingOne) {
    auto made = SharedFile::openDenyWrite(dir.file("new.tml"), true);
    ASSERT_TRUE(made);
    EXPECT_TRUE(dir.exists("new.tml"));
    auto existing = SharedFile::openDenyWrite(path, true);
    ASSERT_TRUE(existing);
    EXPECT_EQ(dir.read("doc.tml"), "LIST\r\n");
}

TEST_F(SharedFileTest, ALogAppendsAtTheEndAndStartsAgainAtTheStartWhenEmptied) {
    auto log = SharedFile::openDenyWrite(path, true);
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->append("A\r\r\n"));
    ASSERT_TRUE(log->append("B\r\r\n"));
    EXPECT_EQ(dir.read("doc.tml"), "LIST\r\nA\r\r\nB\r\r\n");
    // No hole where the old end was.
    ASSERT_TRUE(log->truncate());
    ASSERT_TRUE(log->append("C"));
    EXPECT_EQ(dir.read("doc.tml"), "C");
    EXPECT_TRUE(log->close());
    int error = 0;
    EXPECT_FALSE(log->append("D", &error));
    EXPECT_EQ(error, EBADF);
    EXPECT_TRUE(SharedFile::openDenyWrite(path, false));
}

TEST_F(SharedFileTest, ReplaceContentsRewritesTheWholeFile) {
    auto file = SharedFile::openDenyWrite(path, false);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->replaceContents("A"));
    EXPECT_EQ(dir.read("doc.tml"), "A");
    ASSERT_TRUE(file->replaceContents("longer text\r\n"));
    EXPECT_EQ(dir.read("doc.tml"), "longer text\r\n");
    ASSERT_TRUE(file->replaceContents(""));
    EXPECT_EQ(dir.read("doc.tml"), "");
    auto reader = SharedFile::openReadOnly(path);
    EXPECT_FALSE(reader->replaceContents("x"));
}

TEST_F(SharedFileTest, ASaveReplacesTheFileByANewOneThatIsHeldAndKeepsTheMode) {
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ino_t before = statOf(path).st_ino;
    auto file = SharedFile::openDenyWrite(path, false);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->replaceContents("NEW\r\n"));
    struct stat after = statOf(path);
    EXPECT_NE(after.st_ino, before);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(sizesIn(dir.path(), "doc.tml").first, 0) << "no temporary file is left";
    // The new file is held: another writer is refused, and this one saves again.
    int error = 0;
    EXPECT_FALSE(SharedFile::openDenyWrite(path, false, &error));
    EXPECT_EQ(error, EBUSY);
    EXPECT_TRUE(file->refersTo(path));
    ASSERT_TRUE(file->replaceContents("AGAIN\r\n"));
    EXPECT_EQ(dir.read("doc.tml"), "AGAIN\r\n");
    file.reset();
    EXPECT_TRUE(SharedFile::openDenyWrite(path, false));
}

TEST_F(SharedFileTest, ASaveThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
    std::string link = dir.file("link.tml");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    auto file = SharedFile::openDenyWrite(link, false);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->replaceContents("THROUGH\r\n"));
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("doc.tml"), "THROUGH\r\n");
}

TEST_F(SharedFileTest, AKillInTheMiddleOfALargeSaveLeavesTheOldOrTheNewFileWhole) {
    const std::string oldText = textOf('O', 4u << 20);
    const std::string newText = textOf('N', 32u << 20);
    int cutShort = 0;
    // Each round kills the saving process a little later.
    for (int round = 0; round < 4; ++round) {
        dir.write("doc.tml", oldText);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            auto file = SharedFile::openDenyWrite(path, false);
            char go = 1;
            if (!file || ::write(ready[1], &go, 1) != 1)
                ::_exit(2);
            ::_exit(file->replaceContents(newText) ? 0 : 1);
        }
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        const off_t killAt = off_t(newText.size()) * round / 4;
        for (;;) {
            auto [written, named] = sizesIn(dir.path(), "doc.tml");
            bool targetTouched = named != off_t(oldText.size()) && named != off_t(newText.size());
            if (written >= killAt || targetTouched || ::waitpid(pid, nullptr, WNOHANG) == pid) {
                if (written > 0 || targetTouched)
                    ++cutShort;
                break;
            }
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        const std::string left = dir.read("doc.tml");
        EXPECT_TRUE(left == oldText || left == newText)
            << "round " << round << ": " << left.size() << " bytes, starting with " << left.substr(0, 1);
    }
    EXPECT_GT(cutShort, 0) << "no save was caught in the middle";
}

TEST_F(SharedFileTest, AFailingWriteLeavesTheOldFileAsItWas) {
    // A file size limit makes the write fail like a full disk.
    int status = inChild([this] {
        auto file = SharedFile::openDenyWrite(path, false);
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        if (!file || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        int error = 0;
        bool saved = file->replaceContents(std::string(100000, 'x'), &error);
        return saved ? 0 : error == EFBIG ? 1 : 3;
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(dir.read("doc.tml"), "LIST\r\n");
    EXPECT_EQ(sizesIn(dir.path(), "doc.tml").first, 0) << "no temporary file is left";
}

// A document in a folder that is the user's but closed to new files; as
// root the saving runs in a child as another user.
struct ClosedFolder {
    explicit ClosedFolder(const fixtures::TempDir& dir) {
        folder = dir.file("locked");
        EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
        inside = dir.write("locked/doc.tml", "OLD\r\n");
        EXPECT_EQ(::chmod(dir.path().c_str(), 0711), 0);
        EXPECT_EQ(::chown(folder.c_str(), user, gid_t(-1)), 0);
        EXPECT_EQ(::chown(inside.c_str(), user, gid_t(-1)), 0);
        EXPECT_EQ(::chmod(folder.c_str(), 0500), 0);
    }
    ~ClosedFolder() { ::chmod(folder.c_str(), 0700); }
    // In the child, before it touches the file.
    bool becomeUser() const { return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(user) == 0); }

    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    std::string folder, inside;
};

TEST_F(SharedFileTest, AFolderThatRefusesNewFilesIsSavedInPlace) {
    ClosedFolder closed(dir);
    ino_t before = statOf(closed.inside).st_ino;
    int status = inChild([&] {
        if (!closed.becomeUser())
            return 2;
        auto file = SharedFile::openDenyWrite(closed.inside, false);
        return file && file->replaceContents("NEW AND LONGER\r\n") ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.read("locked/doc.tml"), "NEW AND LONGER\r\n");
    EXPECT_EQ(statOf(closed.inside).st_ino, before);
}

TEST_F(SharedFileTest, AnInPlaceSaveUnderAnotherProgramsLockFailsAtOnce) {
    ClosedFolder closed(dir);
    int opened[2], go[2];
    ASSERT_EQ(::pipe(opened), 0);
    ASSERT_EQ(::pipe(go), 0);
    pid_t saver = ::fork();
    if (saver == 0) {
        auto file = closed.becomeUser() ? SharedFile::openDenyWrite(closed.inside, false) : nullptr;
        char signal = file ? 1 : 0, ignored = 0;
        if (::write(opened[1], &signal, 1) != 1 || !file || ::read(go[0], &ignored, 1) != 1)
            ::_exit(2);
        // Another program locks the contents after the document was opened.
        int error = 0;
        bool saved = file->replaceContents("NEW\r\n", &error);
        ::_exit(saved ? 0 : error == EBUSY ? 1 : 3);
    }
    char signal = 0;
    ASSERT_EQ(::read(opened[0], &signal, 1), 1);
    std::optional<fixtures::ForeignLock> lock;
    if (signal == 1)
        lock.emplace(closed.inside, fixtures::ForeignLock::Kind::ContentsRange);
    EXPECT_TRUE(lock && lock->held());
    ASSERT_EQ(::write(go[1], &signal, 1), 1);
    int status = 0;
    ::waitpid(saver, &status, 0);
    for (int fd : {opened[0], opened[1], go[0], go[1]})
        ::close(fd);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_EQ(dir.read("locked/doc.tml"), "OLD\r\n");
}

TEST_F(SharedFileTest, ADirectoryIsNoDocument) {
    int error = 0;
    EXPECT_FALSE(SharedFile::openReadOnly(dir.path(), &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(SharedFile::openDenyWrite(dir.path(), false, &error));
    EXPECT_EQ(error, EISDIR);
}

TEST_F(SharedFileTest, SameFileMeansSameInodeNotSamePathText) {
    ASSERT_EQ(::symlink(path.c_str(), dir.file("link.tml").c_str()), 0);
    auto file = SharedFile::openReadOnly(path);
    EXPECT_TRUE(file->refersTo(dir.path() + "./doc.tml"));
    EXPECT_TRUE(file->refersTo(dir.file("link.tml")));
    dir.write("other.tml", "LIST\r\n");
    EXPECT_FALSE(file->refersTo(dir.file("other.tml")));
    EXPECT_FALSE(file->refersTo(dir.file("missing.tml")));
}

TEST_F(SharedFileTest, MissingFileCannotBeOpened) {
    int error = 0;
    EXPECT_FALSE(SharedFile::openReadOnly(dir.file("missing.tml"), &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(SharedFile::openDenyWrite(dir.file("missing.tml"), false, &error));
    EXPECT_EQ(error, ENOENT);
}

}  // namespace
