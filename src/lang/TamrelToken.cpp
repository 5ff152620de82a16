/*
 * Turns a pattern into a list of tokens, each of which can then consume its part of a line.
 * ParseTamrelPattern asks the spec classes of the pattern kind in table order; the one that
 * accepts builds a token, and its constructor cuts the spec off the pattern, until the pattern is
 * used up. Matching works alike: Match shortens the caller's view on success, and GetText and Skip
 * work out their result from how much it shrank.
 */
#include "lang/TamrelToken.h"

#include "lang/TamrelText.h"
#include "platform/codepage/AsciiCase.h"

QM_IMPLEMENT_CLASS(CTamrelToken, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CKeywordToken, CTamrelToken, false, 0)
QM_IMPLEMENT_CLASS(CNumberToken, CTamrelToken, false, 0)
QM_IMPLEMENT_CLASS(CIdentifierToken, CTamrelToken, false, 0)
QM_IMPLEMENT_CLASS(CWhiteSpaceToken, CTamrelToken, false, 0)
QM_IMPLEMENT_CLASS(CSignificantPartToken, CTamrelToken, false, 0)

namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Lower-case letters are left out because lines are upper-cased before they are matched.
bool isIdentifierChar(char c) {
    return (c >= 'A' && c <= 'Z') || isDecimalDigit(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Removes the leading run of characters that pass the test; false when the run is empty.
template <class Test>
bool matchRun(std::string_view& text, Test test) {
    // Takes the longest run and gives nothing back. With the pattern id{X} and the text "ABX", the
    // identifier takes all three characters and the keyword then fails on the empty rest.
    size_t n = 0;
    while (n < text.size() && test(text[n]))
        ++n;
    if (n == 0)
        return false;
    text.remove_prefix(n);
    return true;
}

}  // namespace

bool CTamrelToken::IsValid() const { return true; }

bool CTamrelToken::Match(std::string_view& text) const { return !text.empty(); }

std::string_view CTamrelToken::GetText(std::string_view& text) const {
    // Keeps the old start, since Match moves the caller's view. For the keyword BEGIN and the text
    // "BEGIN X", 7 characters shrink to 2 and the first 5 are returned.
    const std::string_view before = text;
    if (!Match(text))
        return {};
    return before.substr(0, before.size() - text.size());
}

size_t CTamrelToken::Skip(std::string_view& text) const {
    const size_t before = text.size();
    return Match(text) ? before - text.size() : 0;
}

// ---- Keyword ----------------------------------------------------------------

bool CKeywordToken::StartsPattern(std::string_view pattern) {
    if (pattern.empty() || pattern.front() != '{')
        return false;
    const size_t close = pattern.find('}');
    // At least one character must stand between the braces: "{}" closes at 1 and is refused, "{A}"
    // closes at 2 and is accepted.
    return close != std::string_view::npos && close >= 2;
}

CKeywordToken::CKeywordToken(std::string_view& pattern) {
    const size_t close = pattern.find('}');
    if (pattern.empty() || pattern.front() != '{' || close == std::string_view::npos)
        return;
    // Blanks inside the braces belong to the keyword. For "{Begin }ws" the brace closes at 7, the
    // keyword becomes "BEGIN " with its blank, and 8 characters are removed, leaving "ws".
    m_keyword = codepage::toUpperAscii(pattern.substr(1, close - 1));
    pattern.remove_prefix(close + 1);
}

bool CKeywordToken::IsValid() const { return !m_keyword.empty(); }

bool CKeywordToken::Match(std::string_view& text) const {
    // Every text starts with an empty string, so an empty keyword has to be refused explicitly.
    if (m_keyword.empty() || !text.starts_with(m_keyword))
        return false;
    text.remove_prefix(m_keyword.size());
    return true;
}

// ---- Number -----------------------------------------------------------------

bool CNumberToken::StartsPattern(std::string_view pattern) {
    return pattern.starts_with("#d") || pattern.starts_with("#o") || pattern.starts_with("#h");
}

CNumberToken::CNumberToken(std::string_view& pattern) {
    if (pattern.starts_with("#d"))
        m_kind = Decimal;
    else if (pattern.starts_with("#o"))
        m_kind = Octal;
    else if (pattern.starts_with("#h"))
        m_kind = Hexadecimal;
    else
        return;
    pattern.remove_prefix(2);
}

bool CNumberToken::IsValid() const { return m_kind != None; }

bool CNumberToken::IsDigit(char c) const {
    switch (m_kind) {
    case Octal:
        return c >= '0' && c <= '7';
    case Decimal:
        return isDecimalDigit(c);
    case Hexadecimal:
        return isDecimalDigit(c) || (c >= 'A' && c <= 'F');
    case None:
        break;
    }
    // Without a kind no character is a digit, so Match fails on any text.
    return false;
}

bool CNumberToken::Match(std::string_view& text) const {
    return matchRun(text, [this](char c) { return IsDigit(c); });
}

// ---- Identifier -------------------------------------------------------------

bool CIdentifierToken::StartsPattern(std::string_view pattern) { return pattern.starts_with("id"); }

CIdentifierToken::CIdentifierToken(std::string_view& pattern) {
    if (StartsPattern(pattern))
        pattern.remove_prefix(2);
}

bool CIdentifierToken::Match(std::string_view& text) const {
    // The run test accepts digits anywhere, so the first character is checked separately: "A1"
    // matches whole, "1A" fails.
    if (text.empty() || isDecimalDigit(text.front()))
        return false;
    return matchRun(text, isIdentifierChar);
}

// ---- White space ------------------------------------------------------------

bool CWhiteSpaceToken::StartsPattern(std::string_view pattern) {
    return pattern.starts_with("ws") || pattern.starts_with("ows");
}

CWhiteSpaceToken::CWhiteSpaceToken(std::string_view& pattern) {
    if (pattern.starts_with("ows")) {
        m_optional = true;
        pattern.remove_prefix(3);
    } else if (pattern.starts_with("ws")) {
        pattern.remove_prefix(2);
    }
}

bool CWhiteSpaceToken::Match(std::string_view& text) const {
    // The only place where the optional form differs: at the end of the line it matches and
    // removes nothing, so Skip answers 0 although the match succeeded.
    if (text.empty())
        return m_optional;
    return matchRun(text, lang::isBlank);
}

// Answers a literal, not a piece of the line, so a run of several blanks comes out as one. At the
// end of the line the optional form also gives a blank.
std::string_view CWhiteSpaceToken::GetText(std::string_view& text) const {
    return Match(text) ? std::string_view(" ") : std::string_view();
}

// ---- Significant part -------------------------------------------------------

bool CSignificantPartToken::StartsPattern(std::string_view pattern) { return pattern.starts_with("sp"); }

CSignificantPartToken::CSignificantPartToken(std::string_view& pattern) {
    if (StartsPattern(pattern))
        pattern.remove_prefix(2);
}

bool CSignificantPartToken::Match(std::string_view&) const { return false; }

// ---- Patterns ---------------------------------------------------------------

namespace {

struct SpecClass {
    bool (*startsPattern)(std::string_view);
    std::unique_ptr<CTamrelToken> (*make)(std::string_view&);
};

// The lambda captures nothing, so it converts to a plain function pointer and the tables can be
// constants.
template <class Token>
constexpr SpecClass specOf() {
    return {&Token::StartsPattern, [](std::string_view& pattern) -> std::unique_ptr<CTamrelToken> {
                return std::make_unique<Token>(pattern);
            }};
}

// In the order the specs are tried.
constexpr SpecClass kLineSyntaxSpecs[] = {specOf<CKeywordToken>(), specOf<CNumberToken>(),
                                          specOf<CWhiteSpaceToken>(), specOf<CIdentifierToken>()};
constexpr SpecClass kUploadSpecs[] = {specOf<CKeywordToken>(), specOf<CSignificantPartToken>()};

template <size_t N>
TamrelTokenList parseWith(std::string_view pattern, const SpecClass (&specs)[N]) {
    TamrelTokenList tokens;
    // Ends for any pattern, since each accepted spec removes at least two characters.
    while (!pattern.empty()) {
        std::unique_ptr<CTamrelToken> token;
        // The specs within a table begin with different characters, so at most one class can
        // accept.
        for (const SpecClass& spec : specs) {
            if (spec.startsPattern(pattern)) {
                token = spec.make(pattern);
                break;
            }
        }
        // Drops the tokens built so far as well: "{A}?" yields a keyword, then nothing accepts
        // "?", and the list comes back empty. An empty pattern gives the same result.
        if (!token || !token->IsValid())
            return {};
        tokens.push_back(std::move(token));
    }
    return tokens;
}

}  // namespace

TamrelTokenList ParseTamrelPattern(std::string_view pattern, TamrelPatternKind kind) {
    return kind == TamrelPatternKind::Upload ? parseWith(pattern, kUploadSpecs) : parseWith(pattern, kLineSyntaxSpecs);
}
