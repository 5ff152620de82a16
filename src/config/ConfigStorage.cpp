/*
 * Calls pass down three layers: a collection runs one step over its sections, a section adds its
 * name and forwards to its storage, and the storage opens the INI file at its path for each
 * access. Saving and loading take a detour through the settings object, which receives the section
 * and calls back into it key by key. Sections and storage point at each other, and Add and Remove
 * keep the two ends in step. Missing storage, names or keys end in false or the fallback at
 * whichever layer notices them.
 */
#include "config/ConfigStorage.h"

#include <algorithm>

#include "config/Settings.h"
#include "config/StringUtil.h"
#include "platform/ini/Caret.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Directories.h"

QM_IMPLEMENT_CLASS(CConfigCollection, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CConfigStorage, CConfigCollection, true, 0)
QM_IMPLEMENT_CLASS(CConfigSection, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CSectionWithArchive, CConfigSection, true, 0)

// ---- CConfigCollection -------------------------------------------------------

bool CConfigCollection::IsModified() const {
    // Sections without a settings object have nothing that could be modified and are passed over.
    return std::any_of(m_sections.begin(), m_sections.end(), [](const CConfigSection* s) {
        return s->GetSettings() && s->GetSettings()->IsModified();
    });
}

bool CConfigCollection::Add(CConfigSection* section) {
    if (!section)
        return false;
    // Listing a section once matters beyond the loops: the storage's destructor deletes each
    // entry, and a duplicate would be deleted twice.
    if (std::find(m_sections.begin(), m_sections.end(), section) == m_sections.end())
        m_sections.push_back(section);
    return true;
}

bool CConfigCollection::Remove(CConfigSection* section) {
    auto it = std::find(m_sections.begin(), m_sections.end(), section);
    if (!section || it == m_sections.end())
        return false;
    m_sections.erase(it);
    return true;
}

CConfigSection* CConfigCollection::FindBySettings(const CSettings* settings) const {
    // The first match wins. A null argument matches the first section that has no settings object.
    for (CConfigSection* s : m_sections)
        if (s->GetSettings() == settings)
            return s;
    return nullptr;
}

namespace {
template <class Step>
bool forEachSection(const std::vector<CConfigSection*>& sections, Step step) {
    bool all = true;
    // The loop walks a copy of the list, so a step may add or remove sections without invalidating
    // the iteration. The copy holds plain pointers, so a step must not destroy a section still to
    // be visited.
    for (CConfigSection* s : std::vector<CConfigSection*>(sections))
        all = step(s) && all;
    return all;
}
}  // namespace

bool CConfigCollection::ApplyAll() {
    // A section without settings counts as done here and in RetrieveAll. In SaveAll and LoadAll
    // the same section counts as a failure, because its own Save and Load return false.
    return forEachSection(m_sections, [](CConfigSection* s) { return !s->GetSettings() || s->GetSettings()->Apply(); });
}

bool CConfigCollection::RetrieveAll() {
    return forEachSection(m_sections, [](CConfigSection* s) { return !s->GetSettings() || s->GetSettings()->Retrieve(); });
}

bool CConfigCollection::SaveAll() {
    return forEachSection(m_sections, [](CConfigSection* s) { return s->Save(); });
}

bool CConfigCollection::LoadAll() {
    return forEachSection(m_sections, [](CConfigSection* s) { return s->Load(); });
}

// ---- CConfigStorage ----------------------------------------------------------

CConfigStorage::CConfigStorage(std::string directory, std::string fileName)
    : m_directory(std::move(directory)), m_fileName(std::move(fileName)) {
    // GetPath joins directory and file name with nothing between them, so the slash must be in
    // place from the start: "/data/" and "a.ini" give "/data/a.ini".
    NormalizeDirectory(m_directory);
}

CConfigStorage::~CConfigStorage() {
    // Added sections must come from new and belong to one storage only. The settings objects they
    // point to are left alone.
    for (CConfigSection* s : m_sections)
        delete s;
}

void CConfigStorage::NormalizeDirectory(std::string& directory) {
    if (directory.empty())
        directory = os::windowsDirectory();
    directory = os::withTrailingSlash(directory);
}

bool CConfigStorage::Add(CConfigSection* section) {
    if (!CConfigCollection::Add(section))
        return false;
    // The base also returns true for a section already listed, so adding it again restores a back
    // pointer that had been changed.
    if (section->GetStorage() != this)
        section->SetStorage(this);
    return true;
}

