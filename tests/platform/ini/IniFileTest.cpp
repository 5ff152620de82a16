#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>

#include "fixtures/ForeignLock.h"
#include "fixtures/TempDir.h"

namespace {

using fixtures::TempDir;

struct ReadCase {
    const char* name;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

const char* const kSample =
    "; leading comment\r\n"
    "orphan=before any section\r\n"
    "[General]\r\n"
    "Name=Plain\r\n"
    "  Spaced Key  =  padded value \t\r\n"
    "Empty=\r\n"
    "Quoted=\"  keep inner blanks  \"\r\n"
    "Single='single'\r\n"
    "Mixed=\"not a pair'\r\n"
    "Lone=\"\r\n"
    "Equals=a=b=c\r\n"
    "Comment=value ; not a comment\r\n"
    ";Hidden=commented out\r\n"
    "no equals sign here\r\n"
    "name=second occurrence\r\n"
    "[ general ]\r\n"
    "Only=in the duplicate section\r\n"
    "[Other]\r\n"
    "Name=Other's\r\n";

TEST(IniFileRead, FollowsTheProfileRules) {
    TempDir dir;
    ini::File file(dir.write("a.ini", kSample));
    const ReadCase cases[] = {
        {"plain", "General", "Name", "Plain"},
        {"names fold case", "GENERAL", "name", "Plain"},
        {"first key wins", "General", "NAME", "Plain"},
        {"key and value trimmed", "General", "Spaced Key", "padded value"},
        {"present and empty", "General", "Empty", ""},
        {"one pair of quotes off", "General", "Quoted", "  keep inner blanks  "},
        {"single quotes too", "General", "Single", "single"},
        {"different quotes stay", "General", "Mixed", "\"not a pair'"},
        {"a lone quote stays", "General", "Lone", "\""},
        {"cut at the first equals", "General", "Equals", "a=b=c"},
        {"no inline comments", "General", "Comment", "value ; not a comment"},
        {"commented key is no key", "General", "Hidden", std::nullopt},
        {"line without equals is no key", "General", "no equals sign here", std::nullopt},
        {"first section wins", "General", "Only", std::nullopt},
        {"header name trimmed", "Other", "Name", "Other's"},
        {"names asked for trimmed too", " Other\t", "Name ", "Other's"},
        {"key before any section", "", "orphan", std::nullopt},
        {"missing section", "Nowhere", "Name", std::nullopt},
        {"missing key", "General", "Absent", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file.read(c.section, c.key), c.expected) << c.name;
}

TEST(IniFileRead, LineEndsMarksAndCuts) {
    TempDir dir;
    std::string longValue(300, 'x');
    ini::File lf(dir.write("lf.ini", "[S]\nA=1\nB=" + longValue + "\n"));
    EXPECT_EQ(lf.read("S", "A"), "1");
    EXPECT_EQ(lf.read("S", "B", 253)->size(), 253u);
    EXPECT_EQ(lf.read("S", "B", ini::kStorageLimit)->size(), 254u);

    ini::File bom(dir.write("bom.ini", "\xEF\xBB\xBF[S]\r\nA=1"));
    EXPECT_EQ(bom.read("S", "A"), "1") << "a byte-order mark is skipped, a last line without break still counts";

    EXPECT_EQ(ini::File(dir.file("missing.ini")).read("S", "A"), std::nullopt);
    EXPECT_EQ(ini::File(dir.file("missing.ini")).readOr("S", "A", "  de^fault "), "  de^fault ")
        << "a default comes back unchanged";
}

TEST(IniFileRead, ListsSectionsAndKeysInFileOrder) {
    TempDir dir;
    ini::File file(dir.write("a.ini", kSample));
    EXPECT_EQ(file.sectionNames(), (std::vector<std::string>{"General", "general", "Other"}));
    EXPECT_EQ(file.keyNames("other"), (std::vector<std::string>{"Name"}));
    EXPECT_TRUE(file.hasSection("OTHER"));
    EXPECT_FALSE(file.hasSection("Nowhere"));

    // The list is taken from a copy that holds the batch's pending write.
    ini::File pending(dir.write("pending.ini", "[0\ns="));
    ini::Batch batch(pending.path());
    ASSERT_TRUE(pending.write("1", "k", "v"));
    EXPECT_EQ(pending.sectionNames(), (std::vector<std::string>{"0", "1"}));
}

struct WriteCase {
    const char* name;
    std::string before;
    std::function<bool(ini::File&)> change;
    std::string after;
};

TEST(IniFileWrite, ChangesOnlyWhatItMust) {
    const WriteCase cases[] = {
        {"replaced in place, comments and order kept",
         "; top\r\n[S]\r\nA=1\r\n; note\r\nB=2\r\n", [](ini::File& f) { return f.write("s", "a", "new"); },
         "; top\r\n[S]\r\nA=new\r\n; note\r\nB=2\r\n"},
        {"new key after the last key line of its section",
         "[S]\r\nA=1\r\n\r\n; about T\r\n[T]\r\nX=1\r\n", [](ini::File& f) { return f.write("S", "B", "2"); },
         "[S]\r\nA=1\r\nB=2\r\n\r\n; about T\r\n[T]\r\nX=1\r\n"},
        {"new key into a section without keys", "[S]\r\n[T]\r\n", [](ini::File& f) { return f.write("S", "A", "1"); },
         "[S]\r\nA=1\r\n[T]\r\n"},
        {"new section at the end", "[S]\r\nA=1\r\n", [](ini::File& f) { return f.write("T", "B", "2"); },
         "[S]\r\nA=1\r\n[T]\r\nB=2\r\n"},
        {"empty value", "[S]\r\nA=1\r\n", [](ini::File& f) { return f.write("S", "A", ""); }, "[S]\r\nA=\r\n"},
        {"an existing file keeps its LF line ends", "[S]\nA=1\n", [](ini::File& f) { return f.write("S", "B", "2"); },
         "[S]\nA=1\nB=2\n"},
        {"a last line without break gets one", "[S]\r\nA=1", [](ini::File& f) { return f.write("S", "B", "2"); },
         "[S]\r\nA=1\r\nB=2\r\n"},
        {"names with blanks around them find their lines", "[Station ]\r\nA=1\r\n",
         [](ini::File& f) { return f.write("Station ", "B", "2") && f.write(" station", "A ", "3"); },
         "[Station ]\r\nA=3\r\nB=2\r\n"},
        {"the first of duplicate keys is replaced", "[S]\r\nA=1\r\na=2\r\n",
         [](ini::File& f) { return f.write("S", "A", "3"); }, "[S]\r\nA=3\r\na=2\r\n"},
        {"a key deleted with its duplicates, only in the first section", "[S]\r\nA=1\r\nB=2\r\na=3\r\n[S]\r\nA=4\r\n",
         [](ini::File& f) { return f.deleteKey("s", "A") && f.deleteKey("S", "Missing") && f.deleteKey("T", "A"); },
         "[S]\r\nB=2\r\n[S]\r\nA=4\r\n"},
        {"every section of the name deleted", "[S]\r\nA=1\r\n[T]\r\nB=2\r\n[s]\r\nC=3\r\n",
         [](ini::File& f) { return f.deleteSection("S"); }, "[T]\r\nB=2\r\n"},
        {"sections deleted by prefix", "[K\\A]\r\nA=1\r\n[K\\A\\B]\r\nB=2\r\n[L]\r\nC=3\r\n",
         [](ini::File& f) { return f.deleteSectionsWithPrefix("k\\a"); }, "[L]\r\nC=3\r\n"},
        {"line breaks refused", "[S]\r\nA=1\r\n", [](ini::File& f) { return !f.write("S", "A", "x\r\n[T]"); },
         "[S]\r\nA=1\r\n"},
        {"NUL refused", "[S]\r\nA=1\r\n",
         [](ini::File& f) { return !f.write("S", "A", std::string_view("x\0y", 3)); }, "[S]\r\nA=1\r\n"},
        {"keys whose line would be a header or a comment refused", "[S]\r\nA=1\r\n",
         [](ini::File& f) { return !f.write("S", "[T", "1") && !f.write("S", " ;x", "1"); }, "[S]\r\nA=1\r\n"},
        // Lines the write does not change keep their bytes.
        {"the byte-order mark kept", "\xEF\xBB\xBF[S]\r\nA=1\r\n", [](ini::File& f) { return f.write("S", "A", "2"); },
         "\xEF\xBB\xBF[S]\r\nA=2\r\n"},
        {"a doubled mark keeps the line behind it hidden", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\r\nX=1\r\n[B]\r\nY=1\r\n",
         [](ini::File& f) { return f.write("B", "Y", "2") && !f.hasSection("A"); },
         "\xEF\xBB\xBF\xEF\xBB\xBF[A]\r\nX=1\r\n[B]\r\nY=2\r\n"},
        {"a lone CR ending the last line kept", "[S]\r\nA=1\r\nB=2\r", [](ini::File& f) { return f.write("S", "A", "3"); },
         "[S]\r\nA=3\r\nB=2\r"},
        {"a lone CR completed when a line follows", "[S]\nA=1\r", [](ini::File& f) { return f.write("S", "B", "2"); },
         "[S]\nA=1\r\nB=2\n"},
        {"mixed line ends kept, new lines take the first one's", "[S]\nA=1\r\nB=2\n",
         [](ini::File& f) { return f.write("S", "A", "3") && f.write("S", "C", "4"); }, "[S]\nA=3\r\nB=2\nC=4\n"},
        {"a changed last line keeps having no break", "[S]\r\nA=1", [](ini::File& f) { return f.write("S", "A", "2"); },
         "[S]\r\nA=2"},
        {"deleting a last line without break keeps the empty line before it", "[S]\r\nA=1\r\n\r\nB=2",
         [](ini::File& f) { return f.deleteKey("S", "B"); }, "[S]\r\nA=1\r\n\r\n"},
        {"an emptied file starts again as a new one", "[S]\nA=1\n",
         [](ini::File& f) { return f.deleteSection("S") && f.write("T", "B", "2"); }, "[T]\r\nB=2\r\n"},
        {"an emptied file keeps its mark", "\xEF\xBB\xBF[S]\nA=1\n", [](ini::File& f) { return f.deleteSection("S"); },
         "\xEF\xBB\xBF"},
    };
    // Every case key by key and again in one batch: both give the same bytes.
    for (const auto& c : cases) {
        for (bool batched : {false, true}) {
            TempDir dir;
            ini::File file(dir.write("a.ini", c.before));
            {
                std::optional<ini::Batch> batch;
                if (batched)
                    batch.emplace(file.path());
                EXPECT_TRUE(c.change(file)) << c.name << (batched ? " (batch)" : "");
            }
            EXPECT_EQ(dir.read("a.ini"), c.after) << c.name << (batched ? " (batch)" : "");
        }
    }
}

TEST(IniFileWrite, CreatesFileAndFoldersWithCrLf) {
    TempDir dir;
    ini::File file(dir.file("new/deeper/a.ini"));
    EXPECT_TRUE(file.deleteSection("S")) << "deleting from a missing file succeeds";
    EXPECT_FALSE(dir.exists("new/deeper/a.ini")) << "and creates nothing";
    ASSERT_TRUE(file.write("S", "A", "1"));
    EXPECT_EQ(dir.read("new/deeper/a.ini"), "[S]\r\nA=1\r\n");
}

TEST(IniFileWrite, KeepsTheModeAndWritesThroughLinks) {
    TempDir dir;
    std::string target = dir.write("real.ini", "[S]\r\nA=1\r\n");
    chmod(target.c_str(), 0640);
    std::filesystem::create_symlink(target, dir.file("link.ini"));
    ASSERT_TRUE(ini::File(dir.file("link.ini")).write("S", "A", "2"));
    struct stat st{};
    ASSERT_EQ(lstat(dir.file("link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.read("real.ini"), "[S]\r\nA=2\r\n");
}

TEST(IniFileWrite, AFailedWriteReportsFalse) {
    TempDir dir;
    dir.write("plain", "a file where a folder should be");
    EXPECT_FALSE(ini::File(dir.file("plain/a.ini")).write("S", "A", "1"));
    EXPECT_FALSE(ini::File(dir.file("plain")).write("", "A", "1")) << "an empty section name";
    EXPECT_FALSE(ini::File(dir.file("x.ini")).write("S", "", "1")) << "an empty key name";
}

TEST(IniFileRead, SeesAnInPlaceRewriteOfTheSameSizeAndTime) {
    TempDir dir;
    std::string path = dir.write("a.ini", "[S]\r\nA=1\r\n");
    ini::File file(path);
    ASSERT_EQ(file.read("S", "A"), "1");
    struct stat before{};
    stat(path.c_str(), &before);
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(7);
        f << '2';
    }
    timespec times[2] = {before.st_atim, before.st_mtim};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    EXPECT_EQ(file.read("S", "A"), "2");
}

TEST(IniBatch, WritesOnceAndEqualsKeyByKeyWriting) {
    TempDir dir;
    const std::string start = "[S]\r\nA=1\r\n[T]\r\nX=1\r\n";
    std::string oneByOne = dir.write("one.ini", start);
    std::string batched = dir.write("batch.ini", start);
    auto changes = [](ini::File f) {
        return f.write("S", "A", "2") && f.write("S", "B", "3") && f.deleteSection("T") && f.write("U", "C", "4");
    };
    ASSERT_TRUE(changes(ini::File(oneByOne)));
    {
        ini::Batch batch(batched);
        ASSERT_TRUE(changes(ini::File(batched)));
        EXPECT_EQ(fixtures::readFile(batched), start) << "nothing reaches the disk before the commit";
        EXPECT_EQ(ini::File(batched).read("S", "B"), "3") << "reads on this thread see the pending writes";
        {
            ini::Batch nested(batched);
            EXPECT_TRUE(ini::File(batched).write("S", "D", "5"));
            EXPECT_TRUE(nested.commit());
        }
        EXPECT_EQ(fixtures::readFile(batched), start) << "a nested batch joins the outer one";
        EXPECT_TRUE(batch.commit());
    }
    ASSERT_TRUE(ini::File(oneByOne).write("S", "D", "5"));
    EXPECT_EQ(fixtures::readFile(batched), fixtures::readFile(oneByOne));
}

TEST(IniFileWrite, AFileAnotherProgramKeepsLockedFailsTheWriteInsteadOfWaiting) {
    fixtures::TempDir dir;
    const std::string path = dir.write("Quillmar.ini", "[S]\r\nA=1\r\n");
    fixtures::ForeignLock lock(path, fixtures::ForeignLock::Kind::FlockExclusive);
    ASSERT_TRUE(lock.held());
    std::vector<std::string> failed;
    auto previous = ini::setWriteFailureHandler([&](const std::string& file, int) { failed.push_back(file); });
    EXPECT_FALSE(ini::File(path).write("S", "A", "2"));
    ini::setWriteFailureHandler(std::move(previous));
    EXPECT_EQ(failed.size(), 1u);
    EXPECT_EQ(dir.read("Quillmar.ini"), "[S]\r\nA=1\r\n");
    lock.Release();
    EXPECT_TRUE(ini::File(path).write("S", "A", "2"));
}

TEST(IniFileWrite, TwoProcessesLoseNoKeys) {
    // On tmpfs the fsyncs cost nothing; the locking is what is tested.
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string dirName = base + "/qmini-XXXXXX";
    ASSERT_NE(mkdtemp(dirName.data()), nullptr);
    const std::string path = dirName + "/shared.ini";
    constexpr int kKeys = 1000;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            ini::File file(path);
            bool ok = true;
            for (int k = 0; k < kKeys; ++k)
                ok = file.write(c == 0 ? "First" : "Second", "Key" + std::to_string(k), std::to_string(k)) && ok;
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ini::File file(path);
    EXPECT_EQ(file.keyNames("First").size(), static_cast<size_t>(kKeys));
    EXPECT_EQ(file.keyNames("Second").size(), static_cast<size_t>(kKeys));
    EXPECT_EQ(file.read("Second", "Key999"), "999");
    std::filesystem::remove_all(dirName);
}

}  // namespace
