// The engine against libvterm, an independent implementation, on random
// 7-bit streams of the VT100 subset both implement the same way: cursor
// motion, erase, scroll regions, insert and delete, auto wrap, tabs, origin
// mode and DEC graphics. Screens are compared cell by cell, with the cursor.

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include <vterm.h>

#include "platform/vt/core/Core.h"

namespace {

constexpr int kRows = 24;
constexpr int kColumns = 80;

class Oracle {
public:
    Oracle() : m_vt(vterm_new(kRows, kColumns)) {
        vterm_set_utf8(m_vt, 0);
        m_screen = vterm_obtain_screen(m_vt);
        vterm_screen_reset(m_screen, 1);
    }
    ~Oracle() { vterm_free(m_vt); }
    Oracle(const Oracle&) = delete;
    Oracle& operator=(const Oracle&) = delete;

    void write(const std::string& bytes) { vterm_input_write(m_vt, bytes.data(), bytes.size()); }

    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell cell;
        vterm_screen_get_cell(m_screen, VTermPos{row, column}, &cell);
        return cell;
    }
    VTermPos cursor() const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(m_vt), &pos);
        return pos;
    }

private:
    VTerm* m_vt;
    VTermScreen* m_screen;
};

std::string number(std::mt19937& random, int low, int high) {
    return std::to_string(std::uniform_int_distribution<int>(low, high)(random));
}

// One random piece of the shared subset.
std::string piece(std::mt19937& random) {
    const int kind = std::uniform_int_distribution<int>(0, 31)(random);
    switch (kind) {
    case 0: case 1: case 2: case 3: {
        std::string text;
        const int length = std::uniform_int_distribution<int>(1, 30)(random);
        for (int i = 0; i < length; ++i)
            text.push_back(char(std::uniform_int_distribution<int>(0x20, 0x7E)(random)));
        return text;
    }
    case 4: return "\r\n";
    case 5: return "\r";
    case 6: return "\n";
    case 7: return "\b";
    case 8: return "\t";
    case 9: return "\x1b[" + number(random, 1, 30) + ";" + number(random, 1, 90) + "H";
    case 10: return "\x1b[" + number(random, 1, 10) + "ABCD"[std::uniform_int_distribution<int>(0, 3)(random)];
    case 11: return "\x1b[" + number(random, 0, 2) + "J";
    case 12: return "\x1b[" + number(random, 0, 2) + "K";
    case 13: {
        const int top = std::uniform_int_distribution<int>(1, 20)(random);
        return "\x1b[" + std::to_string(top) + ";" + number(random, top + 1, kRows) + "r";
    }
    case 14: return "\x1b[r";
    case 15: return "\x1b[" + number(random, 1, 5) + "L";
    case 16: return "\x1b[" + number(random, 1, 5) + "M";
    case 17: return "\x1b[" + number(random, 1, 10) + "@";
    case 18: return "\x1b[" + number(random, 1, 10) + "P";
    case 19: return std::uniform_int_distribution<int>(0, 1)(random) ? "\x1b[?7h" : "\x1b[?7l";
    case 20: return std::uniform_int_distribution<int>(0, 1)(random) ? "\x1b[?6h" : "\x1b[?6l";
    case 21: return "\x1bH";
    case 22: return std::uniform_int_distribution<int>(0, 1)(random) ? "\x1b[g" : "\x1b[3g";
    case 23: {
        // Whole: DECRC restores the designations on DEC terminals, libvterm's differs.
        std::string text = "\x1b(0";
        const int length = std::uniform_int_distribution<int>(1, 12)(random);
        for (int i = 0; i < length; ++i)
            text.push_back(char(std::uniform_int_distribution<int>(0x60, 0x7E)(random)));  // 0x5F is blank on DEC terminals, "_" in libvterm
        return text + "\x1b(B";
    }
    case 24: return "\t\t";
    case 25: return "\x1b" "D";
    case 26: return "\x1b" "M";
    case 27: return "\x1b" "E";
    case 28: return "\x1b" "7";
    case 29: return "\x1b" "8";
    default: return "\x1b[" + std::string("0147").substr(size_t(std::uniform_int_distribution<int>(0, 3)(random)), 1) + "m";
    }
}

std::string describeCell(char32_t ch, bool bold, bool underline, bool reverse) {
    std::ostringstream out;
    out << "U+" << std::hex << uint32_t(ch) << (bold ? " bold" : "") << (underline ? " underline" : "")
        << (reverse ? " reverse" : "");
    return out.str();
}

