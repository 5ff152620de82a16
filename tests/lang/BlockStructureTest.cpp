// Classification of lines, the block structure of a text (full build and
// append step) and prompt stripping.

#include <gtest/gtest.h>

#include <ostream>
#include <type_traits>
#include <vector>

#include "LangTestSupport.h"
#include "lang/TamrelFileContent.h"
#include "lang/TamrelLine.h"

namespace {

using langtest::LoadedDefinition;

// A source keeps a reference to its list: over a temporary it would dangle.
static_assert(!std::is_constructible_v<lang::StringListSource, std::vector<std::string>>);
// Binding to a named list stays possible; build() needs it to hand over its parameter.
static_assert(std::is_constructible_v<lang::StringListSource, const std::vector<std::string>&>);

// A block reduced to values, so expected results can be written as literals and compared without
// pointers. Both indexes are inclusive: a block over the first four lines is {0, 3}.
struct Span {
    int begin;
    int end;
    std::string name;
    bool operator==(const Span&) const = default;
};

void PrintTo(const Span& s, std::ostream* os) { *os << "{" << s.begin << ".." << s.end << " '" << s.name << "'}"; }

// Copies the blocks in list order without sorting them, so a comparison with the result checks the
// order too.
std::vector<Span> spansOf(const CTamrelFileContent& content) {
    std::vector<Span> spans;
    // GetNext returns the block at pos and moves pos on; pos turns null after the last block, and
    // is null at once for an empty list.
    for (auto pos = content.GetHeadPosition(); pos;) {
        const CTamrelBlock* block = content.GetNext(pos);
        spans.push_back({block->GetBeginIndex(), block->GetEndIndex(), block->GetName()});
    }
    return spans;
}

// GoogleTest makes a new fixture for each test, so a test starts with empty content and a freshly
// loaded definition.
class BlockStructure : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works with a parser that
    // failed to load.
    void SetUp() override { ASSERT_TRUE(definition.loaded()); }
    const CTamrelParser& parser() const { return definition.parser(); }

    // Works on the shared content member, so a second call in one test also exercises the
    // replacement of earlier blocks. The source refers to the caller's list, which outlives the
    // Build call.
    std::vector<Span> build(const std::vector<std::string>& lines) {
        content.Build(parser(), lang::StringListSource(lines));
        return spansOf(content);
    }

    // Without a block the line is classified as if no block were open. With one, the syntaxes of
    // that block's definition are tried before the general list.
    CTamrelLine classified(const std::string& text, const CTamrelBlock* block = nullptr) const {
        CTamrelLine line(&parser(), 0, text);
        line.Classify(block);
        return line;
    }

    // Declared before content, hence destroyed after it: the parser outlives the blocks whose
    // lines were given a pointer to it.
    LoadedDefinition definition;
    CTamrelFileContent content;
};

