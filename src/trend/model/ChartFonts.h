#pragma once
// The fonts and text colours of the chart's elements, read (never written)
// from sections of the settings file, one per element: the fields of a
// logical font by their key names, and "TextColor".

#include <cstdint>
#include <optional>
#include <string>

namespace ini {
class AppProfile;
}

// The element-font ids; 7 and 9 have no section and keep the defaults.
enum class ChartElement : int {
    BottomTitle = 0,
    TopTitle = 1,
    LeftTitle = 2,
    RightTitle = 3,
    XAxis = 4,  // also the program's own time labels
    YAxis = 5,
    PointNames = 6,
    Values = 8,
    Scrollbar = 10,
    Legend = 11,
};

inline constexpr ChartElement kChartElements[] = {
    ChartElement::BottomTitle, ChartElement::TopTitle, ChartElement::LeftTitle, ChartElement::RightTitle,
    ChartElement::XAxis,       ChartElement::YAxis,    ChartElement::PointNames, ChartElement::Values,
    ChartElement::Scrollbar,   ChartElement::Legend,
};

// A logical font as the settings file describes it, with the defaults of a
// section without keys.
struct ChartElementFont {
    static constexpr size_t kFaceLimit = 31;

    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 2;
    std::string faceName = "Arial";
    uint32_t textColor = 0;  // 0x00BBGGRR

    bool operator==(const ChartElementFont&) const = default;
};

// The section of an element id; none for an id without one.
std::optional<std::string> ChartElementSection(int elementId);

// The defaults, overridden by the keys of the element's section.
ChartElementFont LoadChartElementFont(const ini::AppProfile& profile, int elementId);
