#pragma once
// One character cell of the terminal screen and the size of a screen line.

#include <cstdint>

namespace vt {

// Rendition bits of a cell.
enum CellAttr : uint8_t {
    AttrBold = 0x01,
    AttrUnderline = 0x02,
    AttrBlink = 0x04,
    AttrReverse = 0x08,
    AttrInvisible = 0x10,
    // Not erased by the selective erase sequences.
    AttrProtected = 0x20,
    // The character is a position of the DEC special graphics set (0x5F-0x7E).
    AttrGraphics = 0x40,
};

// A cp1252 byte with its rendition; a graphics cell keeps the byte the host sent.
struct Cell {
    uint8_t ch = ' ';
    uint8_t attrs = 0;

    bool operator==(const Cell&) const = default;
};

enum class LineSize : uint8_t { Single, DoubleWidth, DoubleTop, DoubleBottom };

}  // namespace vt
