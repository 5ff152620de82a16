/*
 * Formats padded numbers and reads leading ones without exceptions for malformed text.
 */
#include "base/StringHelpers.h"

#include <cctype>
#include <cstdio>
#include <limits>

std::string& appendNumber(std::string& text, int32_t value, int width, char fill, bool hexadecimal) {
    char digits[16];
    // Negative values appear in hexadecimal as their 32-bit pattern: -1 gives ffffffff.
    if (hexadecimal)
        std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(value));
    else
        std::snprintf(digits, sizeof digits, "%d", value);
    std::string_view formatted(digits);
    // Compared as int, so a negative width means no filling instead of a huge unsigned one.
    if (static_cast<int>(formatted.size()) < width)
        text.append(width - formatted.size(), fill);
    text.append(formatted);
    return text;
}

int64_t leadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Tested before multiplying, since signed overflow is undefined. Once at kMax the value
        // stays there for all further digits.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}
