#pragma once
// Colours below the GUI are 0x00BBGGRR (red in the low byte); Qt's come in
// as QColor only where something is painted.

#include <QColor>
#include <cstdint>

namespace ui {

inline QColor fromColorRef(uint32_t colour) {
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

inline uint32_t toColorRef(const QColor& colour) {
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

}  // namespace ui
