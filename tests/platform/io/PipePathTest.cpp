/*
 * Follows a pipe name on its way to a local socket path. The local forms are stripped to the bare
 * name, which is lowered, escaped into a single file name and placed in a quillmar/pipe folder
 * under XDG_RUNTIME_DIR, or in a per-user folder under /tmp without it. The PipeFolder tests point
 * that variable at a temporary directory. A refused call returns an error and leaves the path
 * empty.
 */
#include "platform/io/PipePath.h"

#include "fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(PipeNames, LocalFormsGiveTheNameRemoteFormsNone) {
    EXPECT_EQ(io::localPipeName("\\\\.\\pipe\\data"), "data");
    EXPECT_EQ(io::localPipeName("\\pipe\\data"), "data");
    EXPECT_EQ(io::localPipeName("\\\\.\\PIPE\\Data"), "Data");
    EXPECT_EQ(io::localPipeName("\\\\.\\pipe\\a\\b"), "a\\b");
    EXPECT_EQ(io::localPipeName("\\\\host\\pipe\\data"), std::nullopt);
    EXPECT_EQ(io::localPipeName("data"), std::nullopt);
}

TEST(PipeNames, EveryNameIsOneFileInThePipeFolder) {
    // Bytes other than letters, digits, '_' and '-' become % and two hex digits, so "A B" gives
    // a%20b. With dots and both slashes escaped, no name can climb out of the folder.
    const std::pair<const char*, const char*> cases[] = {
        {"data", "data"},
        {"DATA", "data"},
        {"station_1-a", "station_1-a"},
        {"a.b", "a%2Eb"},
        {"..", "%2E%2E"},
        {".hidden", "%2Ehidden"},
        {"a\\..\\..\\x", "a%5C%2E%2E%5C%2E%2E%5Cx"},
        {"a/b", "a%2Fb"},
        {"100%", "100%25"},
        {"A B", "a%20b"},
        {"\xE4", "%E4"},
    };
    for (const auto& [name, file] : cases)
        EXPECT_EQ(io::pipeFileName(name), file) << name;
}

class PipeFolder : public testing::Test {
protected:
    std::string folder() const { return runtime.path() + "quillmar/pipe"; }

    fixtures::TempDir runtime;
    // Must stay below runtime, because its initialiser takes the path from it.
    fixtures::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.path()};
};

TEST_F(PipeFolder, IsMadePrivateAndHoldsTheEncodedName) {
    std::string path;
    ASSERT_FALSE(io::pipeSocketPath("\\..\\..\\etc", path).failed());
    EXPECT_EQ(path, folder() + "/%5C%2E%2E%5C%2E%2E%5Cetc");
    for (const std::string& made : {runtime.path() + "quillmar", folder()})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
}

TEST_F(PipeFolder, WithoutARuntimeDirectoryItLivesUnderTmpPerUser) {
    unsetenv("XDG_RUNTIME_DIR");
    std::string path;
    ASSERT_FALSE(io::pipeSocketPath("data", path).failed());
    EXPECT_EQ(path, "/tmp/quillmar-" + std::to_string(geteuid()) + "/pipe/data");
}

TEST_F(PipeFolder, AFolderThatIsNotOursOrNotPrivateIsRefused) {
    fs::create_directories(runtime.path() + "elsewhere");
    fs::create_directories(runtime.path() + "quillmar");
    // The link leads to a real directory, yet it is refused: the folder itself must not be a link.
    fs::create_directory_symlink(runtime.path() + "elsewhere", folder());
    std::string path;
    EXPECT_EQ(io::pipeSocketPath("data", path), osError(EACCES));
    EXPECT_EQ(path, "");

    fs::remove(folder());
    fs::create_directories(folder());
    fs::permissions(folder(), fs::perms::all);
    EXPECT_EQ(io::pipeSocketPath("data", path), osError(EACCES));
}

TEST_F(PipeFolder, NamesThatCannotBeAPathAreRefused) {
    std::string path;
    EXPECT_EQ(io::pipeSocketPath("", path), osError(EINVAL));
    // The 120 letters alone exceed the 108 bytes Linux has for a socket path.
    EXPECT_EQ(io::pipeSocketPath(std::string(120, 'x'), path), osError(ENAMETOOLONG));
    EXPECT_EQ(path, "");  // never cut to fit
}

}  // namespace
