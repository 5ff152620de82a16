#pragma once
// Byte vectors written down in the order of a file layout.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace bytes {

// "37 37 FF": hex pairs, blanks ignored.
inline std::string hex(std::string_view text) {
    std::string out;
    int high = -1;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            out += static_cast<char>(high << 4 | digit);
            high = -1;
        }
    }
    return out;
}

inline std::string le32(uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return out;
}

inline std::string le64(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return le32(static_cast<uint32_t>(bits)) + le32(static_cast<uint32_t>(bits >> 32));
}

// A string of fewer than 255 characters behind its one-byte prefix.
inline std::string shortString(std::string_view text) { return static_cast<char>(text.size()) + std::string(text); }

}  // namespace bytes
