#pragma once
// The framework profile: window, view, font and connection entries of the
// program, kept in the settings file itself ("Quillmar.ini" in the Windows
// directory). Values are raw (no caret notation), cut at 4095 bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini/IniFile.h"

namespace ini {

class AppProfile {
public:
    explicit AppProfile(std::string path);

    // The profile of this run: <Windows directory>/Quillmar.ini.
    static AppProfile& instance();
    static std::string defaultPath();

    const std::string& path() const { return m_file.path(); }

    std::string GetProfileString(std::string_view section, std::string_view key, const std::string& fallback) const;
    // An optional sign and decimal digits; missing -> the default; no number -> 0.
    int32_t GetProfileInt(std::string_view section, std::string_view key, int32_t fallback) const;
    // Upper-case hex of exactly `size` bytes (any size when size is 0); otherwise the default.
    std::vector<uint8_t> GetProfileBinary(std::string_view section, std::string_view key,
                                          const std::vector<uint8_t>& fallback, size_t size = 0) const;

    bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteProfileInt(std::string_view section, std::string_view key, int32_t value);
    bool WriteProfileBinary(std::string_view section, std::string_view key, const std::vector<uint8_t>& value);

    File& file() { return m_file; }

private:
    File m_file;
};

// Hex text of bytes (upper case) and back; back gives false on odd length or a non-hex byte.
std::string toHex(const std::vector<uint8_t>& bytes);
bool fromHex(std::string_view text, std::vector<uint8_t>& bytes);

}  // namespace ini
