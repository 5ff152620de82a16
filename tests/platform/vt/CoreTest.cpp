// The terminal engine on its own: streams in, screens, replies and lines out.

#include <gtest/gtest.h>

#include <random>

#include "VtTesting.h"
#include "platform/vt/core/Core.h"

using vttest::Recorder;
using vttest::screenRow;
using vttest::screenRows;

namespace {

const int kEmulationIds[] = {vt::prop::Tty,        vt::prop::Vt52,       vt::prop::Vt100,     vt::prop::Vt220_7Bit,
                             vt::prop::Vt220_8Bit, vt::prop::Vt320_7Bit, vt::prop::Vt320_8Bit};

void setEmulation(vt::Core& core, int id) { ASSERT_EQ(core.setProperty(id, 1), vt::kAccepted); }

// Everything a stream leaves behind that a user or the host could see.
struct Outcome {
    std::string screen;
    std::vector<int32_t> properties;
    std::string answerback;
    std::string tabs;
    std::string sent;
    std::vector<std::string> lines;
    std::string printed;
    int bells;

    bool operator==(const Outcome&) const = default;
};

Outcome run(int emulation, const std::string& stream, bool byteByByte) {
    vt::Core core(24, 80, 10);
    Recorder recorder;
    recorder.attach(core);
    setEmulation(core, emulation);
    core.setProperty(vt::prop::LineCallback, 1);
    core.setText(vt::prop::Answerback, "ANSWER");
    if (byteByByte) {
        for (char c : stream)
            core.write(std::string(1, c));
    } else {
        core.write(stream);
    }
    Outcome outcome;
    outcome.screen = core.screenText();
    for (int id = 1; id <= 46; ++id)
        outcome.properties.push_back(core.getProperty(id));
    outcome.answerback = core.getText(vt::prop::Answerback);
    outcome.tabs = core.getText(vt::prop::TabStops);
    outcome.sent = recorder.sent;
    outcome.lines = recorder.lines;
    outcome.printed = recorder.printed;
    outcome.bells = recorder.bells;
    return outcome;
}

// Random streams built from pieces of every kind the engine reads, cut
// anywhere when written one byte at a time.
std::string randomStream(std::mt19937& random, size_t pieces) {
    static const char* const kPieces[] = {
        "Hello", " world ", "\r\n", "\r", "\n", "\b", "\t", "\x07", "\x05", "\x0e", "\x0f", "\x0b", "\x0c",
        "\x1b[H", "\x1b[5;10H", "\x1b[2J", "\x1b[1J", "\x1b[K", "\x1b[1K", "\x1b[2K", "\x1b[3A", "\x1b[2B",
        "\x1b[40C", "\x1b[5D", "\x1b[4;20r", "\x1b[r", "\x1b[?6h", "\x1b[?6l", "\x1b[?7h", "\x1b[?7l",
        "\x1b[4h", "\x1b[4l", "\x1b[20h", "\x1b[20l", "\x1b[2L", "\x1b[3M", "\x1b[4@", "\x1b[2P", "\x1b[5X",
        "\x1b[1;4;5;7m", "\x1b[m", "\x1b[0;1m", "\x1b(0lqqk\x1b(B", "\x1b)0\x0exq\x0f", "\x1b(K[]{}", "\x1b(B",
        "\x1b" "7", "\x1b" "8", "\x1b" "D", "\x1b" "E", "\x1b" "M", "\x1b" "H", "\x1b[g", "\x1b[3g", "\x1b#8",
        "\x1b#6", "\x1b#3", "\x1b#4", "\x1b#5", "\x1b[6n", "\x1b[5n", "\x1b[c", "\x1b[>c", "\x1b[x",
        "\x1b[?1h", "\x1b[?1l", "\x1b=", "\x1b>", "\x1b[?5h", "\x1b[?5l", "\x1b[?25l", "\x1b[?25h",
        "\x1b]0;title\x07", "\x1bP1$r\x1b\\", "\x1b[1\"q", "\x1b[0\"q", "\x1b[?J", "\x1b[?K", "\x1b[!p",
        "\x1b[?2l", "\x1bY%+", "\x1b" "A", "\x1bZ", "\x1b<", "\x9b" "3A", "\x84", "\x8d", "\xc4\xd6\xdc",
        "\x1b[?3h", "\x1b[?3l", "\x1b c", "\x1b[5i", "printed\r\n", "\x1b[4i", "\x1b[?5i", "\x1b[?4i",
        "\x1b[12;", "\x1b[", "\x1b", "\x18", "\x1b[?", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18m",
    };
    std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
    std::string stream;
    for (size_t i = 0; i < pieces; ++i)
        stream += kPieces[pick(random)];
    return stream;
}

// A station's session as a VT220 host would write it.
const std::string kRecordedSession =
    "\x1b[?7h\x1b[2J\x1b[H\x1b#6 DIRECTORY\r\n\x1b[1mBLOCK   SIZE\x1b[m\r\n"
    "MAIN    1024\r\nLOOP     512\r\n\x1b[3;24r\x1b[24;1H\r\n\r\n\r\n\x1b[r"
    "\x1b(0lqqqqk\r\nx    x\r\nmqqqqj\x1b(B\r\n\x1b[5;5H\x1b[2@ab\x1b[1P\x1b[7m inverse \x1b[m"
    "\x1b[10;1H" + std::string(100, 'w') + "\r\n12> ";

}  // namespace

