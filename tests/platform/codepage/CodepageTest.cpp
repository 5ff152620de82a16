/*
 * Checks the conversions between cp1252 and Unicode, the OEM code page and the text of the current
 * locale, and the case functions that change ASCII letters alone. Strict conversions return
 * nothing for text that cp1252 cannot hold, while the lossy ones put a question mark in its place.
 * The tests share no data, but the last one changes the locale of the whole process and has to set
 * it back.
 */
#include "platform/codepage/Codepage.h"
#include "platform/codepage/AsciiCase.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(Codepage, EveryByteSurvivesUnicode) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(codepage::fromUtf8(codepage::toUtf8(all)), all);
    // cp1252 assigns no character to these five bytes. They map to the code point of the same
    // number, which is what lets all 256 bytes survive the way there and back.
    for (unsigned char undefinedByte : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(codepage::toUnicode(undefinedByte), static_cast<char32_t>(undefinedByte));
    EXPECT_EQ(codepage::toUnicode(0x80), U'\u20AC');
    EXPECT_EQ(codepage::toUnicode(0xE4), U'\u00E4');
}

TEST(Codepage, RefusesWhatCp1252CannotHold) {
    EXPECT_EQ(codepage::fromUtf8("\xE2\x82\xAC"), std::string("\x80")) << "the euro sign";
    EXPECT_EQ(codepage::fromUtf8("\xCE\xA9"), std::nullopt) << "a Greek capital omega";
    EXPECT_EQ(codepage::fromUtf8("a\xFF"), std::nullopt) << "not UTF-8";
    EXPECT_EQ(codepage::fromUtf8("\xC0\x80"), std::nullopt) << "an overlong NUL";
    // The two bytes of the omega become one question mark, not two.
    EXPECT_EQ(codepage::fromUtf8Lossy("a\xCE\xA9z"), "a?z");
    EXPECT_EQ(codepage::fromUnicode(U'\u0153'), 0x9C);
    EXPECT_EQ(codepage::fromUnicode(U'\u4E2D'), std::nullopt);
}

TEST(Codepage, OemConversionsKeepLengthAndAscii) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::string toAnsi = codepage::oemToAnsi(all);
    std::string toOem = codepage::ansiToOem(all);
    ASSERT_EQ(toAnsi.size(), 256u);
    ASSERT_EQ(toOem.size(), 256u);
    EXPECT_EQ(toAnsi.substr(0, 128), all.substr(0, 128));
    EXPECT_EQ(toOem.substr(0, 128), all.substr(0, 128));
    const std::pair<unsigned char, unsigned char> oemToAnsi[] = {
        {0x84, 0xE4}, {0x94, 0xF6}, {0x81, 0xFC}, {0xE1, 0xDF}, {0x8E, 0xC4}, {0x9C, 0xA3}};
    for (auto [oem, ansi] : oemToAnsi) {
        EXPECT_EQ(codepage::oemToAnsi(oem), ansi);
        EXPECT_EQ(codepage::ansiToOem(ansi), oem);
    }
    // This mapping goes one way: several line-drawing bytes can share one replacement, so only
    // bytes with a true counterpart, like the pairs above, are tested in both directions.
    EXPECT_EQ(codepage::oemToAnsi(0xC4), '-') << "a box-drawing line has no counterpart";
    EXPECT_EQ(codepage::oemToAnsi(0xB3), '|');
}

TEST(AsciiCase, TouchesAsciiLettersOnly) {
    EXPECT_EQ(codepage::toLowerAscii("COM3 PC\\\\.\\PIPE\\A-1"), "com3 pc\\\\.\\pipe\\a-1");
    EXPECT_EQ(codepage::toUpperAscii("list p7 \xE4"), "LIST P7 \xE4");
    EXPECT_TRUE(codepage::equalsNoCase("Tamrel.DEF", "tamrel.def"));
    EXPECT_FALSE(codepage::equalsNoCase("\xE4", "\xC4")) << "cp1252 letters keep their case";
    EXPECT_FALSE(codepage::equalsNoCase("ab", "abc"));
}

TEST(Codepage, LocaleTextBecomesCp1252) {
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        GTEST_SKIP() << "no UTF-8 locale";
    EXPECT_EQ(codepage::fromLocale("plain"), "plain");
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows, and e is one.
    EXPECT_EQ(codepage::fromLocale("Gr\xC3\xBC\xC3\x9F" "e"), "Gr\xFC\xDF" "e");
    EXPECT_EQ(codepage::fromLocale("\xE4\xB8\xAD"), "?");
    std::setlocale(LC_CTYPE, "C");
}

}  // namespace
