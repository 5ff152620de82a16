#pragma once
// The numbers the chart speaks in: type-word bits, galleries, data kinds,
// title, margin and background indices, axis parameters, element indices,
// notification codes and the paint-information the program may ask for.
// Stored files and the chart window use these values as they stand.

#include <cstdint>

namespace chart {

// A point with this value is never drawn; it breaks the line.
inline constexpr double kNoValue = 3.4028234663852886e38;
inline bool hasValue(double value) { return value != kNoValue; }

inline constexpr int kControlId = 1000;
// The chart is never laid out smaller than this, whatever its window.
inline constexpr int kMinimumSize = 300;

// Bits of the type word.
namespace type {
inline constexpr int32_t GalleryMask = 0x0F;
inline constexpr int32_t ThreeD = 0x100;
inline constexpr int32_t Always = 0x10000000;
inline constexpr int32_t Printing = 0x40000000;
}  // namespace type

namespace gallery {
inline constexpr int Lines = 1;    // sampled points, labelled by their point labels
inline constexpr int Counts = 5;   // one bar per point of the first series
inline constexpr int Scatter = 8;  // every point carries its X value
inline constexpr int CountsToo = 13;
inline bool isCountView(int g) { return g == Counts || g == CountsToo; }
}  // namespace gallery

// Bits of the flags word.
namespace flags {
inline constexpr int32_t StepLines = 0x01;
}

// Bits of the grid word.
namespace grid {
inline constexpr int32_t Horizontal = 0x01;  // at the main Y axis' steps
inline constexpr int32_t Vertical = 0x02;    // at the X axis' steps
}  // namespace grid

enum class DataKind : int { Values = 1, XValues = 6 };
// How closeData ends a data transfer.
enum class Close : int { Repaint = 0x1000, NoRepaint = 0x2000 };

enum class Title : int { Left = 0, Right = 1, Top = 2, Bottom = 3 };
enum class Margin : int { Left = 0, Right = 1, Top = 2, Bottom = 3 };
inline constexpr int kTitleCount = 4;
inline constexpr int kMarginCount = 4;

// The first background surrounds the plot; the second fills it, with a colour
// of its own in the 3D view.
enum class Background : int { First = 26, Second2D = 27, Second3D = 28 };

enum class AxisValue : int {
    MainMin = 0,
    MainMax = 1,
    MainStep = 2,
    XMin = 6,
    XMax = 7,
    XStep = 8,
    SecondaryMin = 10,
    SecondaryMax = 11,
    SecondaryStep = 12,
};
inline constexpr int kAxisValueCount = 13;

enum class YAxis : int { Main = 0, Secondary = 1 };

// Elements with a text colour and a font of their own.
enum class Element : int {
    LeftTitle = 0,
    RightTitle = 1,
    TopTitle = 2,
    BottomTitle = 3,
    XAxis = 4,
    YAxis = 5,
    FixedLabels = 6,
    LegendBox = 7,
    Values = 8,
    Points = 9,
};
inline constexpr int kElementCount = 10;

// Notification codes.
namespace notify {
inline constexpr int PointInfo = 0;      // arguments: series, point
inline constexpr int Click = 1;          // at the mouse position
inline constexpr int ColourChanged = 4;  // arguments: a ColourChange, the series
inline constexpr int GalleryChanged = 13;
inline constexpr int XLabelRequest = 15;  // answered with the info text; "" draws none
inline constexpr int AfterPaint = 20;     // the paint context is open for the program's drawing
inline constexpr int MouseDown = 22;
inline constexpr int MouseUp = 23;
inline constexpr int MouseMove = 26;
inline constexpr int OptionsCommand = 0x7401;
inline constexpr int ExportCommand = 0x7405;
inline constexpr int ImportCommand = 0x7406;
// Codes from here on are the chart's own and never reach the program.
inline constexpr int FirstPrivate = 0x74FF;
}  // namespace notify

// What a colour-changed notification says changed.
enum class ColourChange : int { Series = 0, FirstBackground = 5, Second2D = 6, Second3D = 7 };

// The command of the options dialog.
inline constexpr int kOptionsDialog = 0x7401;

}  // namespace chart
