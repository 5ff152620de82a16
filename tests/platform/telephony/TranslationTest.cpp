/*
 * Checks how a telephone number becomes what the modem dials, without any modem. The first half
 * passes addresses and locations to translateAddress, which compares the country and area of the
 * number with those of the location, adds the prefixes needed, or returns nothing when the address
 * cannot be used. The second half tests reduceToDialCharacters, which never refuses but drops what
 * is not a dial character.
 */
#include <gtest/gtest.h>

#include "platform/telephony/AddressTranslation.h"
#include "platform/telephony/DialString.h"

namespace {

// Area 30 of country 49, with 0 in front of other areas and 00 in front of other countries. There
// is no outside line, so local numbers come out bare.
tel::Location office() {
    tel::Location here;
    here.countryId = 49;
    here.areaCode = "30";
    here.longDistance = "0";
    here.international = "00";
    return here;
}

struct TranslationCase {
    const char* name;
    const char* address;
    tel::Location here;
    // Asks for the location's cancel code in front of the number. Without this flag the code is
    // left out even when the location has one.
    bool cancelCallWaiting;
    const char* dialable;  // null: cannot be translated
};

void PrintTo(const TranslationCase& c, std::ostream* os) { *os << c.name; }

class Translation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(Translation, DialsWhatTheLocationNeeds) {
    const TranslationCase& c = GetParam();
    const std::optional<tel::TranslatedAddress> translated = tel::translateAddress(c.address, c.here, c.cancelCallWaiting);
    if (!c.dialable) {
        // The message is evaluated only when the check fails, and then there is a value to read.
        EXPECT_FALSE(translated) << translated->dialable;
        return;
    }
    ASSERT_TRUE(translated);
    EXPECT_EQ(translated->dialable, c.dialable);
}

tel::Location withOutsideLine(std::string prefix, std::string cancelCallWaiting = "") {
    tel::Location here = office();
    here.outsideLine = std::move(prefix);
    here.cancelCallWaiting = std::move(cancelCallWaiting);
    return here;
}

// The long-distance prefix equals the country code here. +1 (416) 5550123 therefore gives 1, 416
// and 5550123, whereas a call taken as international would begin with 011.
tel::Location inTheStates() {
    tel::Location here;
    here.countryId = 1;
    here.areaCode = "212";
    here.longDistance = "1";
    here.international = "011";
    return here;
}

// The parts are put together in a fixed order: cancel code, outside line, long-distance or
// international prefix, area, number. So "*70,", 9, 0, 89 and 1 make *70,90891. An address without
// a leading plus gets the outside line but no other prefix: 030 / 12-34 becomes 9 and 0301234.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Translation,
    ::testing::Values(
        TranslationCase{"SameArea", "+49 (30) 123456", office(), false, "123456"},
        TranslationCase{"SameCountry", "+49 (89) 123456", office(), false, "089123456"},
        TranslationCase{"SameCountryWithoutArea", "+49 123456", office(), false, "123456"},
        TranslationCase{"International", "+44 (20) 7946-0000", office(), false, "00442079460000"},
        // Canada shares the code 1 with the United States: a domestic call there.
        TranslationCase{"SharedCountryCode", "+1 (416) 5550123", inTheStates(), false, "14165550123"},
        TranslationCase{"OutsideLine", "+49 (30) 123456", withOutsideLine("0,"), false, "0,123456"},
        TranslationCase{"CancelCallWaitingInFront", "+49 (89) 1", withOutsideLine("9", "*70,"), true, "*70,90891"},
        TranslationCase{"CancelCallWaitingOnlyWhenAsked", "+49 (89) 1", withOutsideLine("9", "*70,"), false, "90891"},
        TranslationCase{"NotCanonicalIsDialledAsWritten", "030 / 12-34", withOutsideLine("9"), false, "90301234"},
        TranslationCase{"Empty", "", office(), false, nullptr},
        TranslationCase{"OnlyBlanks", "   ", office(), false, nullptr},
        TranslationCase{"NoCountryCode", "+ (30) 123456", office(), false, nullptr},
        TranslationCase{"NoNumber", "+49 (30) ", office(), false, nullptr},
        TranslationCase{"OpenParenthesis", "+49 (30 123456", office(), false, nullptr},
        TranslationCase{"SemicolonIsRefused", "+49 (30) 1234;ATH", office(), false, nullptr},
        TranslationCase{"LettersAreRefused", "0800 FLOWERS", office(), false, nullptr}),
    [](const ::testing::TestParamInfo<TranslationCase>& param) { return std::string(param.param.name); });

// Small letters are turned into capitals when they are dial characters, as w, t and p are. Others
// vanish without an error, so ATDT555 leaves both T's and the digits. Text with nothing to dial
// gives an empty string, which the caller has to handle.
TEST(DialString, OnlyDialCharactersReachTheModem) {
    struct Case {
        const char* text;
        const char* dial;
    } cases[] = {
        {"0 30/123-456", "030123456"},
        {"*70,w9@1#!", "*70,W9@1#!"},
        {"tp123", "TP123"},
        // ';', a line end or '+' would end the dial command or start another.
        {"123;ATH0", "123T0"},
        {"12\r\nAT&F\r34", "12T34"},
        {"+++ATH", "T"},
        {"ATDT555", "TT555"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tel::reduceToDialCharacters(c.text), c.dial) << c.text;
}

}  // namespace
