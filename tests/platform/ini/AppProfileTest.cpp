/*
 * Checks typed access to an ini file: integers parsed leniently, strings returned raw, and byte
 * blocks stored as hex text. Each test works on its own temporary file and passes a recognisable
 * default, so a fallback can be told from a parsed value.
 */
#include "platform/ini/AppProfile.h"

#include <gtest/gtest.h>

#include "fixtures/TempDir.h"

namespace {

TEST(AppProfile, ReadsIntegersAsThePlatformDoes) {
    fixtures::TempDir dir;
    ini::AppProfile profile(dir.write("Quillmar.ini",
                                      "[N]\r\nPlain=42\r\nNeg=-12\r\nPlus=+7\r\nTail=12abc\r\nWord=abc\r\nEmpty=\r\n"
                                      "Huge=99999999999\r\nCaret=^M\r\n"));
    const std::pair<const char*, int32_t> cases[] = {{"Plain", 42}, {"Neg", -12},  {"Plus", 7},
                                                     {"Tail", 12},  {"Word", 0},   {"Empty", 0},
                                                     {"Huge", INT32_MAX}, {"Missing", 5}};
    // The default is 5 throughout, so the 0 for Word and Empty shows that only the missing key
    // falls back. Huge exceeds 32 bits and is clamped to INT32_MAX.
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(profile.GetProfileInt("N", key, 5), expected) << key;
    EXPECT_EQ(profile.GetProfileString("N", "Caret", "x"), "^M") << "profile values are raw";
}

TEST(AppProfile, BinaryValuesAreHexOfTheRightLength) {
    fixtures::TempDir dir;
    ini::AppProfile profile(dir.file("Quillmar.ini"));
    const std::vector<uint8_t> margins(16, 0xAB);
    const std::vector<uint8_t> fallback = {1, 2};
    ASSERT_TRUE(profile.WriteProfileBinary("TextEditor", "PageMargins", margins));
    EXPECT_EQ(profile.GetProfileString("TextEditor", "PageMargins", ""), "ABABABABABABABABABABABABABABABAB");
    EXPECT_EQ(profile.GetProfileBinary("TextEditor", "PageMargins", fallback, 16), margins);
    // 16 bytes are stored but 8 are asked for: the whole value is rejected, not shortened.
    EXPECT_EQ(profile.GetProfileBinary("TextEditor", "PageMargins", fallback, 8), fallback) << "wrong length";
    // Four characters is an even length, so the X alone makes it invalid.
    ASSERT_TRUE(profile.WriteProfileString("TextEditor", "Bad", "ABX1"));
    EXPECT_EQ(profile.GetProfileBinary("TextEditor", "Bad", fallback), fallback) << "not hex";
    EXPECT_EQ(profile.GetProfileBinary("TextEditor", "Missing", fallback), fallback);
}

}  // namespace
