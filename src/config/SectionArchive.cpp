/*
 * Keeps a list of entries and the INI file behind it in step. Construction creates one settings
 * object per section and loads it; AddEntry and RemoveEntry then change both the list and the
 * file. Callers reach entries through FindEntry and the Description, while HasSectionNamed and
 * FreeSectionName deal with the names used inside the file. The settings objects belong to the
 * archive, so the code that drops an entry deletes the settings as well as the section.
 */
#include "config/SectionArchive.h"

#include "config/Settings.h"
#include "platform/ini/IniFile.h"

QM_IMPLEMENT_CLASS(CSectionArchive, CConfigStorage, true, 0)

CSectionArchive::CSectionArchive(std::string directory, std::string fileName, const rtti::Class* settingsClass)
    : CConfigStorage(std::move(directory), std::move(fileName)),
      m_settingsClass(settingsClass && settingsClass->isDerivedFrom(QM_RUNTIME_CLASS(CSettings)) ? settingsClass
                                                                                                : nullptr) {
    // During construction this virtual call reaches this class's version, even where a subclass
    // overrides LoadEntries.
    LoadEntries();
}

CSectionArchive::~CSectionArchive() {
    for (CConfigSection* s : m_sections) {
        delete s->GetSettings();
        delete s;
    }
    // Leaves no dangling pointers in the list for the base destructor, which runs next.
    m_sections.clear();
}

CSettings* CSectionArchive::NewSettings() const {
    return m_settingsClass ? dynamic_cast<CSettings*>(m_settingsClass->create()) : nullptr;
}

bool CSectionArchive::LoadEntries() {
    // False stands both for a missing settings class and for a file that gave no entry.
    if (!m_settingsClass || CreateSectionsFromFile() == 0)
        return false;
    for (CConfigSection* s : m_sections)
        s->Load();
    return true;
}

int CSectionArchive::CreateSectionsFromFile() {
    if (!m_settingsClass)
        return 0;
    // The sections as the INI engine finds them, each name once: every entry
    // listed is one the engine reads and writes, and none hides another.
    for (const std::string& name : ini::File(GetPath()).sectionNames()) {
        // Names are compared without regard to case, so of [Office] and [OFFICE] the first gives
        // the entry and the second is passed over.
        if (name.empty() || HasSectionNamed(name))
            continue;
        CSettings* settings = NewSettings();
        if (!settings)
            continue;
        // Until its section says otherwise, an entry is named by its section.
        settings->SetDescription(name);
        // SetDescription may just have raised the flag, though nothing was edited yet.
        settings->SetModified(false);
        Add(new CConfigSection(this, name, settings));
    }
    return static_cast<int>(m_sections.size());
}

CConfigSection* CSectionArchive::FindEntry(const std::string& name) const {
    if (ini::trimBlanksAndTabs(name).empty())
        return nullptr;
    // The first match wins when several entries share a Description.
    for (CConfigSection* s : m_sections)
        if (s->GetSettings() && ini::namesMatch(s->GetSettings()->GetDescription(), name))
            return s;
    return nullptr;
}

bool CSectionArchive::HasSectionNamed(const std::string& name) const {
    for (const CConfigSection* s : m_sections)
        if (ini::namesMatch(s->GetName(), name))
            return true;
    return false;
}

std::string CSectionArchive::FreeSectionName(const std::string& description) const {
    // An entry renamed by hand keeps its section, so a new entry may find the
    // name taken; it gets the first free one rather than writing into another.
    const std::string base(ini::trimBlanksAndTabs(description));
    std::string name = base;
    // The file is asked as well as the list, because it can hold a section for which no entry
    // exists. With "Office" and "Office (2)" taken, the result is "Office (3)".
    for (int n = 2; HasSectionNamed(name) || ini::File(GetPath()).hasSection(name); ++n)
        name = base + " (" + std::to_string(n) + ")";
    return name;
}

bool CSectionArchive::AddEntry(CConfigSection* prototype) {
    if (!prototype || !prototype->GetSettings())
        return false;
    const CSettings* values = prototype->GetSettings();
    const std::string description = values->GetDescription();
    if (ini::trimBlanksAndTabs(description).empty())
        return false;
    CConfigSection* entry = FindEntry(description);
    if (entry) {
        entry->GetSettings()->CopyFrom(values);
    } else {
        // The archive keeps a clone, so the prototype and its settings stay with the caller.
        CSettings* copy = values->Clone();
        if (!copy)
            return false;
        entry = new CConfigSection(this, FreeSectionName(description), copy);
        Add(entry);
    }
    // A failed save does not take a new entry out of the list again.
    return entry->Save();
}

bool CSectionArchive::RemoveEntry(CConfigSection* section) {
    if (!section || !section->GetSettings())
        return false;
    // The argument only supplies the Description and may be a different object from the entry. If
    // it is the entry itself, the caller's pointer is dead after a true result.
    CConfigSection* entry = FindEntry(section->GetSettings()->GetDescription());
    if (!entry || !Remove(entry))
        return false;
    // The section name can differ from the Description, so it is read from the entry before that
    // is deleted.
    DeleteSection(entry->GetName());
    delete entry->GetSettings();
    delete entry;
    return true;
}
