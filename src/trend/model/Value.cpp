#include "trend/model/Value.h"

#include <algorithm>
#include <charconv>

#include "platform/strings/StringTable.h"
#include "trend/model/DateTimeFormat.h"

QM_IMPLEMENT_CLASS(CValue, rtti::Object, true, 1)

namespace {
constexpr int kMaxDecimals = 15;
}

bool CValue::IsValidStatus(int32_t status) {
    switch (status) {
    case ValueStatus::Good:
    case 3541:
    case 3542:
    case 3544:
    case 3545:
    case 3549:
    case 3550:
    case 3551:
    case 3552: return true;
    default: return false;
    }
}

std::string CValue::GetValueText(int decimals) const {
    if (!IsValid())
        return std::string();
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, m_value, std::chars_format::fixed,
                                            std::clamp(decimals, 0, kMaxDecimals));
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string CValue::GetStatusText() const {
    if (m_status < ValueStatus::FirstText || m_status > ValueStatus::LastText)
        return std::string();
    return strings::get(m_status);
}

std::string CValue::GetTimeText(std::string_view datePicture, std::string_view timePicture) const {
    std::string date(datePicture);
    if (date.empty()) {
        CDateTimeFormat regional;
        regional.ReadIntlSettings();
        date = regional.GetDatePicture();
    }
    const std::string time = timePicture.empty() ? CDateTimeFormat::GetTimePicture() : std::string(timePicture);
    return CDateTimeFormat::Format(m_time, date + ' ' + time);
}
