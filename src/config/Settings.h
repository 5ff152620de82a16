#pragma once
// The base of every group of user settings: values in memory that save to and
// load from one INI section, push into the live object they configure (Apply)
// and read back from it (Retrieve), copy and clone themselves, and create the
// page that edits them.

#include <functional>
#include <string>

#include "platform/rtti/Class.h"

class CConfigSection;
class CSettingsPage;

class CSettings : public rtti::Object {
    QM_DECLARE_CLASS(CSettings)
public:
    CSettings() = default;
    ~CSettings() override = default;

    virtual bool IsModified() const { return m_modified; }
    virtual void SetModified(bool modified) { m_modified = modified; }
    virtual std::string GetDescription() const { return m_description; }
    // Modified when it was already, or when the text differs.
    virtual bool SetDescription(const std::string& description);

    // Write or read "Description"; overrides call these first, then handle their keys.
    virtual bool Save(CConfigSection& section);
    virtual bool Load(CConfigSection& section);

    virtual bool Apply() { return true; }
    virtual bool Retrieve() { return true; }

    // A new object of this object's own class holding its values; null when the
    // class cannot be created or the copy fails.
    virtual CSettings* Clone() const;
    // False without other or when other is not of this class (or derived).
    virtual bool CopyFrom(const CSettings* other);

    // The page that edits these settings; null without section. The pages
    // register per settings class (see SettingsPageRegistry), so settings stay
    // free of widgets.
    virtual CSettingsPage* CreatePage(CConfigSection* section);

    // Same object, or both of the same run-time class; values are not compared.
    virtual bool IsEqual(const CSettings* other) const;
    virtual bool IsNotEqual(const CSettings* other) const;

protected:
    // For setters of subclasses: the flag is set when set already or the value changes.
    template <class T>
    void assign(T& field, const T& value) {
        if (!(field == value))
            m_modified = true;
        field = value;
    }

private:
    bool m_modified = false;
    std::string m_description;
};

// Where the widget layer registers the page of each settings class. A class
// without a page of its own takes its nearest base's.
namespace SettingsPageRegistry {
using Factory = std::function<CSettingsPage*(CConfigSection* section)>;
void Register(const rtti::Class* settingsClass, Factory factory);
CSettingsPage* Create(const rtti::Class* settingsClass, CConfigSection* section);
}  // namespace SettingsPageRegistry
