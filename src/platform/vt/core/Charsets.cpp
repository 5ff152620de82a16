#include "platform/vt/core/Charsets.h"

#include <array>

#include "platform/codepage/Codepage.h"

namespace vt {

namespace {

// The ASCII positions a national set may replace, and what each set shows
// there (cp1252; 0 keeps the ASCII character).
constexpr std::array<uint8_t, 12> kNationalPositions = {'#', '@', '[', '\\', ']', '^', '_', '`', '{', '|', '}', '~'};

using Replacements = std::array<uint8_t, 12>;
//                                    #     @     [     \     ]     ^     _     `     {     |     }     ~
constexpr Replacements kBritish     = {0xA3, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
constexpr Replacements kDutch       = {0xA3, 0xBE, 0xFF, 0xBD, '|',  0,    0,    0,    0xA8, 0x83, 0xBC, 0xB4};
constexpr Replacements kFinnish     = {0,    0,    0xC4, 0xD6, 0xC5, 0xDC, 0,    0xE9, 0xE4, 0xF6, 0xE5, 0xFC};
constexpr Replacements kFrench      = {0xA3, 0xE0, 0xB0, 0xE7, 0xA7, 0,    0,    0,    0xE9, 0xF9, 0xE8, 0xA8};
constexpr Replacements kFrenchCa    = {0,    0xE0, 0xE2, 0xE7, 0xEA, 0xEE, 0,    0xF4, 0xE9, 0xF9, 0xE8, 0xFB};
constexpr Replacements kGerman      = {0,    0xA7, 0xC4, 0xD6, 0xDC, 0,    0,    0,    0xE4, 0xF6, 0xFC, 0xDF};
constexpr Replacements kItalian     = {0xA3, 0xA7, 0xB0, 0xE7, 0xE9, 0,    0,    0xF9, 0xE0, 0xF2, 0xE8, 0xEC};
constexpr Replacements kNorwegian   = {0,    0xC4, 0xC6, 0xD8, 0xC5, 0xDC, 0,    0xE4, 0xE6, 0xF8, 0xE5, 0xFC};
constexpr Replacements kPortuguese  = {0,    0,    0xC3, 0xC7, 0xD5, 0,    0,    0,    0xE3, 0xE7, 0xF5, 0};
constexpr Replacements kSpanish     = {0xA3, 0xA7, 0xA1, 0xD1, 0xBF, 0,    0,    0,    0xB0, 0xF1, 0xE7, 0};
constexpr Replacements kSwedish     = {0,    0xC9, 0xC4, 0xD6, 0xC5, 0xDC, 0,    0xE9, 0xE4, 0xF6, 0xE5, 0xFC};
constexpr Replacements kSwiss       = {0xF9, 0xE0, 0xE9, 0xE7, 0xEA, 0xEE, 0xE8, 0xF4, 0xE4, 0xF6, 0xFC, 0xFB};

const Replacements* replacementsOf(Charset set) {
    switch (set) {
    case Charset::British: return &kBritish;
    case Charset::Dutch: return &kDutch;
    case Charset::Finnish: return &kFinnish;
    case Charset::French: return &kFrench;
    case Charset::FrenchCanadian: return &kFrenchCa;
    case Charset::German: return &kGerman;
    case Charset::Italian: return &kItalian;
    case Charset::NorwegianDanish: return &kNorwegian;
    case Charset::Portuguese: return &kPortuguese;
    case Charset::Spanish: return &kSpanish;
    case Charset::Swedish: return &kSwedish;
    case Charset::Swiss: return &kSwiss;
    default: return nullptr;
    }
}

int positionIndex(uint8_t byte) {
    for (size_t i = 0; i < kNationalPositions.size(); ++i)
        if (kNationalPositions[i] == byte)
            return int(i);
    return -1;
}

// DEC special graphics, 0x5F to 0x7E.
constexpr char32_t kGraphics[32] = {
    0x00A0, 0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0,  // _ ` a b c d e f
    0x00B1, 0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C,  // g h i j k l m n
    0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534,  // o p q r s t u v
    0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7,  // w x y z { | } ~
};
// The same positions as plain text.
constexpr uint8_t kGraphicsText[32] = {
    ' ', '*', '#', 'h', 'f', 'c', 'l', 0xB0,  // _ ` a b c d e f
    0xB1, 'n', 'v', '+', '+', '+', '+', '+',  // g h i j k l m n
    '-', '-', '-', '-', '_', '+', '+', '+',   // o p q r s t u v
    '+', '|', '<', '>', 'p', '#', 0xA3, 0xB7, // w x y z { | } ~
};

}  // namespace

Charset nationalSet(int index) {
    static constexpr Charset kSets[kNationalSetCount] = {
        Charset::Ascii,  Charset::British, Charset::Dutch,           Charset::Finnish,    Charset::French,
        Charset::FrenchCanadian, Charset::German, Charset::Italian, Charset::NorwegianDanish, Charset::Portuguese,
        Charset::Spanish, Charset::Swedish, Charset::Swiss,
    };
    return index >= 0 && index < kNationalSetCount ? kSets[index] : Charset::Ascii;
}

bool charsetFromDesignator(Designators terminal, uint8_t intermediate, uint8_t final, Charset& out) {
    if (intermediate == '%') {
        if (terminal != Designators::Vt320)
            return false;
        switch (final) {
        case '5': out = Charset::DecSupplemental; return true;
        case '6': out = Charset::Portuguese; return true;
        default: return false;
        }
    }
    if (intermediate != 0)
        return false;
    switch (final) {
    // '1' and '2': the VT100's alternate character ROM, which the terminal
    // has not; it shows the standard characters and the special graphics.
    // The later terminals do not know them.
    case '1':
    case '2':
        if (terminal != Designators::Vt100)
            return false;
        out = final == '1' ? Charset::Ascii : Charset::DecGraphics;
        return true;
    case 'B': out = Charset::Ascii; return true;
    case 'A': out = Charset::British; return true;
    case '4': out = Charset::Dutch; return true;
    case 'C': case '5': out = Charset::Finnish; return true;
    case 'R': out = Charset::French; return true;
    case 'Q': out = Charset::FrenchCanadian; return true;
    case 'K': out = Charset::German; return true;
    case 'Y': out = Charset::Italian; return true;
    case 'E': case '6': out = Charset::NorwegianDanish; return true;
    case 'Z': out = Charset::Spanish; return true;
    case 'H': case '7': out = Charset::Swedish; return true;
    case '=': out = Charset::Swiss; return true;
    case '0': out = Charset::DecGraphics; return true;
    // The VT320's user-preferred supplemental set, DEC supplemental here.
    case '<': out = Charset::DecSupplemental; return true;
    default: return false;
    }
}

Cell mapGL(Charset set, uint8_t byte, uint8_t attrs) {
    switch (set) {
    case Charset::Ascii: return {byte, attrs};
    case Charset::DecGraphics:
        if (byte >= 0x5F && byte <= 0x7E)
            return {byte, uint8_t(attrs | AttrGraphics)};
        return {byte, attrs};
    case Charset::DecSupplemental:
        // Close to ISO Latin-1 in the upper half, which cp1252 shares there.
        return {byte == ' ' ? byte : uint8_t(byte | 0x80), attrs};
    default: {
        const int index = positionIndex(byte);
        const Replacements* table = replacementsOf(set);
        if (index >= 0 && table && (*table)[size_t(index)] != 0)
            return {(*table)[size_t(index)], attrs};
        return {byte, attrs};
    }
    }
}

uint8_t typedByte(Charset set, uint8_t cp1252) {
    const Replacements* table = replacementsOf(set);
    if (!table)
        return cp1252;
    for (size_t i = 0; i < table->size(); ++i)
        if ((*table)[i] == cp1252 && kNationalPositions[i] != cp1252)
            return kNationalPositions[i];
    return cp1252;
}

char32_t cellCodePoint(const Cell& cell) {
    if ((cell.attrs & AttrGraphics) && cell.ch >= 0x5F && cell.ch <= 0x7E)
        return kGraphics[cell.ch - 0x5F];
    return codepage::toUnicode(cell.ch);
}

uint8_t cellTextByte(const Cell& cell) {
    if ((cell.attrs & AttrGraphics) && cell.ch >= 0x5F && cell.ch <= 0x7E)
        return kGraphicsText[cell.ch - 0x5F];
    return cell.ch;
}

}  // namespace vt
