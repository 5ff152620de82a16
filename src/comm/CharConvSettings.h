#pragma once
// A character conversion table: entry i is the code that replaces code i.
// The communication server converts received text with "CommToAnsi" and sent
// text with "AnsiToComm" from "CommConversion.cnv" while its switch is on.

#include <array>
#include <cstdint>
#include <string>

#include "config/Settings.h"

class CCharConvSettings : public CSettings {
    QM_DECLARE_CLASS(CCharConvSettings)

public:
    // Every code maps to itself.
    CCharConvSettings();

    // Every byte of the text, zero bytes included; the length stays.
    void Convert(std::string& text) const;
    uint8_t GetEntry(uint8_t code) const { return m_table[code]; }
    bool SetEntry(uint8_t code, uint8_t value);

    // Keys "Char0" to "Char255", decimal; only the low 8 bits of a value
    // count; a missing key leaves the entry.
    bool Load(CConfigSection& section) override;
    // Writes the entries that differ from identity and removes the keys of
    // identity entries, so that a later Load leaves those at identity.
    bool Save(CConfigSection& section) override;
    bool Apply() override;
    bool Retrieve() override;
    bool CopyFrom(const CSettings* other) override;

private:
    std::array<uint8_t, 256> m_table;
};
