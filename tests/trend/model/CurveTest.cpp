// Curves: the value limit, the time order, lookups by time, the extremes
// over valid values, value texts, and the curve record.

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "Bytes.h"
#include "trend/model/Curve.h"
#include "trend/model/SettingsArchive.h"

namespace {

// Drives CCurve and CValue through their public calls and compares the results with figures worked
// out by hand. Many of the curve tests start from fill, which adds one good value per second whose
// number is also its index, so a time or an extreme tells which values are left. The record tests
// compare whole byte strings instead, so a change in the order or width of a field fails them.
constexpr int64_t kStart = 1700000000;

// A failed ASSERT_TRUE leaves only this helper, not the calling test, which then goes on with
// fewer values than it asked for.
void fill(CCurve& curve, int count, int64_t first = kStart) {
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(curve.AddValue(CValue(first + i, i, ValueStatus::Good)));
}

// The index must exist: outside the curve GetValue answers with the current time, which would come
// back here as if it were a stored one.
int64_t timeAt(const CCurve& curve, int index) {
    CValue value;
    curve.GetValue(index, value);
    return value.GetTime();
}

TEST(CurveTest, KeepsAtMost10501ValuesAndTrimsTo10000) {
    CCurve curve;
    fill(curve, 10501);
    EXPECT_EQ(curve.GetValueCount(), 10501);
    // With 10501 values held, this call first drops the 501 oldest and then appends, hence 10001
    // and not 10000.
    EXPECT_TRUE(curve.AddValue(CValue(kStart + 10501, 0, ValueStatus::Good)));
    EXPECT_EQ(curve.GetValueCount(), 10001);
    // The oldest went: the kept ones are the newest 10,000 and the new one.
    EXPECT_EQ(timeAt(curve, 0), kStart + 501);
    EXPECT_EQ(curve.GetLastTime(), kStart + 10501);
}

TEST(CurveTest, AnOlderValueIsRefusedButStillTrims) {
    CCurve curve;
    fill(curve, 3);
    // The last value lies at kStart + 2, so this one is a second too old. Had it been stored, its
    // 99 would be the maximum instead of 2.
    EXPECT_FALSE(curve.AddValue(CValue(kStart + 1, 99, ValueStatus::Good)));
    EXPECT_EQ(curve.GetValueCount(), 3);
    EXPECT_EQ(curve.GetMaxValue(), 2.0);

    CCurve full;
    fill(full, 10501);
    // Trimming comes before the time check: 501 values go although the new one is refused, and as
    // nothing is appended the count is 10000, one less than after an accepted value.
    EXPECT_FALSE(full.AddValue(CValue(kStart, 0, ValueStatus::Good)));
    EXPECT_EQ(full.GetValueCount(), 10000);
}

TEST(CurveTest, TheSameSecondReplacesTheLastValue) {
    CCurve curve;
    fill(curve, 2);
    // An equal time is not refused as older. Number and status are both overwritten, even by a
    // status that is not good, and the count stays 2.
    EXPECT_TRUE(curve.AddValue(CValue(kStart + 1, 42.5, ValueStatus::NoNumber)));
    ASSERT_EQ(curve.GetValueCount(), 2);
    CValue last;
    curve.GetValue(1, last);
    EXPECT_EQ(last.GetValue(), 42.5);
    EXPECT_EQ(last.GetStatus(), ValueStatus::NoNumber);
}

TEST(CurveTest, FindValueIndexByTime) {
    CCurve curve;
    for (int64_t t : {100, 110, 130, 160})
        ASSERT_TRUE(curve.AddValue(CValue(t, 0, ValueStatus::Good)));
    // Expected is the index of the last value at or before the time, or -1 before the first: 129
    // still belongs to 110 at index 1, while 130 gives 2. The time 1 << 40 has 32 zero low bits,
    // so a search that cut times to 32 bits would see 0 and answer -1 instead of 3.
    const struct {
        int64_t time;
        int index;
    } cases[] = {
        {99, -1}, {100, 0}, {109, 0}, {110, 1}, {129, 1}, {130, 2}, {159, 2}, {160, 3}, {10000, 3},
        {INT64_MIN, -1}, {int64_t(1) << 40, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(curve.FindValueIndex(c.time), c.index) << c.time;
    EXPECT_EQ(CCurve().FindValueIndex(kStart), -1);

    CCurve single;
    ASSERT_TRUE(single.AddValue(CValue(50, 0, ValueStatus::Good)));
    EXPECT_EQ(single.FindValueIndex(49), -1);
    EXPECT_EQ(single.FindValueIndex(50), 0);
}

TEST(CurveTest, OutsideTheCurveAValueReportsStatusOneAndNow) {
    CCurve curve;
    fill(curve, 2);
    // These are the nearest indexes on either side of a two-value curve. The call replaces status
    // and time but leaves the caller's number, so 7.5 must survive. Reading the clock before and
    // after the call keeps the test right when a second passes in between.
    for (int index : {-1, 2}) {
        CValue out(5, 7.5, ValueStatus::Good);
        const int64_t before = std::time(nullptr);
        curve.GetValue(index, out);
        EXPECT_EQ(out.GetStatus(), ValueStatus::OutOfRange);
        EXPECT_GE(out.GetTime(), before);
        EXPECT_LE(out.GetTime(), std::time(nullptr));
        EXPECT_EQ(out.GetValue(), 7.5);
    }
    const int64_t before = std::time(nullptr);
    EXPECT_GE(CCurve().GetFirstTime(), before);
    EXPECT_GE(CCurve().GetLastTime(), before);
}

TEST(CurveTest, ExtremesOverValidValuesOnly) {
    // With no valid value both extremes are 0, though -50, 80 and 90 are stored.
    CCurve invalidOnly;
    ASSERT_TRUE(invalidOnly.AddValue(CValue(1, -50, ValueStatus::StationError)));
    ASSERT_TRUE(invalidOnly.AddValue(CValue(2, 80, ValueStatus::NoNumber)));
    ASSERT_TRUE(invalidOnly.AddValue(CValue(3, 90, ValueStatus::CommError)));
    EXPECT_EQ(invalidOnly.GetMinValue(), 0.0);
    EXPECT_EQ(invalidOnly.GetMaxValue(), 0.0);
    EXPECT_EQ(CCurve().GetMinValue(), 0.0);

    // Good and 3541 count as valid, so the extremes come from 5, 7 and 3. The -100 and the 100
    // would take over both ends if their statuses were ignored.
    CCurve mixed;
    ASSERT_TRUE(mixed.AddValue(CValue(1, 5, ValueStatus::Good)));
    ASSERT_TRUE(mixed.AddValue(CValue(2, -100, ValueStatus::NoNumber)));
    ASSERT_TRUE(mixed.AddValue(CValue(3, 7, 3541)));  // a valid code with a text
    ASSERT_TRUE(mixed.AddValue(CValue(4, 3, ValueStatus::Good)));
    ASSERT_TRUE(mixed.AddValue(CValue(5, 100, 3543)));
    EXPECT_EQ(mixed.GetMinValue(), 3.0);
    EXPECT_EQ(mixed.GetMaxValue(), 7.0);
}

TEST(CurveTest, RemoveValuesDropsTheOldest) {
    CCurve curve;
    fill(curve, 5);
    // Removing two from index 0 leaves the values of seconds 2 to 4, so the first time moves on by
    // two.
    curve.RemoveValues(0, 2);
    EXPECT_EQ(curve.GetValueCount(), 3);
    EXPECT_EQ(curve.GetFirstTime(), kStart + 2);
    curve.RemoveValues(0, curve.GetValueCount());
    EXPECT_EQ(curve.GetValueCount(), 0);
}

TEST(ValueTest, TextsByStatus) {
    // The status decides whether a number is printed at all: 3541 keeps its number and adds a
    // status text, while OutOfRange and 3553 leave both texts empty. Decimals of -3 print as 0 and
    // 1000 as 15.
    const struct {
        double value;
        int32_t status;
        int decimals;
        const char* text;
        const char* statusText;
    } cases[] = {
        {12.345, ValueStatus::Good, 2, "12.35", ""},
        {12.345, ValueStatus::NoNumber, 2, "", "? Value"},
        {0, ValueStatus::StationError, 2, "", "ERROR"},
        {0, ValueStatus::CommError, 2, "", "? Comm"},
        {-1500, 3541, 0, "-1500", "???"},
        {1.5, ValueStatus::OutOfRange, 2, "", ""},
        {2.5, 3553, 2, "", ""},
        // Decimals from a file are kept but printed within 0 to 15.
        {3.14159, ValueStatus::Good, -3, "3", ""},
        {0.1, ValueStatus::Good, 1000, "0.100000000000000", ""},
    };
    for (const auto& c : cases) {
        const CValue value(kStart, c.value, c.status);
        EXPECT_EQ(value.GetValueText(c.decimals), c.text) << c.value << " status " << c.status;
        EXPECT_EQ(value.GetStatusText(), c.statusText) << c.status;
    }
}

TEST(ValueTest, TimeTextInLocalTime) {
    const CValue value(1709632800, 0, ValueStatus::Good);  // 2024-03-05 10:00:00 UTC
    // The text depends on the process's time zone, and tzset makes the C library take up the
    // changed TZ.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(value.GetTimeText("%d.%m.%Y", "%H:%M:%S"), "05.03.2024 10:00:00");
    unsetenv("TZ");
    tzset();
}

// A curve record whose every field differs from the defaults: axis 1,
// colour 0x00112233, name, description, unit, hidden, reserved 7, 8, 9 and
// decimals -3.
std::string curveRecord() {
    // The order here is the order in the record; the strings vary in length, so one field out of
    // place shifts everything after it.
    return bytes::le32(1) + bytes::le32(0x00112233) + bytes::shortString("TI101") + bytes::shortString("Inlet") +
           bytes::shortString("degC") + bytes::le32(1) + bytes::le32(7) + bytes::le32(8) + bytes::le32(9) +
           bytes::le32(uint32_t(-3));
}

TEST(CurveTest, RecordRoundTripsEveryFieldAndNoValues) {
    CCurve curve;
    // The values are there to show that saving leaves them out: written along, they would make the
    // saved bytes differ from the record.
    fill(curve, 3);
    const std::string record = curveRecord();
    CSettingsArchive in(record);
    curve.LoadFromArchive(in, 1.1);
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(curve.GetAxis(), 1);
    EXPECT_EQ(curve.GetColor(), 0x00112233u);
    EXPECT_EQ(curve.GetName(), "TI101");
    EXPECT_EQ(curve.GetDescription(), "Inlet");
    EXPECT_EQ(curve.GetUnit(), "degC");
    EXPECT_TRUE(curve.IsHidden());
    EXPECT_EQ(curve.GetDecimals(), -3);

    CSettingsArchive out;
    curve.SaveToArchive(out);
    EXPECT_EQ(out.GetBytes(), record);  // the reserved fields too, and no values
}

TEST(CurveTest, DefaultRecord) {
    CSettingsArchive out;
    CCurve().SaveToArchive(out);
    // Numbers are little-endian: axis 0, colour 0x000000FF, three empty strings of one length byte
    // each, not hidden, three reserved zeros and 2 decimals, 31 bytes in all.
    EXPECT_EQ(out.GetBytes(), bytes::hex("00000000 FF000000 00 00 00 00000000 00000000 00000000 00000000 02000000"));
}

}  // namespace
