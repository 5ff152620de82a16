/*
 * Keeps a byte-for-byte substitution table as a settings object and applies it to text in place.
 * The table starts as identity; Load overlays it with the keys a section holds, and Save stores
 * just the deviations from identity. Load and CopyFrom both fill the table through SetEntry, the
 * one place where an entry changes after construction.
 */
#include "comm/CharConvSettings.h"

#include "config/ConfigStorage.h"

QM_IMPLEMENT_CLASS(CCharConvSettings, CSettings, true, 0)

namespace {
std::string keyOf(int code) { return "Char" + std::to_string(code); }
}  // namespace

CCharConvSettings::CCharConvSettings() {
    for (size_t i = 0; i < m_table.size(); ++i)
        m_table[i] = static_cast<uint8_t>(i);
}

void CCharConvSettings::Convert(std::string& text) const {
    // The index goes through unsigned char because char may be signed: byte 0xE4 must select entry
    // 228, not -28.
    for (char& c : text)
        c = static_cast<char>(m_table[static_cast<unsigned char>(c)]);
}

bool CCharConvSettings::SetEntry(uint8_t code, uint8_t value) {
    assign(m_table[code], value);
    return true;
}

bool CCharConvSettings::Load(CConfigSection& section) {
    CSettings::Load(section);
    for (int code = 0; code < 256; ++code) {
        const int32_t value = section.ReadInt(keyOf(code), m_table[static_cast<size_t>(code)]);
        // Out-of-range values wrap instead of failing: 321 becomes 65 and -1 becomes 255.
        SetEntry(static_cast<uint8_t>(code), static_cast<uint8_t>(value & 0xFF));
    }
    SetModified(false);
    return true;
}

bool CCharConvSettings::Save(CConfigSection& section) {
    bool saved = CSettings::Save(section);
    for (int code = 0; code < 256; ++code) {
        const uint8_t entry = m_table[static_cast<size_t>(code)];
        // The section call stands before "&& saved", so one failed key does not keep the later
        // keys from being written or deleted.
        if (entry != code)
            saved = section.WriteInt(keyOf(code), entry) && saved;
        else if (section.KeyExists(keyOf(code)))
            saved = section.DeleteKey(keyOf(code)) && saved;
    }
    SetModified(false);
    return saved;
}

bool CCharConvSettings::Apply() {
    CSettings::Apply();
    SetModified(false);
    return true;
}

bool CCharConvSettings::Retrieve() {
    CSettings::Retrieve();
    SetModified(false);
    return true;
}

bool CCharConvSettings::CopyFrom(const CSettings* other) {
    if (!CSettings::CopyFrom(other))
        return false;
    if (other == this)
        return true;
    const auto* source = static_cast<const CCharConvSettings*>(other);
    for (int code = 0; code < 256; ++code)
        SetEntry(static_cast<uint8_t>(code), source->m_table[static_cast<size_t>(code)]);
    return true;
}
