#pragma once
// Text below the GUI is Windows-1252 bytes. These are the conversions at its
// borders: to and from Unicode (widgets, UTF-8 files and system texts) and
// between the OEM code page 850 and cp1252 (the editor's conversion commands).

#include <optional>
#include <string>
#include <string_view>

namespace codepage {

// Every byte has a code point; the conversion back is exact.
char32_t toUnicode(unsigned char byte);
// The byte for a code point, or none when cp1252 cannot hold it.
std::optional<unsigned char> fromUnicode(char32_t codePoint);

std::string toUtf8(std::string_view cp1252);
// None when the text is not valid UTF-8 or holds a character cp1252 lacks.
std::optional<std::string> fromUtf8(std::string_view utf8);
// Like fromUtf8, with '?' for what cannot be converted.
std::string fromUtf8Lossy(std::string_view utf8);

// Same length in and out: a byte without counterpart takes a fixed best fit.
unsigned char oemToAnsi(unsigned char byte);
unsigned char ansiToOem(unsigned char byte);
std::string oemToAnsi(std::string_view text);
std::string ansiToOem(std::string_view text);

// Text from the C library or the system (strerror, strftime, user and host
// names) in the locale's encoding, converted to cp1252 with '?' for what it lacks.
std::string fromLocale(std::string_view text);

}  // namespace codepage
