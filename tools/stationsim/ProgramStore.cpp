/*
 * Sorts downloaded lines into named blocks and loose lines and lists them again. store() gathers a
 * block in m_openBlock, and commitOpenBlock() moves it to m_entries once its end line, a line of
 * another name or the end of the download closes it. The listings and the byte count read
 * m_entries alone, so an open block is not yet visible to them. Calls go beginDownload(), store()
 * for each line, endDownload().
 */
#include "ProgramStore.h"

#include "platform/ini/IniFile.h"
#include "platform/codepage/AsciiCase.h"

namespace stationsim {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The first words of the text, joined by one blank.
std::string firstWords(std::string_view text, int count) {
    // Runs of blanks and tabs shrink to one blank: "  PARAM \t motor 5" with a count of 2 gives
    // "PARAM motor". A text with fewer words gives those it has, an empty one the empty string.
    std::string words;
    size_t i = 0;
    for (int n = 0; n < count; ++n) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        const size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        if (start == i)
            break;
        if (!words.empty())
            words += ' ';
        words.append(text.substr(start, i - start));
    }
    return words;
}

bool isOneOf(std::string_view word, const std::vector<std::string>& words) {
    for (const std::string& w : words)
        if (codepage::equalsNoCase(word, w))
            return true;
    return false;
}

}  // namespace

// The statements are kept by reference and must outlive the store.
ProgramStore::ProgramStore(const Statements& statements) : m_statements(statements) {}

void ProgramStore::beginDownload() { m_openBlock.reset(); }

void ProgramStore::store(std::string line) {
    const std::string name = firstWords(line, 2);
    // Until the end line everything belongs to the block, even a line that would begin another.
    // The comparison comes before the move, which empties the line.
    if (m_openBlock && m_openBlock->kind == Kind::UntilEnd) {
        const bool ends = codepage::equalsNoCase(ini::trimBlanksAndTabs(line), m_statements.blockEnd);
        m_openBlock->lines.push_back(std::move(line));
        if (ends)
            commitOpenBlock();
        return;
    }
    if (m_openBlock) {
        // After "PARAM motor 1" the line "PARAM motor 2" joins the run, while "PARAM pump 1"
        // closes it and is then sorted afresh below.
        if (codepage::equalsNoCase(name, m_openBlock->name)) {
            m_openBlock->lines.push_back(std::move(line));
            return;
        }
        commitOpenBlock();
    }
    // Loose lines are stored at once and never replaced, so repeated ones pile up. The other kinds
    // stay open for the lines to come.
    const Kind kind = kindOf(line);
    if (kind == Kind::Loose)
        m_entries.push_back(Entry{kind, name, {std::move(line)}});
    else
        m_openBlock = Entry{kind, name, {std::move(line)}};
}

void ProgramStore::endDownload() {
    if (m_openBlock)
        commitOpenBlock();
}

std::vector<std::string> ProgramStore::listAll() const {
    std::vector<std::string> lines;
    for (const Entry& e : m_entries)
        lines.insert(lines.end(), e.lines.begin(), e.lines.end());
    return lines;
}

std::optional<std::vector<std::string>> ProgramStore::listBlock(std::string_view name) const {
    if (auto index = findBlock(firstWords(name, 2)))
        return m_entries[*index].lines;
    return std::nullopt;
}

std::vector<std::string> ProgramStore::directory() const {
    std::vector<std::string> lines;
    for (const Entry& e : m_entries)
        if (e.kind != Kind::Loose)
            lines.push_back(e.lines.front());
    return lines;
}

size_t ProgramStore::bytesUsed() const {
    size_t bytes = 0;
    // The one extra byte stands for the line end, which is not stored: "END" counts as 4.
    for (const Entry& e : m_entries)
        for (const std::string& line : e.lines)
            bytes += line.size() + 1;
    return bytes;
}

ProgramStore::Kind ProgramStore::kindOf(std::string_view line) const {
    // The first word alone decides, in any case of letters. A word in both lists begins a block
    // that needs an end line, as that list is asked first.
    const std::string word = firstWords(line, 1);
    if (isOneOf(word, m_statements.blockBegin))
        return Kind::UntilEnd;
    if (isOneOf(word, m_statements.blockRun))
        return Kind::Run;
    return Kind::Loose;
}

void ProgramStore::commitOpenBlock() {
    // A replaced block keeps its place in the listing; a new one goes to the end. Needs an open
    // block.
    if (auto index = findBlock(m_openBlock->name))
        m_entries[*index] = std::move(*m_openBlock);
    else
        m_entries.push_back(std::move(*m_openBlock));
    m_openBlock.reset();
}

std::optional<size_t> ProgramStore::findBlock(std::string_view name) const {
    // Loose lines carry a name too, but are passed over so that a block can neither replace them
    // nor be found through them.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].kind != Kind::Loose && codepage::equalsNoCase(m_entries[i].name, name))
            return i;
    return std::nullopt;
}

}  // namespace stationsim
