/*
 * Implements saving, loading and copying for the test settings, with the base class handling its
 * part first.
 */
#include "TestSettings.h"

QM_IMPLEMENT_CLASS(CTestSettings, CSettings, true, 0)
QM_IMPLEMENT_CLASS(COtherSettings, CSettings, true, 0)

bool CTestSettings::Save(CConfigSection& section) {
    bool ok = CSettings::Save(section);
    // The write comes before && ok, so an earlier failure does not skip it.
    ok = section.WriteInt("Value", m_value) && ok;
    ok = section.WriteString("Name", m_name) && ok;
    // The keys are already written when failSave turns the result into a failure.
    return ok && !failSave;
}

bool CTestSettings::Load(CConfigSection& section) {
    CSettings::Load(section);
    // The current value is the default, so a missing key changes nothing.
    SetValue(section.ReadInt("Value", m_value));
    SetName(section.ReadString("Name", m_name));
    return true;
}

bool CTestSettings::CopyFrom(const CSettings* other) {
    // The base refuses null and unrelated classes, which makes the cast below valid.
    if (!CSettings::CopyFrom(other))
        return false;
    auto* o = static_cast<const CTestSettings*>(other);
    SetValue(o->m_value);
    SetName(o->m_name);
    return true;
}

CTestSettings::~CTestSettings() {
    if (destroyed)
        *destroyed = true;
}
