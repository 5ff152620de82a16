#pragma once
// A point in time as 32-bit seconds since 1970-01-01 00:00:00 UTC with
// milliseconds, and its local fields. Local time is always Central European
// time (UTC+1, UTC+2 in the daylight-saving periods of 1996 to 2037), whatever
// the machine's zone; times after 2038-01-19 03:14:07 UTC are invalid.

#include <cstdint>

class QuandleTime {
public:
    static constexpr int32_t kInvalid = -1;

    // Now, from the system's UTC clock.
    QuandleTime();
    // kInvalid gives the invalid time.
    explicit QuandleTime(int32_t secondsSince1970);
    // From local fields (month 1-12); invalid when the date is not valid, the
    // milliseconds exceed 999, or the seconds are not above 0 or do not fit.
    QuandleTime(int year, int month, int day, int hour, int minute, int second, int milliseconds = 0);

    // Year 1970-2038, month 1-12, the month's days (Gregorian leap years),
    // hour 0-23, minute and second 0-59.
    static bool isValidDate(int year, int month, int day, int hour, int minute, int second);

    bool isValid() const { return m_seconds != kInvalid; }
    int32_t seconds() const { return m_seconds; }
    int milliseconds() const { return m_milliseconds; }
    bool isDaylightSaving() const { return m_daylightSaving; }

    // Local fields; 0 for the invalid time.
    int getYear() const;   // four digits
    int getMonth() const;  // 1-12
    int getDay() const;
    int getHour() const;
    int getMinute() const;
    int getSecond() const;
    int getWeekday() const;  // 0 = Sunday

private:
    void setSeconds(int64_t seconds, int milliseconds);

    int32_t m_seconds = kInvalid;
    int m_milliseconds = 0;
    int m_second = 0;
    int m_minute = 0;
    int m_hour = 0;
    int m_day = 0;
    int m_month = 0;  // 0-11
    int m_year = 0;   // since 1900
    int m_weekday = 0;
    bool m_daylightSaving = false;
};
