#pragma once
// The tokens of a line syntax pattern. A pattern is a run of specs written
// without separators, such as {BEGIN}wsid or #d; each spec becomes one token
// that matches at the start of the remaining text of a line.
//
// Every operation takes the remaining text by reference and, on success,
// removes what it matched from the front; on failure the text is unchanged.
// The text is a view into a line that is already trimmed and upper-cased.
//
// Each class has a pattern test (StartsPattern: the remaining pattern begins
// with its spec) and a constructor that removes its spec from the pattern.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtti/Class.h"

class CTamrelToken : public rtti::Object {
    QM_DECLARE_CLASS(CTamrelToken)
public:
    // True when the token was built completely.
    virtual bool IsValid() const;
    // Matches at the start of the text. The base matches any non-empty text
    // and removes nothing.
    virtual bool Match(std::string_view& text) const;
    // What Match removes; empty when it fails.
    virtual std::string_view GetText(std::string_view& text) const;
    // Match, answering the number of characters removed.
    size_t Skip(std::string_view& text) const;
};

// "{" keyword "}": the text begins with the keyword.
class CKeywordToken : public CTamrelToken {
    QM_DECLARE_CLASS(CKeywordToken)
public:
    static bool StartsPattern(std::string_view pattern);
    explicit CKeywordToken(std::string_view& pattern);

    const std::string& GetKeyword() const { return m_keyword; }

    bool IsValid() const override;
    bool Match(std::string_view& text) const override;

private:
    std::string m_keyword;  // upper-cased
};

// "#o", "#d", "#h": a run of octal, decimal or hexadecimal digits (A to F).
class CNumberToken : public CTamrelToken {
    QM_DECLARE_CLASS(CNumberToken)
public:
    enum Kind { None = 0, Octal = 1, Decimal = 2, Hexadecimal = 3 };

    static bool StartsPattern(std::string_view pattern);
    explicit CNumberToken(std::string_view& pattern);

    Kind GetKind() const { return m_kind; }

    bool IsValid() const override;
    bool Match(std::string_view& text) const override;

private:
    bool IsDigit(char c) const;

    Kind m_kind = None;
};

// "id": A to Z, 0 to 9, underscore and the bytes 0x80 to 0xFF, not starting
// with a digit.
class CIdentifierToken : public CTamrelToken {
    QM_DECLARE_CLASS(CIdentifierToken)
public:
    static bool StartsPattern(std::string_view pattern);
    explicit CIdentifierToken(std::string_view& pattern);

    bool Match(std::string_view& text) const override;
};

// "ws": one or more blanks. "ows": one or more blanks or the end of the line
// (not zero or more: a non-blank character fails both). Its text is always a
// single blank.
class CWhiteSpaceToken : public CTamrelToken {
    QM_DECLARE_CLASS(CWhiteSpaceToken)
public:
    static bool StartsPattern(std::string_view pattern);
    explicit CWhiteSpaceToken(std::string_view& pattern);

    bool IsOptional() const { return m_optional; }

    bool Match(std::string_view& text) const override;
    std::string_view GetText(std::string_view& text) const override;

private:
    bool m_optional = false;
};

// "sp": the place of the block name in an upload pattern; never matches a line.
class CSignificantPartToken : public CTamrelToken {
    QM_DECLARE_CLASS(CSignificantPartToken)
public:
    static bool StartsPattern(std::string_view pattern);
    explicit CSignificantPartToken(std::string_view& pattern);

    bool Match(std::string_view& text) const override;
};

using TamrelTokenList = std::vector<std::unique_ptr<CTamrelToken>>;

// Which specs a pattern may hold: a line syntax takes keywords, numbers, white
// space and identifiers; an upload pattern keywords and "sp".
enum class TamrelPatternKind { LineSyntax, Upload };

// The tokens of a pattern in pattern order. A spec that fits none of the
// kind's classes (a blank between specs, "{}", "sp" in a line syntax) or a
// token that is not valid leaves no tokens at all.
TamrelTokenList ParseTamrelPattern(std::string_view pattern, TamrelPatternKind kind);
