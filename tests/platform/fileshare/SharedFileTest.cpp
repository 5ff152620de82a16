#include <gtest/gtest.h>
#include <unistd.h>

#include "fixtures/TempDir.h"
#include "platform/fileshare/SharedFile.h"

using fileshare::SharedFile;

namespace {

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

TEST_F(SharedFileTest, ReplaceContentsRewritesTheWholeFile) {
    auto file = SharedFile::openDenyWrite(path, false);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->replaceContents("A"));
    EXPECT_EQ(dir.read("doc.tml"), "A");
    ASSERT_TRUE(file->replaceContents("longer text\r\n"));
    EXPECT_EQ(dir.read("doc.tml"), "longer text\r\n");
    auto reader = SharedFile::openReadOnly(path);
    EXPECT_FALSE(reader->replaceContents("x"));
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
