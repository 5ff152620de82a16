/*
 * Declares a settings class with a number and a text, plus switches for watching failure and
 * destruction, and an empty sibling class used where the classes must not match.
 */
#pragma once
// Two small settings classes for the storage tests.

#include "config/ConfigStorage.h"
#include "config/Settings.h"

class CTestSettings : public CSettings {
    QM_DECLARE_CLASS(CTestSettings)
public:
    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { assign(m_value, value); }
    std::string GetName() const { return m_name; }
    void SetName(const std::string& name) { assign(m_name, name); }

    bool Save(CConfigSection& section) override;
    bool Load(CConfigSection& section) override;
    bool CopyFrom(const CSettings* other) override;

    bool failSave = false;    // makes Save report failure
    // If set, the destructor stores true here, so the flag must outlive the object.
    bool* destroyed = nullptr;
    ~CTestSettings() override;

private:
    int32_t m_value = 0;
    std::string m_name;
};

class COtherSettings : public CSettings {
    QM_DECLARE_CLASS(COtherSettings)
};