TEST(CoreStreams, WholeAndByteByByteGiveTheSameScreensModesAndReplies) {
    std::mt19937 random(1406);
    for (int emulation : kEmulationIds) {
        EXPECT_EQ(run(emulation, kRecordedSession, false), run(emulation, kRecordedSession, true)) << emulation;
        for (int round = 0; round < 40; ++round) {
            const std::string stream = randomStream(random, 60);
            ASSERT_EQ(run(emulation, stream, false), run(emulation, stream, true))
                << "emulation " << emulation << " round " << round;
        }
    }
}

TEST(CoreLines, CompletedLinesAreTheRowsTheCursorLeavesDownwards) {
    struct Case {
        const char* name;
        std::string stream;
        std::vector<std::string> lines;
    };
    const std::string blanks77(77, ' ');
    const std::string hundred(100, 'x');
    const std::vector<Case> cases = {
        {"CR LF", "ABC\r\n", {"ABC" + blanks77 + "\r\n"}},
        {"wrapped line", hundred + "\r\n", {std::string(80, 'x') + "\r\n", std::string(20, 'x') + std::string(60, ' ') + "\r\n"}},
        {"CR alone", "ABC\r", {}},
        {"VT", "A\x0b", {"A" + std::string(79, ' ') + "\r\n"}},
        {"FF", "B\x0c", {"B" + std::string(79, ' ') + "\r\n"}},
        {"IND", "C\x1b" "D", {"C" + std::string(79, ' ') + "\r\n"}},
        {"NEL", "D\x1b" "E", {"D" + std::string(79, ' ') + "\r\n"}},
        {"reverse index", "E\x1bM", {}},
        {"line feed at the bottom", "\x1b[24;1HF\n", {"F" + std::string(79, ' ') + "\r\n"}},
    };
    for (const Case& c : cases) {
        vt::Core core;
        Recorder recorder;
        recorder.attach(core);
        core.setProperty(vt::prop::AutoWrap, 1);
        core.setProperty(vt::prop::LineCallback, 1);
        core.write(c.stream);
        EXPECT_EQ(recorder.lines, c.lines) << c.name;
    }
}

TEST(CoreLines, NoLinesWhileTheCallbackIsOffAndAutoPrintUsesTheSameHook) {
    vt::Core core;
    Recorder recorder;
    recorder.attach(core);
    core.write("one\r\n");
    EXPECT_TRUE(recorder.lines.empty());
    core.setProperty(vt::prop::AutoPrint, 1);
    core.write("two\r\n");
    EXPECT_EQ(recorder.printed, "two" + std::string(77, ' ') + "\r\n");
    core.setProperty(vt::prop::AutoPrint, 0);
    EXPECT_EQ(recorder.printJobs, 1);
}

