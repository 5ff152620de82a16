/*
 * Turns a block record into lists of line syntaxes and answers which of them open or end a block.
 * The ids are resolved through the parser in the constructor, so the line syntaxes must be loaded
 * before the block definitions. The lists hold plain pointers that are not owned, so the syntaxes
 * must outlive the definition.
 */
#include "lang/BlockDefinition.h"

#include <algorithm>

#include "lang/DefinitionRecord.h"
#include "lang/LineSyntax.h"
#include "lang/TamrelParser.h"

QM_IMPLEMENT_CLASS(CBlockDefinition, rtti::Object, false, 0)

namespace {

std::vector<const CLineSyntax*> syntaxesOf(std::string_view field, const CTamrelParser& parser) {
    std::vector<const CLineSyntax*> syntaxes;
    for (int32_t id : lang::fieldIdList(field))
        if (const CLineSyntax* syntax = parser.FindLineSyntax(id))
            syntaxes.push_back(syntax);
    return syntaxes;
}

const CLineSyntax* firstMatch(const std::vector<const CLineSyntax*>& syntaxes, std::string_view text) {
    // The order of ids in the record is the priority: when two syntaxes match the text, the
    // earlier one wins.
    for (const CLineSyntax* syntax : syntaxes)
        if (syntax->Matches(text))
            return syntax;
    return nullptr;
}

bool holds(const std::vector<const CLineSyntax*>& syntaxes, const CLineSyntax* syntax) {
    // Compares pointers, not ids or patterns.
    return syntax && syntax->IsValid() && std::find(syntaxes.begin(), syntaxes.end(), syntax) != syntaxes.end();
}

}  // namespace

CBlockDefinition::CBlockDefinition(int id, std::string_view record, const CTamrelParser& parser) : m_id(id) {
    const std::vector<std::string> fields = lang::splitRecord(record);
    // A record with fewer than two fields leaves both lists empty, which IsValid reports as false.
    if (fields.size() < 2)
        return;
    m_begin = syntaxesOf(fields[0], parser);
    m_end = syntaxesOf(fields[1], parser);
    if (fields.size() >= 3)
        m_upload = std::make_unique<CUploadSyntax>(fields[2]);
}

const CTamrelCategory* CBlockDefinition::GetCategory() const {
    return m_begin.empty() ? nullptr : m_begin.front()->GetCategory();
}

// End syntaxes are not required: a definition with a begin syntax alone is valid.
bool CBlockDefinition::IsValid() const { return m_id >= 0 && !m_begin.empty(); }

const CLineSyntax* CBlockDefinition::MatchBeginSyntax(std::string_view text) const { return firstMatch(m_begin, text); }

const CLineSyntax* CBlockDefinition::MatchEndSyntax(std::string_view text) const { return firstMatch(m_end, text); }

bool CBlockDefinition::HasBeginSyntax(const CLineSyntax* syntax) const { return holds(m_begin, syntax); }

bool CBlockDefinition::HasEndSyntax(const CLineSyntax* syntax) const { return holds(m_end, syntax); }

std::string CBlockDefinition::BuildUploadCommand(const std::string& name) const {
    return m_upload ? m_upload->BuildCommand(name) : std::string();
}
