#include "config/SectionArchive.h"

#include <fstream>
#include <iterator>

#include "config/Settings.h"
#include "platform/codepage/AsciiCase.h"

QM_IMPLEMENT_CLASS(CSectionArchive, CConfigStorage, true, 0)

namespace {

// The file's lines as a text-mode read with a 299-byte buffer sees them: CR LF
// becomes LF, and a longer line comes in pieces of 298 bytes.
std::vector<std::string> readLinePieces(const std::string& path) {
    std::vector<std::string> pieces;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return pieces;
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string text;
    text.reserve(content.size());
    for (size_t i = 0; i < content.size(); ++i)
        if (!(content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n'))
            text += content[i];
    constexpr size_t kPiece = 298;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl + 1;
        if (end - pos > kPiece)
            end = pos + kPiece;
        std::string piece = text.substr(pos, end - pos);
        if (!piece.empty() && piece.back() == '\n')
            piece.pop_back();
        pieces.push_back(std::move(piece));
        pos = end;
    }
    return pieces;
}

}  // namespace

CSectionArchive::CSectionArchive(std::string directory, std::string fileName, const rtti::Class* settingsClass)
    : CConfigStorage(std::move(directory), std::move(fileName)),
      m_settingsClass(settingsClass && settingsClass->isDerivedFrom(QM_RUNTIME_CLASS(CSettings)) ? settingsClass
                                                                                                : nullptr) {
    LoadEntries();
}

CSectionArchive::~CSectionArchive() {
    for (CConfigSection* s : m_sections) {
        delete s->GetSettings();
        delete s;
    }
    m_sections.clear();
}

CSettings* CSectionArchive::NewSettings() const {
    return m_settingsClass ? dynamic_cast<CSettings*>(m_settingsClass->create()) : nullptr;
}

bool CSectionArchive::LoadEntries() {
    if (!m_settingsClass || CreateSectionsFromFile() == 0)
        return false;
    for (CConfigSection* s : m_sections)
        s->Load();
    return true;
}

int CSectionArchive::CreateSectionsFromFile() {
    if (!m_settingsClass)
        return 0;
    for (const std::string& line : readLinePieces(GetPath())) {
        if (line.size() < 2 || line.front() != '[' || line.find(']') != line.size() - 1)
            continue;
        CSettings* settings = NewSettings();
        if (!settings)
            continue;
        Add(new CConfigSection(this, line.substr(1, line.size() - 2), settings));
    }
    return static_cast<int>(m_sections.size());
}

CConfigSection* CSectionArchive::FindEntry(const std::string& name) const {
    if (name.empty())
        return nullptr;
    const std::string wanted = codepage::toUpperAscii(name);
    for (CConfigSection* s : m_sections)
        if (s->GetSettings() && codepage::toUpperAscii(s->GetSettings()->GetDescription()) == wanted)
            return s;
    return nullptr;
}

bool CSectionArchive::AddEntry(CConfigSection* prototype) {
    if (!prototype || !prototype->GetSettings())
        return false;
    const CSettings* values = prototype->GetSettings();
    const std::string description = values->GetDescription();
    if (description.empty())
        return false;
    CConfigSection* entry = FindEntry(description);
    if (entry) {
        entry->GetSettings()->CopyFrom(values);
    } else {
        CSettings* copy = values->Clone();
        if (!copy)
            return false;
        entry = new CConfigSection(this, description, copy);
        Add(entry);
    }
    return entry->Save();
}

bool CSectionArchive::RemoveEntry(CConfigSection* section) {
    if (!section || !section->GetSettings())
        return false;
    const std::string description = section->GetSettings()->GetDescription();
    if (description.empty())
        return false;
    CConfigSection* entry = FindEntry(description);
    if (!entry || !Remove(entry))
        return false;
    DeleteSection(entry->GetName());
    delete entry->GetSettings();
    delete entry;
    return true;
}