bool CConfigStorage::Remove(CConfigSection* section) {
    if (!CConfigCollection::Remove(section))
        return false;
    // After removal the caller owns the section. The back pointer is cleared only if it still
    // points here, so a section already bound to another storage keeps that link.
    if (section->GetStorage() == this)
        section->SetStorage(nullptr);
    return true;
}

bool CConfigStorage::KeyExists(const std::string& section, const std::string& key) const {
    if (section.empty() || key.empty())
        return false;
    auto value = ini::File(GetPath()).read(section, key, ini::kStorageLimit);
    // A key that is present with an empty value counts as missing here, while ReadString returns
    // the empty value for it.
    return value && !value->empty();
}

int32_t CConfigStorage::ReadInt(const std::string& section, const std::string& key, int32_t fallback) const {
    // The fallback travels as text and is parsed back: 9600 becomes "9600" and then 9600 again.
    // Numbers and strings thus share one reading path.
    return StringToLong(ReadString(section, key, LongToString(fallback)));
}

std::string CConfigStorage::ReadString(const std::string& section, const std::string& key,
                                       const std::string& fallback) const {
    if (section.empty() || key.empty())
        return fallback;
    auto value = ini::File(GetPath()).read(section, key, ini::kStorageLimit);
    // Only text from the file is decoded; a caret in the fallback is left as it is.
    return value ? ini::caretDecode(*value) : fallback;
}

bool CConfigStorage::WriteInt(const std::string& section, const std::string& key, int32_t value) {
    return WriteString(section, key, LongToString(value));
}

bool CConfigStorage::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    if (section.empty() || key.empty())
        return false;
    auto encoded = ini::caretEncode(value);
    // A value without an encoding is refused before the file is touched, so the old value stays.
    if (!encoded)
        return false;
    return ini::File(GetPath()).write(section, key, *encoded);
}

bool CConfigStorage::DeleteSection(const std::string& section) {
    if (section.empty())
        return false;
    return ini::File(GetPath()).deleteSection(section);
}

bool CConfigStorage::DeleteKey(const std::string& section, const std::string& key) {
    if (section.empty() || key.empty())
        return false;
    return ini::File(GetPath()).deleteKey(section, key);
}

// ---- CConfigSection ----------------------------------------------------------

CConfigSection::CConfigSection(CConfigStorage* storage, std::string name, CSettings* settings)
    : m_storage(storage), m_name(std::move(name)), m_settings(settings) {}

bool CConfigSection::Save() {
    if (!m_storage || !m_settings || m_name.empty())
        return false;
    // The batch must be open before the settings write their keys, since it gathers those writes
    // into one.
    ini::Batch batch(m_storage->GetPath());
    bool saved = m_settings->Save(*this);
    // commit stands first so that it runs even when the settings report a failure; the keys they
    // did write still reach the file.
    return batch.commit() && saved;
}

bool CConfigSection::Load() {
    if (!m_storage || !m_settings || m_name.empty())
        return false;
    return m_settings->Load(*this);
}

// Settings are not needed to delete, and an empty name is turned away by the storage.
bool CConfigSection::DeleteSection() { return m_storage && m_storage->DeleteSection(m_name); }

bool CConfigSection::KeyExists(const std::string& key) const {
    return usable(key) && m_storage->KeyExists(m_name, key);
}

bool CConfigSection::DeleteKey(const std::string& key) { return usable(key) && m_storage->DeleteKey(m_name, key); }

bool CConfigSection::WriteInt(const std::string& key, int32_t value) {
    if (!usable(key))
        return false;
    // The existence check comes before the write and reads the file. A skipped key returns true so
    // that Save does not report a failure for it.
    if (m_onlyExistingKeys && !KeyExists(key))
        return true;
    return m_storage->WriteInt(m_name, key, value);
}

bool CConfigSection::WriteString(const std::string& key, const std::string& value) {
    if (!usable(key))
        return false;
    if (m_onlyExistingKeys && !KeyExists(key))
        return true;
    return m_storage->WriteString(m_name, key, value);
}

int32_t CConfigSection::ReadInt(const std::string& key, int32_t fallback) const {
    // A section without storage or name acts like an empty one: each read gives the caller's
    // fallback.
    return usable(key) ? m_storage->ReadInt(m_name, key, fallback) : fallback;
}

std::string CConfigSection::ReadString(const std::string& key, const std::string& fallback) const {
    return usable(key) ? m_storage->ReadString(m_name, key, fallback) : fallback;
}

std::string CConfigSection::GetStorageDirectory() const { return m_storage ? m_storage->GetDirectory() : std::string(); }

std::string CConfigSection::GetStorageFileName() const { return m_storage ? m_storage->GetFileName() : std::string(); }
