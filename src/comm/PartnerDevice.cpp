/*
 * Reads a device definition from its config file into memory: plain values directly,
 * identification texts by picking out brace groups, and statement lists by counting up numbered
 * keys. LoadAll runs these steps, and the results serve to recognise a partner by its reply. The
 * free functions at the end of each part can be used without a device object: one extracts a brace
 * group, the other lists the device files of a directory.
 */
#include "comm/PartnerDevice.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/codepage/AsciiCase.h"

QM_IMPLEMENT_CLASS(CPartnerDevice, CConfigStorage, true, 0)

namespace {

// isspace is undefined for negative values, which bytes from 0x80 up have where char is signed;
// hence the cast.
bool isWhiteSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view withoutLeadingWhiteSpace(std::string_view text) {
    while (!text.empty() && isWhiteSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view trimmed(std::string_view text) {
    text = withoutLeadingWhiteSpace(text);
    while (!text.empty() && isWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

CPartnerDevice::CPartnerDevice(std::string directory, std::string fileName)
    : CConfigStorage(std::move(directory), std::move(fileName)) {}

std::string CPartnerDevice::GetFreeMemoryStatement() const { return ReadString("Statements", "FreeMemory", ""); }

std::string CPartnerDevice::GetExitBlockStatement() const { return ReadString("Statements", "ExitBlock", ""); }

std::string CPartnerDevice::GetStopReportStatement() const { return ReadString("Statements", "StopReport", ""); }

std::string CPartnerDevice::GetAbortCommandStatement() const {
    return ReadString("Statements", "AbortCommand", "");
}

bool CPartnerDevice::MatchesIDSequence(const std::string& reply) const {
    return std::any_of(m_idSequence.begin(), m_idSequence.end(), [&reply](const std::string& entry) {
        // An empty entry, which a group "{}" produces, must be skipped: find locates an empty text
        // in every reply, so the device would match anything.
        return !entry.empty() && reply.find(entry) != std::string::npos;
    });
}

bool CPartnerDevice::Add(CConfigSection* section) {
    if (!CConfigStorage::Add(section))
        return false;
    // Set only after the storage has accepted the section; a refused one is left unchanged.
    section->SetOnlyExistingKeys(true);
    return true;
}

bool CPartnerDevice::LoadAll() {
    m_category = ReadInt("Device", "Category", 0);
    m_id = ReadInt("Device", "ID", 0);
    m_name = ReadString("Device", "Name", "");
    const std::string response = ReadString("Identification", "IDResponse", "");
    // An absent or empty value skips the parser, so the present response stays.
    if (!response.empty())
        ParseIDResponse(response);
    const std::string sequence = ReadString("Identification", "IDSequence", "");
    if (!sequence.empty())
        ParseIDSequence(sequence);
    return LoadStatementLists();
}

std::optional<std::string> FirstBraceGroup(std::string_view value) {
    const std::string_view text = trimmed(value);
    const size_t open = text.find('{');
    // A brace that is the last character counts as no group, unlike "{}", which gives an empty
    // text.
    if (open == std::string_view::npos || open + 1 == text.size())
        return std::nullopt;
    const std::string_view rest = withoutLeadingWhiteSpace(text.substr(open + 1));
    // Without a closing brace find gives npos and substr runs to the end. "{ ?1c }" yields "?1c "
    // because only leading white space is removed.
    return std::string(rest.substr(0, rest.find('}')));
}

int CPartnerDevice::ParseIDResponse(const std::string& value) {
    std::optional<std::string> response = FirstBraceGroup(value);
    // Zero can mean two things: no group, with the old response kept, or an empty group, which
    // replaces it with an empty text.
    if (!response)
        return 0;
    m_idResponse = std::move(*response);
    return static_cast<int>(m_idResponse.size());
}

void CPartnerDevice::ParseIDSequence(const std::string& value) {
    std::string_view text = trimmed(value);
    // Each round consumes one group, and text between groups is ignored. "{ABC} x {DE" stores
    // "ABC", then stops because the second group is not closed.
    while (!text.empty()) {
        const size_t open = text.find('{');
        if (open == std::string_view::npos || open + 1 == text.size())
            return;
        text = withoutLeadingWhiteSpace(text.substr(open + 1));
        const size_t close = text.find('}');
        if (close == std::string_view::npos)
            return;  // a group without its brace is not taken
        m_idSequence.emplace_back(text.substr(0, close));
        text = withoutLeadingWhiteSpace(text.substr(close + 1));
    }
}

void CPartnerDevice::ReadNumberedKeys(const std::string& section, std::vector<std::string>& into) const {
    for (int n = 0;; ++n) {
        const std::string key = "Statement" + std::to_string(n);
        // Numbering starts at 0 and ends at the first gap: with Statement0, Statement1 and
        // Statement3, only the first two are read. A key that exists with an empty value is still
        // added.
        if (!KeyExists(section, key))
            return;
        into.push_back(ReadString(section, key, ""));
    }
}

bool CPartnerDevice::LoadStatementLists() {
    ReadNumberedKeys("PreDownload", m_preDownload);
    ReadNumberedKeys("PostDownload", m_postDownload);
    return true;
}

std::vector<std::string> FindPartnerDeviceFiles(const std::string& directory) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    // Errors go into the error code instead of being thrown. An unreadable directory gives an
    // empty list, and a failure while advancing ends the loop with the names found so far.
    for (fs::directory_iterator it(directory.empty() ? "." : directory, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The length test comes first because size() - 4 would wrap around for shorter names.
        if (name.size() >= 4 && codepage::equalsNoCase(std::string_view(name).substr(name.size() - 4), ".dev") &&
            it->is_regular_file(error))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string fa = codepage::toLowerAscii(a), fb = codepage::toLowerAscii(b);
        // Names that differ only in case fall back to the exact comparison, so "A.dev" comes
        // before "a.dev" whatever order the directory lists them in.
        return fa != fb ? fa < fb : a < b;
    });
    return names;
}
