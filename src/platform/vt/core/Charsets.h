#pragma once
// The character sets a host can designate: ASCII, the national replacement
// sets, DEC special graphics and DEC supplemental; and how cells read out.

#include <cstdint>

#include "platform/vt/core/Cell.h"

namespace vt {

enum class Charset : uint8_t {
    Ascii,
    British,
    Dutch,
    Finnish,
    French,
    FrenchCanadian,
    German,
    Italian,
    NorwegianDanish,
    Portuguese,
    Spanish,
    Swedish,
    Swiss,
    DecGraphics,
    DecSupplemental,
};

// The national sets in the order of the character-set property (0 ASCII ... 12 Swiss).
inline constexpr int kNationalSetCount = 13;
Charset nationalSet(int index);

// Whose designators a terminal reads: each DEC terminal knows its own.
enum class Designators : uint8_t { Vt100, Vt220, Vt320 };

// The set a designator names on that terminal: the final byte, after a
// second intermediate such as '%' (0 for none); false for one it does not know.
bool charsetFromDesignator(Designators terminal, uint8_t intermediate, uint8_t final, Charset& out);

// The cell a GL byte (0x20-0x7E) shows in a set: a cp1252 byte, or a
// graphics position.
Cell mapGL(Charset set, uint8_t byte, uint8_t attrs);

// What a typed cp1252 character sends in a national set: the ASCII code its
// replacement stands on, or the character itself.
uint8_t typedByte(Charset set, uint8_t cp1252);

// The character a cell shows, as a code point.
char32_t cellCodePoint(const Cell& cell);
// The cp1252 byte a cell reads out as in the screen text (graphics as the
// nearest plain character).
uint8_t cellTextByte(const Cell& cell);

}  // namespace vt
