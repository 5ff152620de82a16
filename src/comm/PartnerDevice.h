#pragma once
// One partner device definition: a "*.dev" file of the program directory
// read into memory. Besides its own data (category, name, identification
// texts, the download statement lists) the file may carry sections named
// after the program's settings; those are bound to the live settings objects
// and applied one by one when the device is identified or becomes current.
// The program never writes a device file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigStorage.h"

class CPartnerDevice : public CConfigStorage {
    QM_DECLARE_CLASS(CPartnerDevice)

public:
    CPartnerDevice() = default;
    CPartnerDevice(std::string directory, std::string fileName);

    int GetCategory() const { return m_category; }
    int GetID() const { return m_id; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetIDResponse() const { return m_idResponse; }
    const std::vector<std::string>& GetIDSequence() const { return m_idSequence; }
    const std::vector<std::string>& GetPreDownloadStatements() const { return m_preDownload; }
    const std::vector<std::string>& GetPostDownloadStatements() const { return m_postDownload; }

    // Read from section "Statements" at every call, so edits act at once.
    std::string GetFreeMemoryStatement() const;
    std::string GetExitBlockStatement() const;
    std::string GetStopReportStatement() const;
    std::string GetAbortCommandStatement() const;

    // Some non-empty identification text occurs in the reply (exact case).
    bool MatchesIDSequence(const std::string& reply) const;

    // Bound sections never add a key the file lacks.
    bool Add(CConfigSection* section) override;
    // The device's own data; the bound sections are loaded when applied.
    bool LoadAll() override;
    bool ApplyAll() override { return true; }
    bool SaveAll() override { return true; }

    // The text of the first brace group: its length.
    virtual int ParseIDResponse(const std::string& value);
    // Every complete brace group, leading white space removed.
    virtual void ParseIDSequence(const std::string& value);
    virtual bool LoadStatementLists();

private:
    void ReadNumberedKeys(const std::string& section, std::vector<std::string>& into) const;

    int m_category = 0;
    int m_id = 0;
    std::string m_name;
    std::string m_idResponse;
    std::vector<std::string> m_idSequence;
    std::vector<std::string> m_preDownload;
    std::vector<std::string> m_postDownload;
};

// The text of the first brace group of a value: the value trimmed, then
// what follows its first "{", leading white space removed, up to the next
// "}" (to the end without one); none when there is no "{" or it ends the value.
std::optional<std::string> FirstBraceGroup(std::string_view value);

// The file names of the directory matching "*.dev" in any letter case,
// sorted by name with ASCII letters folded.
std::vector<std::string> FindPartnerDeviceFiles(const std::string& directory);
