// Pattern tokens and line syntaxes: how patterns become tokens, how a syntax
// matches the start of a line and which text it calls significant.

#include <gtest/gtest.h>

#include "lang/LineSyntax.h"
#include "lang/TamrelParser.h"
#include "lang/TamrelText.h"
#include "lang/TamrelToken.h"

namespace {

// A syntax of no known category: matching does not depend on it.
CLineSyntax makeSyntax(const CTamrelParser& parser, int id, const std::string& pattern,
                       const std::string& positions = "") {
    // The record reads category, pattern and, if given, positions: "{LIST}wsid" with "(2)" becomes
    // "0,{LIST}wsid,(2)". Without positions the last comma is left out too, so the field is absent
    // and not empty.
    std::string record = "0," + pattern;
    if (!positions.empty())
        record += "," + positions;
    return CLineSyntax(id, record, parser);
}

// The significant text is expected even where the line does not match, since the two results are
// worked out independently.
struct MatchCase {
    const char* pattern;
    const char* positions;
    const char* line;  // as read: matched trimmed and upper-cased
    bool matches;
    const char* significant;
};

TEST(LineSyntax, MatchesThePrefixAndExtractsTheSignificantText) {
    // Positions count tokens from 0, so in "{A}ws#dwsid" the number is 2 and the identifier 4.
    // They are served in one forward pass: "(2;4)" on "A 12 BC" joins "12" and "BC" to "12BC", but
    // "(4;2)" gives just "BC", as token 2 has already gone by. Positions outside the pattern add
    // nothing. A token that does not fit is passed over, so "A  BC" still yields "BC" although the
    // number is missing and the line does not match.
    const MatchCase cases[] = {
        {"{LIST}wsid", "(2)", "LIST  AB_1 X", true, "AB_1"},
        {"{END}ows", "", "END", true, ""},
        {"{END}ows", "", "END 12", true, ""},
        {"{END}ows", "", "ENDIF", false, ""},
        {"{END}ws", "", "END", false, ""},
        {"#hws", "", "1F0 X", true, ""},
        {"#hws", "", "1f0 x", true, ""},
        {"#hws", "", "1G0 X", false, ""},
        {"#did", "(0;1)", "12AB", true, "12AB"},
        {"#oid", "(0)", "0789", false, "07"},
        {"#o#d", "(0;1)", "0789", true, "0789"},
        {"id", "(0)", "1ABC", false, ""},
        {"id", "(0)", "_X1", true, "_X1"},
        {"id", "(0)", "\xC4" "BC-9", true, "\xC4" "BC"},
        {"{list}ws#d", "(2)", "list 7", true, "7"},
        {"{A}ows", "(1)", "A", true, " "},
        {"{A}ows", "(1)", "A \t B", true, " "},
        {"{A}ws#dwsid", "(4;2)", "A 12 BC", true, "BC"},
        {"{A}ws#dwsid", "(2;4)", "A 12 BC", true, "12BC"},
        {"{A}ws#dwsid", "(2;2)", "A 12 BC", true, "12"},
        {"{A}ws#dwsid", "(9;-1)", "A 12 BC", true, ""},
        {"{A}ws#dowsid", "(2;4)", "A  BC", false, "BC"},
    };
    CTamrelParser parser;
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.positions + " on '" + c.line + "'");
        const CLineSyntax syntax = makeSyntax(parser, 5, c.pattern, c.positions);
        ASSERT_FALSE(syntax.GetTokens().empty());
        // Trims and upper-cases the line first, which is why "1f0 x" and "list 7" fit; the syntax
        // itself is handed text that is already prepared.
        const lang::MatchText text(c.line);
        EXPECT_EQ(syntax.Matches(text.view()), c.matches);
        std::string_view rest = text.view();
        EXPECT_EQ(syntax.GetSignificantText(rest), c.significant);
    }
}

TEST(LineSyntax, PatternsThatFitNoSpecGiveNoTokensAndNeverMatch) {
    // One bad piece discards the whole pattern: "{A} ws" has a good keyword, but the blank outside
    // the braces leaves no tokens at all. "sp" is refused here because it belongs to upload
    // patterns, and "ID" because specs are lower case.
    const char* const patterns[] = {"{A} ws", "{}", "{A}sp", "sp", "ws{A", "#x", "ID", "{A}{}"};
    CTamrelParser parser;
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        const CLineSyntax syntax = makeSyntax(parser, 5, pattern, "(0)");
        EXPECT_TRUE(syntax.GetTokens().empty());
        EXPECT_FALSE(syntax.Matches("A WS"));
        // An empty token list must not match everything by default, and the empty line is no
        // exception for an id other than 1.
        EXPECT_FALSE(syntax.Matches(""));
    }
}

TEST(LineSyntax, OnlySyntaxOneWithoutTokensMatchesTheEmptyLine) {
    CTamrelParser parser;
    // The record holds a category and no pattern, so the id alone makes the difference between
    // these two syntaxes.
    const CLineSyntax one(1, "0", parser);
    const CLineSyntax two(2, "0", parser);
    EXPECT_TRUE(one.Matches(""));
    EXPECT_FALSE(one.Matches("X"));
    EXPECT_FALSE(two.Matches(""));
    EXPECT_FALSE(two.Matches("X"));
    // With tokens, syntax 1 is an ordinary syntax.
    const CLineSyntax withTokens(1, "0,{X}", parser);
    EXPECT_FALSE(withTokens.Matches(""));
    EXPECT_TRUE(withTokens.Matches("X"));
}

