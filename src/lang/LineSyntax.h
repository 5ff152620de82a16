#pragma once
// One kind of Tamrel line: a token pattern that must match the beginning of a
// line, and the tokens whose text forms the line's significant text (the part
// that names a block, such as a block number). Record: categoryId, pattern,
// (significant token positions).
//
// The text given to these operations is trimmed and upper-cased already.

#include <string>
#include <string_view>
#include <vector>

#include "lang/TamrelToken.h"
#include "platform/rtti/Class.h"

class CTamrelCategory;
class CTamrelParser;

class CLineSyntax : public rtti::Object {
    QM_DECLARE_CLASS(CLineSyntax)
public:
    // The category must be one the parser has accepted already.
    CLineSyntax(int id, std::string_view record, const CTamrelParser& parser);

    int GetId() const { return m_id; }
    const CTamrelCategory* GetCategory() const { return m_category; }
    const TamrelTokenList& GetTokens() const { return m_tokens; }

    // A syntax without tokens is valid; it matches only as syntax 1, and
    // then only the empty line.
    virtual bool IsValid() const;

    // True when every token matches in turn; the syntax describes a prefix.
    bool Matches(std::string_view text) const;
    // The texts of the significant tokens, joined; consumes the text.
    std::string GetSignificantText(std::string_view& text) const;
    // Removes the prefix the syntax describes (a station prompt).
    void SkipTokens(std::string_view& text) const;

private:
    int m_id;
    const CTamrelCategory* m_category = nullptr;
    TamrelTokenList m_tokens;
    std::vector<const CTamrelToken*> m_significant;  // tokens of m_tokens, in the order listed
};
