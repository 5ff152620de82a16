// The number at the start of a reply line, in every locale.

#include <gtest/gtest.h>

#include <optional>

#include "fixtures/locale/ScopedLocale.h"
#include "trend/model/ValueReply.h"

namespace {

const struct {
    const char* reply;
    std::optional<double> value;
} kReplies[] = {
    {"12.5", 12.5},
    {"  -1.5e3 bar", -1500},
    {"+3", 3},
    {"5.", 5},
    {".25", 0.25},
    {"1e", 1},
    {"1e+2", 100},
    {"2E-1x", 0.2},
    {"12,5", 12},
    {"0x1A", 0},
    {"007", 7},
    {"?", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"-", std::nullopt},
    {".", std::nullopt},
    {"-.e5", std::nullopt},
    {"nan", std::nullopt},
    {"inf", std::nullopt},
    {"-infinity", std::nullopt},
    {"1e999", std::nullopt},
    {"-1E+400", std::nullopt},
    {"1000E306", std::nullopt},
    {"1E-400", 0.0},
    {"-1e-400", 0.0},
    {"0.0001e-321", 0.0},
    {"2e-324", 0.0},
    {"4.9e-324 mbar", 4.9e-324},
    {"1E-310", 1e-310},
    {"1000e-400", 0.0},
    {"100000000000000000000e-340", 1e-320},
    {"1e-99999999999999999999", 0.0},
    {"VALUE 12", std::nullopt},
};

void expectTable() {
    for (const auto& c : kReplies)
        EXPECT_EQ(ScanReplyValue(c.reply), c.value) << '"' << c.reply << '"';
}

TEST(ValueReplyTest, ReadsTheNumberAtTheStart) { expectTable(); }

TEST(ValueReplyTest, TheSameUnderAGermanDecimalComma) {
    fixtures::ScopedNumericLocale german(fixtures::kGermanLocale);
    if (!german.active())
        GTEST_SKIP() << "no German locale to test under";
    expectTable();
}

}  // namespace
