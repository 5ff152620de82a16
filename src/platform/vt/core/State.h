#pragma once
// What the terminal does with the parser's findings: cursor, modes,
// character sets, margins and tab stops, acted out on the screen. It answers
// fixed-form reports only (DSR, CPR, DECREQTPARM, secondary DA, VT52
// identify, the answerback) and never the primary device attributes, which
// belong to the program's identification responder. Its output (replies,
// completed lines, the bell, printer data) goes to a plain callback struct.

#include <array>
#include <cstdint>
#include <string>

#include "platform/vt/core/Charsets.h"
#include "platform/vt/core/Parser.h"
#include "platform/vt/core/Screen.h"

namespace vt {

enum class Emulation : uint8_t { Tty, Vt52, Vt100, Vt220_7Bit, Vt220_8Bit, Vt320_7Bit, Vt320_8Bit };

inline bool isEightBit(Emulation e) { return e == Emulation::Vt220_8Bit || e == Emulation::Vt320_8Bit; }
inline bool isVt200Family(Emulation e) {
    return e == Emulation::Vt220_7Bit || e == Emulation::Vt220_8Bit || e == Emulation::Vt320_7Bit ||
           e == Emulation::Vt320_8Bit;
}

// Tab stops over the widest screen; index = column (0-based).
using TabStops = std::array<bool, 133>;
TabStops defaultTabStops();

// The values the program sets; resets return to them.
struct Setup {
    bool autoWrap = false;
    bool newLine = false;
    bool keypadApplication = true;
    bool cursorKeysApplication = false;
    bool reverseScreen = false;
    bool cursorVisible = true;
    int columns = 80;
    TabStops tabs = defaultTabStops();
    int nationalSet = 0;
};

struct StateOutput {
    void (*reply)(void* user, const std::string& bytes);
    // A completed screen row: its columns as text, then CR LF.
    void (*line)(void* user, const std::string& text);
    void (*bell)(void* user);
    // Data for the printer.
    void (*print)(void* user, const std::string& bytes);
    // Auto print or printer-controller mode went off: the printer job ends.
    void (*printEnd)(void* user);
    // The column count changed (the host's 80/132 switch).
    void (*columnsChanged)(void* user);
};

class State {
public:
    State(Screen& screen, const StateOutput& output, void* user);

    static const ParserCallbacks& parserCallbacks();
    void attachParser(Parser* parser) { m_parser = parser; }

    Emulation emulation() const { return m_emulation; }
    void setEmulation(Emulation emulation);
    // The host switched an ANSI type to VT52 (DECANM).
    bool inVt52Mode() const { return m_vt52; }

    Setup& setup() { return m_setup; }
    const Setup& setup() const { return m_setup; }
    // The host's full reset (RIS): back to the program's values, the screen
    // cleared.
    void fullReset();
    // The program's reset: the same, but the screen's lines go into the
    // history first, so nothing shown is lost.
    void programReset();
    // The host's soft reset (DECSTR): cursor, margins, rendition, character
    // sets and the keyboard modes; the screen stays.
    void softReset();
    // Erases the screen (not the history) and homes the cursor.
    void clearScreen();
    // The screen's size changed under the state.
    void screenResized();

    // Current modes (the host may change them).
    bool autoWrap = false;
    bool newLine = false;
    bool keypadApplication = true;
    bool cursorKeysApplication = false;
    bool reverseScreen = false;
    bool cursorVisible = true;
    bool insertMode = false;
    bool originMode = false;
    bool autoRepeat = true;
    bool jumpScroll = false;
    bool eightBitReplies = false;  // S8C1T in an 8-bit type
    bool autoPrint = false;
    bool printerController = false;
    bool printPassThrough = false;
    bool bellOn = true;
    bool linesOn = false;  // the completed-line callback is wanted
    std::string answerback;
    TabStops tabs = defaultTabStops();

    int cursorRow() const { return m_row; }
    int cursorColumn() const { return m_column; }
    Charset nationalCharset() const { return nationalSet(m_setup.nationalSet); }
    // The national set changed: the default G0 follows it.
    void nationalSetChanged();
    // Prints the screen rows (or one row) to the printer as one job.
    void printScreen();

private:
    struct Saved {
        int row = 0;
        int column = 0;
        uint8_t attrs = 0;
        bool originMode = false;
        bool wrapPending = false;
        std::array<Charset, 4> sets{};
        int gl = 0;
    };

    static void onText(void* user, const uint8_t* bytes, size_t length);
    static void onControl(void* user, uint8_t code);
    static void onEscape(void* user, Intermediates collected, uint8_t final);
    static void onCsi(void* user, const CsiSequence& sequence);
    static void onVt52(void* user, uint8_t command, int row, int column);

    void text(const uint8_t* bytes, size_t length);
    void control(uint8_t code);
    void escape(Intermediates collected, uint8_t final);
    void designate(Intermediates collected, uint8_t final);
    void csi(const CsiSequence& sequence);
    // The private sequences the terminal knows; the others are ignored.
    static bool knownPrivate(const CsiSequence& sequence);
    void csiWithIntermediates(const CsiSequence& sequence);
    void vt52(uint8_t command, int row, int column);
    void privateMode(int mode, bool on);
    void ansiMode(int mode, bool on);
    void sgr(const CsiSequence& sequence);
    void deviceStatus(const CsiSequence& sequence);
    void mediaCopy(const CsiSequence& sequence);

    int rowWidth(int row) const;
    void moveTo(int row, int column);
    void lineFeed();
    void reverseIndex();
    void carriageReturn() {
        m_column = 0;
        m_wrapPending = false;
    }
    void completeLine();
    std::string rowText(int row) const;
    void reply(const std::string& body, uint8_t c1);
    void setColumns(int columns);
    void resetCharsets();
    void resetCursorState();
    void applySetup();
    void setParserMode();
    void homeCursor();

    Screen& m_screen;
    StateOutput m_output;
    void* m_user;
    Parser* m_parser = nullptr;
    Emulation m_emulation = Emulation::Vt100;
    bool m_vt52 = false;
    Setup m_setup;

    int m_row = 0;
    int m_column = 0;
    bool m_wrapPending = false;
    int m_top = 0;
    int m_bottom = 0;
    uint8_t m_attrs = 0;
    std::array<Charset, 4> m_sets{};
    int m_gl = 0;
    int m_singleShift = 0;
    bool m_plainGL = true;  // GL shows ASCII and no single shift waits
    Saved m_saved;
};

}  // namespace vt
