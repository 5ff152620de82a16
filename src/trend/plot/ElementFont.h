#pragma once
// The chart elements' fonts as Qt draws them: a logical font of the settings
// file (LFHeight in pixels of a 96-dpi screen; 0 for the default size) as a
// QFont of that pixel size, and its printer copy, whose LFHeight counts in
// points.

#include <QFont>

#include "trend/model/ChartFonts.h"

namespace plotfont {

QFont ToQFont(const ChartElementFont& font);
// For the chart's paint into a printer, which lays out in 96-dpi pixels and
// scales them to the printer's dots: |LFHeight| x dpiY / 72 dots.
QFont PrinterCopy(const QFont& screen);
// The logical font of a Qt font (the program's default font), in the colour given.
ChartElementFont FromQFont(const QFont& font, uint32_t textColor);

}  // namespace plotfont
