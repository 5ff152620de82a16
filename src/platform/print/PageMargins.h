#pragma once
// Page margins of the text views in twips (1/1440 inch), kept per view class
// in the profile (key "PageMargins": 16 bytes, left, top, right and bottom as
// little-endian int32), and their conversion to and from the page setup
// dialog's hundredths of a millimetre.

#include <cstdint>
#include <string_view>

namespace ini {
class AppProfile;
}

namespace print {

struct PageMargins {
    int32_t left = 1417;
    int32_t top = 1133;
    int32_t right = 1133;
    int32_t bottom = 1417;
    bool operator==(const PageMargins&) const = default;
};

// The defaults when the value is missing or not 16 bytes long.
PageMargins loadPageMargins(const ini::AppProfile& profile, std::string_view section);
bool savePageMargins(ini::AppProfile& profile, std::string_view section, const PageMargins& margins);

// twips -> 1/100 mm by rounding division, then to the nearest multiple of 10
// (a remainder of 5 or more away from zero): 1417 -> 2500, 1133 -> 2000.
int32_t twipsToDialogUnits(int32_t twips);
// 1/100 mm -> twips by rounding division.
int32_t dialogUnitsToTwips(int32_t hundredthsMm);
// The margins after the dialog: a margin whose dialog value did not change
// keeps its twips; the others convert back.
PageMargins marginsFromDialog(const PageMargins& before, const PageMargins& dialogBefore,
                              const PageMargins& dialogAfter);
PageMargins toDialogUnits(const PageMargins& twips);

}  // namespace print
