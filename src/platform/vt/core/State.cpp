#include "platform/vt/core/State.h"

#include <algorithm>

namespace vt {

namespace {

constexpr uint8_t kCsi8 = 0x9B;
constexpr uint8_t kSs3_8 = 0x8F;

}  // namespace

TabStops defaultTabStops() {
    TabStops tabs{};
    for (size_t c = 8; c < tabs.size(); c += 8)
        tabs[c] = true;
    return tabs;
}

State::State(Screen& screen, const StateOutput& output, void* user)
    : m_screen(screen), m_output(output), m_user(user), m_bottom(screen.rows() - 1) {
    resetCharsets();
}

const ParserCallbacks& State::parserCallbacks() {
    static const ParserCallbacks callbacks{&State::onText, &State::onControl, &State::onEscape, &State::onCsi,
                                           &State::onVt52};
    return callbacks;
}

void State::onText(void* user, const uint8_t* bytes, size_t length) { static_cast<State*>(user)->text(bytes, length); }
void State::onControl(void* user, uint8_t code) { static_cast<State*>(user)->control(code); }
void State::onEscape(void* user, Intermediates collected, uint8_t final) {
    static_cast<State*>(user)->escape(collected, final);
}
void State::onCsi(void* user, const CsiSequence& sequence) { static_cast<State*>(user)->csi(sequence); }
void State::onVt52(void* user, uint8_t command, int row, int column) {
    static_cast<State*>(user)->vt52(command, row, column);
}

// ---- set-up and resets ---------------------------------------------------------

void State::setEmulation(Emulation emulation) {
    m_emulation = emulation;
    m_vt52 = emulation == Emulation::Vt52;
    eightBitReplies = isEightBit(emulation);
    setParserMode();
}

void State::setParserMode() {
    if (!m_parser)
        return;
    ParserMode mode = ParserMode::Ansi7Bit;
    if (m_emulation == Emulation::Tty)
        mode = ParserMode::Tty;
    else if (m_vt52)
        mode = ParserMode::Vt52;
    else if (isEightBit(m_emulation))
        mode = ParserMode::Ansi8Bit;
    if (m_parser->mode() != mode)
        m_parser->setMode(mode);
}

void State::resetCharsets() {
    m_sets = {nationalCharset(), Charset::Ascii, Charset::DecSupplemental, Charset::DecSupplemental};
    m_gl = 0;
    m_singleShift = 0;
    m_plainGL = m_sets[0] == Charset::Ascii;
}

void State::nationalSetChanged() {
    // Only a G0 that still shows the previous default follows.
    const Charset national = nationalCharset();
    if (m_sets[0] != Charset::DecGraphics && m_sets[0] != Charset::DecSupplemental)
        m_sets[0] = national;
    m_plainGL = m_sets[m_gl] == Charset::Ascii && m_singleShift == 0;
}

void State::applySetup() {
    autoWrap = m_setup.autoWrap;
    newLine = m_setup.newLine;
    keypadApplication = m_setup.keypadApplication;
    cursorKeysApplication = m_setup.cursorKeysApplication;
    reverseScreen = m_setup.reverseScreen;
    cursorVisible = m_setup.cursorVisible;
    tabs = m_setup.tabs;
}

void State::homeCursor() {
    m_row = originMode ? m_top : 0;
    m_column = 0;
    m_wrapPending = false;
}

void State::resetCursorState() {
    cursorVisible = true;
    insertMode = false;
    originMode = false;
    m_top = 0;
    m_bottom = m_screen.rows() - 1;
    m_attrs = 0;
    resetCharsets();
    m_saved = Saved{};
    m_saved.sets = m_sets;
    m_wrapPending = false;
}

void State::softReset() {
    // As on a VT220: the tab stops, the screen mode and the new-line mode
    // stay as the host set them, and the keypad sends its digits.
    autoWrap = m_setup.autoWrap;
    cursorKeysApplication = m_setup.cursorKeysApplication;
    keypadApplication = false;
    resetCursorState();
}

void State::fullReset() {
    const bool wasPrinting = autoPrint || printerController;
    applySetup();
    resetCursorState();
    m_vt52 = m_emulation == Emulation::Vt52;
    eightBitReplies = isEightBit(m_emulation);
    setParserMode();
    printerController = false;
    if (m_screen.columns() != m_setup.columns)
        setColumns(m_setup.columns);
    clearScreen();
    if (wasPrinting && !autoPrint && m_output.printEnd)
        m_output.printEnd(m_user);
}

void State::programReset() {
    m_screen.scrollScreenIntoHistory();
    fullReset();
}

void State::clearScreen() {
    m_screen.eraseRows(0, m_screen.rows() - 1);
    homeCursor();
}

void State::screenResized() {
    m_top = 0;
    m_bottom = m_screen.rows() - 1;
    m_row = std::min(m_row, m_screen.rows() - 1);
    m_column = std::min(m_column, m_screen.columns() - 1);
    m_wrapPending = false;
}

void State::setColumns(int columns) {
    m_screen.resize(m_screen.rows(), columns, m_screen.historyRows());
    screenResized();
    if (m_output.columnsChanged)
        m_output.columnsChanged(m_user);
}

// ---- text ----------------------------------------------------------------------

int State::rowWidth(int row) const {
    const int columns = m_screen.columns();
    return m_screen.rowSize(row) == LineSize::Single ? columns : columns / 2;
}

std::string State::rowText(int row) const {
    const Cell* cells = m_screen.line(m_screen.historyRows() + row);
    const int columns = m_screen.columns();
    std::string text(size_t(columns) + 2, ' ');
    for (int c = 0; c < columns; ++c)
        text[size_t(c)] = char(cellTextByte(cells[c]));
    text[size_t(columns)] = '\r';
    text[size_t(columns) + 1] = '\n';
    return text;
}

void State::completeLine() {
    if (!linesOn && !autoPrint)
        return;
    const std::string text = rowText(m_row);
    if (linesOn)
        m_output.line(m_user, text);
    if (autoPrint && !printerController)
        m_output.print(m_user, text);
}

void State::text(const uint8_t* bytes, size_t length) {
    if (printerController) {
        m_output.print(m_user, std::string(reinterpret_cast<const char*>(bytes), length));
        if (!printPassThrough)
            return;
    }
    const size_t end = length;
    size_t i = 0;
    while (i < end) {
        if (m_wrapPending) {
            if (autoWrap) {
                completeLine();
                m_column = 0;
                if (m_row == m_bottom)
                    m_screen.scrollUp(m_top, m_bottom, 1, true);
                else if (m_row < m_screen.rows() - 1)
                    ++m_row;
            }
            // Without auto wrap the last column is written over.
            m_wrapPending = false;
        }
        const int width = rowWidth(m_row);
        if (m_column >= width)
            m_column = width - 1;
        Cell* cells = m_screen.row(m_row);
        // Up to the end of the row in one go.
        while (i < end) {
            const uint8_t byte = bytes[i];
            Cell cell;
            if (byte >= 0x80) {
                cell = {byte, m_attrs};
            } else if (m_plainGL) {
                cell = {byte, m_attrs};
            } else {
                const Charset set = m_singleShift ? m_sets[size_t(m_singleShift)] : m_sets[size_t(m_gl)];
                cell = mapGL(set, byte, m_attrs);
                if (m_singleShift) {
                    m_singleShift = 0;
                    m_plainGL = m_sets[size_t(m_gl)] == Charset::Ascii;
                }
            }
            ++i;
            if (insertMode)
                m_screen.insertCells(m_row, m_column, 1, width);
            cells[m_column] = cell;
            if (m_column + 1 >= width) {
                m_wrapPending = true;
                break;
            }
            ++m_column;
        }
        m_screen.touch(m_row);
    }
}

// ---- controls -----------------------------------------------------------------

void State::lineFeed() {
    completeLine();
    m_wrapPending = false;
    if (m_row == m_bottom)
        m_screen.scrollUp(m_top, m_bottom, 1, true);
    else if (m_row < m_screen.rows() - 1)
        ++m_row;
}

void State::reverseIndex() {
    m_wrapPending = false;
    if (m_row == m_top)
        m_screen.scrollDown(m_top, m_bottom, 1);
    else if (m_row > 0)
        --m_row;
}

void State::control(uint8_t code) {
    if (printerController) {
        if (code == '\r' || code == '\n' || code == '\f' || code == '\t' || code == '\b')
            m_output.print(m_user, std::string(1, char(code)));
        if (!printPassThrough)
            return;
    }
    const bool tty = m_emulation == Emulation::Tty;
    switch (code) {
    case 0x05:  // ENQ
        if (!tty && !answerback.empty())
            m_output.reply(m_user, answerback);
        break;
    case 0x07:
        if (bellOn && m_output.bell)
            m_output.bell(m_user);
        break;
    case 0x08:
        m_wrapPending = false;
        if (m_column > 0)
            --m_column;
        break;
    case 0x09: {
        const int width = rowWidth(m_row);
        int column = m_column + 1;
        while (column < width - 1 && !tabs[size_t(column)])
            ++column;
        // At the last column already: a pending wrap stays, so nothing written is lost.
        if (m_column < width - 1)
            m_wrapPending = false;
        m_column = std::min(column, width - 1);
        break;
    }
    case 0x0A:
    case 0x0B:
    case 0x0C:
        if (tty && code != 0x0A)
            break;
        lineFeed();
        if (newLine)
            carriageReturn();
        break;
    case 0x0D: carriageReturn(); break;
    case 0x0E:
        if (!tty) {
            m_gl = 1;
            m_plainGL = m_sets[1] == Charset::Ascii && m_singleShift == 0;
        }
        break;
    case 0x0F:
        if (!tty) {
            m_gl = 0;
            m_plainGL = m_sets[0] == Charset::Ascii && m_singleShift == 0;
        }
        break;
    // C1 controls (8-bit types).
    case 0x84: lineFeed(); break;
    case 0x85:
        lineFeed();
        carriageReturn();
        break;
    case 0x88: tabs[size_t(m_column)] = true; break;
    case 0x8D: reverseIndex(); break;
    case 0x8E:
    case 0x8F:
        m_singleShift = code == 0x8E ? 2 : 3;
        m_plainGL = false;
        break;
    default: break;
    }
}

void State::escape(Intermediates collected, uint8_t final) {
    if (printerController && !printPassThrough)
        return;
    if (collected == 0) {
        switch (final) {
        case '7':
            m_saved = Saved{m_row, m_column, m_attrs, originMode, m_wrapPending, m_sets, m_gl};
            return;
        case '8':
            m_row = std::min(m_saved.row, m_screen.rows() - 1);
            m_column = std::min(m_saved.column, m_screen.columns() - 1);
            m_attrs = m_saved.attrs;
            originMode = m_saved.originMode;
            m_wrapPending = m_saved.wrapPending;
            m_sets = m_saved.sets;
            m_gl = m_saved.gl;
            m_singleShift = 0;
            m_plainGL = m_sets[size_t(m_gl)] == Charset::Ascii;
            return;
        case 'D': lineFeed(); return;
        case 'E':
            lineFeed();
            carriageReturn();
            return;
        case 'H': tabs[size_t(m_column)] = true; return;
        case 'M': reverseIndex(); return;
        case 'N':
        case 'O':
            m_singleShift = final == 'N' ? 2 : 3;
            m_plainGL = false;
            return;
        case 'n':
        case 'o':
            if (isVt200Family(m_emulation)) {
                m_gl = final == 'n' ? 2 : 3;
                m_plainGL = m_sets[size_t(m_gl)] == Charset::Ascii && m_singleShift == 0;
            }
            return;
        case 'c': fullReset(); return;
        case '=': keypadApplication = true; return;
        case '>': keypadApplication = false; return;
        // DECID (ESC Z) is the primary device attributes request: never answered.
        default: return;
        }
    }
    if (collected == intermediateBytes('#')) {
        switch (final) {
        case '3': m_screen.setRowSize(m_row, LineSize::DoubleTop); break;
        case '4': m_screen.setRowSize(m_row, LineSize::DoubleBottom); break;
        case '5': m_screen.setRowSize(m_row, LineSize::Single); break;
        case '6': m_screen.setRowSize(m_row, LineSize::DoubleWidth); break;
        case '8':
            for (int r = 0; r < m_screen.rows(); ++r) {
                m_screen.setRowSize(r, LineSize::Single);
                Cell* cells = m_screen.row(r);
                std::fill(cells, cells + m_screen.columns(), Cell{'E', 0});
                m_screen.touch(r);
            }
            m_top = 0;
            m_bottom = m_screen.rows() - 1;
            m_row = 0;
            m_column = 0;
            break;
        default: return;
        }
        m_column = std::min(m_column, rowWidth(m_row) - 1);
        m_wrapPending = false;
        return;
    }
    if (collected == intermediateBytes(' ')) {
        if (final == 'F')
            eightBitReplies = false;
        else if (final == 'G' && isEightBit(m_emulation))
            eightBitReplies = true;
        return;
    }
    designate(collected, final);
}

void State::designate(Intermediates collected, uint8_t final) {
    int slot = -1;
    switch (collected & 0xFF) {
    case '(': slot = 0; break;
    case ')': slot = 1; break;
    case '*': slot = 2; break;
    case '+': slot = 3; break;
    default: return;
    }
    if (slot >= 2 && !isVt200Family(m_emulation))
        return;
    Designators terminal = Designators::Vt100;
    if (m_emulation == Emulation::Vt220_7Bit || m_emulation == Emulation::Vt220_8Bit)
        terminal = Designators::Vt220;
    else if (m_emulation == Emulation::Vt320_7Bit || m_emulation == Emulation::Vt320_8Bit)
        terminal = Designators::Vt320;
    Charset set;
    if (!charsetFromDesignator(terminal, uint8_t(collected >> 8), final, set))
        return;
    m_sets[size_t(slot)] = set;
    m_plainGL = m_sets[size_t(m_gl)] == Charset::Ascii && m_singleShift == 0;
}

// ---- control sequences ------------------------------------------------------------

void State::moveTo(int row, int column) {
    m_row = std::clamp(row, 0, m_screen.rows() - 1);
    m_column = std::clamp(column, 0, rowWidth(m_row) - 1);
    m_wrapPending = false;
}

void State::csi(const CsiSequence& s) {
    if (printerController) {
        if (s.final == 'i' && s.leader == 0 && s.value(0, 0) == 4) {
            printerController = false;
            if (m_output.printEnd)
                m_output.printEnd(m_user);
        }
        if (!printPassThrough)
            return;
    }
    if (s.intermediates != 0) {
        csiWithIntermediates(s);
        return;
    }
    if (s.leader != 0 && !knownPrivate(s))
        return;
    const int rows = m_screen.rows();
    switch (s.final) {
    case '@':
        m_screen.insertCells(m_row, m_column, s.count1(0), rowWidth(m_row));
        return;
    case 'A': {
        const int limit = m_row >= m_top ? m_top : 0;
        moveTo(std::max(m_row - s.count1(0), limit), m_column);
        return;
    }
    case 'B': {
        const int limit = m_row <= m_bottom ? m_bottom : rows - 1;
        moveTo(std::min(m_row + s.count1(0), limit), m_column);
        return;
    }
    case 'C': moveTo(m_row, m_column + s.count1(0)); return;
    case 'D': moveTo(m_row, m_column - s.count1(0)); return;
    case 'H':
    case 'f': {
        const int base = originMode ? m_top : 0;
        const int last = originMode ? m_bottom : rows - 1;
        moveTo(std::min(base + s.count1(0) - 1, last), s.count1(1) - 1);
        return;
    }
    case 'J': {
        const bool selective = s.leader == '?';
        switch (s.value(0, 0)) {
        case 0:
            m_screen.erase(m_row, m_column, m_screen.columns(), selective);
            m_screen.eraseRows(m_row + 1, rows - 1, selective);
            break;
        case 1:
            m_screen.eraseRows(0, m_row - 1, selective);
            m_screen.erase(m_row, 0, m_column + 1, selective);
            break;
        case 2: m_screen.eraseRows(0, rows - 1, selective); break;
        default: break;
        }
        m_wrapPending = false;
        return;
    }
    case 'K': {
        const bool selective = s.leader == '?';
        switch (s.value(0, 0)) {
        case 0: m_screen.erase(m_row, m_column, m_screen.columns(), selective); break;
        case 1: m_screen.erase(m_row, 0, m_column + 1, selective); break;
        case 2: m_screen.erase(m_row, 0, m_screen.columns(), selective); break;
        default: break;
        }
        m_wrapPending = false;
        return;
    }
    case 'L':
    case 'M':
        // Inside the margins only. Like the other edits that leave the cursor
        // where it is, it keeps a pending wrap.
        if (m_row >= m_top && m_row <= m_bottom) {
            if (s.final == 'L')
                m_screen.scrollDown(m_row, m_bottom, s.count1(0));
            else
                m_screen.scrollUp(m_row, m_bottom, s.count1(0), false);
        }
        return;
    case 'P':
        m_screen.deleteCells(m_row, m_column, s.count1(0), rowWidth(m_row));
        return;
    case 'X':
        if (isVt200Family(m_emulation))
            m_screen.erase(m_row, m_column, std::min(m_column + s.count1(0), rowWidth(m_row)));
        return;
    case 'c':
        // Secondary device attributes: a fixed text. The primary request
        // (no leader) is left to the identification responder.
        if (s.leader == '>' && s.value(0, 0) == 0 && isVt200Family(m_emulation))
            reply(m_emulation == Emulation::Vt220_7Bit || m_emulation == Emulation::Vt220_8Bit ? ">1;10;0c"
                                                                                                 : ">24;10;0c",
                  kCsi8);
        return;
    case 'g':
        if (s.value(0, 0) == 0)
            tabs[size_t(m_column)] = false;
        else if (s.value(0, 0) == 3)
            tabs.fill(false);
        return;
    case 'h':
    case 'l':
        for (int i = 0; i < std::max(s.count, 1); ++i) {
            const int mode = s.value(i, -1);
            if (mode < 0)
                continue;
            if (s.leader == '?')
                privateMode(mode, s.final == 'h');
            else
                ansiMode(mode, s.final == 'h');
        }
        return;
    case 'i': mediaCopy(s); return;
    case 'm': sgr(s); return;
    case 'n': deviceStatus(s); return;
    case 'r': {
        const int top = s.count1(0) - 1;
        const int bottom = std::min(s.value(1, 0) <= 0 ? rows : s.value(1, 0), rows) - 1;
        if (top < bottom) {
            m_top = top;
            m_bottom = bottom;
            homeCursor();
        }
        return;
    }
    case 'x':
        if (s.value(0, 0) <= 1)
            reply(std::to_string(s.value(0, 0) + 2) + ";1;1;120;120;1;0x", kCsi8);
        return;
    default: return;
    }
}

bool State::knownPrivate(const CsiSequence& s) {
    switch (s.leader) {
    case '?':
        // Selective erase, the DEC modes, status reports and printing.
        switch (s.final) {
        case 'J': case 'K': case 'h': case 'l': case 'n': case 'i': return true;
        default: return false;
        }
    case '>': return s.final == 'c';
    default: return false;
    }
}

void State::csiWithIntermediates(const CsiSequence& s) {
    if (s.leader != 0)
        return;
    switch (s.intermediates) {
    case intermediateBytes('!'):
        if (s.final == 'p')
            softReset();
        return;
    case intermediateBytes('"'):
        if (s.final == 'q') {
            // DECSCA: 1 protects what is written next, 0 and 2 do not.
            if (s.value(0, 0) == 1)
                m_attrs |= AttrProtected;
            else
                m_attrs &= uint8_t(~AttrProtected);
        } else if (s.final == 'p' && isVt200Family(m_emulation)) {
            // DECSCL: the conformance level and the form of the replies.
            const int level = s.value(0, 62);
            const int controls = s.value(1, 0);
            eightBitReplies = isEightBit(m_emulation) && level >= 62 && controls != 1;
            softReset();
        }
        return;
    default: return;
    }
}

void State::ansiMode(int mode, bool on) {
    switch (mode) {
    case 4: insertMode = on; break;
    case 20: newLine = on; break;
    default: break;
    }
}

void State::privateMode(int mode, bool on) {
    switch (mode) {
    case 1: cursorKeysApplication = on; break;
    case 2:
        if (!on && m_emulation != Emulation::Tty) {
            m_vt52 = true;
            resetCharsets();
            setParserMode();
        }
        break;
    case 3:
        setColumns(on ? 132 : 80);
        m_screen.eraseRows(0, m_screen.rows() - 1);
        m_top = 0;
        m_bottom = m_screen.rows() - 1;
        homeCursor();
        break;
    case 4: jumpScroll = !on; break;
    case 5:
        if (reverseScreen != on) {
            reverseScreen = on;
            m_screen.touchAll();
        }
        break;
    case 6:
        originMode = on;
        homeCursor();
        break;
    case 7:
        autoWrap = on;
        if (!on)
            m_wrapPending = false;
        break;
    case 8: autoRepeat = on; break;
    case 25:
        if (cursorVisible != on) {
            cursorVisible = on;
            m_screen.touch(m_row);
        }
        break;
    default: break;
    }
}

void State::sgr(const CsiSequence& s) {
    const int count = std::max(s.count, 1);
    for (int i = 0; i < count; ++i) {
        const uint8_t keep = m_attrs & AttrProtected;
        switch (s.value(i, 0)) {
        case 0: m_attrs = keep; break;
        case 1: m_attrs |= AttrBold; break;
        case 4: m_attrs |= AttrUnderline; break;
        case 5: m_attrs |= AttrBlink; break;
        case 7: m_attrs |= AttrReverse; break;
        case 8: m_attrs |= AttrInvisible; break;
        case 22: m_attrs &= uint8_t(~AttrBold); break;
        case 24: m_attrs &= uint8_t(~AttrUnderline); break;
        case 25: m_attrs &= uint8_t(~AttrBlink); break;
        case 27: m_attrs &= uint8_t(~AttrReverse); break;
        case 28: m_attrs &= uint8_t(~AttrInvisible); break;
        default: break;  // colours: the terminal has two, from its settings
        }
    }
}

void State::deviceStatus(const CsiSequence& s) {
    const int request = s.value(0, 0);
    if (s.leader == 0) {
        if (request == 5) {
            reply("0n", kCsi8);
        } else if (request == 6) {
            const int row = m_row - (originMode ? m_top : 0) + 1;
            reply(std::to_string(row) + ";" + std::to_string(m_column + 1) + "R", kCsi8);
        }
        return;
    }
    if (s.leader != '?' || !isVt200Family(m_emulation))
        return;
    switch (request) {
    case 15: reply("?13n", kCsi8); break;  // no printer connected
    case 25: reply("?20n", kCsi8); break;  // user-defined keys unlocked
    case 26: reply("?27;1n", kCsi8); break;  // North American keyboard
    default: break;
    }
}

void State::mediaCopy(const CsiSequence& s) {
    const int request = s.value(0, 0);
    if (s.leader == 0) {
        if (request == 0) {
            printScreen();
        } else if (request == 5) {
            printerController = true;
        }
        return;
    }
    if (s.leader != '?')
        return;
    if (request == 1) {
        m_output.print(m_user, rowText(m_row));
    } else if (request == 4 || request == 5) {
        const bool was = autoPrint;
        autoPrint = request == 5;
        if (was && !autoPrint && m_output.printEnd)
            m_output.printEnd(m_user);
    }
}

void State::printScreen() {
    std::string page;
    for (int r = 0; r < m_screen.rows(); ++r)
        page += rowText(r);
    m_output.print(m_user, page);
    if (!autoPrint && !printerController && m_output.printEnd)
        m_output.printEnd(m_user);
}

void State::reply(const std::string& body, uint8_t c1) {
    std::string bytes;
    if (eightBitReplies) {
        bytes.push_back(char(c1));
    } else {
        bytes.push_back('\x1b');
        bytes.push_back(c1 == kCsi8 ? '[' : 'O');
    }
    bytes += body;
    m_output.reply(m_user, bytes);
}

// ---- VT52 -----------------------------------------------------------------------

void State::vt52(uint8_t command, int row, int column) {
    if (printerController && !printPassThrough)
        return;
    switch (command) {
    case 'A': moveTo(m_row - 1, m_column); break;
    case 'B': moveTo(m_row + 1, m_column); break;
    case 'C': moveTo(m_row, m_column + 1); break;
    case 'D': moveTo(m_row, m_column - 1); break;
    case 'F':
        m_sets[0] = Charset::DecGraphics;
        m_gl = 0;
        m_plainGL = false;
        break;
    case 'G':
        m_sets[0] = nationalCharset();
        m_gl = 0;
        m_plainGL = m_sets[0] == Charset::Ascii;
        break;
    case 'H': moveTo(0, 0); break;
    case 'I': reverseIndex(); break;
    case 'J':
        m_screen.erase(m_row, m_column, m_screen.columns());
        m_screen.eraseRows(m_row + 1, m_screen.rows() - 1);
        break;
    case 'K': m_screen.erase(m_row, m_column, m_screen.columns()); break;
    case 'Y':
        // A row beyond the screen leaves the row as it is.
        if (row >= 0 && row < m_screen.rows())
            m_row = row;
        m_column = std::clamp(column, 0, m_screen.columns() - 1);
        m_wrapPending = false;
        break;
    case 'Z': m_output.reply(m_user, "\x1b/Z"); break;
    case '=': keypadApplication = true; break;
    case '>': keypadApplication = false; break;
    case '<':
        if (m_emulation != Emulation::Vt52) {
            m_vt52 = false;
            setParserMode();
        }
        break;
    default: break;
    }
}

}  // namespace vt
