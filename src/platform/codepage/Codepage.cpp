/*
 * Converts text between cp1252, UTF-8, the OEM code page and the locale's encoding. Bytes go out
 * through a table indexed by the byte; the way back decodes one UTF-8 sequence at a time and
 * searches for the matching byte. One shared loop serves the strict and the lossy conversion,
 * which differ only in what they do with a failed character. Locale text takes two steps, iconv to
 * UTF-8 and then the lossy conversion.
 */
#include "platform/codepage/Codepage.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>

#include "Tables.inc"

namespace codepage {

namespace {

using tables::kAnsiToOem;
using tables::kCp1252ToUnicode;
using tables::kOemToAnsi;

// Sparse reverse map: only 0x80-0x9F differ from Latin-1.
std::optional<unsigned char> reverseLookup(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    for (int b = 0x80; b < 0xA0; ++b)
        if (kCp1252ToUnicode[b] == cp)
            return static_cast<unsigned char>(b);
    return std::nullopt;
}

// Three bytes are the longest form needed, since cp1252 characters all lie below U+10000. The euro
// sign, 0x20AC, becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; advances i. None on a malformed sequence.
std::optional<char32_t> nextUtf8(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    // A stray continuation byte or a sequence cut off by the end of the text costs one byte, so i
    // still advances and the caller's loop ends.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
        ++i;
        return std::nullopt;
    }
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char c = byte(i + static_cast<size_t>(k));
        if ((c & 0xC0) != 0x80) {
            // Stops on the offending byte without consuming it, as it may start a character: in E2
            // 41 42 the E2 fails and the next call reads 41.
            i += static_cast<size_t>(k);
            return std::nullopt;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    // The smallest code point each length may carry. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong; i is already past the whole sequence, so it counts as one failure.
    static constexpr std::array<char32_t, 4> kMinimum{0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[static_cast<size_t>(extra)] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    return cp;
}

// onMissing runs once per malformed sequence or unmappable character; it may append a replacement,
// and returning false ends the conversion.
template <class OnMissing>
bool convertFromUtf8(std::string_view utf8, std::string& out, OnMissing onMissing) {
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        auto cp = nextUtf8(utf8, i);
        auto byte = cp ? reverseLookup(*cp) : std::nullopt;
        if (byte)
            out += static_cast<char>(*byte);
        else if (!onMissing(out))
            return false;
    }
    return true;
}

}  // namespace

char32_t toUnicode(unsigned char byte) { return kCp1252ToUnicode[byte]; }

std::optional<unsigned char> fromUnicode(char32_t codePoint) { return reverseLookup(codePoint); }

std::string toUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (unsigned char c : cp1252)
        appendUtf8(out, kCp1252ToUnicode[c]);
    return out;
}

std::optional<std::string> fromUtf8(std::string_view utf8) {
    std::string out;
    if (!convertFromUtf8(utf8, out, [](std::string&) { return false; }))
        return std::nullopt;
    return out;
}

std::string fromUtf8Lossy(std::string_view utf8) {
    std::string out;
    convertFromUtf8(utf8, out, [](std::string& o) {
        o += '?';
        return true;
    });
    return out;
}

unsigned char oemToAnsi(unsigned char byte) { return kOemToAnsi[byte]; }
unsigned char ansiToOem(unsigned char byte) { return kAnsiToOem[byte]; }

std::string oemToAnsi(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(kOemToAnsi[static_cast<unsigned char>(c)]);
    return out;
}

std::string ansiToOem(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(kAnsiToOem[static_cast<unsigned char>(c)]);
    return out;
}

std::string fromLocale(std::string_view text) {
    bool ascii = true;
    for (unsigned char c : text)
        ascii = ascii && c < 0x80;
    if (ascii)
        return std::string(text);

    // The locale's encoding to UTF-8 through iconv, then UTF-8 to cp1252 ourselves,
    // so unmappable characters become '?' one for one.
    const char* codeset = nl_langinfo(CODESET);
    iconv_t cd = iconv_open("UTF-8", codeset && *codeset ? codeset : "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return fromUtf8Lossy(text);
    std::string utf8;
    std::string input(text);
    char* in = input.data();
    size_t inLeft = input.size();
    std::array<char, 256> chunk{};
    while (inLeft > 0) {
        char* out = chunk.data();
        size_t outLeft = chunk.size();
        size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        utf8.append(chunk.data(), chunk.size() - outLeft);
        // E2BIG only means the chunk is full: its bytes are already appended, and the next round
        // continues from where iconv left in and inLeft.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // An invalid or cut sequence in the input: skip one byte.
            utf8 += '?';
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return fromUtf8Lossy(utf8);
}

}  // namespace codepage
