/*
 * Tests the caret notation that lets control bytes live in ini values: decoding by table, encoding
 * by table, then both together through a real file, where trimming and quote removal also act on
 * the value.
 */
#include "platform/ini/Caret.h"

#include <gtest/gtest.h>

#include "fixtures/TempDir.h"
#include "platform/ini/IniFile.h"

namespace {

TEST(Caret, DecodesTheTable) {
    // Letters fold case and give control codes: M is 0x4D, less 0x40 is 0x0D. Digits and ? go up
    // by 0xC0, so ^1 is 0xF1. ^@ is NUL and ends the value; a caret at the very end stands for
    // itself.
    const std::pair<std::string, std::string> cases[] = {
        {"^a", "\x01"},         {"^A", "\x01"},  {"^[", "\x1B"},      {"^M", "\r"},  {"^1", "\xF1"},
        {"^?", "\xFF"},         {"^`", " "},     {"^{", ";"},         {"^^a", "^a"}, {"x^@y", "x"},
        {"ab^", "ab^"},         {"^^", "^"},     {"plain", "plain"},  {"", ""},      {"^Ja^Jb", "\na\nb"},
        {"^^^", "^^"},          {"a^^^Mb", "a^\rb"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ini::caretDecode(in), out) << in;
}

TEST(Caret, EncodesWhatDecodesBack) {
    const std::pair<std::string, std::string> cases[] = {
        {"^", "^^"},          {"\x1B[0m", "^[[0m"},     {"a\r\n", "a^M^J"},     {"\x1F", "^_"},
        {" lead", "\" lead\""}, {"trail\t", "trail^I"}, {"\"q\"", "\"\"q\"\""}, {"'q'", "\"'q'\""},
        {"", ""},             {"\xF1", "\xF1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ini::caretEncode(in), out) << in;
    // 0x1E would become ^^, which already means a caret, and NUL would end the value, so neither
    // can be encoded.
    EXPECT_EQ(ini::caretEncode(std::string("a\x1E", 2)), std::nullopt);
    EXPECT_EQ(ini::caretEncode(std::string("a\0b", 3)), std::nullopt);
}

TEST(Caret, EveryByteRoundTripsThroughAFile) {
    fixtures::TempDir dir;
    ini::File file(dir.file("bytes.ini"));
    for (int b = 1; b <= 0xFF; ++b) {
        if (b == 0x1E)
            continue;
        // The byte stands both inside and at the end, where trimming could lose it.
        const std::string value = std::string("<") + static_cast<char>(b) + ">" + static_cast<char>(b);
        auto encoded = ini::caretEncode(value);
        ASSERT_TRUE(encoded) << b;
        ASSERT_TRUE(file.write("S", "K" + std::to_string(b), *encoded));
        EXPECT_EQ(ini::caretDecode(*file.read("S", "K" + std::to_string(b))), value) << "byte " << b;
    }
    for (const std::string value : {" x ", "\t", "\"both\"", "'one'", "^@"}) {
        ASSERT_TRUE(file.write("S", "V", *ini::caretEncode(value)));
        EXPECT_EQ(ini::caretDecode(*file.read("S", "V")), value);
    }
}

}  // namespace
