// Sequences a DEC terminal reads in its own way: every intermediate byte
// counts, a private leader makes another function, each terminal knows its
// own character set designators, a C1 control ends a string, and the soft
// reset keeps what a VT220's keeps. Each case is a stream and the screen it
// leaves.

#include <gtest/gtest.h>

#include "VtTesting.h"
#include "platform/vt/core/Core.h"

using vttest::screenRows;

namespace {

struct ScreenCase {
    const char* name;
    int emulation;
    std::string stream;
    // The first screen rows, trailing blanks removed; the rest are blank.
    std::vector<std::string> rows;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }
std::string caseName(const testing::TestParamInfo<ScreenCase>& info) { return info.param.name; }

class DecSequences : public testing::TestWithParam<ScreenCase> {};

TEST_P(DecSequences, LeaveTheScreenADecTerminalShows) {
    const ScreenCase& c = GetParam();
    vt::Core core;
    ASSERT_EQ(core.setProperty(c.emulation, 1), vt::kAccepted);
    core.write(c.stream);
    std::vector<std::string> expected = c.rows;
    expected.resize(24);
    EXPECT_EQ(screenRows(core), expected) << testing::PrintToString(c.stream);
}

constexpr int kVt100 = vt::prop::Vt100;
constexpr int kVt220 = vt::prop::Vt220_7Bit;
constexpr int kVt220_8 = vt::prop::Vt220_8Bit;
constexpr int kVt320 = vt::prop::Vt320_7Bit;
constexpr int kVt320_8 = vt::prop::Vt320_8Bit;

// Screen rows read DEC special graphics as the nearest plain characters: a
// horizontal line 'q' reads '-'.
INSTANTIATE_TEST_SUITE_P(
    Intermediates, DecSequences,
    testing::Values(
        ScreenCase{"Vt320PortugueseIsPercentSix", kVt320, "\x1b(%6[\\]{|}", {"\xc3\xc7\xd5\xe3\xe7\xf5"}},
        ScreenCase{"Vt320DecSupplementalIsPercentFive", kVt320, "\x1b(%5" "D[", {"\xc4\xdb"}},
        ScreenCase{"Vt320PortugueseInG1", kVt320, "\x1b)%6\x0e[\x0f[", {"\xc3["}},
        ScreenCase{"Vt220KnowsNoPercentDesignators", kVt220, "\x1b(%6[\x1b(%5[", {"[["}},
        ScreenCase{"Vt100KnowsNoPercentDesignators", kVt100, "\x1b(%6[", {"["}},
        ScreenCase{"ThreeIntermediatesDesignateNothing", kVt320, "\x1b(%%6[", {"["}},
        ScreenCase{"SpaceIntermediateIsNoGraphicsDesignation", kVt220, "\x1b( 0q", {"q"}},
        ScreenCase{"AlignmentTestTakesNoSecondIntermediate", kVt220, "X\x1b#%8", {"X"}},
        ScreenCase{"SoftResetTakesNoSecondIntermediate", kVt220, "\x1b[5;10r\x1b[?6h\x1b[!!p\x1b[HX",
                   {"", "", "", "", "X"}},
        ScreenCase{"ProtectionTakesNoSecondIntermediate", kVt220, "\x1b[1\" qAB\r\x1b[?K", {}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    AlternateRom, DecSequences,
    testing::Values(ScreenCase{"Vt100ShowsSpecialGraphicsForSetTwo", kVt100, "\x1b(2q", {"-"}},
                    ScreenCase{"Vt100ShowsAsciiForSetOne", kVt100, "\x1b(0\x1b(1q", {"q"}},
                    ScreenCase{"Vt220IgnoresSetTwo", kVt220, "\x1b(2q", {"q"}},
                    ScreenCase{"Vt220IgnoresSetOne", kVt220, "\x1b(0\x1b(1q", {"-"}},
                    ScreenCase{"Vt320IgnoresSetTwoInG1", kVt320_8, "\x1b)2\x0eq", {"q"}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    PrivateLeaders, DecSequences,
    testing::Values(ScreenCase{"CursorPositionWithQuestionMark", kVt220, "\x1b[5;5H\x1b[?1;1HX",
                               {"", "", "", "", "    X"}},
                    ScreenCase{"CursorPositionFWithEquals", kVt220, "\x1b[2;5H\x1b[=1;1fX", {"", "    X"}},
                    ScreenCase{"CursorUpWithGreater", kVt220, "\x1b[3;1H\x1b[>2AX", {"", "", "X"}},
                    ScreenCase{"CursorDownWithLess", kVt220, "\x1b[<2BX", {"X"}},
                    ScreenCase{"CursorForwardWithQuestionMark", kVt220, "\x1b[?3CX", {"X"}},
                    ScreenCase{"CursorBackWithQuestionMark", kVt100, "\x1b[1;10H\x1b[?2DX", {"         X"}},
                    ScreenCase{"InsertLineWithQuestionMark", kVt220, "A\r\x1b[?L", {"A"}},
                    ScreenCase{"DeleteLineWithQuestionMark", kVt220, "A\r\x1b[?M", {"A"}},
                    ScreenCase{"DeleteCharactersWithGreater", kVt220, "ABCD\r\x1b[>2P", {"ABCD"}},
                    ScreenCase{"EraseCharactersWithQuestionMark", kVt220, "ABCD\r\x1b[?2X", {"ABCD"}},
                    ScreenCase{"TabClearWithQuestionMark", kVt220, "\x1b[?3g\tX", {"        X"}},
                    ScreenCase{"InsertCharactersWithQuestionMark", kVt220, "AB\r\x1b[?2@", {"AB"}},
                    // The private functions the terminal knows still act.
                    ScreenCase{"SelectiveEraseInLine", kVt220, "\x1b[1\"qAB\x1b[0\"qCD\x1b[?2K", {"AB"}},
                    ScreenCase{"DecModes", kVt220, "\x1b[?6;7h\x1b[3;4r" + std::string(81, 'w'),
                               {"", "", std::string(80, 'w'), "w"}}),
    caseName);

// In the 8-bit types a C1 control ends a string (DCS, OSC, SOS, PM, APC) and
// acts, as its ESC form does; ST ends it alone.
INSTANTIATE_TEST_SUITE_P(
    Strings, DecSequences,
    testing::Values(ScreenCase{"EscFormEndsAnOscAndActs", kVt220_8, "AB\x1b]0;title\x1b[2JC", {"  C"}},
                    ScreenCase{"CsiEndsAnOscAndActs", kVt220_8, "AB\x9d" "0;title\x9b" "2JC", {"  C"}},
                    ScreenCase{"CsiEndsADcsAndActs", kVt320_8, "AB\x90" "1$r\x9b" "2JC", {"  C"}},
                    ScreenCase{"NextLineEndsAnApc", kVt320_8, "AB\x9f" "data\x85" "C", {"AB", "C"}},
                    ScreenCase{"IndexEndsAPm", kVt220_8, "AB\x9e" "data\x84" "C", {"AB", "  C"}},
                    ScreenCase{"CsiEndsASos", kVt220_8, "AB\x98" "data\x9b" "HC", {"CB"}},
                    ScreenCase{"StringTerminatorEndsAnOsc", kVt220_8, "AB\x9d" "0;title\x9c" "C", {"ABC"}},
                    ScreenCase{"OscStartsAnewInsideAString", kVt220_8, "AB\x9d" "0;a\x9d" "0;b\x9c" "C", {"ABC"}},
                    // In the 7-bit types 0x80-0x9F are characters, here of the string.
                    ScreenCase{"SevenBitTypesKeepHighBytesInTheString", kVt220, "AB\x1b]0;t\x9b" "2JC", {"AB"}},
                    ScreenCase{"SevenBitTypesEndAStringWithEsc", kVt320, "AB\x1b]0;t\x1b[2JC", {"  C"}}),
    caseName);

}  // namespace

// A VT220's soft reset leaves the tab stops, the screen mode and the new-line
// mode as the host set them and makes the keypad numeric; the cursor, the
// margins, origin mode, the rendition and the character sets go back.
TEST(SoftReset, KeepsWhatAVt220KeepsAndMakesTheKeypadNumeric) {
    for (int emulation : {kVt220, kVt320_8}) {
        vt::Core core;
        core.setProperty(emulation, 1);
        core.setProperty(vt::prop::KeypadApplication, 1);
        std::string programTabs(132, '\0');
        programTabs[9] = 1;
        core.setText(vt::prop::TabStops, programTabs);
        core.write("\x1b[?5h\x1b[20h\x1b[3g\x1b[1;5H\x1bH\x1b[5;10r\x1b[?6h\x1b[1m\x1b(0\x1b[!p");
        EXPECT_EQ(core.getProperty(vt::prop::Inverse), 1) << emulation;
        EXPECT_EQ(core.getProperty(vt::prop::NewLine), 1) << emulation;
        std::string hostTabs(132, '\0');
        hostTabs[3] = 1;
        EXPECT_EQ(core.getText(vt::prop::TabStops), hostTabs) << emulation;
        EXPECT_EQ(core.getProperty(vt::prop::KeypadApplication), 0) << emulation;
        EXPECT_EQ(core.keyBytes(vt::Key::Keypad7), "7") << emulation;
        // Origin mode and margins are gone, the pen is plain, G0 is ASCII.
        core.write("\x1b[Hq");
        const vt::Cell& cell = core.screen().line(core.screen().historyRows())[0];
        EXPECT_EQ(cell, (vt::Cell{'q', 0})) << emulation;
        // The program's reset still returns to the program's values.
        core.setProperty(vt::prop::Reset, 1);
        EXPECT_EQ(core.getProperty(vt::prop::Inverse), 0) << emulation;
        EXPECT_EQ(core.getProperty(vt::prop::NewLine), 0) << emulation;
        EXPECT_EQ(core.getText(vt::prop::TabStops), programTabs) << emulation;
        EXPECT_EQ(core.getProperty(vt::prop::KeypadApplication), 1) << emulation;
    }
}
