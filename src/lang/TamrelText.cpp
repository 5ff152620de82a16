#include "lang/TamrelText.h"

#include <algorithm>

namespace lang {

std::string toUpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = toUpperAscii(c);
    return upper;
}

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
    if (trimmed.size() > m_short.size()) {
        m_long.resize(trimmed.size());
        out = m_long.data();
    }
    std::transform(trimmed.begin(), trimmed.end(), out, [](char c) { return toUpperAscii(c); });
    m_view = std::string_view(out, trimmed.size());
}

}  // namespace lang
