/*
 * Reads and writes typed settings as text in an ini file, turning numbers into decimal and byte
 * arrays into hex. The getters fall back to the caller's value when an entry is absent, and the
 * binary getter also when its text does not decode. The shared instance works on the file at
 * defaultPath.
 */
#include "platform/ini/AppProfile.h"

#include <climits>

#include "platform/os/Directories.h"

namespace ini {

AppProfile::AppProfile(std::string path) : m_file(std::move(path)) {}

std::string AppProfile::defaultPath() { return os::windowsDirectory() + "Quillmar.ini"; }

AppProfile& AppProfile::instance() {
    // Deliberately not deleted, so the object stays usable while other statics are destroyed at
    // exit.
    static AppProfile* profile = new AppProfile(defaultPath());
    return *profile;
}

std::string AppProfile::GetProfileString(std::string_view section, std::string_view key,
                                         const std::string& fallback) const {
    return m_file.readOr(section, key, fallback, kProfileLimit);
}

// Reads an optional sign and the digits after it, stopping at the first other character: "12abc"
// gives 12. Text with no leading number gives 0, not the fallback, which is for a missing entry.
int32_t AppProfile::GetProfileInt(std::string_view section, std::string_view key, int32_t fallback) const {
    auto value = m_file.read(section, key, kProfileLimit);
    if (!value)
        return fallback;
    size_t i = 0;
    bool negative = false;
    if (i < value->size() && ((*value)[i] == '-' || (*value)[i] == '+'))
        negative = (*value)[i++] == '-';
    int64_t number = 0;
    for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i) {
        number = number * 10 + ((*value)[i] - '0');
        // Capping at 2^31 in each round keeps the 64-bit sum from overflowing on long digit
        // strings. One above INT32_MAX is allowed because -2147483648 needs it; a positive value
        // is lowered afterwards. So "99999999999" gives 2147483647 and "-99999999999" gives
        // -2147483648.
        if (number > static_cast<int64_t>(INT32_MAX) + 1)
            number = static_cast<int64_t>(INT32_MAX) + 1;
    }
    number = negative ? -number : number;
    if (number > INT32_MAX)
        number = INT32_MAX;
    return static_cast<int32_t>(number);
}

std::vector<uint8_t> AppProfile::GetProfileBinary(std::string_view section, std::string_view key,
                                                  const std::vector<uint8_t>& fallback, size_t size) const {
    auto value = m_file.read(section, key, kProfileLimit);
    std::vector<uint8_t> bytes;
    // A size of 0 accepts any length. The fallback is returned as it is, without a check against
    // size.
    if (!value || !fromHex(*value, bytes) || (size != 0 && bytes.size() != size))
        return fallback;
    return bytes;
}

bool AppProfile::WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
    return m_file.write(section, key, value);
}

bool AppProfile::WriteProfileInt(std::string_view section, std::string_view key, int32_t value) {
    return m_file.write(section, key, std::to_string(value));
}

bool AppProfile::WriteProfileBinary(std::string_view section, std::string_view key, const std::vector<uint8_t>& value) {
    return m_file.write(section, key, toHex(value));
}

// The high half of a byte comes first, so the bytes 10 and 255 become "0AFF".
std::string toHex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

// An odd length fails before the output is touched, but a bad digit leaves the bytes decoded so
// far, so the output counts only on success. Empty text succeeds with no bytes.
bool fromHex(std::string_view text, std::vector<uint8_t>& bytes) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // "3F" gives 3 * 16 + 15 = 63.
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

}  // namespace ini
