#pragma once
// The user's short-date picture in the d, M, y and quote notation of the
// regional settings ("d.M.yy", "dd/MM/yyyy", "d 'de' MMMM").
//
// Taken from key "sShortDate" of section "intl" of the settings file when it
// is there; else from the system locale, which the application makes known
// through setSystemShortDate; else "d.M.yy".

#include <functional>
#include <optional>
#include <string>

namespace intl {

inline constexpr const char* kDefaultShortDate = "d.M.yy";

// The system locale's short-date picture (cp1252), none when unknown. The
// source is called on the thread that asks for the picture.
using ShortDateSource = std::function<std::optional<std::string>()>;
void setSystemShortDate(ShortDateSource source);

// The picture as the rules above give it, uncut.
std::string shortDatePicture();

}  // namespace intl