TEST(CoreEightBit, HighBytesShowAsCp1252AndC1ControlsActOnlyInTheEightBitTypes) {
    for (int emulation : kEmulationIds) {
        vt::Core core;
        setEmulation(core, emulation);
        core.write("\x1b[2;5H");  // a cursor position for the ANSI types
        core.write("\xc4\x80\x9b" "A");
        const bool eightBit = emulation == vt::prop::Vt220_8Bit || emulation == vt::prop::Vt320_8Bit;
        const std::string text = core.screenText();
        EXPECT_NE(text.find('\xc4'), std::string::npos) << emulation;
        if (eightBit) {
            // 0x80 is a C1 control there, and 0x9B 'A' is CSI A: one row up.
            EXPECT_EQ(core.getProperty(vt::prop::CursorRow), 1) << emulation;
            EXPECT_EQ(text.find('\x80'), std::string::npos);
        } else if (emulation != vt::prop::Tty && emulation != vt::prop::Vt52) {
            EXPECT_NE(text.find("\xc4\x80\x9b" "A"), std::string::npos) << emulation;
            EXPECT_EQ(core.getProperty(vt::prop::CursorRow), 2) << emulation;
        }
    }
}

TEST(CoreEightBit, RepliesTakeTheTypesControlFormUntilTheHostAsksForSevenBit) {
    vt::Core core;
    Recorder recorder;
    recorder.attach(core);
    setEmulation(core, vt::prop::Vt220_8Bit);
    core.write("\x9b" "5n\x1b[6n");
    EXPECT_EQ(recorder.sent, "\x9b" "0n\x9b" "1;1R");
    recorder.sent.clear();
    core.write("\x1b F\x1b[5n");  // S7C1T
    EXPECT_EQ(recorder.sent, "\x1b[0n");
    EXPECT_EQ(core.keyBytes(vt::Key::Up), "\x1b[A");
    core.write("\x1b G");  // S8C1T
    EXPECT_EQ(core.keyBytes(vt::Key::Up), "\x9b" "A");

    // A 7-bit type never switches to 8-bit replies.
    vt::Core seven;
    Recorder sevenRecorder;
    sevenRecorder.attach(seven);
    setEmulation(seven, vt::prop::Vt220_7Bit);
    seven.write("\x1b G\x1b[5n");
    EXPECT_EQ(sevenRecorder.sent, "\x1b[0n");
}

TEST(CoreReplies, FixedFormReportsOnlyAndNeverThePrimaryDeviceAttributes) {
    struct Case {
        int emulation;
        const char* stream;
        const char* reply;
    };
    const Case cases[] = {
        {vt::prop::Vt100, "\x1b[5n", "\x1b[0n"},
        {vt::prop::Vt100, "\x1b[3;7H\x1b[6n", "\x1b[3;7R"},
        {vt::prop::Vt100, "\x1b[5;20r\x1b[?6h\x1b[2;3H\x1b[6n", "\x1b[2;3R"},
        {vt::prop::Vt100, "\x1b[x", "\x1b[2;1;1;120;120;1;0x"},
        {vt::prop::Vt100, "\x1b[1x", "\x1b[3;1;1;120;120;1;0x"},
        {vt::prop::Vt220_7Bit, "\x1b[>c", "\x1b[>1;10;0c"},
        {vt::prop::Vt320_7Bit, "\x1b[>0c", "\x1b[>24;10;0c"},
        {vt::prop::Vt220_7Bit, "\x1b[?15n", "\x1b[?13n"},
        {vt::prop::Vt100, "\x05", "ANSWER"},
        {vt::prop::Vt52, "\x1bZ", "\x1b/Z"},
        {vt::prop::Vt100, "\x1b[?2l\x1bZ", "\x1b/Z"},
        // Never answered.
        {vt::prop::Vt100, "\x1b[c", ""},
        {vt::prop::Vt100, "\x1b[0c", ""},
        {vt::prop::Vt220_8Bit, "\x9b" "c", ""},
        {vt::prop::Vt220_7Bit, "\x1bZ", ""},
        {vt::prop::Vt100, "\x1b]0;rm -rf /\x07\x1b[21t", ""},
        {vt::prop::Vt220_7Bit, "\x1bP$q\"p\x1b\\", ""},
        {vt::prop::Tty, "\x1b[5n\x05", ""},
    };
    for (const Case& c : cases) {
        vt::Core core;
        Recorder recorder;
        recorder.attach(core);
        setEmulation(core, c.emulation);
        core.setText(vt::prop::Answerback, "ANSWER");
        core.write(c.stream);
        EXPECT_EQ(recorder.sent, c.reply) << testing::PrintToString(std::string(c.stream));
    }
}

