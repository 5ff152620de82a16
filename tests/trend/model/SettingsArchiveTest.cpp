// The settings archive's encodings, byte for byte, and its refusals.

#include <gtest/gtest.h>

#include <string>

#include "Bytes.h"
#include "trend/model/SettingsArchive.h"

namespace {

// Checks the archive by writing fields, comparing the raw bytes, and reading them back from a
// second archive built on those bytes. The mode given to the constructor must be the same on both
// sides for numbers, which are fixed-width in binary mode and length-prefixed strings in text
// mode. Fields carry no tags, so reads have to follow the order of the writes. The tables hold
// lambdas without captures because these convert to the plain function pointers used here.
std::string stored(void (*write)(CSettingsArchive&), bool text) {
    CSettingsArchive archive(text);
    write(archive);
    return archive.GetBytes();
}

TEST(SettingsArchiveTest, StringPrefixesByLength) {
    // The lengths sit on both sides of each change of prefix. Up to 254 one byte is enough; from
    // 255 an FF is followed by 16 bits, and from 65534 by FF FF and 32 bits. 65534 cannot use the
    // 16-bit form, since FF FE FF announces 16-bit characters. 70000 is 0x00011170, stored as 70
    // 11 01 00.
    const struct {
        size_t length;
        std::string prefix;
    } cases[] = {
        {0, bytes::hex("00")},
        {254, bytes::hex("FE")},
        {255, bytes::hex("FF FF 00")},
        {65533, bytes::hex("FF FD FF")},
        {65534, bytes::hex("FF FF FF FE FF 00 00")},
        {70000, bytes::hex("FF FF FF 70 11 01 00")},
    };
    for (const auto& c : cases) {
        const std::string text(c.length, 'x');
        // Strings look the same in both modes; text mode changes only how numbers are stored.
        for (bool textMode : {false, true}) {
            CSettingsArchive out(textMode);
            out.WriteString(text);
            EXPECT_EQ(out.GetBytes(), c.prefix + text) << c.length;

            CSettingsArchive in(out.GetBytes(), textMode);
            std::string read;
            in.ReadString(read);
            EXPECT_EQ(read, text) << c.length;
            EXPECT_EQ(in.GetRemaining(), 0u);
        }
    }
}

TEST(SettingsArchiveTest, NumbersInBothModes) {
    // In text mode a DWORD is written as a signed number, so 0x80000000 becomes -2147483648, 11
    // characters after the prefix 0B. Doubles get six decimals. The literals are split after the
    // prefix because a hex escape would otherwise swallow the digits that follow it.
    const struct {
        const char* what;
        void (*write)(CSettingsArchive&);
        std::string binary, text;
    } cases[] = {
        {"int -1", [](CSettingsArchive& a) { a.WriteInt(-1); }, bytes::hex("FF FF FF FF"), bytes::hex("02 2D 31")},
        {"long 258", [](CSettingsArchive& a) { a.WriteLong(258); }, bytes::hex("02 01 00 00"), "\x03" "258"},
        {"dword 0x80000000", [](CSettingsArchive& a) { a.WriteDWord(0x80000000u); }, bytes::hex("00 00 00 80"),
         "\x0B" "-2147483648"},
        {"double 1.1", [](CSettingsArchive& a) { a.WriteDouble(1.1); }, bytes::hex("9A 99 99 99 99 99 F1 3F"),
         "\x08" "1.100000"},
        {"double -0.5", [](CSettingsArchive& a) { a.WriteDouble(-0.5); }, bytes::hex("00 00 00 00 00 00 E0 BF"),
         "\x09" "-0.500000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stored(c.write, false), c.binary) << c.what;
        EXPECT_EQ(stored(c.write, true), c.text) << c.what;
    }
}

TEST(SettingsArchiveTest, NumbersReadBack) {
    for (bool text : {false, true}) {
        CSettingsArchive out(text);
        // In text mode 0xFFFFFFF0 travels as -16 and must come back as the same 32 bits. 1.1
        // survives the six decimals; a number with more of them would be rounded.
        out.WriteInt(-1).WriteLong(INT32_MIN).WriteDWord(0xFFFFFFF0u).WriteDouble(1.1).WriteString("end");
        CSettingsArchive in(out.GetBytes(), text);
        int32_t i = 0, l = 0;
        uint32_t d = 0;
        double x = 0;
        std::string s;
        in.ReadInt(i).ReadLong(l).ReadDWord(d).ReadDouble(x).ReadString(s);
        EXPECT_EQ(i, -1);
        EXPECT_EQ(l, INT32_MIN);
        EXPECT_EQ(d, 0xFFFFFFF0u);
        EXPECT_DOUBLE_EQ(x, 1.1);
        EXPECT_EQ(s, "end");
    }
}

TEST(SettingsArchiveTest, TextThatIsNoNumberReadsZero) {
    CSettingsArchive out;
    // Written in binary mode but read as text, which works because strings are encoded alike in
    // both. Leading blanks are skipped and reading stops at the first character that is no digit,
    // so the second one gives 12. The 7s show that a failed conversion stores 0 and does not leave
    // the variable alone.
    out.WriteString("abc").WriteString(" 12xyz").WriteString("abc");
    CSettingsArchive in(out.GetBytes(), true);
    int32_t none = 7, twelve = 0;
    double notANumber = 7;
    in.ReadInt(none).ReadLong(twelve).ReadDouble(notANumber);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(twelve, 12);
    EXPECT_EQ(notANumber, 0.0);
}

TEST(SettingsArchiveTest, BytesThatDoNotHoldTheFieldAreRefused) {
    // Each entry promises more than it holds, except the one with 16-bit characters, which is
    // complete but of a kind the archive does not read. The huge prefix claims 0x7FFFFFFF
    // characters with a single byte behind it.
    const struct {
        const char* what;
        std::string bytes;
        void (*read)(CSettingsArchive&);
    } cases[] = {
        {"int past the end", bytes::hex("01 02 03"), [](CSettingsArchive& a) { int32_t v; a.ReadInt(v); }},
        {"double past the end", bytes::hex("01 02 03 04"), [](CSettingsArchive& a) { double v; a.ReadDouble(v); }},
        {"no prefix", "", [](CSettingsArchive& a) { std::string s; a.ReadString(s); }},
        {"string shorter than its prefix", bytes::hex("05 41 42"),
         [](CSettingsArchive& a) { std::string s; a.ReadString(s); }},
        {"half a 16-bit prefix", bytes::hex("FF 10"), [](CSettingsArchive& a) { std::string s; a.ReadString(s); }},
        {"huge 32-bit prefix", bytes::hex("FF FF FF FF FF FF 7F 41"),
         [](CSettingsArchive& a) { std::string s; a.ReadString(s); }},
        {"16-bit characters", bytes::hex("FF FE FF 01 41 00"),
         [](CSettingsArchive& a) { std::string s; a.ReadString(s); }},
        {"text number past the end", bytes::hex("04 31 32"), [](CSettingsArchive& a) { int32_t v; a.ReadInt(v); }},
    };
    for (const auto& c : cases) {
        // The label selects the mode: only an entry whose name begins with "text" is read in text
        // mode, so renaming one can change what it tests.
        CSettingsArchive in(c.bytes, std::string(c.what).starts_with("text"));
        EXPECT_THROW(c.read(in), ArchiveError) << c.what;
    }
}

}  // namespace
