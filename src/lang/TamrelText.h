#pragma once
// Character rules of the Tamrel language. Text is cp1252 bytes: the blanks are
// 0x01 to 0x20, bytes 0x80 to 0xFF are never blanks, and only a to z change
// case.

#include <array>
#include <string>
#include <string_view>

namespace lang {

inline bool isBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x01 && byte <= 0x20;
}

// The text without leading and trailing blanks.
std::string_view trimBlanks(std::string_view text);

// The form of a line every syntax is matched against: trimmed and upper-cased.
// Lines of ordinary length are held without a heap allocation, so classifying
// a document costs no allocation per line.
class MatchText {
public:
    explicit MatchText(std::string_view line);
    MatchText(const MatchText&) = delete;
    MatchText& operator=(const MatchText&) = delete;

    std::string_view view() const { return m_view; }

private:
    std::array<char, 256> m_short;
    std::string m_long;
    std::string_view m_view;
};

}  // namespace lang