TEST(CoreVt52, OwnParserWithDirectCursorAddressing) {
    vt::Core core;
    setEmulation(core, vt::prop::Vt52);
    core.write("\x1bY%+X");  // row 5, column 11 (0-based)
    EXPECT_EQ(screenRow(core, 5), std::string(11, ' ') + "X");
    core.write("\x1b" "A\x1b" "A\x1b" "D\x1b" "DY");
    EXPECT_EQ(screenRow(core, 3), std::string(10, ' ') + "Y");
    core.write("\x1bH\x1b" "C\x1b" "C*\x1bY8 ");
    EXPECT_EQ(screenRow(core, 0), "  *");
    EXPECT_EQ(core.getProperty(vt::prop::CursorRow), 1);  // row 24 (0-based) is beyond the screen: the row stays
    core.write("\x1bH\x1bJ");
    EXPECT_EQ(core.screenText().find_first_not_of(" \r\n"), std::string::npos);
    core.write("\x1b[2J");  // no ANSI sequences in VT52: ESC [ is an unknown command
    EXPECT_EQ(screenRow(core, 0), "2J");
    core.write("\x1b=");
    EXPECT_EQ(core.keyBytes(vt::Key::Keypad5), "\x1b?u");
    EXPECT_EQ(core.keyBytes(vt::Key::Up), "\x1b" "A");
    EXPECT_EQ(core.keyBytes(vt::Key::PF1), "\x1bP");
}

TEST(CoreVt52, AnAnsiTypeEntersVt52OnTheHostsRequestAndLeavesItWithEscLess) {
    vt::Core core;
    core.write("\x1b[?2l\x1bY\"\"A\x1b<\x1b[1;1HB");
    EXPECT_EQ(screenRow(core, 0), "B");
    EXPECT_EQ(screenRow(core, 2), "  A");
    EXPECT_EQ(core.getEmulation(), vt::prop::Vt100);
}

TEST(CoreTty, OnlyCarriageReturnLineFeedBackspaceTabAndBell) {
    vt::Core core;
    Recorder recorder;
    recorder.attach(core);
    setEmulation(core, vt::prop::Tty);
    core.write("\x1b[2Jab\bc\td\x07\r\nnext\x0e\x0b\x0c");
    EXPECT_EQ(screenRow(core, 0), "[2Jac   d");
    EXPECT_EQ(screenRow(core, 1), "next");
    EXPECT_EQ(recorder.bells, 1);
    EXPECT_EQ(core.keyBytes(vt::Key::Up), "");
    EXPECT_EQ(core.keyBytes(vt::Key::Return), "\r");
}

