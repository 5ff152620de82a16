/*
 * Checks how page margins pass between twips, the dialog's hundredths of a millimetre and the
 * profile. Values are rounded on the way to the dialog, so a round trip can shift them;
 * marginsFromDialog therefore converts back only what the user changed.
 */
#include <gtest/gtest.h>

#include "fixtures/TempDir.h"
#include "platform/ini/AppProfile.h"
#include "platform/print/PageMargins.h"

namespace {

using print::PageMargins;

TEST(PageMargins, TwipsShowInTheDialogRoundedToTenthsOfAMillimetre) {
    struct Case {
        // An inch is 1440 twips or 2540 dialog units. 1417 twips are 2499.4 units and show as
        // 2500, while 1 twip is 1.8 units and shows as 0.
        int32_t twips;
        int32_t dialog;
    } cases[] = {{1417, 2500}, {1133, 2000}, {0, 0}, {1440, 2540}, {567, 1000}, {-1133, -2000}, {1, 0}, {3, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(print::twipsToDialogUnits(c.twips), c.dialog) << c.twips;
}

TEST(PageMargins, DialogValuesConvertBackByRoundingDivision) {
    struct Case {
        int32_t dialog;
        int32_t twips;
    } cases[] = {{2000, 1134}, {2500, 1417}, {0, 0}, {2540, 1440}, {-2000, -1134}, {1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(print::dialogUnitsToTwips(c.dialog), c.twips) << c.dialog;
}

TEST(PageMargins, AnUntouchedMarginKeepsItsTwips) {
    // 1133 twips show as 2000, which alone would come back as 1134.
    PageMargins before{1417, 1133, 1133, 1417};
    PageMargins dialog = print::toDialogUnits(before);
    EXPECT_EQ(print::marginsFromDialog(before, dialog, dialog), before);
    PageMargins changed = dialog;
    changed.top = 1500;
    EXPECT_EQ(print::marginsFromDialog(before, dialog, changed), (PageMargins{1417, 850, 1133, 1417}));
}

TEST(PageMargins, TheProfileHoldsSixteenBytesOrTheDefaultsApply) {
    fixtures::TempDir dir;
    ini::AppProfile profile(dir.file("Quillmar.ini"));
    EXPECT_EQ(print::loadPageMargins(profile, "TextEditor"), PageMargins{});
    ASSERT_TRUE(print::savePageMargins(profile, "TextEditor", {100, -2, 70000, 0}));
    // Four 32-bit numbers, low byte first: 70000 is 0x11170 and is written as 70110100.
    EXPECT_EQ(profile.GetProfileString("TextEditor", "PageMargins", ""), "64000000FEFFFFFF7011010000000000");
    EXPECT_EQ(print::loadPageMargins(profile, "TextEditor"), (PageMargins{100, -2, 70000, 0}));
    EXPECT_EQ(print::loadPageMargins(profile, "TamrelEditor"), PageMargins{});
    // Two bytes instead of sixteen, so the whole entry is ignored.
    profile.WriteProfileString("LogView", "PageMargins", "0100");
    EXPECT_EQ(print::loadPageMargins(profile, "LogView"), PageMargins{});
}

}  // namespace
