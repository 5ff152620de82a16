#include "trend/model/ValueReply.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a number that no double can hold is too small rather than too
// large: the power of ten of its first non-zero digit, with the exponent,
// is below zero. The number is digits, point, digits, exponent, unsigned.
bool tooSmall(std::string_view number) {
    constexpr long kFarEnough = 100000;  // an exponent beyond this decides alone
    long order = 0;
    bool leading = true;
    size_t i = 0;
    for (; i < number.size() && isDigit(number[i]); ++i) {
        if (leading && number[i] != '0')
            leading = false;
        else if (!leading)
            ++order;
    }
    if (i < number.size() && number[i] == '.')
        for (++i; i < number.size() && isDigit(number[i]); ++i) {
            if (leading)
                --order;
            if (leading && number[i] != '0')
                leading = false;
        }
    long exponent = 0;
    bool negativeExponent = false;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        negativeExponent = ++i < number.size() && number[i] == '-';
        if (negativeExponent)
            ++i;
        for (; i < number.size() && isDigit(number[i]); ++i)
            exponent = std::min(kFarEnough, exponent * 10 + (number[i] - '0'));
    }
    return order + (negativeExponent ? -exponent : exponent) < 0;
}

}  // namespace

std::optional<double> ScanReplyValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The unsigned number: digits, point, digits, then an exponent only when
    // digits follow its letter and sign.
    const size_t start = i;
    size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && isDigit(text[i]); ++i)
            ++digits;
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t exponent = i + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && isDigit(text[exponent])) {
            for (i = exponent; i < text.size() && isDigit(text[i]); ++i) {
            }
        }
    }
    // from_chars takes no '+' in the exponent on every library; drop it.
    std::string number(text.substr(start, i - start));
    if (const size_t plus = number.find('+'); plus != std::string::npos)
        number.erase(plus, 1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Too small for a double it is 0, as the C library reads it; too large it is no value.
    if (error == std::errc::result_out_of_range && tooSmall(number))
        return 0.0;
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}
