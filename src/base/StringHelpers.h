#pragma once
// Small text helpers of the base library.

#include <cstdint>
#include <string>
#include <string_view>

// Appends the value in decimal (or lower-case hexadecimal without prefix),
// filled on the left with the fill character up to width; never cut.
// appendNumber(s, 7, 2, ' ') appends " 7"; the port's thread names use it.
std::string& appendNumber(std::string& text, int32_t value, int width, char fill, bool hexadecimal = false);

// The number at the start of the text, read the way atol reads it: leading
// white space skipped, an optional sign, digits up to the first non-digit; no
// digits give 0. Saturates at the 64-bit limits.
int64_t leadingNumber(std::string_view text);
