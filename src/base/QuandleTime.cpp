/*
 * Converts between UTC seconds and Central European local fields by its own arithmetic, without
 * asking the system for a time zone. Constructors validate their input and then call setSeconds(),
 * which fills all fields together; input that is refused leaves the member defaults, and these are
 * the invalid time. Daylight saving comes from one table of yearly periods in UTC, searched by
 * isDstInstant() for seconds and by isDstLocal() for local fields.
 */
#include "base/QuandleTime.h"

#include <array>
#include <chrono>
#include <limits>
#include <utility>

namespace {

constexpr int64_t kZoneOffset = 3600;  // standard local time minus UTC
constexpr int kFirstDstYear = 1996;
constexpr int kLastDstYear = 2037;
constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kDaysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t daysFromCivil(int year, int month, int day) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day is the last day of its year.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the terms are 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// 01:00 UTC of the month's last Sunday.
int64_t lastSundayOneAm(int year, int month) {
    int64_t last = daysFromCivil(year, month, kMonthDays[month - 1]);
    // Sunday is 0, so subtracting the weekday steps back to the last Sunday. 1996-10-31 was a
    // Thursday (4), which gives 27 October.
    int weekday = static_cast<int>((last + 4) % 7);  // 1970-01-01 was a Thursday
    return (last - weekday) * 86400 + 3600;
}

using Period = std::pair<int64_t, int64_t>;

const std::array<Period, kLastDstYear - kFirstDstYear + 1>& dstPeriods() {
    static const auto periods = [] {
        std::array<Period, kLastDstYear - kFirstDstYear + 1> table{};
        for (int year = kFirstDstYear; year <= kLastDstYear; ++year)
            table[year - kFirstDstYear] = {lastSundayOneAm(year, 3), lastSundayOneAm(year, 10)};
        return table;
    }();
    return periods;
}

// Daylight saving of a UTC instant; both ends belong to the period.
bool isDstInstant(int64_t t) {
    // The periods ascend, so the first one that has not ended before t decides; if it has not
    // begun yet, t lies in a winter.
    for (const Period& p : dstPeriods())
        if (p.second >= t)
            return p.first <= t;
    return false;
}

// Daylight saving of local seconds taken as if they were UTC; the end is outside.
bool isDstLocal(int64_t localSeconds) {
    // Reads the local time as summer time. In October the repeated 02:30 gives 00:30 UTC and
    // counts as summer; in March the skipped 02:30 counts as winter.
    const int64_t u = localSeconds - 2 * kZoneOffset;
    for (const Period& p : dstPeriods())
        if (p.second > u)
            return p.first <= u;
    return false;
}

}  // namespace

QuandleTime::QuandleTime() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    setSeconds(ms / 1000, static_cast<int>(ms % 1000));
}

QuandleTime::QuandleTime(int32_t secondsSince1970) {
    if (secondsSince1970 != kInvalid)
        setSeconds(secondsSince1970, 0);
}

QuandleTime::QuandleTime(int year, int month, int day, int hour, int minute, int second, int milliseconds) {
    if (milliseconds < 0 || milliseconds > 999 || !isValidDate(year, month, day, hour, minute, second))
        return;
    // (year - 1969) / 4 counts the leap days of earlier years: 0 for 1972, 1 for 1973. The leap
    // day of the year itself is added below, from March on.
    int64_t days = 365LL * (year - 1970) + (year - 1969) / 4 + kDaysBeforeMonth[month - 1] + (day - 1);
    if (month > 2 && year % 4 == 0)
        ++days;
    int64_t local = ((days * 24 + hour) * 60 + minute) * 60 + second;
    int64_t utc = local - kZoneOffset - (isDstLocal(local) ? kZoneOffset : 0);
    if (utc <= 0 || utc > std::numeric_limits<int32_t>::max())
        return;
    setSeconds(utc, milliseconds);
}

bool QuandleTime::isValidDate(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1970 || year > 2038 || month < 1 || month > 12)
        return false;
    int monthDays = kMonthDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    return day >= 1 && day <= monthDays && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 &&
           second <= 59;
}

void QuandleTime::setSeconds(int64_t seconds, int milliseconds) {
    // Checked before any field is written, so a refused value leaves the object invalid as a
    // whole.
    if (seconds < 0 || seconds > std::numeric_limits<int32_t>::max())
        return;
    m_seconds = static_cast<int32_t>(seconds);
    m_milliseconds = milliseconds;

    // The daylight-saving shift is a whole hour, so second and minute are final here and only the
    // hours need correcting later.
    int64_t local = seconds + kZoneOffset;
    m_second = static_cast<int>(local % 60);
    m_minute = static_cast<int>(local / 60 % 60);
    int64_t hours = local / 3600;

    // Whole four-year cycles from 1970, then single years; within 1970-2038
    // every fourth year is a leap year.
    constexpr int64_t kCycleHours = 1461 * 24;
    int year = 70 + 4 * static_cast<int>(hours / kCycleHours);
    int64_t daysBefore = hours / kCycleHours * 1461;
    hours %= kCycleHours;
    for (;;) {
        int64_t yearHours = (year % 4 == 0 ? 366 : 365) * 24;
        if (hours < yearHours)
            break;
        hours -= yearHours;
        daysBefore += yearHours / 24;
        ++year;
    }
    m_daylightSaving = isDstInstant(seconds);
    // Added after the year is known; this cannot cross a year end because the periods run from
    // March to October.
    if (m_daylightSaving)
        ++hours;
    m_year = year;
    m_hour = static_cast<int>(hours % 24);
    int day = static_cast<int>(hours / 24);  // of the year, 0-based
    // Day 0 of 1970 was a Thursday, hence the 4.
    m_weekday = static_cast<int>((day + 4 + daysBefore) % 7);

    const bool leap = year % 4 == 0;
    m_month = 0;
    for (; m_month < 12; ++m_month) {
        int length = kMonthDays[m_month] + (leap && m_month == 1 ? 1 : 0);
        if (day < length)
            break;
        day -= length;
    }
    m_day = day + 1;
}

int QuandleTime::getYear() const { return isValid() ? m_year + 1900 : 0; }
int QuandleTime::getMonth() const { return isValid() ? m_month + 1 : 0; }
int QuandleTime::getDay() const { return isValid() ? m_day : 0; }
int QuandleTime::getHour() const { return isValid() ? m_hour : 0; }
int QuandleTime::getMinute() const { return isValid() ? m_minute : 0; }
int QuandleTime::getSecond() const { return isValid() ? m_second : 0; }
int QuandleTime::getWeekday() const { return isValid() ? m_weekday : 0; }
