#pragma once
// The one writer and reader of Trend/Watch's binary files (profiles, the
// chart settings file): 32-bit integers, doubles and strings, either as raw
// little-endian values (binary mode) or as decimal texts (text mode). A string
// is a length prefix, then its bytes without terminator: one byte below 255;
// 0xFF and 16 bits up to 65533; 0xFF, 0xFFFF and 32 bits above.
//
// Storing fills a buffer in memory, so that a file is touched only once its
// whole contents exist. Loading reads a buffer and throws ArchiveError when
// the bytes run out or a prefix asks for more than is left; nothing is
// allocated for a length the bytes cannot hold.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CSettingsArchive {
public:
    // Storing.
    explicit CSettingsArchive(bool text = false);
    // Loading; the bytes must outlive the archive.
    explicit CSettingsArchive(std::string_view bytes, bool text = false);
    CSettingsArchive(std::string&&, bool = false) = delete;

    bool IsStoring() const { return m_storing; }
    bool IsText() const { return m_text; }

    CSettingsArchive& WriteInt(int32_t value);
    CSettingsArchive& WriteLong(int32_t value);
    // In text mode printed as a signed number, so values above 0x7FFFFFFF
    // print negative; they read back unchanged.
    CSettingsArchive& WriteDWord(uint32_t value);
    CSettingsArchive& WriteDouble(double value);
    CSettingsArchive& WriteString(std::string_view text);

    CSettingsArchive& ReadInt(int32_t& value);
    CSettingsArchive& ReadLong(int32_t& value);
    CSettingsArchive& ReadDWord(uint32_t& value);
    CSettingsArchive& ReadDouble(double& value);
    // A prefix announcing 16-bit characters is refused.
    CSettingsArchive& ReadString(std::string& text);

    // What has been stored.
    const std::string& GetBytes() const { return m_stored; }
    // The bytes not yet read.
    size_t GetRemaining() const { return m_loaded.size() - m_position; }

private:
    void WriteRaw32(uint32_t value);
    uint32_t ReadRaw32();
    uint16_t ReadRaw16();
    uint8_t ReadRaw8();
    std::string_view Take(size_t count);
    void CheckDirection(bool storing) const;

    bool m_storing;
    bool m_text;
    std::string m_stored;
    std::string_view m_loaded;
    size_t m_position = 0;
};
