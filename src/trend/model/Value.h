#pragma once
// One acquired sample: when it was taken (UTC seconds), the number and its
// status (0, or the string-table number of a text that tells what went wrong).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtti/Class.h"

// The status of a value. Only valid values are drawn in the time-scaled
// chart, enter the minimum and maximum and show a number in texts.
namespace ValueStatus {
inline constexpr int32_t Good = 0;
// What CCurve::GetValue hands out for an index outside the curve.
inline constexpr int32_t OutOfRange = 1;
inline constexpr int32_t StationError = 3546;  // "ERROR": the station answered with an error reply
inline constexpr int32_t NoNumber = 3547;      // "? Value": the reply holds no number
inline constexpr int32_t CommError = 3548;     // "? Comm": the request failed
inline constexpr int32_t FirstText = 3540;
inline constexpr int32_t LastText = 3552;
}  // namespace ValueStatus

class CValue : public rtti::Object {
    QM_DECLARE_CLASS(CValue)
public:
    CValue() = default;
    CValue(int64_t time, double value, int32_t status) : m_time(time), m_value(value), m_status(status) {}
    CValue(const CValue&) = default;
    CValue& operator=(const CValue&) = default;

    int64_t GetTime() const { return m_time; }
    double GetValue() const { return m_value; }
    int32_t GetStatus() const { return m_status; }
    void SetTime(int64_t time) { m_time = time; }
    void SetStatus(int32_t status) { m_status = status; }

    bool IsValid() const { return IsValidStatus(m_status); }
    static bool IsValidStatus(int32_t status);

    // The number with that many decimals (0 to 15) for a valid value; empty
    // for an invalid one.
    std::string GetValueText(int decimals) const;
    // The status's text for 3540 to 3552, else empty.
    std::string GetStatusText() const;
    // Local time by the date picture, a blank, the time picture; an empty
    // picture stands for the regional one.
    std::string GetTimeText(std::string_view datePicture, std::string_view timePicture) const;

private:
    int64_t m_time = 0;
    double m_value = 0.0;
    int32_t m_status = ValueStatus::Good;
};
