/*
 * Translates setting values between raw bytes and caret notation in one pass each way; the quotes
 * the encoder may add are those a profile read strips again before decoding.
 */
#include "platform/ini/Caret.h"

#include "platform/codepage/AsciiCase.h"

namespace ini {

std::string caretDecode(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c != '^' || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        char next = value[++i];
        if (next == '^') {
            out += '^';
            continue;
        }
        // 'a' and 'A' (0x41) give 0x01, '[' (0x5B) gives 0x1B, and '1' (0x31) wraps round to 0xF1.
        const auto decoded = static_cast<char>(codepage::upperAscii(next) - 0x40);  // wraps below '@'
        if (decoded == 0)
            break;
        out += decoded;
    }
    return out;
}

std::optional<std::string> caretEncode(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    for (unsigned char c : value) {
        if (c == 0x00 || c == 0x1E)
            return std::nullopt;  // ^@ ends a value and ^^ is the caret itself
        if (c == '^') {
            out += "^^";
        } else if (c < 0x20) {
            out += '^';
            out += static_cast<char>(c + 0x40);
        } else {
            out += static_cast<char>(c);
        }
    }
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // Stripping needs two quotes, so a single quote character stays bare; 'a' in single quotes
    // gets an outer '"' pair and loses just that on reading.
    bool quoted = out.size() >= 2 && (out.front() == '"' || out.front() == '\'') && out.back() == out.front();
    if (!out.empty() && (blank(out.front()) || blank(out.back()) || quoted))
        out = '"' + out + '"';
    return out;
}

}  // namespace ini
