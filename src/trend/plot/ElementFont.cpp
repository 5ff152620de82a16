/*
 * Converts between the settings file's logical fonts and QFont, going through pixel sizes at 96
 * dpi in both directions, and makes the enlarged copies used when the chart prints.
 */
#include "trend/plot/ElementFont.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/Text.h"

namespace plotfont {

namespace {

constexpr int kDefaultPixels = 12;
constexpr double kLayoutDpi = 96.0;
constexpr double kPointsPerInch = 72.0;

}  // namespace

QFont ToQFont(const ChartElementFont& font) {
    QFont out(ui::toQString(font.faceName));
    // The sign of the height is dropped, so -16 and 16 both give 16 pixels; 0 gives 12.
    out.setPixelSize(font.height == 0 ? kDefaultPixels : std::abs(font.height));
    // Weight 0 counts as normal, 400; the clamp keeps file values inside QFont's range of 1 to
    // 1000.
    out.setWeight(QFont::Weight(std::clamp<int32_t>(font.weight == 0 ? 400 : font.weight, 1, 1000)));
    out.setItalic(font.italic != 0);
    out.setUnderline(font.underline != 0);
    out.setStrikeOut(font.strikeOut != 0);
    // The pitch's low bits: 1 fixed, 2 variable.
    if ((font.pitchAndFamily & 0x03) == 1)
        out.setStyleHint(QFont::TypeWriter);
    return out;
}

QFont PrinterCopy(const QFont& screen) {
    QFont out = screen;
    const int pixels = screen.pixelSize() > 0 ? screen.pixelSize() : kDefaultPixels;
    // 12 pixels become 12 * 96 / 72 = 16.
    out.setPixelSize(std::max(1, int(pixels * kLayoutDpi / kPointsPerInch + 0.5)));
    return out;
}

ChartElementFont FromQFont(const QFont& font, uint32_t textColor) {
    ChartElementFont out;
    // pixelSize() is -1 for a font set in points, so 9 points are converted to 12 pixels.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() * kLayoutDpi / kPointsPerInch + 0.5);
    out.height = -std::max(1, pixels);
    out.weight = font.weight();
    out.italic = font.italic() ? 1 : 0;
    out.underline = font.underline() ? 1 : 0;
    out.strikeOut = font.strikeOut() ? 1 : 0;
    out.pitchAndFamily = font.fixedPitch() ? 1 : 2;
    out.faceName = ui::fromQString(font.family()).value_or(out.faceName).substr(0, ChartElementFont::kFaceLimit);
    out.textColor = textColor;
    return out;
}

}  // namespace plotfont
