/*
 * Tests the program's text table and its printf-like formatter. Texts are found by number among
 * the built-in ones, and a loaded resource file can override them until it is unloaded. The
 * formatter works on typed arguments, so a wrong or missing argument gives a defined result. The
 * loaded file applies to the whole process, so each test that loads one unloads it at the end.
 */
#include "platform/strings/StringTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "fixtures/TempDir.h"

namespace {

using strings::formatText;

TEST(StringTable, FillsFormatsWithTypedArguments) {
    // Text from an argument is not expanded again, a missing argument gives nothing, and unknown
    // conversions stay as written. Numbers are fitted: -1 as %u wraps to 4294967295, 1e300 stops
    // at the largest 64-bit value and NaN becomes 0. The width of two billion is held to 1024,
    // which is 1023 blanks and the digit.
    const struct {
        const char* format;
        std::vector<strings::Arg> args;
        std::string expected;
    } cases[] = {
        {"The file (%s) \nis gone", {std::string("/a/b%d.tml")}, "The file (/a/b%d.tml) \nis gone"},
        {"%d of %ld", {int64_t(3), int64_t(-4)}, "3 of -4"},
        {"[%5d|%-4s|%03u]", {int64_t(42), std::string("ab"), int64_t(7)}, "[   42|ab  |007]"},
        {"%x %X", {int64_t(255), int64_t(255)}, "ff FF"},
        {"100%% sure", {}, "100% sure"},
        {"%s and %s", {std::string("one")}, "one and "},
        {"%d", {std::string("12")}, "12"},
        {"%s", {int64_t(-9)}, "-9"},
        {"%.2f", {1.005}, "1.00"},
        {"%c!", {int64_t('A')}, "A!"},
        {"odd %q end", {}, "odd %q end"},
        {"cut %", {}, "cut %"},
        {"%u", {int64_t(-1)}, "4294967295"},
        // Widths and precisions from a resource file are held to 1024.
        {"%2000000000d|", {int64_t(1)}, std::string(1023, ' ') + "1|"},
        {"%.99999999999999999999s|", {std::string("ab")}, "ab|"},
        {"%#0s|%.5c|%+u", {std::string("t"), int64_t('c'), int64_t(2)}, "t|c|2"},
        {"%d %d", {1e300, std::nan("")}, "9223372036854775807 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatText(c.format, c.args), c.expected) << c.format;
    EXPECT_EQ(strings::format(8001, "/x"), "The file (/x) \ncould not be found or is currupted.\nThe program will terminate!");
    EXPECT_EQ(formatText("%d/%d", {strings::toArg(size_t(3)), strings::toArg(INT32_MIN)}), "3/-2147483648");
}

TEST(StringTable, ResourceFileOverridesKnownTexts) {
    fixtures::TempDir dir;
    EXPECT_EQ(strings::loadResourceFile(dir.file("Res.dll")), strings::LoadResult::Missing);
    EXPECT_EQ(strings::loadResourceFile(dir.write("bad.dll", "MZ\x90\x00")), strings::LoadResult::Malformed);
    EXPECT_EQ(strings::get(57344), "New QUILLMAR Editor");

    // The backslashes are doubled for C++; the file itself holds \t, \x21 and \\, which load as a
    // tab, an exclamation mark and one backslash. Bad lines are skipped singly and the file still
    // counts as loaded.
    ASSERT_EQ(strings::loadResourceFile(dir.write("Res.dll", "QMRES 1\r\n57344=Neu\\tEditor\\x21\\\\\r\n"
                                                             "99999999=unknown id\r\n8001=bad \\q escape\r\n"
                                                             "garbage line\r\n")),
              strings::LoadResult::Loaded);
    EXPECT_EQ(strings::get(57344), "Neu\tEditor!\\");
    EXPECT_EQ(strings::get(99999999), "") << "unknown ids are ignored";
    EXPECT_EQ(strings::get(8001), strings::builtIn().at(8001)) << "a malformed line keeps the built-in text";
    strings::unloadResourceFile();
    EXPECT_EQ(strings::get(57344), "New QUILLMAR Editor");
}

TEST(StringTable, ShippedResourceFileHoldsTheBuiltInTexts) {
    fixtures::TempDir dir;
    // A round trip: texts such as 8001 contain line breaks, which must be escaped on writing and
    // restored on loading.
    ASSERT_EQ(strings::loadResourceFile(dir.write("Res.dll", strings::resourceFileText())), strings::LoadResult::Loaded);
    for (const auto& [id, text] : strings::builtIn())
        EXPECT_EQ(strings::get(id), text) << id;
    strings::unloadResourceFile();
}

}  // namespace