TEST(LineSyntax, BuildsTokensOfEachSpecInPatternOrder) {
    CTamrelParser parser;
    const CLineSyntax syntax = makeSyntax(parser, 5, "{list}ows#h#o#did");
    const TamrelTokenList& tokens = syntax.GetTokens();
    ASSERT_EQ(tokens.size(), 6u);
    // The kind is asserted before the cast, because a static_cast to the wrong token class would
    // be undefined behaviour.
    ASSERT_TRUE(tokens[0]->IsKindOf(QM_RUNTIME_CLASS(CKeywordToken)));
    EXPECT_EQ(static_cast<const CKeywordToken&>(*tokens[0]).GetKeyword(), "LIST");
    ASSERT_TRUE(tokens[1]->IsKindOf(QM_RUNTIME_CLASS(CWhiteSpaceToken)));
    EXPECT_TRUE(static_cast<const CWhiteSpaceToken&>(*tokens[1]).IsOptional());
    const CNumberToken::Kind kinds[] = {CNumberToken::Hexadecimal, CNumberToken::Octal, CNumberToken::Decimal};
    // The three number tokens stand at 2, 3 and 4, after the keyword and the white space, in the
    // order of kinds.
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(tokens[2 + i]->IsKindOf(QM_RUNTIME_CLASS(CNumberToken)));
        EXPECT_EQ(static_cast<const CNumberToken&>(*tokens[2 + i]).GetKind(), kinds[i]);
    }
    EXPECT_TRUE(tokens[5]->IsKindOf(QM_RUNTIME_CLASS(CIdentifierToken)));
}

// The rest is what remains of the text after the token has taken its part; on a failed match it
// equals the whole text.
struct TokenCase {
    const char* spec;
    const char* text;
    bool matches;
    const char* rest;
    const char* tokenText;
};

TEST(TamrelToken, MatchRemovesWhatItMatchedAndGetTextReturnsIt) {
    // White space of any length, control characters included, is returned as a single blank, and
    // "ows" at the end of the text returns a blank that was not there. In front of "X" it fails
    // like "ws", so optional means blank or end of text. A keyword does not look at what follows:
    // "{AB}" takes "AB" from "ABC".
    const TokenCase cases[] = {
        {"ws", "", false, "", ""},        {"ows", "", true, "", " "},
        {"ws", "X", false, "X", ""},      {"ows", "X", false, "X", ""},
        {"ws", " \x01\tX", true, "X", " "}, {"ows", "  X", true, "X", " "},
        {"#d", "12AB", true, "AB", "12"}, {"#h", "AF9G", true, "G", "AF9"},
        {"#o", "8", false, "8", ""},      {"{AB}", "ABC", true, "C", "AB"},
        {"{AB}", "A", false, "A", ""},    {"id", "A_\xFF" "1-", true, "-", "A_\xFF" "1"},
        {"id", "", false, "", ""},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(std::string(c.spec) + " on '" + c.text + "'");
        std::string_view pattern = c.spec;
        const TamrelTokenList tokens = ParseTamrelPattern(pattern, TamrelPatternKind::LineSyntax);
        ASSERT_EQ(tokens.size(), 1u);
        const CTamrelToken& token = *tokens[0];

        std::string_view text = c.text;
        EXPECT_EQ(token.Match(text), c.matches);
        EXPECT_EQ(text, c.rest);

        // Match has moved the view forward, so each of the three calls starts again from the full
        // text.
        text = c.text;
        EXPECT_EQ(token.GetText(text), c.tokenText);
        EXPECT_EQ(text, c.rest);

        text = c.text;
        // Skip returns the number of characters removed: "#d" on "12AB" leaves "AB", so 4 - 2 = 2.
        EXPECT_EQ(token.Skip(text), std::string_view(c.text).size() - std::string_view(c.rest).size());
    }
}

TEST(TamrelToken, SignificantPartNeverMatchesALine) {
    // The same "sp" that a line syntax refuses gives one token when parsed as an upload pattern.
    std::string_view pattern = "sp";
    const TamrelTokenList tokens = ParseTamrelPattern(pattern, TamrelPatternKind::Upload);
    ASSERT_EQ(tokens.size(), 1u);
    std::string_view text = "ANY";
    EXPECT_FALSE(tokens[0]->Match(text));
    EXPECT_EQ(tokens[0]->Skip(text), 0u);
    EXPECT_EQ(text, "ANY");
}

TEST(LineSyntax, SkipTokensRemovesThePrefixItDescribes) {
    CTamrelParser parser;
    // Tokens are tried once, in order, and one that does not fit is passed over. "> X" therefore
    // loses its ">" without a number in front. In " 12> X" the number and ">" fail at the blank,
    // the white space removes it, and "12> X" is left because the pass does not start again.
    const CLineSyntax prompt = makeSyntax(parser, 5, "#d{>}ows");
    const struct {
        const char* text;
        const char* rest;
    } cases[] = {{"12> LIST X", "LIST X"}, {"12> ", ""}, {"12>", ""}, {"> X", "X"}, {" 12> X", "12> X"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string_view text = c.text;
        prompt.SkipTokens(text);
        EXPECT_EQ(text, c.rest);
    }
}

}  // namespace