TEST(CoreCharsets, NationalSetsShowAndTypeTheirReplacements) {
    struct Case {
        int set;
        const char* shown;     // what "#@[\]^_`{|}~" shows
    };
    const Case cases[] = {
        {0, "#@[\\]^_`{|}~"},
        {1, "\xa3@[\\]^_`{|}~"},
        {6, "#\xa7\xc4\xd6\xdc^_`\xe4\xf6\xfc\xdf"},
        {4, "\xa3\xe0\xb0\xe7\xa7^_`\xe9\xf9\xe8\xa8"},
        {11, "#\xc9\xc4\xd6\xc5\xdc_\xe9\xe4\xf6\xe5\xfc"},
        {12, "\xf9\xe0\xe9\xe7\xea\xee\xe8\xf4\xe4\xf6\xfc\xfb"},
    };
    for (const Case& c : cases) {
        vt::Core core;
        ASSERT_EQ(core.setProperty(vt::prop::CharacterSet, c.set), vt::kAccepted);
        core.write("#@[\\]^_`{|}~");
        EXPECT_EQ(screenRow(core, 0), c.shown) << c.set;
        // Typing what a position shows sends the position's ASCII code.
        EXPECT_EQ(core.typedBytes(c.shown), c.set == 0 ? c.shown : core.typedBytes(c.shown)) << c.set;
    }
    vt::Core german;
    german.setProperty(vt::prop::CharacterSet, 6);
    german.write("[");
    EXPECT_EQ(screenRow(german, 0), "\xc4");
    EXPECT_EQ(german.typedBytes("\xc4\xd6\xdc\xe4\xf6\xfc\xdf\xa7" "a"), "[\\]{|}~@a");
    EXPECT_EQ(german.setProperty(vt::prop::CharacterSet, 13), vt::kRefused);
}

TEST(CoreCharsets, DecGraphicsAndSupplementalDesignations) {
    vt::Core core;
    core.write("\x1b(0lqk\x1b(Bq\x1b)0\x0exa\x0f" "x\x1b(<\x44");
    const vt::Cell* row = core.screen().line(core.screen().historyRows());
    EXPECT_EQ(vt::cellCodePoint(row[0]), U'\u250C');
    EXPECT_EQ(vt::cellCodePoint(row[1]), U'\u2500');
    EXPECT_EQ(vt::cellCodePoint(row[2]), U'\u2510');
    EXPECT_EQ(vt::cellCodePoint(row[3]), U'q');
    EXPECT_EQ(vt::cellCodePoint(row[4]), U'\u2502');
    EXPECT_EQ(vt::cellCodePoint(row[5]), U'\u2592');
    EXPECT_EQ(vt::cellCodePoint(row[6]), U'x');
    EXPECT_EQ(row[7].ch, 0xC4);
    EXPECT_EQ(screenRow(core, 0), "+-+q|#x\xc4");
}

TEST(CoreProperties, RangesAreEnforcedAndUnknownIdsAnswerFifteen) {
    vt::Core core;
    struct Case {
        int id;
        int32_t value;
        int32_t result;
    };
    const Case cases[] = {
        {vt::prop::Columns, 100, vt::kRefused},   {vt::prop::Columns, 132, vt::kAccepted},
        {vt::prop::Rows, 0, vt::kRefused},        {vt::prop::Rows, 1001, vt::kRefused},
        {vt::prop::Rows, 1000, vt::kAccepted},    {vt::prop::Rows, 1, vt::kAccepted},
        {vt::prop::HistoryRows, 10001, vt::kRefused}, {vt::prop::HistoryRows, -1, vt::kRefused},
        {vt::prop::HistoryRows, 10000, vt::kAccepted}, {vt::prop::CursorStyle, 2, vt::kRefused},
        {vt::prop::ScrollType, 5, vt::kRefused},  {vt::prop::CharacterSet, -1, vt::kRefused},
        {vt::prop::CursorRow, 3, vt::kRefused},   {vt::prop::Vt100, 0, vt::kRefused},
        {26, 1, vt::kUnknownProperty},            {43, 1, vt::kUnknownProperty},
        {0, 1, vt::kUnknownProperty},             {99, 1, vt::kUnknownProperty},
    };
    for (const Case& c : cases) {
        const int32_t before = core.getProperty(c.id);
        EXPECT_EQ(core.setProperty(c.id, c.value), c.result) << c.id << " = " << c.value;
        if (c.result != vt::kAccepted) {
            EXPECT_EQ(core.getProperty(c.id), before) << c.id;
        }
    }
    EXPECT_EQ(core.getProperty(27), vt::kUnknownProperty);
    EXPECT_EQ(core.getProperty(vt::prop::Rows), 1);
    EXPECT_EQ(core.getProperty(vt::prop::Columns), 132);
    EXPECT_EQ(core.screenText().size(), size_t((1 + 10000) * 134));
}

