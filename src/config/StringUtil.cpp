/*
 * Reads numbers and fields from text without reporting errors: a number ends at the first
 * character that does not fit, and empty fields are dropped. The splitter does its work in the
 * constructor and stores copies, so the caller's text need not outlive the call.
 */
#include "config/StringUtil.h"

#include <climits>

#include "platform/os/Directories.h"

std::string GetModuleDirectory() { return os::programDirectory(); }

std::string LongToString(int32_t value) { return std::to_string(value); }

int32_t StringToLong(std::string_view text) {
    size_t i = 0;
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Held in 64 bits because the negative limit, 2147483648, does not fit an int32_t.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Clamping after each digit keeps the product far inside 64 bits. For 99999999999 the
        // value stops at 2147483647 and further digits leave it there.
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            value = limit;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t StringToLong(const char* text) { return text ? StringToLong(std::string_view(text)) : 0; }

namespace {
bool isSplitterSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

CStringSplitter::CStringSplitter(std::string_view text, char separator) : m_separator(separator), m_text(text) {
    Split(m_text);
}

int CStringSplitter::Split(std::string_view text) {
    // With a comma as separator, " a, ,b," gives "a" and "b": the blank field trims to nothing,
    // and after the last comma no text is left.
    while (!text.empty()) {
        size_t at = text.find(m_separator);
        std::string_view token = text.substr(0, at);
        text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
        while (!token.empty() && isSplitterSpace(token.front()))
            token.remove_prefix(1);
        while (!token.empty() && isSplitterSpace(token.back()))
            token.remove_suffix(1);
        if (!token.empty())
            m_tokens.emplace_back(token);
    }
    return GetTokenCount();
}
