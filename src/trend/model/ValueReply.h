#pragma once
// The number in a station's reply line, read the same way in every locale:
// leading white space, an optional sign, digits with an optional decimal
// point, an optional exponent; the rest of the line is ignored. Nothing else
// counts as a number: no "inf", "nan" or hexadecimal form ("0x1A" reads 0).

#include <optional>
#include <string_view>

// None when the text does not begin with a number, or its value is too large
// for a double; a value too small for one (1E-400) is 0.
std::optional<double> ScanReplyValue(std::string_view text);
