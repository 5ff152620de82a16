// Where the short-date picture comes from: the settings file's [intl] key
// first, then the system locale's picture, then "d.M.yy".

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fixtures/TempDir.h"
#include "platform/intl/ShortDate.h"

namespace {

// The rows show which source wins: dd/MM/yyyy in the file beats the system's M/d/yy, a file with
// only sLongDate falls through to M/d/yy, and an empty system picture counts as none and gives
// d.M.yy. The last row has the section name matched without case and the blanks around key and
// value dropped.
TEST(ShortDateTest, SettingsFileThenSystemThenDefault) {
    using Source = std::optional<std::string>;
    const struct {
        const char* settings;  // Quillmar.ini, or null for none
        bool hasSource;
        Source system;
        std::string picture;
    } cases[] = {
        {"[intl]\r\nsShortDate=dd/MM/yyyy\r\n", true, "M/d/yy", "dd/MM/yyyy"},
        {"[intl]\r\nsLongDate=dddd\r\n", true, "M/d/yy", "M/d/yy"},
        {nullptr, true, "dd.MM.yy", "dd.MM.yy"},
        {nullptr, true, std::nullopt, "d.M.yy"},
        {nullptr, true, "", "d.M.yy"},
        {nullptr, false, std::nullopt, "d.M.yy"},
        {"[INTL]\r\n sShortDate = 'le' d MMM \r\n", false, std::nullopt, "'le' d MMM"},
    };
    for (const auto& c : cases) {
        // A new folder for each row, so a settings file written for one row is not found by the
        // next.
        fixtures::TempDir windows;
        fixtures::ScopedEnv env("QUILLMAR_WINDOWS_DIR", windows.path());
        if (c.settings)
            windows.write("Quillmar.ini", c.settings);
        if (c.hasSource)
            intl::setSystemShortDate([&] { return c.system; });
        else
            intl::setSystemShortDate({});
        EXPECT_EQ(intl::shortDatePicture(), c.picture) << (c.settings ? c.settings : "no settings file");
    }
    // The installed lambda refers to the local table, so no source may stay behind when the test
    // returns.
    intl::setSystemShortDate({});
}

}  // namespace
