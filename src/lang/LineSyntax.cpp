/*
 * Matches a line against a sequence of tokens and extracts the text that names a block. The
 * constructor resolves the category through the parser and notes the significant tokens as plain
 * pointers into its own token list. The matching and extracting methods walk that list in the same
 * order, each token working at the front of what the tokens before it left.
 */
#include "lang/LineSyntax.h"

#include "config/StringUtil.h"
#include "lang/DefinitionRecord.h"
#include "lang/TamrelIds.h"
#include "lang/TamrelParser.h"

QM_IMPLEMENT_CLASS(CLineSyntax, rtti::Object, false, 0)

CLineSyntax::CLineSyntax(int id, std::string_view record, const CTamrelParser& parser) : m_id(id) {
    const std::vector<std::string> fields = lang::splitRecord(record);
    if (fields.empty())
        return;
    // An id the parser does not hold gives null, and IsValid then refuses the syntax.
    m_category = parser.FindCategory(StringToLong(fields[0]));
    if (fields.size() >= 2)
        m_tokens = ParseTamrelPattern(fields[1], TamrelPatternKind::LineSyntax);
    if (fields.size() >= 3) {
        // Positions count from 0: in a pattern of three tokens, (0;2;5) keeps tokens 0 and 2 and
        // drops 5.
        for (int32_t position : lang::fieldIdList(fields[2]))
            if (position >= 0 && static_cast<size_t>(position) < m_tokens.size())
                m_significant.push_back(m_tokens[static_cast<size_t>(position)].get());
    }
}

bool CLineSyntax::IsValid() const { return m_id != -1 && m_category; }

bool CLineSyntax::Matches(std::string_view text) const {
    // Without this case the loop below would run zero times and accept every line.
    if (m_tokens.empty())
        return m_id == static_cast<int>(ReservedSyntaxId::EmptyLine) && text.empty();
    for (const auto& token : m_tokens)
        if (!token->Match(text))
            return false;
    return true;
}

std::string CLineSyntax::GetSignificantText(std::string_view& text) const {
    std::string result;
    auto expected = m_significant.begin();
    if (expected == m_significant.end())
        return result;
    for (const auto& token : m_tokens) {
        // The expected token advances only on a hit, so positions contribute their text when they
        // are listed in ascending order.
        if (expected != m_significant.end() && token.get() == *expected) {
            result += token->GetText(text);
            ++expected;
        } else {
            token->Skip(text);
        }
    }
    return result;
}

void CLineSyntax::SkipTokens(std::string_view& text) const {
    for (const auto& token : m_tokens)
        token->Skip(text);
}
