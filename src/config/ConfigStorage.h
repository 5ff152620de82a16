#pragma once
// The classes through which every settings object reaches an INI file:
// a storage (one file), its sections (one named section bound to one settings
// object), collections of sections handled together, and sections that also
// know the address book of their settings class.
//
// Values read are caret-decoded; values written are caret-encoded, so every
// value written reads back unchanged and files written by hand keep their meaning.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtti/Class.h"

class CConfigSection;
class CSectionArchive;
class CSettings;

class CConfigCollection : public rtti::Object {
    QM_DECLARE_CLASS(CConfigCollection)
public:
    CConfigCollection() = default;
    ~CConfigCollection() override = default;
    CConfigCollection(const CConfigCollection&) = delete;
    CConfigCollection& operator=(const CConfigCollection&) = delete;

    // True when the settings of any section report modified.
    virtual bool IsModified() const;
    // False for null; true without change when already listed; else appended.
    virtual bool Add(CConfigSection* section);
    // False for null or when not listed; nothing is destroyed.
    virtual bool Remove(CConfigSection* section);
    virtual CConfigSection* FindBySettings(const CSettings* settings) const;
    // Every one is attempted; true only when every one succeeded.
    virtual bool ApplyAll();
    virtual bool RetrieveAll();
    virtual bool SaveAll();
    virtual bool LoadAll();

    const std::vector<CConfigSection*>& GetSections() const { return m_sections; }

protected:
    std::vector<CConfigSection*> m_sections;
};

// One INI file. Owns the sections added to it (not their settings objects).
class CConfigStorage : public CConfigCollection {
    QM_DECLARE_CLASS(CConfigStorage)
public:
    CConfigStorage() : CConfigStorage(std::string(), std::string()) {}
    // An empty directory means the Windows directory.
    CConfigStorage(std::string directory, std::string fileName);
    ~CConfigStorage() override;

    bool Add(CConfigSection* section) override;
    bool Remove(CConfigSection* section) override;

    virtual std::string GetDirectory() const { return m_directory; }
    virtual std::string GetFileName() const { return m_fileName; }
    std::string GetPath() const { return m_directory + m_fileName; }

    // True exactly when the key has a non-empty value in the file.
    virtual bool KeyExists(const std::string& section, const std::string& key) const;
    virtual int32_t ReadInt(const std::string& section, const std::string& key, int32_t fallback) const;
    // At most 254 bytes, caret-decoded; a missing key gives the default unchanged.
    virtual std::string ReadString(const std::string& section, const std::string& key,
                                   const std::string& fallback) const;
    virtual bool WriteInt(const std::string& section, const std::string& key, int32_t value);
    // Caret-encoded; false for a value holding 0x00 or 0x1E, which have no encoding.
    virtual bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    virtual bool DeleteSection(const std::string& section);
    // Removes one key from the section; a missing key counts as removed.
    virtual bool DeleteKey(const std::string& section, const std::string& key);

    // Empty -> the Windows directory; a trailing '/' is added when missing.
    static void NormalizeDirectory(std::string& directory);

private:
    std::string m_directory;
    std::string m_fileName;
};

// One named section of a storage, bound to one settings object.
class CConfigSection : public rtti::Object {
    QM_DECLARE_CLASS(CConfigSection)
public:
    CConfigSection() = default;
    // Does not add itself to the storage: the creator calls CConfigStorage::Add.
    CConfigSection(CConfigStorage* storage, std::string name, CSettings* settings);
    ~CConfigSection() override = default;
    CConfigSection(const CConfigSection&) = delete;
    CConfigSection& operator=(const CConfigSection&) = delete;

    virtual CSettings* GetSettings() const { return m_settings; }
    virtual std::string GetName() const { return m_name; }
    // The settings object writes its keys; one write of the file for all of them.
    virtual bool Save();
    virtual bool Load();
    virtual bool DeleteSection();
    virtual bool WriteInt(const std::string& key, int32_t value);
    virtual bool WriteString(const std::string& key, const std::string& value);
    virtual int32_t ReadInt(const std::string& key, int32_t fallback) const;
    virtual std::string ReadString(const std::string& key, const std::string& fallback) const;
    virtual std::string GetStorageDirectory() const;
    virtual std::string GetStorageFileName() const;

    CConfigStorage* GetStorage() const { return m_storage; }
    void SetStorage(CConfigStorage* storage) { m_storage = storage; }
    // With it set, a key without a non-empty value in the file is never written
    // (and the write counts as done): device files keep only the keys they had.
    void SetOnlyExistingKeys(bool onlyExisting) { m_onlyExistingKeys = onlyExisting; }
    bool KeyExists(const std::string& key) const;
    bool DeleteKey(const std::string& key);

private:
    bool usable(const std::string& key) const { return m_storage && !m_name.empty() && !key.empty(); }

    CConfigStorage* m_storage = nullptr;
    std::string m_name;
    CSettings* m_settings = nullptr;
    bool m_onlyExistingKeys = false;
};

// A section that also knows the address book of its settings class.
class CSectionWithArchive : public CConfigSection {
    QM_DECLARE_CLASS(CSectionWithArchive)
public:
    CSectionWithArchive() = default;
    CSectionWithArchive(CConfigStorage* storage, std::string name, CSettings* settings, CSectionArchive* archive)
        : CConfigSection(storage, std::move(name), settings), m_archive(archive) {}

    CSectionArchive* GetArchive() const { return m_archive; }

private:
    CSectionArchive* m_archive = nullptr;
};
