/*
 * Stores values into a growing buffer or takes them from a byte view, the direction and mode being
 * fixed by the constructor. In text mode numbers become strings and go through WriteString and
 * ReadString; in binary mode they pass through the raw helpers, low byte first. Reads draw their
 * bytes from Take, which checks the length and advances the position. Nothing in the bytes tells a
 * value's type, so a reader must ask for the same types in the same order and mode as the writer.
 */
#include "trend/model/SettingsArchive.h"

#include <charconv>
#include <cstring>

#include "config/StringUtil.h"
#include "platform/os/LittleEndian.h"

namespace {

constexpr uint8_t kLongPrefix = 0xFF;
constexpr uint16_t kWideMarker = 0xFFFE;
constexpr uint16_t kLongerPrefix = 0xFFFF;

// What atof reads, in any locale: white space, then a decimal or "inf"/"nan"
// number; anything else gives 0.
double textToDouble(std::string_view text) {
    // from_chars accepts neither leading white space nor a plus sign, so both are consumed here;
    // the range from tab to carriage return covers the other blanks.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i < text.size() && text[i] == '-')
        return 0.0;  // from_chars would take a second sign
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)end;
    // A number outside the range of double ends here too and gives 0.0. Text after a number is
    // ignored: "12abc" gives 12.
    if (error != std::errc())
        return 0.0;
    return negative ? -value : value;
}

std::string doubleToText(double value) {
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // is 317 characters, so the buffer is long enough. Digits beyond the sixth decimal are lost in
    // text mode.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(buffer, end) : std::string("0.000000");
}

}  // namespace

CSettingsArchive::CSettingsArchive(bool text) : m_storing(true), m_text(text) {}

CSettingsArchive::CSettingsArchive(std::string_view bytes, bool text)
    : m_storing(false), m_text(text), m_loaded(bytes) {}

void CSettingsArchive::CheckDirection(bool storing) const {
    if (storing != m_storing)
        throw ArchiveError(storing ? "the archive is loading" : "the archive is storing");
}

void CSettingsArchive::WriteRaw32(uint32_t value) {
    char bytes[4];
    os::writeLE32(bytes, value);
    m_stored.append(bytes, sizeof bytes);
}

// Comparing with what remains, instead of adding count to the position, cannot overflow for a huge
// prefix. On failure the position stays put. The view returned points into the caller's bytes.
std::string_view CSettingsArchive::Take(size_t count) {
    if (count > GetRemaining())
        throw ArchiveError("unexpected end of the file");
    std::string_view taken = m_loaded.substr(m_position, count);
    m_position += count;
    return taken;
}

uint32_t CSettingsArchive::ReadRaw32() { return os::readLE32(Take(4).data()); }

uint16_t CSettingsArchive::ReadRaw16() {
    const std::string_view bytes = Take(2);
    // Without the casts to uint8_t a byte from 0x80 up could be sign-extended where char is signed
    // and spoil the other half. The bytes 0x2C 0x01 give 300.
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8);
}

uint8_t CSettingsArchive::ReadRaw8() { return static_cast<uint8_t>(Take(1)[0]); }

CSettingsArchive& CSettingsArchive::WriteInt(int32_t value) { return WriteLong(value); }

CSettingsArchive& CSettingsArchive::WriteLong(int32_t value) {
    CheckDirection(true);
    // A number in text mode is an ordinary string with its prefix: 42 takes three bytes, 0x02 and
    // the two digits.
    if (m_text)
        return WriteString(LongToString(value));
    WriteRaw32(static_cast<uint32_t>(value));
    return *this;
}

CSettingsArchive& CSettingsArchive::WriteDWord(uint32_t value) { return WriteLong(static_cast<int32_t>(value)); }

CSettingsArchive& CSettingsArchive::WriteDouble(double value) {
    CheckDirection(true);
    if (m_text)
        return WriteString(doubleToText(value));
    uint64_t bits;
    // The bit pattern is copied, so binary mode loses no precision; the low half goes first, as
    // ReadDouble expects.
    std::memcpy(&bits, &value, sizeof bits);
    WriteRaw32(static_cast<uint32_t>(bits));
    WriteRaw32(static_cast<uint32_t>(bits >> 32));
    return *this;
}

CSettingsArchive& CSettingsArchive::WriteString(std::string_view text) {
    CheckDirection(true);
    const size_t length = text.size();
    // Tested before the first byte is appended, so a refused string leaves the buffer as it was.
    if (length > UINT32_MAX)
        throw ArchiveError("string too long for the archive");
    if (length < kLongPrefix) {
        m_stored += static_cast<char>(length);
    } else {
        m_stored += static_cast<char>(kLongPrefix);
        // Length 300 is stored as FF 2C 01. Length 65534 would look like the wide marker and 65535
        // like the longer prefix, so both take the 32-bit form: 65534 becomes FF FF FF, then FE FF
        // 00 00.
        if (length < kWideMarker) {
            m_stored += static_cast<char>(length & 0xFF);
            m_stored += static_cast<char>(length >> 8);
        } else {
            m_stored.append(2, static_cast<char>(0xFF));
            WriteRaw32(static_cast<uint32_t>(length));
        }
    }
    m_stored.append(text);
    return *this;
}

CSettingsArchive& CSettingsArchive::ReadInt(int32_t& value) { return ReadLong(value); }

CSettingsArchive& CSettingsArchive::ReadLong(int32_t& value) {
    CheckDirection(false);
    if (m_text) {
        std::string text;
        ReadString(text);
        value = StringToLong(text);
    } else {
        value = static_cast<int32_t>(ReadRaw32());
    }
    return *this;
}

CSettingsArchive& CSettingsArchive::ReadDWord(uint32_t& value) {
    int32_t read = 0;
    ReadLong(read);
    // Undoes the cast in WriteDWord: 0xFFFFFFFF travels as -1 and comes back whole.
    value = static_cast<uint32_t>(read);
    return *this;
}

CSettingsArchive& CSettingsArchive::ReadDouble(double& value) {
    CheckDirection(false);
    if (m_text) {
        std::string text;
        ReadString(text);
        value = textToDouble(text);
        return *this;
    }
    // The low half has its own statement because C++ does not fix the order in which the operands
    // of | are evaluated; two reads in one expression could swap the halves.
    const uint64_t low = ReadRaw32();
    const uint64_t bits = low | static_cast<uint64_t>(ReadRaw32()) << 32;
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

CSettingsArchive& CSettingsArchive::ReadString(std::string& text) {
    CheckDirection(false);
    size_t length = ReadRaw8();
    if (length == kLongPrefix) {
        length = ReadRaw16();
        // Tested on the 16-bit prefix before any 32-bit length is read, so a string of 65534 bytes
        // in the longest form is still accepted.
        if (length == kWideMarker)
            throw ArchiveError("a string of 16-bit characters");
        if (length == kLongerPrefix)
            length = ReadRaw32();
    }
    // Take throws before the assignment, so text keeps its former contents when the bytes run out.
    text.assign(Take(length));
    return *this;
}
