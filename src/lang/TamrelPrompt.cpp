/*
 * Builds a prompt from one definition record by looking its ids up in the parser, so the
 * categories and line syntaxes must have been read before the prompts. What it keeps are plain
 * pointers to the objects found.
 */
#include "lang/TamrelPrompt.h"

#include <algorithm>

#include "config/StringUtil.h"
#include "lang/DefinitionRecord.h"
#include "lang/TamrelParser.h"

QM_IMPLEMENT_CLASS(CTamrelPrompt, rtti::Object, false, 0)

CTamrelPrompt::CTamrelPrompt(int id, std::string_view record, const CTamrelParser& parser) : m_id(id) {
    const std::vector<std::string> fields = lang::splitRecord(record);
    if (fields.empty())
        return;
    m_category = parser.FindCategory(StringToLong(fields[0]));
    for (size_t i = 1; i < fields.size(); ++i)
        AddSyntax(parser.FindLineSyntax(StringToLong(fields[i])));
}

// Looks at the id alone, so a prompt without syntaxes still counts as valid.
bool CTamrelPrompt::IsValid() const { return m_id != -1; }

void CTamrelPrompt::AddSyntax(const CLineSyntax* syntax) {
    if (syntax && !HasSyntax(syntax))
        m_syntaxes.push_back(syntax);
}

bool CTamrelPrompt::HasSyntax(const CLineSyntax* syntax) const {
    return syntax && std::find(m_syntaxes.begin(), m_syntaxes.end(), syntax) != m_syntaxes.end();
}
