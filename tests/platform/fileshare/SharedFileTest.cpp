#include <csignal>
#include <dirent.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures/TempDir.h"
#include "platform/fileshare/SharedFile.h"

using fileshare::SharedFile;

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
    auto reader = SharedFile::openReadOnly(path);
    ASSERT_TRUE(reader);
    std::string bytes;
    ASSERT_TRUE(reader->readAll(bytes));
    EXPECT_EQ(bytes, "LIST\r\n");
    first.reset();
    EXPECT_TRUE(SharedFile::openDenyWrite(path, false));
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

TEST_F(SharedFileTest, AFolderThatRefusesNewFilesIsSavedInPlace) {
    std::string folder = dir.file("locked");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::string inside = dir.write("locked/doc.tml", "OLD\r\n");
    // The folder is the user's but closed to new files; as root the check runs as another user.
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
    ASSERT_EQ(::chown(folder.c_str(), user, gid_t(-1)), 0);
    ASSERT_EQ(::chown(inside.c_str(), user, gid_t(-1)), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    ino_t before = statOf(inside).st_ino;
    int status = inChild([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(user) != 0))
            return 2;
        auto file = SharedFile::openDenyWrite(inside, false);
        return file && file->replaceContents("NEW AND LONGER\r\n") ? 0 : 1;
    });
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.read("locked/doc.tml"), "NEW AND LONGER\r\n");
    EXPECT_EQ(statOf(inside).st_ino, before);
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