TEST_F(BlockStructure, FullBuildSplitsTheTextIntoBlocks) {
    // A line joins the open block if its syntax is in the definition's end list; what happens next
    // depends on the category. UNIT takes syntaxes 3, 6 and 5, so FREE 2 (syntax 4) is refused
    // after UNIT 1 and opens its own block at 1, which END then extends to 2. END has category 2
    // and closes the block, leaving a later STEP outside, because STEP begins no block. FREE lines
    // are category 0 and join whatever their name, so the block keeps the name 1. Comment blocks
    // have an empty name.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::vector<Span> blocks;
    } cases[] = {
        {"no begin line", {"hello", "STEP 1", "", "END"}, {}},
        {"begin line of the same name continues", {"UNIT 12", "STEP 1", "UNIT 12", "STEP 2"}, {{0, 3, "12"}}},
        {"begin line of another name starts a block",
         {"UNIT 12", "STEP 1", "UNIT 13", "STEP 2"},
         {{0, 1, "12"}, {2, 3, "13"}}},
        {"category 0 takes every end line", {"FREE 1", "FREE 2", "FREE 3"}, {{0, 2, "1"}}},
        {"category 2 closes the block", {"UNIT 1", "STEP 1", "END", "STEP 2"}, {{0, 2, "1"}}},
        {"a closed block is not continued", {"UNIT 1", "END", "UNIT 1"}, {{0, 1, "1"}, {2, 2, "1"}}},
        {"a refused line lies outside", {"UNIT 1", "STEP 1", "hello", "STEP 2"}, {{0, 1, "1"}}},
        {"a refused begin line starts a block", {"UNIT 1", "FREE 2", "END"}, {{0, 0, "1"}, {1, 2, "2"}}},
        {"line breaks, blanks and case", {"unit 7\r", "  step 1 \r\n", "\tEnd\r"}, {{0, 2, "7"}}},
        {"blocks of comments", {";a", ";b", "UNIT 1", "; c"}, {{0, 1, ""}, {2, 2, "1"}, {3, 3, ""}}},
        {"a blank line ends a block that does not take it", {"UNIT 1", " \t\x01", "STEP 1"}, {{0, 0, "1"}}},
        {"the last block is kept", {"hello", "UNIT 4"}, {{1, 1, "4"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(build(c.lines), c.blocks);
    }
}

// If Build added to the old list, the blocks of UNIT 1 and UNIT 2 would still stand beside the one
// of FREE 9.
TEST_F(BlockStructure, FullBuildReplacesTheBlocksBuiltBefore) {
    build({"UNIT 1", "UNIT 2"});
    EXPECT_EQ(build({"FREE 9"}), (std::vector<Span>{{0, 0, "9"}}));
}

TEST_F(BlockStructure, AppendExtendsTheLastBlockAndClosesNothing) {
    // Each row gives the state after its line is appended to the ones above, so rows cannot be
    // reordered or removed alone. The first hello has no block to follow and yields none, which is
    // why UNIT 1 begins at index 1. STEP 2 still joins after END, moving the end from 3 to 4. The
    // second hello is refused by UNIT 2 and gets a block without definition; STEP 3 returns that
    // same block but leaves its end at 6.
    const struct {
        const char* text;
        bool returnsBlock;
        Span block;
        bool valid;
        bool added;
        int count;
    } steps[] = {
        {"hello", false, {}, false, false, 0},
        {"UNIT 1", true, {1, 1, "1"}, true, true, 1},
        {"STEP 1", true, {1, 2, "1"}, true, false, 1},
        {"END", true, {1, 3, "1"}, true, false, 1},
        {"STEP 2", true, {1, 4, "1"}, true, false, 1},
        {"UNIT 2", true, {5, 5, "2"}, true, true, 2},
        {"hello", true, {6, 6, ""}, false, true, 3},
        {"STEP 3", true, {6, 6, ""}, false, false, 3},
        // The block without definition is restarted, and that counts as added.
        {"UNIT 3", true, {8, 8, "3"}, true, true, 3},
        {"STEP 4", true, {8, 9, "3"}, true, false, 3},
    };
    std::vector<std::string> lines;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        // Taken before the push, so it is the index of the line being appended.
        const int index = static_cast<int>(lines.size());
        lines.push_back(step.text);
        // Starts as the opposite of the expected value, so an Append that leaves the flag
        // untouched fails the check.
        bool added = !step.added;
        CTamrelBlock* block = content.Append(parser(), index, step.text, &added);
        EXPECT_EQ(added, step.added);
        EXPECT_EQ(content.GetCount(), step.count);
        // Fatal on a mismatch, because the checks below dereference the block.
        ASSERT_EQ(block != nullptr, step.returnsBlock);
        if (!block)
            continue;
        EXPECT_EQ(block, content.GetLastBlock());
        EXPECT_EQ((Span{block->GetBeginIndex(), block->GetEndIndex(), block->GetName()}), step.block);
        EXPECT_EQ(block->IsValid(), step.valid);
    }
    // The full build of the same text closes the first block at END and
    // never adds a block without definition.
    CTamrelFileContent built;
    built.Build(parser(), lang::StringListSource(lines));
    EXPECT_EQ(spansOf(built), (std::vector<Span>{{1, 3, "1"}, {5, 5, "2"}, {8, 9, "3"}}));
}

// The flag is optional: a null pointer is accepted and the block is added all the same.
TEST_F(BlockStructure, AppendWithoutAddedFlag) {
    EXPECT_NE(content.Append(parser(), 0, "UNIT 1", nullptr), nullptr);
    EXPECT_EQ(content.GetCount(), 1);
}

TEST_F(BlockStructure, ClassificationTriesTheOpenBlockFirst) {
    // Syntaxes 1, 2 and 3 overlap on purpose. Category 0 has order 10, so syntax 2 precedes the
    // others in the sorted list, and its {X} also takes XY as a prefix. With the block open, XY
    // reaches end syntax 3 first. X fails {XY} and reaches begin syntax 1. Prompt0 is there
    // because a definition without it does not load.
    const LoadedDefinition overlapping(
        "[Tamrel Categories]\nLastID=1\nCategory0=-1,10,Early\nCategory1=-1,20,Late\n"
        "[Line Syntaxes]\nLastID=3\nSyntax0=1\nSyntax1=1,{X}\nSyntax2=0,{X}\nSyntax3=1,{XY}\n"
        "[Block Definitions]\nLastID=0\nBlock0=(1),(3)\n"
        "[Prompts]\nPrompt0=0\n");
    ASSERT_TRUE(overlapping.loaded());
    const CTamrelParser& p = overlapping.parser();
    const CBlockDefinition* open = p.FindBlockDefinition(p.FindLineSyntax(1));
    ASSERT_NE(open, nullptr);
    const struct {
        const char* text;
        bool inBlock;
        int syntax;
    } cases[] = {
        {"XY", false, 2}, {"XY", true, 3},  // the end syntax before the sorted list
        {"X", false, 2},  {"X", true, 1},   // then the begin syntax
        {"Q", false, 0},  {"Q", true, 0},   // then the fallback
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.inBlock ? " in block" : ""));
        CTamrelLine line(&p, 0, c.text);
        // Goes to the parser directly with a definition, where CTamrelLine::Classify takes a
        // block.
        p.ClassifyLine(line, c.inBlock ? open : nullptr);
        ASSERT_NE(line.GetSyntax(), nullptr);
        EXPECT_EQ(line.GetSyntax()->GetId(), c.syntax);
    }
}

