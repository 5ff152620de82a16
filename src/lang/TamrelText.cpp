/*
 * Trims a line as a view, without copying, and upper-cases the rest into a buffer inside
 * MatchText.
 */
#include "lang/TamrelText.h"

#include <algorithm>

#include "platform/codepage/AsciiCase.h"

namespace lang {

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

MatchText::MatchText(std::string_view line) {
    const std::string_view trimmed = trimBlanks(line);
    char* out = m_short.data();
    // A trimmed length of 256 still fits the array; 257 goes to the string.
    if (trimmed.size() > m_short.size()) {
        m_long.resize(trimmed.size());
        out = m_long.data();
    }
    std::transform(trimmed.begin(), trimmed.end(), out, [](char c) { return codepage::upperAscii(c); });
    // Points into this object's own storage, which a copied view would outlive.
    m_view = std::string_view(out, trimmed.size());
}

}  // namespace lang
