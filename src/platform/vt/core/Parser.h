#pragma once
// Splits the host's byte stream into printable runs, control functions,
// escape and control sequences. It keeps its state across calls, so a
// sequence may arrive one byte at a time. Strings (DCS, OSC, PM, APC, SOS)
// are read and dropped. What it finds goes to a plain callback struct.

#include <cstddef>
#include <cstdint>

namespace vt {

// The intermediate bytes (0x20-0x2F) of a sequence: the first in the low
// byte, the second in the high byte, 0 for none. More than two make
// kTooManyIntermediates, which names no sequence the terminal knows.
using Intermediates = uint16_t;
constexpr Intermediates intermediateBytes(char first, char second = 0) {
    return Intermediates(uint8_t(first) | uint8_t(second) << 8);
}
inline constexpr Intermediates kTooManyIntermediates = 0xFFFF;

// A control sequence: CSI [leader] params [intermediates] final.
struct CsiSequence {
    static constexpr int kMaxParams = 16;

    uint8_t leader = 0;  // '<', '=', '>' or '?'; 0 for none
    Intermediates intermediates = 0;
    uint8_t final = 0;
    int count = 0;             // parameters given (an empty list counts none)
    int params[kMaxParams] = {};  // -1: omitted

    // The parameter, or the default when omitted or 0 (as DEC terminals read counts).
    int count1(int index) const {
        const int value = index < count ? params[index] : -1;
        return value <= 0 ? 1 : value;
    }
    // The parameter, or the default when omitted.
    int value(int index, int fallback) const {
        const int value = index < count ? params[index] : -1;
        return value < 0 ? fallback : value;
    }
};

struct ParserCallbacks {
    // Printable bytes in the ground state.
    void (*text)(void* user, const uint8_t* bytes, size_t length);
    // A C0 control, or a C1 control (0x80-0x9F) where C1 controls are recognised.
    void (*control)(void* user, uint8_t code);
    // ESC [intermediates] final.
    void (*escape)(void* user, Intermediates intermediates, uint8_t final);
    void (*csi)(void* user, const CsiSequence& sequence);
    // VT52: ESC command; for ESC Y the row and column (0-based) follow.
    void (*vt52)(void* user, uint8_t command, int row, int column);
};

enum class ParserMode : uint8_t {
    // Every byte but the C0 controls is printable; no escape processing.
    Tty,
    Vt52,
    // 0x80-0x9F are printable.
    Ansi7Bit,
    // 0x80-0x9F are C1 controls.
    Ansi8Bit,
};

class Parser {
public:
    Parser(const ParserCallbacks& callbacks, void* user);

    ParserMode mode() const { return m_mode; }
    // Back to the ground state in the new mode.
    void setMode(ParserMode mode);
    void reset();
    void write(const uint8_t* data, size_t length);

private:
    enum class State : uint8_t {
        Ground,
        Escape,
        EscapeIntermediate,
        CsiParam,
        CsiIntermediate,
        CsiIgnore,
        String,
        StringEscape,
        Vt52Escape,
        Vt52Row,
        Vt52Column,
    };

    void step(uint8_t byte);
    void control(uint8_t byte);
    void c1(uint8_t byte);
    void escape(uint8_t byte);
    void csiParam(uint8_t byte);
    void startCsi();
    void dispatchCsi(uint8_t final);

    ParserCallbacks m_callbacks;
    void* m_user;
    ParserMode m_mode = ParserMode::Ansi7Bit;
    State m_state = State::Ground;
    const bool* m_printable = nullptr;
    Intermediates m_intermediates = 0;
    bool m_paramStarted = false;
    bool m_subParam = false;
    int m_vt52Row = 0;
    CsiSequence m_csi;
};

}  // namespace vt
