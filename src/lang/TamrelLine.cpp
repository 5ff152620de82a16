/*
 * Keeps a line's text together with the syntax the parser gave it, and derives category,
 * significant text and prompt test from that syntax. Classify hands the line to the parser, which
 * writes the result back through SetSyntax. The syntax pointer belongs to the parser, so the
 * parser must outlive the line and its copies.
 */
#include "lang/TamrelLine.h"

#include "lang/TamrelBlock.h"
#include "lang/TamrelParser.h"
#include "lang/TamrelText.h"
#include "platform/codepage/AsciiCase.h"

QM_IMPLEMENT_CLASS(CTamrelLine, rtti::Object, true, 0)

CTamrelLine::CTamrelLine() = default;

CTamrelLine::CTamrelLine(const CTamrelParser* parser, int index, std::string text)
    : m_parser(parser), m_index(index), m_text(std::move(text)) {}

void CTamrelLine::SetLine(int index, std::string_view text) {
    m_index = index;
    m_text.assign(text);
    // The old syntax described the old text; the line has to be classified again before its
    // category is asked for.
    m_syntax = nullptr;
}

std::string CTamrelLine::GetTrimmedText() const { return std::string(lang::trimBlanks(m_text)); }

const CTamrelCategory* CTamrelLine::GetCategory() const { return m_syntax ? m_syntax->GetCategory() : nullptr; }

bool CTamrelLine::HasCategory(ReservedCategoryId role) const {
    const CTamrelCategory* category = GetCategory();
    return category && category->Is(role);
}

std::string CTamrelLine::GetSignificantText() const {
    if (!m_syntax)
        return m_text;
    const lang::MatchText text(m_text);
    std::string_view rest = text.view();
    return m_syntax->GetSignificantText(rest);
}

bool CTamrelLine::Classify(const CTamrelBlock* block) {
    if (!m_parser)
        return false;
    m_parser->ClassifyLine(*this, block && block->IsValid() ? block->GetDefinition() : nullptr);
    // The fallback syntax counts as assigned too, so true does not mean that a pattern matched.
    return m_syntax != nullptr;
}

bool CTamrelLine::HasPrompt() const { return m_parser && m_syntax && m_parser->FindPrompt(m_syntax); }

void CTamrelLine::StripPrompt() {
    if (!m_syntax)
        Classify(nullptr);
    // Without this test, SkipTokens would cut the matched part off an ordinary command line as
    // well.
    if (!HasPrompt())
        return;
    // The prefix is measured on the upper-cased text and cut from the text as
    // it came, so the rest keeps its case.
    const std::string upper = codepage::toUpperAscii(m_text);
    std::string_view rest = upper;
    m_syntax->SkipTokens(rest);
    // ASCII upper-casing keeps the length, so sizes carry over: when 6 of the 10 characters of
    // "12> LIST X" remain, the first 4 are erased.
    m_text.erase(0, m_text.size() - rest.size());
    m_text = std::string(lang::trimBlanks(m_text));
}

bool CTamrelLine::IsValid() const { return m_parser && m_syntax && m_index >= 0; }

bool CTamrelLine::IsClassified() const { return m_parser && m_index >= 0 && IsValid(); }
