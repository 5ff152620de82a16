/*
 * Stores margins in twips as a 16-byte profile value and translates them for a dialog that works
 * in hundredths of a millimetre. The dialog values are coarser than twips, so a round trip can
 * shift a margin. marginsFromDialog therefore compares the dialog values before and after, and
 * converts just those that changed.
 */
#include "platform/print/PageMargins.h"

#include <vector>

#include "platform/ini/AppProfile.h"
#include "platform/os/LittleEndian.h"

namespace print {

namespace {

constexpr std::string_view kKey = "PageMargins";

// Rounds a / b to the nearest integer, halves away from zero.
int64_t roundingDivision(int64_t a, int64_t b) {
    int64_t half = b / 2;
    return a >= 0 ? (a + half) / b : -((-a + half) / b);
}

void putInt32(std::vector<uint8_t>& out, int32_t value) {
    // Grow first, then take the address, as resizing may move the storage.
    out.resize(out.size() + 4);
    os::writeLE32(&out[out.size() - 4], static_cast<uint32_t>(value));
}

int32_t getInt32(const std::vector<uint8_t>& in, size_t offset) { return static_cast<int32_t>(os::readLE32(&in[offset])); }

// Converting an untouched margin back could alter it: 1133 twips show as 2000, which converts to
// 1134.
int32_t keepOrConvert(int32_t twips, int32_t dialogBefore, int32_t dialogAfter) {
    return dialogBefore == dialogAfter ? twips : dialogUnitsToTwips(dialogAfter);
}

}  // namespace

PageMargins loadPageMargins(const ini::AppProfile& profile, std::string_view section) {
    std::vector<uint8_t> bytes = profile.GetProfileBinary(section, kKey, {}, 16);
    // getInt32 does not check bounds, so any other length must stop here.
    if (bytes.size() != 16)
        return PageMargins{};
    return {getInt32(bytes, 0), getInt32(bytes, 4), getInt32(bytes, 8), getInt32(bytes, 12)};
}

bool savePageMargins(ini::AppProfile& profile, std::string_view section, const PageMargins& margins) {
    std::vector<uint8_t> bytes;
    // This order is the stored layout; loadPageMargins reads the same order at offsets 0, 4, 8 and
    // 12.
    for (int32_t value : {margins.left, margins.top, margins.right, margins.bottom})
        putInt32(bytes, value);
    return profile.WriteProfileBinary(section, kKey, bytes);
}

int32_t twipsToDialogUnits(int32_t twips) {
    // The product needs 64 bits: above about 845,000 twips it passes the int32 range. For 1417
    // twips, 3599180 / 1440 rounds to 2499, and the next step makes it 2500.
    int64_t hundredths = roundingDivision(int64_t(twips) * 2540, 1440);
    return int32_t(roundingDivision(hundredths, 10) * 10);
}

int32_t dialogUnitsToTwips(int32_t hundredthsMm) {
    return int32_t(roundingDivision(int64_t(hundredthsMm) * 1440, 2540));
}

PageMargins toDialogUnits(const PageMargins& twips) {
    return {twipsToDialogUnits(twips.left), twipsToDialogUnits(twips.top), twipsToDialogUnits(twips.right),
            twipsToDialogUnits(twips.bottom)};
}

PageMargins marginsFromDialog(const PageMargins& before, const PageMargins& dialogBefore,
                              const PageMargins& dialogAfter) {
    return {keepOrConvert(before.left, dialogBefore.left, dialogAfter.left),
            keepOrConvert(before.top, dialogBefore.top, dialogAfter.top),
            keepOrConvert(before.right, dialogBefore.right, dialogAfter.right),
            keepOrConvert(before.bottom, dialogBefore.bottom, dialogAfter.bottom)};
}

}  // namespace print
