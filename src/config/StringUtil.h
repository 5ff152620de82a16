#pragma once
// Directories, numbers stored as text, and the splitter of comma- and
// semicolon-separated records.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The program directory, ending with '/'.
std::string GetModuleDirectory();

// Decimal text with a leading minus sign for negative values.
std::string LongToString(int32_t value);

// Leading white space skipped, an optional sign, then digits up to the first
// non-digit; no digit gives 0. Out-of-range values saturate at the int32 limits.
int32_t StringToLong(std::string_view text);
int32_t StringToLong(const char* text);  // null gives 0

// Splits a text at one separator into fields trimmed of white space (blank,
// tab, CR, LF, VT, FF); empty fields vanish, so later fields move forward.
class CStringSplitter {
public:
    CStringSplitter(std::string_view text, char separator);

    const std::vector<std::string>& GetTokens() const { return m_tokens; }
    int GetTokenCount() const { return static_cast<int>(m_tokens.size()); }
    const std::string& GetText() const { return m_text; }

private:
    int Split(std::string_view text);

    char m_separator;
    std::string m_text;
    std::vector<std::string> m_tokens;
};
