/*
 * Loads the language definition from an ini file and classifies lines with it. Load reads
 * categories before syntaxes, because a syntax looks up its category in this parser while it is
 * constructed; the Add methods then keep only valid objects. Syntaxes and block definitions stay
 * sorted by the order of their category, so the first hit of a search is the one of lowest order.
 * ClassifyLine gives a line its syntax from these lists, and that syntax in turn leads to a block
 * definition or a prompt. The parser owns these objects; lines and blocks point to them.
 */
#include "lang/TamrelParser.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "config/StringUtil.h"
#include "lang/TamrelLine.h"
#include "lang/TamrelText.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Log.h"
#include "platform/codepage/AsciiCase.h"

QM_IMPLEMENT_CLASS(CTamrelParser, rtti::Object, true, 0)

namespace {

constexpr const char* kDefinitionName = "tamrel.def";

// The index of a key "<prefix><i>" spelt as the profile functions would look
// it up (decimal, no sign, no leading zero), or none.
std::optional<int> keyIndex(std::string_view key, std::string_view prefix) {
    // At least one character must follow the prefix: "Category7" goes on to the digits, "Category"
    // alone gives none.
    if (key.size() <= prefix.size() || !codepage::equalsNoCase(key.substr(0, prefix.size()), prefix))
        return std::nullopt;
    const std::string_view digits = key.substr(prefix.size());
    // Ten digits are enough for INT32_MAX (2147483647) and cannot overflow the 64-bit value. "07"
    // is refused because readRecords rebuilds the key from the number and would ask for "7"; a
    // single "0" passes.
    if (digits.size() > 10 || (digits.size() > 1 && digits.front() == '0'))
        return std::nullopt;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

// Offers a record to the parser; false when the parser refused it.
using RecordTaker = std::function<bool(int id, const std::string& value)>;

// Offers every non-empty record "<prefix><i>" with 0 <= i <= LastID in index
// order, and logs each refused one. Only the keys present are visited, so a
// large LastID with few records costs nothing.
void readRecords(const std::string& path, const std::string& section, std::string_view prefix,
                 const RecordTaker& take) {
    const ini::File file(path);
    const std::optional<std::string> last = file.read(section, "LastID", ini::kDefinitionLimit);
    // A section without LastID is treated like one with a negative LastID: none of its records is
    // read.
    const int32_t lastId = last ? StringToLong(*last) : -1;
    if (lastId < 0)
        return;
    std::vector<int> indices;
    for (const std::string& key : file.keyNames(section))
        if (std::optional<int> index = keyIndex(key, prefix); index && *index <= lastId)
            indices.push_back(*index);
    // The order of the keys in the file does not matter: Category10 written above Category2 is
    // still offered after it. A parent category therefore needs a lower id than its children.
    std::sort(indices.begin(), indices.end());
    // Prefixes are compared without regard to case, so Syntax3 and SYNTAX3 give the same index; it
    // must be offered only once.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (int index : indices) {
        const std::string key = std::string(prefix) + LongToString(index);
        const std::optional<std::string> value = file.read(section, key, ini::kDefinitionLimit);
        if (value && !value->empty() && !take(index, *value))
            os::logDebug("lang", "[" + section + "] " + key + "=" + *value + ": record dropped");
    }
}

// The path as given when it exists, else the single entry of its directory
// whose name equals its file name without regard to case.
std::string withCaseFallback(const std::string& path) {
    namespace fs = std::filesystem;
    // The overloads taking an error code report failure instead of throwing, so a directory that
    // cannot be opened ends the search and the path is returned as given.
    std::error_code error;
    if (fs::exists(path, error))
        return path;
    // Without a slash, rfind gives npos and npos + 1 wraps to 0: the directory is then empty and
    // the name is the whole path.
    const size_t slash = path.rfind('/');
    const std::string directory = path.substr(0, slash + 1);
    const std::string name = path.substr(slash + 1);
    std::string match;
    int matches = 0;
    for (fs::directory_iterator it(directory.empty() ? "." : directory, error), end; !error && it != end;
         it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (codepage::equalsNoCase(entry, name) && it->is_regular_file(error)) {
            match = directory + entry;
            ++matches;
        }
    }
    // Two candidates, such as TAMREL.DEF and Tamrel.def, are ambiguous; neither is chosen.
    return matches == 1 ? match : path;
}

// Inserts before the first entry of a greater order, so equal orders keep
// the order in which they were added.
template <class T>
void insertByOrder(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> item) {
    // The item must have a category. The Add methods test IsValid before they call this, which for
    // a syntax includes that check.
    const int order = item->GetCategory()->GetOrder();
    // With orders 10, 10, 20 in the list, a new item of order 10 goes in at index 2, just before
    // the 20.
    auto at = std::find_if(list.begin(), list.end(),
                           [order](const std::unique_ptr<T>& entry) { return entry->GetCategory()->GetOrder() > order; });
    list.insert(at, std::move(item));
}

template <class T, class Test>
const T* findFirst(const std::vector<std::unique_ptr<T>>& list, Test test) {
    for (const auto& item : list)
        if (test(*item))
            return item.get();
    return nullptr;
}

}  // namespace

CTamrelParser::CTamrelParser() = default;

CTamrelParser::~CTamrelParser() = default;