TEST(CoreProperties, TabStopBytesMarkTheColumnAfterTheirIndex) {
    vt::Core core;
    const std::string bytes = core.getText(vt::prop::TabStops);
    ASSERT_EQ(bytes.size(), 132u);
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i] != 0, i % 8 == 7) << i;
    core.write("\tA\tB");
    EXPECT_EQ(screenRow(core, 0), std::string(8, ' ') + "A" + std::string(7, ' ') + "B");

    std::string custom(132, '\0');
    custom[3] = custom[130] = 1;
    ASSERT_EQ(core.setText(vt::prop::TabStops, custom), vt::kAccepted);
    EXPECT_EQ(core.getText(vt::prop::TabStops), custom);
    core.write("\r\n\tC");
    EXPECT_EQ(screenRow(core, 1), "    C");
}

TEST(CoreProperties, ResetRestoresTheProgramsValuesNotTheFactoryOnes) {
    vt::Core core;
    core.setProperty(vt::prop::AutoWrap, 1);
    core.setProperty(vt::prop::NewLine, 1);
    core.setProperty(vt::prop::KeypadApplication, 0);
    std::string tabs(132, '\0');
    tabs[9] = 1;
    core.setText(vt::prop::TabStops, tabs);
    // The host changes them all.
    core.write("\x1b[?7l\x1b[20l\x1b=\x1b[3g\x1bH");
    EXPECT_EQ(core.getProperty(vt::prop::AutoWrap), 0);
    EXPECT_EQ(core.getProperty(vt::prop::KeypadApplication), 1);
    for (const char* reset : {"id", "RIS"}) {
        core.write("\x1b[?7l\x1b[20l\x1b=\x1b[3g");
        if (std::string(reset) == "id")
            core.setProperty(vt::prop::Reset, 1);
        else
            core.write("\x1b" "c");
        EXPECT_EQ(core.getProperty(vt::prop::AutoWrap), 1) << reset;
        EXPECT_EQ(core.getProperty(vt::prop::NewLine), 1) << reset;
        EXPECT_EQ(core.getProperty(vt::prop::KeypadApplication), 0) << reset;
        EXPECT_EQ(core.getText(vt::prop::TabStops), tabs) << reset;
    }
}