// Control bytes such as 0x01 count as blanks at the ends, while 0xC4 and 0xA0 stay part of the
// text. So X followed by 0xA0 keeps both bytes and gets the fallback, and a line of blanks becomes
// the empty line of syntax 1.
TEST_F(BlockStructure, TrimmingUsesTheLanguageBlanks) {
    const struct {
        const char* text;
        const char* trimmed;
        int syntax;
    } cases[] = {
        {"\t UNIT 1 \r\n", "UNIT 1", 3},
        {"UNIT 1\xC4", "UNIT 1\xC4", 3},
        {" \x01\x20\t\r", "", 1},
        {"", "", 1},
        {"X\xA0", "X\xA0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CTamrelLine line = classified(c.text);
        EXPECT_EQ(line.GetTrimmedText(), c.trimmed);
        ASSERT_NE(line.GetSyntax(), nullptr);
        EXPECT_EQ(line.GetSyntax()->GetId(), c.syntax);
        // Trimming leaves the stored text as received, line break included.
        EXPECT_EQ(line.GetText(), c.text);
    }
}

TEST_F(BlockStructure, LineWithoutParserOrSyntax) {
    // With no parser there is nothing to classify against: the line stays invalid, its whole text
    // counts as significant, and stripping changes nothing.
    CTamrelLine orphan(nullptr, 3, "UNIT 1");
    EXPECT_FALSE(orphan.Classify(nullptr));
    EXPECT_FALSE(orphan.IsValid());
    EXPECT_EQ(orphan.GetSignificantText(), "UNIT 1");
    orphan.StripPrompt();
    EXPECT_EQ(orphan.GetText(), "UNIT 1");

    // Syntax 3 is the UNIT line, so this block accepts syntaxes 3, 6 and 5 as end lines.
    const CTamrelBlock unit(classified("UNIT 1"), parser().FindBlockDefinition(parser().FindLineSyntax(3)));
    EXPECT_FALSE(unit.IsEndLine(CTamrelLine(&parser(), 1, "STEP 1")));  // not classified
    EXPECT_TRUE(unit.IsEndLine(classified("STEP 1", &unit)));
    // A default block has no definition and therefore no end list, so even a classified line is
    // refused.
    EXPECT_FALSE(CTamrelBlock().IsEndLine(classified("STEP 1")));
}

// Syntax 2 matches 12> with or without a blank after it. What remains after the cut is trimmed at
// both ends, so 7> followed by a padded X gives X alone. In the row with the leading blank,
// classification sees the trimmed text and finds the prompt, but the cut finds no prefix and just
// the blank goes.
TEST_F(BlockStructure, StripPromptCutsThePromptFromTheTextAsReceived) {
    const struct {
        const char* text;
        bool prompt;
        const char* stripped;
    } cases[] = {
        {"12> UNIT 5", true, "UNIT 5"},
        {"12> unit 5", true, "unit 5"},
        {"12> ", true, ""},
        {"12>", true, ""},
        {"7>   X  ", true, "X"},
        // The prefix is skipped on the untrimmed text: a leading blank stops it.
        {" 12> X", true, "12> X"},
        {"UNIT 5", false, "UNIT 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CTamrelLine line(&parser(), 0, c.text);
        // No Classify call is needed before this: StripPrompt classifies a line that has no syntax
        // yet.
        line.StripPrompt();
        EXPECT_EQ(line.HasPrompt(), c.prompt);
        EXPECT_EQ(line.GetText(), c.stripped);
        ASSERT_NE(line.GetSyntax(), nullptr);
        EXPECT_EQ(line.GetSyntax()->GetId() == 2, c.prompt);  // the syntax stays
    }
    // A line that already has a syntax is not classified again.
    CTamrelLine unit(&parser(), 0, "12> X");
    // With the UNIT syntax set beforehand the line does not count as a prompt, so the text keeps
    // its 12>.
    unit.SetSyntax(parser().FindLineSyntax(3));
    unit.StripPrompt();
    EXPECT_EQ(unit.GetText(), "12> X");
}

TEST_F(BlockStructure, FindBlockAtAndTheOrderOfAddedBlocks) {
    // Gives the spans 0..1 and 3..4. Index 2 lies in the gap, 5 and -1 lie outside, and the last
    // line of a span still belongs to it.
    build({"UNIT 1", "STEP 1", "hello", "UNIT 2", "STEP 2"});
    EXPECT_EQ(content.FindBlockAt(0)->GetName(), "1");
    EXPECT_EQ(content.FindBlockAt(1)->GetName(), "1");
    EXPECT_EQ(content.FindBlockAt(2), nullptr);
    EXPECT_EQ(content.FindBlockAt(4)->GetName(), "2");
    EXPECT_EQ(content.FindBlockAt(5), nullptr);
    EXPECT_EQ(content.FindBlockAt(-1), nullptr);

    // Added blocks pass to content, and the test deletes neither. Without a definition the name is
    // the line's text. Both begin at 3 like block 2, and blocks with equal begins keep the order
    // in which they were added.
    auto* first = new CTamrelBlock(CTamrelLine(&parser(), 3, "a"), nullptr);
    auto* second = new CTamrelBlock(CTamrelLine(&parser(), 3, "b"), nullptr);
    EXPECT_TRUE(content.AddBlock(first));
    EXPECT_TRUE(content.AddBlock(second));
    EXPECT_FALSE(content.AddBlock(nullptr));
    EXPECT_EQ(spansOf(content), (std::vector<Span>{{0, 1, "1"}, {3, 4, "2"}, {3, 3, "a"}, {3, 3, "b"}}));

    // A block of the list that moved is put back into order.
    first->GetBeginLine().SetIndex(9);
    first->GetEndLine().SetIndex(9);
    // Adding a block that is already listed moves it and makes no second entry: the count stays at
    // four.
    EXPECT_TRUE(content.AddBlock(first));
    EXPECT_EQ(spansOf(content), (std::vector<Span>{{0, 1, "1"}, {3, 4, "2"}, {3, 3, "b"}, {9, 9, "a"}}));

    content.RemoveAll();
    EXPECT_EQ(content.GetCount(), 0);
    EXPECT_EQ(content.GetLastBlock(), nullptr);
    EXPECT_FALSE(content.GetHeadPosition());
}

TEST_F(BlockStructure, FindBlocksByNameOrdersByDistance) {
    // Lines without syntax: a block's name is the line's text.
    auto add = [&](int begin, const char* name) {
        content.AddBlock(new CTamrelBlock(CTamrelLine(&parser(), begin, name), nullptr));
    };
    auto beginsOf = [](const std::vector<CTamrelBlock*>& blocks) {
        std::vector<int> begins;
        for (const CTamrelBlock* block : blocks)
            begins.push_back(block->GetBeginIndex());
        return begins;
    };
    // Added out of order; the list sorts them by begin index to 10, 25, 40, 60.
    add(10, "A");
    add(40, "A");
    add(25, "A");
    add(60, "B");
    const CTamrelBlock wanted(CTamrelLine(&parser(), 30, "A"), nullptr);
    // Starts with a stale null entry to show that the call replaces the vector's contents.
    std::vector<CTamrelBlock*> found{nullptr};
    ASSERT_TRUE(content.FindBlocksByName(wanted, found));
    // Distances from begin 30 are 5 for 25, 10 for 40 and 20 for 10. The block at 60 has another
    // name and is left out.
    EXPECT_EQ(beginsOf(found), (std::vector<int>{25, 40, 10}));

    add(20, "A");  // as far as 40: list order decides
    ASSERT_TRUE(content.FindBlocksByName(wanted, found));
    EXPECT_EQ(beginsOf(found), (std::vector<int>{25, 20, 40, 10}));

    // A name without a match returns false and also clears the four results of the previous call.
    EXPECT_FALSE(content.FindBlocksByName(CTamrelBlock(CTamrelLine(&parser(), 30, "C"), nullptr), found));
    EXPECT_TRUE(found.empty());
}

}  // namespace
