#pragma once
// The pictures with which Trend/Watch prints dates and times: the date picture
// follows the user's regional short date, converted into a strftime picture;
// the time picture is the locale's time representation.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtti/Class.h"

class CDateTimeFormat : public rtti::Object {
    QM_DECLARE_CLASS(CDateTimeFormat)
public:
    // The regional pictures are longer than any the settings dialog offers.
    static constexpr size_t kPictureLimit = 15;

    // The date picture stays empty until ReadIntlSettings.
    CDateTimeFormat() = default;

    // The regional short date, cut to its first 15 characters and converted.
    void ReadIntlSettings();
    const std::string& GetDatePicture() const { return m_datePicture; }
    static std::string GetTimePicture() { return "%X"; }

    // d, M and y runs become %d %a %A, %m %b %B, %y %Y; quoted text is copied
    // without its quotes; '%' becomes "%%" so that it stays a character.
    static std::string ConvertDatePicture(std::string_view picture);

    // The UTC time in local time by a strftime picture, in cp1252.
    static std::string Format(int64_t utcSeconds, std::string_view picture);

private:
    std::string m_datePicture;
};
