/*
 * Checks the conversion between UTC seconds since 1970 and local calendar fields in Central
 * European time, including daylight saving, the invalid value and the current time. The expected
 * numbers are absolute, so they hold only if the class applies that zone's rules: one hour ahead
 * of UTC in winter, two in summer.
 */
#include "base/QuandleTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace {

struct LocalCase {
    int year, month, day, hour, minute, second, milliseconds;
    int32_t seconds;  // kInvalid: not a valid time
};

void PrintTo(const LocalCase& c, std::ostream* os) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", c.year, c.month, c.day, c.hour, c.minute,
                  c.second, c.milliseconds);
    *os << text;
}

class FromLocalFields : public testing::TestWithParam<LocalCase> {};

// Builds a time from the fields, compares the seconds, then reads the fields back. Milliseconds go
// in but are not read back.
TEST_P(FromLocalFields, GiveUtcSecondsInCentralEuropeanTime) {
    const LocalCase& c = GetParam();
    QuandleTime t(c.year, c.month, c.day, c.hour, c.minute, c.second, c.milliseconds);
    EXPECT_EQ(t.seconds(), c.seconds);
    // An invalid time answers 0 for its fields, so the way back can't be checked for it.
    if (!t.isValid())
        return;
    // And back to the same fields.
    EXPECT_EQ(t.getYear(), c.year);
    EXPECT_EQ(t.getMonth(), c.month);
    EXPECT_EQ(t.getDay(), c.day);
    EXPECT_EQ(t.getHour(), c.hour);
    EXPECT_EQ(t.getMinute(), c.minute);
    EXPECT_EQ(t.getSecond(), c.second);
}

// Local midnight on 2000-02-29 is 23:00 UTC the day before, 3600 less than 951782400. 1970-01-01
// 00:30 would be -1800, and June 2038 lies past 2147483647. The last three rows fail on a field:
// no leap day in 1999, no April 31, and milliseconds end at 999.
INSTANTIATE_TEST_SUITE_P(
    Examples, FromLocalFields,
    testing::Values(LocalCase{1996, 7, 1, 12, 0, 0, 0, 836215200},   // summer: 10:00 UTC
                    LocalCase{1996, 1, 1, 12, 0, 0, 0, 820494000},   // winter: 11:00 UTC
                    LocalCase{2000, 2, 29, 0, 0, 0, 0, 951778800},   // a Gregorian leap day
                    LocalCase{2037, 12, 31, 23, 59, 59, 0, 2145913199},
                    LocalCase{1970, 1, 1, 0, 30, 0, 0, QuandleTime::kInvalid},  // before the epoch in UTC
                    LocalCase{2038, 6, 1, 0, 0, 0, 0, QuandleTime::kInvalid},   // does not fit 32 bits
                    LocalCase{1999, 2, 29, 0, 0, 0, 0, QuandleTime::kInvalid},
                    LocalCase{2001, 4, 31, 0, 0, 0, 0, QuandleTime::kInvalid},
                    LocalCase{2001, 4, 30, 0, 0, 0, 1000, QuandleTime::kInvalid}));

// The local clock jumps from 01:59:59 to 03:00:00 between these two adjacent seconds, so no hour 2
// appears.
TEST(QuandleTime, DaylightSavingBeginsAtItsFirstSecond) {
    QuandleTime first(828234000);  // 1996-03-31 01:00 UTC
    EXPECT_TRUE(first.isDaylightSaving());
    EXPECT_EQ(first.getHour(), 3);
    EXPECT_EQ(first.getMinute(), 0);
    QuandleTime before(828233999);
    EXPECT_FALSE(before.isDaylightSaving());
    EXPECT_EQ(before.getHour(), 1);
    EXPECT_EQ(before.getMinute(), 59);
    EXPECT_EQ(before.getSecond(), 59);
}

// Both ends of a period count as inside it: 846378000 is 1996-10-27 01:00 UTC and still summer
// time, one second later is not. A summer date before the table, as in 1995, gets no daylight
// saving.
TEST(QuandleTime, ThePeriodTableSpans1996To2037) {
    EXPECT_TRUE(QuandleTime(846378000).isDaylightSaving());   // the end of 1996's belongs to it
    EXPECT_FALSE(QuandleTime(846378001).isDaylightSaving());
    EXPECT_TRUE(QuandleTime(2121901200).isDaylightSaving());  // 2037's period
    EXPECT_TRUE(QuandleTime(2140045200).isDaylightSaving());
    EXPECT_FALSE(QuandleTime(2140045201).isDaylightSaving());
    EXPECT_FALSE(QuandleTime(QuandleTime(1995, 7, 1, 12, 0, 0).seconds()).isDaylightSaving());
}

// Second 0 falls on Thursday, 1970-01-01, which gives 4 when Monday is 1.
TEST(QuandleTime, WeekdaysCountFromAThursday) {
    EXPECT_EQ(QuandleTime(0).getWeekday(), 4);
    EXPECT_EQ(QuandleTime(1996, 7, 1, 12, 0, 0).getWeekday(), 1);  // a Monday
}

TEST(QuandleTime, InvalidTimeAnswersZero) {
    QuandleTime t(QuandleTime::kInvalid);
    EXPECT_FALSE(t.isValid());
    EXPECT_EQ(t.getYear(), 0);
    EXPECT_EQ(t.getMonth(), 0);
    EXPECT_EQ(t.getDay(), 0);
    EXPECT_EQ(t.getHour(), 0);
}

// This checks the fields and a range of years, not whether the result fits 32 bits: June 2038
// passes here although constructing it gives kInvalid.
TEST(QuandleTime, DateValidity) {
    EXPECT_TRUE(QuandleTime::isValidDate(2000, 2, 29, 23, 59, 59));
    EXPECT_FALSE(QuandleTime::isValidDate(1900, 1, 1, 0, 0, 0));
    EXPECT_FALSE(QuandleTime::isValidDate(2039, 1, 1, 0, 0, 0));
    EXPECT_TRUE(QuandleTime::isValidDate(2038, 6, 1, 0, 0, 0));
    EXPECT_FALSE(QuandleTime::isValidDate(2000, 13, 1, 0, 0, 0));
    EXPECT_FALSE(QuandleTime::isValidDate(2000, 1, 1, 24, 0, 0));
}

TEST(QuandleTime, NowComesFromTheUtcClock) {
    using namespace std::chrono;
    const auto utc = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    QuandleTime now;
    ASSERT_TRUE(now.isValid());
    // The two clocks are read one after the other and cut to whole seconds, so an exact match
    // can't be expected.
    EXPECT_NEAR(static_cast<double>(now.seconds()), static_cast<double>(utc), 2.0);
}

}  // namespace
