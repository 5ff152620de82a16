/*
 * Checks the text helpers: splitting and trimming fields, converting between numbers and text, and
 * finding the program's directory, with an environment variable as override.
 */
#include "config/StringUtil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "fixtures/TempDir.h"

namespace {

TEST(StringSplitter, TrimsAndDropsEmptyFields) {
    const struct {
        std::string text;
        char separator;
        std::vector<std::string> tokens;
    } cases[] = {
        {"  a ,  b ,, c ", ',', {"a", "b", "c"}},
        {"", ',', {}},
        {"   \t ", ',', {}},
        {" , ,, ", ',', {}},
        {"  no separator  ", ',', {"no separator"}},
        {"1,,X", ',', {"1", "X"}},
        {"(4;5;7)", ';', {"(4", "5", "7)"}},
        {"\r\n\v\fa\r\n", ',', {"a"}},
        {",lead,trail,", ',', {"lead", "trail"}},
    };
    for (const auto& c : cases) {
        // Empty fields leave no gap: 1,,X gives two tokens, so a token's index is not its field
        // number. GetText still returns the text untrimmed.
        CStringSplitter splitter(c.text, c.separator);
        EXPECT_EQ(splitter.GetTokens(), c.tokens) << '"' << c.text << '"';
        EXPECT_EQ(splitter.GetTokenCount(), static_cast<int>(c.tokens.size()));
        EXPECT_EQ(splitter.GetText(), c.text);
    }
}

TEST(StringToLong, ReadsTheLeadingNumber) {
    const std::pair<const char*, int32_t> cases[] = {
        {"  42abc", 42},        {"-7", -7},           {"+5", 5},          {"letters", 0},
        {"", 0},                {"\t\n 12", 12},      {"- 3", 0},         {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX}, {"-2147483648", INT32_MIN}, {"-99999999999", INT32_MIN}, {"007", 7},
    };
    // Reading stops at the first character that does not fit, and values out of range are clamped:
    // 2147483648 becomes INT32_MAX. A sign must touch its digits, so "- 3" is 0.
    for (const auto& [text, value] : cases)
        EXPECT_EQ(StringToLong(text), value) << '"' << text << '"';
    EXPECT_EQ(StringToLong(static_cast<const char*>(nullptr)), 0);
}

TEST(LongToString, WritesPlainDecimal) {
    // The smallest value has no positive counterpart in 32 bits, so formatting it by negating
    // first would overflow.
    EXPECT_EQ(LongToString(INT32_MIN), "-2147483648");
    EXPECT_EQ(LongToString(0), "0");
    EXPECT_EQ(LongToString(1234), "1234");
    for (int32_t v : {INT32_MIN, -1, 0, 1, INT32_MAX})
        EXPECT_EQ(StringToLong(LongToString(v)), v);
}

TEST(GetModuleDirectory, IsTheProgramsFolderEndingWithASlash) {
    // An empty override counts as none, which keeps the surrounding environment out of the first
    // half.
    fixtures::ScopedEnv noOverride("QUILLMAR_PROGRAM_DIR", "");
    std::string dir = GetModuleDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
    ASSERT_GT(n, 0);
    // readlink adds no terminating zero, so the length has to come from its result.
    std::string full(exe, static_cast<size_t>(n));
    // Directory plus file name must give back the full path exactly.
    EXPECT_EQ(dir + full.substr(full.rfind('/') + 1), full);

    fixtures::ScopedEnv overridden("QUILLMAR_PROGRAM_DIR", "/opt/quillmar");
    EXPECT_EQ(GetModuleDirectory(), "/opt/quillmar/");
}

}  // namespace
