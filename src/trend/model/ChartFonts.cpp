/*
 * Maps a chart element to its settings section and builds its font from there, starting from the
 * default font and replacing it field by field. An element without a section gets the defaults
 * untouched.
 */
#include "trend/model/ChartFonts.h"

#include <type_traits>

#include "platform/ini/AppProfile.h"

std::optional<std::string> ChartElementSection(int elementId) {
    // The enum has a fixed underlying type, so casting any int is valid; 7, 9 or an unknown id
    // matches no case and reaches the nullopt below.
    switch (static_cast<ChartElement>(elementId)) {
    case ChartElement::BottomTitle: return "BottomTitle";
    case ChartElement::TopTitle: return "TopTitle";
    case ChartElement::LeftTitle: return "LeftTitle";
    case ChartElement::RightTitle: return "RightTitle";
    case ChartElement::XAxis: return "XAxis";
    case ChartElement::YAxis: return "YAxis";
    case ChartElement::PointNames: return "PointNames";
    case ChartElement::Values: return "Values";
    case ChartElement::Scrollbar: return "Scrollbar";
    case ChartElement::Legend: return "Legend";
    }
    return std::nullopt;
}

ChartElementFont LoadChartElementFont(const ini::AppProfile& profile, int elementId) {
    ChartElementFont font;
    const std::optional<std::string> section = ChartElementSection(elementId);
    if (!section)
        return font;
    // Passes the field's present value, still the default, as the fallback. A stored 300 becomes
    // 44 in a byte-wide field.
    const auto number = [&](const char* key, auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        // The byte-wide fields keep the low byte of the number.
        field = static_cast<Field>(profile.GetProfileInt(*section, key, static_cast<int32_t>(field)));
    };
    number("LFHeight", font.height);
    number("LFWidth", font.width);
    number("LFEscapement", font.escapement);
    number("LFOrientation", font.orientation);
    number("LFWeight", font.weight);
    number("LFItalic", font.italic);
    number("LFUnderline", font.underline);
    number("LFStrikeOut", font.strikeOut);
    number("LFCharSet", font.charSet);
    number("LFOutPrecision", font.outPrecision);
    number("LFClipPrecision", font.clipPrecision);
    number("LFQuality", font.quality);
    number("LFPitchAndFamily", font.pitchAndFamily);
    // 31 characters leave room for the terminating zero in the 32-character face name of a Windows
    // LOGFONT.
    font.faceName =
        profile.GetProfileString(*section, "LFFaceName", font.faceName).substr(0, ChartElementFont::kFaceLimit);
    number("TextColor", font.textColor);
    return font;
}