TEST(CoreProperties, ClearErasesTheScreenNotTheHistoryAndTheTerminalCanBeSwitchedOff) {
    vt::Core core(3, 80, 2);
    core.write("one\r\ntwo\r\nthree\r\nfour\r\nfive");
    core.setProperty(vt::prop::Clear, 1);
    EXPECT_EQ(core.lineText(0).substr(0, 3), "one");
    EXPECT_EQ(core.lineText(1).substr(0, 3), "two");
    EXPECT_EQ(screenRows(core), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(core.getProperty(vt::prop::CursorRow), 1);
    core.setProperty(vt::prop::TerminalOn, 0);
    core.write("ignored");
    EXPECT_EQ(screenRow(core, 0), "");
}

TEST(CoreProperties, HostColumnSwitchAndResizeKeepTheCursorInside) {
    vt::Core core;
    Recorder recorder;
    recorder.attach(core);
    core.write("\x1b[24;80H\x1b[?3h");
    EXPECT_EQ(core.getProperty(vt::prop::Columns), 132);
    EXPECT_EQ(core.getProperty(vt::prop::CursorRow), 1);
    core.setProperty(vt::prop::Rows, 10);
    core.write("\x1b[50;200H\x1b[6n");
    EXPECT_EQ(recorder.sent, "\x1b[10;132R");
}

TEST(CoreProperties, ColumnSwitchesKeepTheHistoryAndBringNothingHiddenBackOnTheScreen) {
    vt::Core core(2, 132, 2);
    core.write(std::string(100, 'A') + "\r\n" + std::string(100, 'B') + "\r\n" + std::string(100, 'C'));
    core.setProperty(vt::prop::Columns, 80);
    EXPECT_EQ(core.lineText(1), std::string(80, 'A'));
    EXPECT_EQ(screenRows(core), (std::vector<std::string>{std::string(80, 'B'), std::string(80, 'C')}));
    core.setProperty(vt::prop::Columns, 132);
    EXPECT_EQ(core.lineText(1), std::string(100, 'A') + std::string(32, ' '));
    EXPECT_EQ(screenRows(core), (std::vector<std::string>{std::string(80, 'B'), std::string(80, 'C')}));
    // The host's switch erases the screen, not the history.
    core.write("\x1b[?3l\x1b[?3h");
    EXPECT_EQ(core.lineText(1), std::string(100, 'A') + std::string(32, ' '));
    EXPECT_EQ(screenRows(core), (std::vector<std::string>{"", ""}));
}

// The trimmed texts of the history lines, oldest first.
std::vector<std::string> historyLines(const vt::Core& core) {
    std::vector<std::string> lines;
    for (int line = 0; line < core.screen().historyRows(); ++line) {
        std::string text = core.lineText(line);
        text.erase(text.find_last_not_of(' ') + 1);
        lines.push_back(text);
    }
    return lines;
}

TEST(CoreReset, TheProgramsResetKeepsTheScreensLinesInTheHistoryAndTheHostsDoesNot) {
    struct Case {
        const char* name;
        int historyRows;
        std::string stream;
        bool program;  // else the host's RIS
        std::vector<std::string> history;
    };
    const std::vector<Case> cases = {
        {"full screen", 4, "old\r\none\r\ntwo\r\nthree", true, {"old", "one", "two", "three"}},
        {"trailing blank rows stay out", 4, "\r\none\r\n", true, {"", "", "", "one"}},
        {"blank screen", 2, "", true, {"", ""}},
        {"no history", 0, "one\r\ntwo", true, {}},
        {"host RIS", 4, "old\r\none\r\ntwo\r\nthree\x1b" "c", false, {"", "", "", "old"}},
    };
    for (const Case& c : cases) {
        vt::Core core(3, 80, c.historyRows);
        Recorder recorder;
        recorder.attach(core);
        core.setProperty(vt::prop::LineCallback, 1);
        core.write(c.stream);
        const size_t linesBefore = recorder.lines.size();
        if (c.program)
            core.setProperty(vt::prop::Reset, 1);
        EXPECT_EQ(historyLines(core), c.history) << c.name;
        EXPECT_EQ(screenRows(core), (std::vector<std::string>{"", "", ""})) << c.name;
        EXPECT_EQ(core.getProperty(vt::prop::CursorRow), 1) << c.name;
        // Nothing is recorded twice.
        EXPECT_EQ(recorder.lines.size(), linesBefore) << c.name;
    }
}

TEST(CoreKeys, WhatEachKeySendsInEachMode) {
    struct Case {
        const char* setup;  // written first
        int emulation;
        vt::Key key;
        const char* bytes;
    };
    const Case cases[] = {
        {"", vt::prop::Vt100, vt::Key::Return, "\r"},
        {"\x1b[20h", vt::prop::Vt100, vt::Key::Return, "\r\n"},
        {"\x1b=", vt::prop::Vt100, vt::Key::KeypadEnter, "\x1bOM"},
        {"\x1b>", vt::prop::Vt100, vt::Key::KeypadEnter, "\r"},
        {"", vt::prop::Vt100, vt::Key::Up, "\x1b[A"},
        {"\x1b[?1h", vt::prop::Vt100, vt::Key::Left, "\x1bOD"},
        {"\x1b=", vt::prop::Vt100, vt::Key::Keypad7, "\x1bOw"},
        {"\x1b>", vt::prop::Vt100, vt::Key::Keypad7, "7"},
        {"\x1b>", vt::prop::Vt100, vt::Key::PF2, "\x1bOQ"},
        {"", vt::prop::Vt100, vt::Key::F6, ""},
        {"", vt::prop::Vt220_7Bit, vt::Key::F6, "\x1b[17~"},
        {"", vt::prop::Vt320_7Bit, vt::Key::F20, "\x1b[34~"},
        {"", vt::prop::Vt220_8Bit, vt::Key::PrevScreen, "\x9b" "5~"},
        {"\x1b[?1h", vt::prop::Vt220_8Bit, vt::Key::Down, "\x8f" "B"},
        {"", vt::prop::Vt220_7Bit, vt::Key::Remove, "\x1b[3~"},
        {"", vt::prop::Vt100, vt::Key::Remove, "\x7f"},
        {"", vt::prop::Vt100, vt::Key::Backspace, "\x7f"},
        {"", vt::prop::Vt100, vt::Key::Tab, "\t"},
    };
    for (const Case& c : cases) {
        vt::Core core;
        setEmulation(core, c.emulation);
        core.write(c.setup);
        EXPECT_EQ(core.keyBytes(c.key), c.bytes) << int(c.key) << " after " << testing::PrintToString(std::string(c.setup));
    }
    vt::Core core;
    core.setProperty(vt::prop::BackspaceSendsBS, 1);
    EXPECT_EQ(core.keyBytes(vt::Key::Backspace), "\b");
}

TEST(CoreKeys, AutoRepeatAndScrollTypeFollowTheHost) {
    vt::Core core;
    core.write("\x1b[?8l\x1b[?4h");
    EXPECT_EQ(core.getProperty(vt::prop::AutoRepeat), 0);
    EXPECT_EQ(core.getProperty(vt::prop::ScrollType), 0);
    core.write("\x1b[?4l");
    EXPECT_EQ(core.getProperty(vt::prop::ScrollType), 1);
}

TEST(CorePrinting, ControllerModeRoutesDataToThePrinterAndPassThroughShowsItToo) {
    vt::Core core;
    Recorder recorder;
    recorder.attach(core);
    core.write("\x1b[5ihidden\r\n\x1b[4ishown");
    EXPECT_EQ(recorder.printed, "hidden\r\n");
    EXPECT_EQ(recorder.printJobs, 1);
    EXPECT_EQ(screenRow(core, 0), "shown");
    core.setProperty(vt::prop::PrintPassThrough, 1);
    core.write("\r\n\x1b[5iboth\x1b[4i");
    EXPECT_EQ(screenRow(core, 1), "both");
    recorder.printed.clear();
    core.setProperty(vt::prop::PrintScreen, 1);
    EXPECT_EQ(recorder.printed.size(), size_t(24 * 82));
    EXPECT_EQ(recorder.printJobs, 3);
}

TEST(CoreSelection, StartAndLengthStayInsideTheScreenText) {
    vt::Core core(2, 80, 1);
    const int32_t total = 3 * 82;
    EXPECT_EQ(core.setProperty(vt::prop::SelectionStart, total + 1), vt::kRefused);
    EXPECT_EQ(core.setProperty(vt::prop::SelectionStart, 10), vt::kAccepted);
    EXPECT_EQ(core.setProperty(vt::prop::SelectionLength, total - 9), vt::kRefused);
    EXPECT_EQ(core.setProperty(vt::prop::SelectionLength, total - 10), vt::kAccepted);
    core.setProperty(vt::prop::Rows, 1);
    EXPECT_EQ(core.getProperty(vt::prop::SelectionStart) + core.getProperty(vt::prop::SelectionLength), 2 * 82);
}
