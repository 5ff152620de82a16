#pragma once
// An address book: an INI file whose every section is one named entry of a
// single settings class (named pipes, TCP/IP partners, telephone connections).
// Entries are found by their Description, compared as the INI engine compares
// names (blanks and tabs around them ignored, ASCII case folded); the section
// name is used only inside the file.

#include "config/ConfigStorage.h"

class CSectionArchive : public CConfigStorage {
    QM_DECLARE_CLASS(CSectionArchive)
public:
    CSectionArchive() : CSectionArchive(std::string(), std::string(), nullptr) {}
    // A class that does not derive from CSettings leaves the archive without
    // one, and empty. The file is read here, once.
    CSectionArchive(std::string directory, std::string fileName, const rtti::Class* settingsClass);
    // Destroys every entry: its settings object, then its section.
    ~CSectionArchive() override;

    virtual bool LoadEntries();
    virtual CConfigSection* FindEntry(const std::string& name) const;
    // Stores the prototype's settings as a new entry, or over the entry of the
    // same Description; saves the entry's section.
    virtual bool AddEntry(CConfigSection* prototype);
    // Removes the entry with the section's Description, from the list and the file.
    virtual bool RemoveEntry(CConfigSection* section);
    // One entry per section of the file, as the INI engine finds them (a name
    // found twice gives one entry); returns the entry count.
    virtual int CreateSectionsFromFile();

    const rtti::Class* GetSettingsClass() const { return m_settingsClass; }

private:
    CSettings* NewSettings() const;
    bool HasSectionNamed(const std::string& name) const;
    std::string FreeSectionName(const std::string& description) const;

    const rtti::Class* m_settingsClass = nullptr;
};
