// Regional date pictures into strftime pictures, and times printed by them.

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "fixtures/TempDir.h"
#include "platform/intl/ShortDate.h"
#include "trend/model/DateTimeFormat.h"

namespace {

TEST(DateTimeFormatTest, ConvertsDatePictures) {
    const struct {
        const char* picture;
        const char* converted;
    } cases[] = {
        {"d.M.yy", "%d.%m.%y"},
        {"dd/MM/yyyy", "%d/%m/%Y"},
        {"ddd, dddd, ddddd", "%a, %A, %A"},
        {"MMM MMMM m", "%b %B %m"},
        {"y yyy yyyy", "%y %y %Y"},
        {"dD.Mm.yY", "%d.%m.%y"},  // mixed case is one run
        {"dDd", "%a"},
        {"d 'de' MMMM", "%d de %B"},
        {"d \"of\" MMMM", "%d of %B"},
        {"'d''M'", "dM"},
        {"d 'de MMMM", "%d de MMMM"},  // unclosed: the rest is text
        {"'it''s' d", "its %d"},
        {"100% d", "100%% %d"},
        {"'50%' M", "50%% %m"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDateTimeFormat::ConvertDatePicture(c.picture), c.converted) << c.picture;
}

TEST(DateTimeFormatTest, ReadsTheRegionalPictureCutTo15Characters) {
    fixtures::TempDir windows;
    fixtures::ScopedEnv env("QUILLMAR_WINDOWS_DIR", windows.path());
    intl::setSystemShortDate({});
    CDateTimeFormat format;
    EXPECT_EQ(format.GetDatePicture(), "");
    format.ReadIntlSettings();
    EXPECT_EQ(format.GetDatePicture(), "%d.%m.%y");  // no key, no system picture

    // "dd.MM.yyyy HH:mm" is cut after its fifteenth character, the first m.
    windows.write("Quillmar.ini", "[intl]\nsShortDate=dd.MM.yyyy HH:mm\n");
    format.ReadIntlSettings();
    EXPECT_EQ(format.GetDatePicture(), "%d.%m.%Y HH:%m");
    EXPECT_EQ(CDateTimeFormat::GetTimePicture(), "%X");
}

TEST(DateTimeFormatTest, FormatsInLocalTime) {
    fixtures::ScopedEnv zone("TZ", "UTC");
    tzset();
    const int64_t fifthOfMarch = 1709632800;  // 2024-03-05 10:00:00 UTC
    EXPECT_EQ(CDateTimeFormat::Format(fifthOfMarch, "%d.%m.%y"), "05.03.24");
    EXPECT_EQ(CDateTimeFormat::Format(fifthOfMarch, "%H:%M 100%%"), "10:00 100%");
    EXPECT_EQ(CDateTimeFormat::Format(fifthOfMarch, "\xE9t\xE9 %Y"), "\xE9t\xE9 2024");  // cp1252 text kept
    EXPECT_EQ(CDateTimeFormat::Format(fifthOfMarch, "%Y%"), "2024");
    // Past 2038, which 32-bit seconds cannot hold.
    EXPECT_EQ(CDateTimeFormat::Format(int64_t(4102444800), "%Y-%m-%d"), "2100-01-01");
    {
        fixtures::ScopedEnv berlin("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
        EXPECT_EQ(CDateTimeFormat::Format(fifthOfMarch, "%H:%M"), "11:00");
    }
    tzset();
}

}  // namespace