// The first difference, or empty.
std::string compare(const vt::Core& core, const Oracle& oracle) {
    const vt::Screen& screen = core.screen();
    for (int r = 0; r < kRows; ++r) {
        const vt::Cell* cells = screen.line(screen.historyRows() + r);
        for (int c = 0; c < kColumns; ++c) {
            const VTermScreenCell theirs = oracle.cell(r, c);
            char32_t theirChar = theirs.chars[0] == 0 ? U' ' : char32_t(theirs.chars[0]);
            // libvterm draws "less/greater than or equal" with the slanted forms.
            if (theirChar == 0x2A7D || theirChar == 0x2A7E)
                theirChar -= 0x2A7D - 0x2264;
            char32_t ourChar = vt::cellCodePoint(cells[c]);
            if (ourChar == 0xA0)
                ourChar = U' ';
            // Erased cells take no rendition on DEC terminals; libvterm gives
            // them the pen's, so renditions count on characters only.
            const bool shown = ourChar != U' ' || theirChar != U' ';
            const bool ourBold = shown && (cells[c].attrs & vt::AttrBold);
            const bool ourUnderline = shown && (cells[c].attrs & vt::AttrUnderline);
            const bool ourReverse = shown && (cells[c].attrs & vt::AttrReverse);
            const bool theirBold = shown && theirs.attrs.bold;
            const bool theirUnderline = shown && theirs.attrs.underline != 0;
            const bool theirReverse = shown && theirs.attrs.reverse;
            if (ourChar == theirChar && ourBold == theirBold && ourUnderline == theirUnderline &&
                ourReverse == theirReverse)
                continue;
            const std::string ours = describeCell(ourChar, ourBold, ourUnderline, ourReverse);
            const std::string other = describeCell(theirChar, theirBold, theirUnderline, theirReverse);
            return "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) + ": ours " + ours +
                   ", libvterm " + other;
        }
    }
    const VTermPos cursor = oracle.cursor();
    const int row = core.getProperty(vt::prop::CursorRow) - 1;
    const int column = core.getProperty(vt::prop::CursorColumn) - 1;
    if (row != cursor.row || column != std::min(cursor.col, kColumns - 1))
        return "cursor ours " + std::to_string(row) + "," + std::to_string(column) + " libvterm " +
               std::to_string(cursor.row) + "," + std::to_string(cursor.col);
    return std::string();
}

}  // namespace

TEST(DifferentialAgainstLibvterm, RandomVt100StreamsGiveTheSameCells) {
    std::mt19937 random(2024);
    for (int round = 0; round < 400; ++round) {
        vt::Core core(kRows, kColumns, 0);
        Oracle oracle;
        // libvterm starts with auto wrap on, the terminal's settings with it off.
        std::string stream = "\x1b[?7h";
        core.write(stream);
        oracle.write(stream);
        bool margins = false;
        bool origin = false;
        bool savedOrigin = false;
        for (int i = 0; i < 80; ++i) {
            std::string next = piece(random);
            // libvterm ignores character insert and delete outside the
            // margins; DEC's VT100 family does not.
            const bool characters = next[0] == '\x1b' && (next.back() == '@' || next.back() == 'P');
            // Nor do they agree on where vertical motion from above the
            // margins stops (at the bottom margin, as xterm has it, here).
            const bool vertical = next[0] == '\x1b' && (next.back() == 'A' || next.back() == 'B') && next.size() > 2;
            if ((characters || vertical) && margins)
                continue;
            // DECRC restores the origin mode on DEC terminals, not in libvterm,
            // and the two place a cursor restored outside the margins apart.
            if (next == "\x1b" "8" && (origin || savedOrigin))
                continue;
            if (next == "\x1b" "7")
                savedOrigin = origin;
            if (next == "\x1b[?6h" || next == "\x1b[?6l")
                origin = next == "\x1b[?6h";
            if (next[0] == '\x1b' && next.back() == 'r')
                margins = next != "\x1b[r" && next != "\x1b[1;24r";
            stream += next;
            core.write(next);
            oracle.write(next);
            const std::string difference = compare(core, oracle);
            ASSERT_EQ(difference, "") << "round " << round << " after " << testing::PrintToString(stream);
        }
    }
}