// Stops at the first section that leaves its list empty and answers false; a single refused record
// does not fail the load. The lists are not cleared first, so a further call adds to what is
// already held.
bool CTamrelParser::Load(const std::string& path) {
    std::string file = path;
    if (file.empty())
        file = GetModuleDirectory() + kDefinitionName;
    else if (file.find('/') == std::string::npos)
        file = GetModuleDirectory() + file;
    file = withCaseFallback(file);
    return ReadCategories(file, "Tamrel Categories") && ReadLineSyntaxes(file, "Line Syntaxes") &&
           ReadBlockDefinitions(file, "Block Definitions") && ReadPrompts(file, "Prompts");
}

bool CTamrelParser::ReadCategories(const std::string& path, const std::string& section) {
    readRecords(path, section, "Category", [this](int id, const std::string& value) {
        return AddCategory(std::make_unique<CTamrelCategory>(id, value, *this));
    });
    return !m_categories.empty();
}

bool CTamrelParser::ReadLineSyntaxes(const std::string& path, const std::string& section) {
    readRecords(path, section, "Syntax", [this](int id, const std::string& value) {
        return AddLineSyntax(std::make_unique<CLineSyntax>(id, value, *this));
    });
    return !m_syntaxes.empty();
}

bool CTamrelParser::ReadBlockDefinitions(const std::string& path, const std::string& section) {
    readRecords(path, section, "Block", [this](int id, const std::string& value) {
        return AddBlockDefinition(std::make_unique<CBlockDefinition>(id, value, *this));
    });
    return !m_definitions.empty();
}

bool CTamrelParser::ReadPrompts(const std::string& path, const std::string& section) {
    const ini::File file(path);
    // Prompts have no LastID; the first missing or empty key ends them. With Prompt0, Prompt1 and
    // Prompt3 present, only the first two are read. A refused prompt does not end the loop.
    for (int id = 0;; ++id) {
        const std::optional<std::string> value = file.read(section, "Prompt" + LongToString(id), ini::kDefinitionLimit);
        if (!value || value->empty())
            break;
        AddPrompt(std::make_unique<CTamrelPrompt>(id, *value, *this));
    }
    return !m_prompts.empty();
}

// Ownership passes in with the call, so a refused object is destroyed on return and no pointer to
// it may be kept.
bool CTamrelParser::AddCategory(std::unique_ptr<CTamrelCategory> category) {
    if (!category || !category->IsValid())
        return false;
    m_categories.push_back(std::move(category));
    return true;
}

bool CTamrelParser::AddLineSyntax(std::unique_ptr<CLineSyntax> syntax) {
    if (!syntax || !syntax->IsValid())
        return false;
    // Syntaxes of equal order are tried in the order added, which after a load means the lower id
    // first.
    insertByOrder(m_syntaxes, std::move(syntax));
    return true;
}

bool CTamrelParser::AddBlockDefinition(std::unique_ptr<CBlockDefinition> definition) {
    if (!definition || !definition->IsValid())
        return false;
    insertByOrder(m_definitions, std::move(definition));
    return true;
}

bool CTamrelParser::AddPrompt(std::unique_ptr<CTamrelPrompt> prompt) {
    if (!prompt || !prompt->IsValid())
        return false;
    m_prompts.push_back(std::move(prompt));
    return true;
}

// Also called by constructors during loading, when it finds just the categories accepted so far.
const CTamrelCategory* CTamrelParser::FindCategory(int id) const {
    return findFirst(m_categories, [id](const CTamrelCategory& category) { return category.GetId() == id; });
}

const CLineSyntax* CTamrelParser::FindLineSyntax(int id) const {
    return findFirst(m_syntaxes, [id](const CLineSyntax& syntax) { return syntax.GetId() == id; });
}

const CLineSyntax* CTamrelParser::GetFallbackSyntax() const {
    return FindLineSyntax(static_cast<int>(ReservedSyntaxId::Fallback));
}

const CBlockDefinition* CTamrelParser::FindBlockDefinition(const CLineSyntax* syntax) const {
    if (!syntax)
        return nullptr;
    // When several definitions share a begin syntax, the one whose category has the lowest order
    // wins.
    return findFirst(m_definitions,
                     [syntax](const CBlockDefinition& definition) { return definition.HasBeginSyntax(syntax); });
}

const CTamrelPrompt* CTamrelParser::FindPrompt(const CLineSyntax* syntax) const {
    if (!syntax)
        return nullptr;
    return findFirst(m_prompts, [syntax](const CTamrelPrompt& prompt) { return prompt.HasSyntax(syntax); });
}

CTamrelLine& CTamrelParser::ClassifyLine(CTamrelLine& line, const CBlockDefinition* definition) const {
    const lang::MatchText text(line.GetText());
    const CLineSyntax* found = nullptr;
    // The open block's definition is asked before the general list, so the same text can get a
    // different syntax inside a block than outside. End syntaxes go first, which lets a line
    // continue the block even if it would also match a begin syntax.
    if (definition) {
        found = definition->MatchEndSyntax(text.view());
        if (!found)
            found = definition->MatchBeginSyntax(text.view());
    }
    // Skipped altogether when the definition has already found a syntax; otherwise the first match
    // in category order ends the search.
    for (auto it = m_syntaxes.begin(); !found && it != m_syntaxes.end(); ++it)
        if ((*it)->Matches(text.view()))
            found = it->get();
    // Replaces whatever syntax the line had. The result is null when nothing matched and the
    // definition has no syntax 0, so callers must allow for a line without syntax.
    line.SetSyntax(found ? found : GetFallbackSyntax());
    return line;
}
