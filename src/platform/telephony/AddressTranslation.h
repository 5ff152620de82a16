#pragma once
// A phone number made dialable from a dialing location.
//
// A canonical number "+<country code> (<area code>) <number>" (the area part
// may be missing) is dialled
//   - as the number alone inside the location's country and area,
//   - with the long-distance prefix and the area code inside its country,
//   - with the international prefix, the country code and the area code
//     otherwise.
// Any other number is dialled as it is written. The location's outside-line
// prefix goes in front, and before it, when asked for, the code that cancels
// call waiting. Numbers may hold blanks, '-', '/' and '.' between the dial
// characters; anything else, an empty number or a malformed canonical number
// cannot be translated.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/telephony/ModemList.h"

namespace tel {

struct TranslatedAddress {
    std::string dialable;
    std::string displayable;
    uint32_t destinationCountryId = 0;  // 0: not a canonical number
};

std::optional<TranslatedAddress> translateAddress(std::string_view address, const Location& here,
                                                  bool cancelCallWaiting);

}  // namespace tel
