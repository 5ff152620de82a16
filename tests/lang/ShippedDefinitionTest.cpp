// The shipped tamrel.def: it loads, gives every reserved category its role,
// classifies the station's replies as the transfers need, and splits the
// sample documents into the blocks they are written as.

#include <gtest/gtest.h>

#include <ostream>

#include "LangTestSupport.h"
#include "lang/TamrelFileContent.h"
#include "lang/TamrelLine.h"

namespace {

class ShippedDefinition : public ::testing::Test {
protected:
    // The definition is loaded once and shared by the whole suite, so a test must not change the
    // parser. The result of Load is kept rather than asserted here, and SetUp checks it before
    // each test.
    static void SetUpTestSuite() {
        parser = new CTamrelParser;
        loaded = parser->Load(fixtures::sourcePath("src/app/data/tamrel.def"));
    }
    static void TearDownTestSuite() {
        delete parser;
        parser = nullptr;
    }
    // A fatal failure in SetUp makes gtest skip the test body, so a failed load is reported as
    // such and no test goes on to use a half-filled parser.
    void SetUp() override { ASSERT_TRUE(loaded); }

    // Classifying with a null block treats the text as a line outside any block, which is how a
    // reply of the station is read.
    static CTamrelLine received(const std::string& text) {
        CTamrelLine line(parser, 0, text);
        line.Classify(nullptr);
        return line;
    }

    static CTamrelParser* parser;
    static bool loaded;
};

CTamrelParser* ShippedDefinition::parser = nullptr;
bool ShippedDefinition::loaded = false;

TEST_F(ShippedDefinition, GivesEveryReservedRoleACategory) {
    for (int id = 0; id <= 4; ++id)
        EXPECT_NE(parser->FindCategory(id), nullptr) << id;
    // The fallback is syntax 0, which takes lines that fit no pattern, such as "SET Q4 = 0" in the
    // table below. If its category were one of these three, such an ordinary line would count as a
    // prompt, as text to leave out or as a station error.
    const CLineSyntax* fallback = parser->GetFallbackSyntax();
    ASSERT_NE(fallback, nullptr);
    for (ReservedCategoryId notSent :
         {ReservedCategoryId::Prompt, ReservedCategoryId::NotSent, ReservedCategoryId::StationError})
        EXPECT_FALSE(fallback->GetCategory()->Is(notSent));
    // The syntax of the empty line has no tokens on purpose: it is found by its id and not by a
    // pattern, so a pattern added to it would stop it from matching "".
    const CLineSyntax* empty = parser->FindLineSyntax(static_cast<int>(ReservedSyntaxId::EmptyLine));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->GetTokens().empty());
    EXPECT_TRUE(empty->GetCategory()->Is(ReservedCategoryId::NotSent));
    ASSERT_FALSE(parser->GetPrompts().empty());
    EXPECT_EQ(parser->GetPrompts()[0]->GetId(), 0);
}

TEST_F(ShippedDefinition, ClassifiesLinesOutsideBlocks) {
    // The numbers are the expected syntax id and category id. "END" gives syntax 10 while
    // "ENDLESS" falls to syntax 0, so a keyword has to end at a blank or at the end of the line.
    // "12> LIST X" must be taken as a prompt (2) and not as a numbered line (11), and a lone "\r"
    // counts as empty.
    const struct {
        const char* text;
        int syntax;
        int category;
    } cases[] = {
        {"12> ", 2, 1},
        {"12> LIST X", 2, 1},
        {"ERROR 21 BLOCK NOT FOUND", 3, 4},
        {"; a comment", 4, 3},
        {";> LIST ALL", 4, 3},
        {";< PROGRAM 12", 4, 3},
        {"; UPLOAD-INFO", 4, 3},
        {"", 1, 3},
        {"\r", 1, 3},
        {"PROGRAM 12", 5, 6},
        {"SEQUENCE 3", 6, 7},
        {"PARAM P7 GAIN=12", 7, 8},
        {"DATA 4", 8, 0},
        {"DW 0 = 100", 9, 0},
        {"END", 10, 2},
        {"ENDLESS", 0, 9},
        {"10 LOAD X1", 11, 9},
        {"STEP 1 WAIT 10", 12, 9},
        {"24576 BYTES FREE", 11, 9},
        {"SET Q4 = 0", 0, 9},
        {"SHOW FREE", 0, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CTamrelLine line = received(c.text);
        // Fatal, because the next check reads the id through this pointer.
        ASSERT_NE(line.GetSyntax(), nullptr);
        EXPECT_EQ(line.GetSyntax()->GetId(), c.syntax);
        EXPECT_EQ(line.GetCategory()->GetId(), c.category);
    }
}

// The station simulator's prompts "NN> ": the transfers trim a reply before
// they ask whether it is a prompt, and strip the prompt off a reply before
// they look for a station error in it.
TEST_F(ShippedDefinition, StationPromptsAreCategoryOneAndStripCleanly) {
    // The prompt hides what follows it: "12> ERROR 5 SYNTAX" is category 1 as received and becomes
    // category 4 once "12> " is gone. A bare "12>" leaves an empty text, which is then category 3
    // like any empty line.
    const struct {
        const char* reply;
        const char* stripped;
        int categoryAfter;  // after stripping, classified again
    } cases[] = {
        {"12>", "", 3},
        {"12> ", "", 3},
        {"12> LIST X", "LIST X", 9},
        {"12> ERROR 5 SYNTAX", "ERROR 5 SYNTAX", 4},
        {"07> 24576 BYTES FREE", "24576 BYTES FREE", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        CTamrelLine line = received(c.reply);
        EXPECT_TRUE(line.HasCategory(ReservedCategoryId::Prompt));
        EXPECT_TRUE(line.HasPrompt());
        line.StripPrompt();
        EXPECT_EQ(line.GetText(), c.stripped);
        // The category has to be worked out again from the shortened text, as the first Classify
        // saw the prompt in front.
        line.Classify(nullptr);
        EXPECT_EQ(line.GetCategory()->GetId(), c.categoryAfter);
    }
    // A leading number alone is no prompt; the ">" is needed, or numbered program lines would lose
    // their numbers.
    EXPECT_FALSE(received("5 LOAD X").HasPrompt());
}

// Both indices are inclusive, so a block of one line has begin equal to end, as in 25..25. The
// defaulted comparison covers all members, which lets whole vectors be compared at once.
struct ExpectedBlock {
    int begin;
    int end;
    std::string name;
    int category;
    std::string uploadCommand;
    bool operator==(const ExpectedBlock&) const = default;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExpectedBlock. A failure then prints {3..9 '12' category 6 'LIST PROGRAM 12'} instead of raw
// bytes.
void PrintTo(const ExpectedBlock& b, std::ostream* os) {
    *os << "{" << b.begin << ".." << b.end << " '" << b.name << "' category " << b.category << " '" << b.uploadCommand
        << "'}";
}

std::vector<ExpectedBlock> blocksOf(const CTamrelFileContent& content) {
    std::vector<ExpectedBlock> blocks;
    // GetNext returns the block at pos and moves pos on; the loop ends when pos becomes null after
    // the last block.
    for (auto pos = content.GetHeadPosition(); pos;) {
        const CTamrelBlock* block = content.GetNext(pos);
        const CTamrelCategory* category = block->GetCategory();
        blocks.push_back({block->GetBeginIndex(), block->GetEndIndex(), block->GetName(), category ? category->GetId() : -1,
                          block->GetUploadCommand()});
    }
    return blocks;
}

TEST_F(ShippedDefinition, SplitsTheSampleDocumentsIntoTheirBlocks) {
    const struct {
        const char* file;
        std::vector<ExpectedBlock> blocks;
    } samples[] = {
        {"demo.tml",
         {{0, 2, "", 3, ""},
          {3, 9, "12", 6, "LIST PROGRAM 12"},
          {11, 15, "3", 7, "LIST SEQUENCE 3"},
          {17, 21, "4", 0, "LIST DATA 4"},
          {23, 24, "P7", 8, "LIST PARAM P7"},
          {25, 25, "P8", 8, "LIST PARAM P8"},
          {28, 31, "13", 6, "LIST PROGRAM 13"}}},
        {"demo.kqr",
         {{0, 4, "", 3, ""},
          {5, 6, "MOTOR1", 8, "LIST PARAM MOTOR1"},
          {7, 7, "MOTOR2", 8, "LIST PARAM MOTOR2"},
          {8, 8, "VALVE_\xC4", 8, "LIST PARAM VALVE_\xC4"},
          {9, 13, "1", 0, "LIST DATA 1"}}},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.file);
        const std::vector<std::string> lines =
            langtest::splitLines(fixtures::readFile(fixtures::sourcePath(std::string("src/app/data/samples/") + sample.file)));
        CTamrelFileContent content;
        content.Build(*parser, lang::StringListSource(lines));
        EXPECT_EQ(blocksOf(content), sample.blocks);

        // Uploaded line by line, the text gets the same blocks; only the
        // ends differ, as the append step closes no block at END.
        CTamrelFileContent uploaded;
        for (size_t i = 0; i < lines.size(); ++i)
            uploaded.Append(*parser, static_cast<int>(i), lines[i], nullptr);
        const std::vector<ExpectedBlock> appended = blocksOf(uploaded);
        // The loop below indexes both vectors with one counter, so a difference in length has to
        // stop the test here.
        ASSERT_EQ(appended.size(), sample.blocks.size());
        for (size_t i = 0; i < appended.size(); ++i) {
            EXPECT_EQ(appended[i].begin, sample.blocks[i].begin);
            EXPECT_EQ(appended[i].name, sample.blocks[i].name);
            EXPECT_EQ(appended[i].category, sample.blocks[i].category);
            EXPECT_GE(appended[i].end, sample.blocks[i].end);
        }
    }
}

TEST_F(ShippedDefinition, ADirectoryListingGivesOneBlockPerLine) {
    const char* const listing[] = {"PROGRAM 12", "SEQUENCE 3", "PARAM P7 GAIN=12", "DATA 4", "PROGRAM 13"};
    CTamrelFileContent target;
    int index = 0;
    for (const char* line : listing) {
        // Reset for each line, so that a flag left over from the line before cannot pass the
        // check.
        bool added = false;
        target.Append(*parser, index++, line, &added);
        EXPECT_TRUE(added) << line;
    }
    std::vector<std::string> commands;
    for (auto pos = target.GetHeadPosition(); pos;)
        commands.push_back(target.GetNext(pos)->GetUploadCommand());
    // Only the name goes into the command: "PARAM P7 GAIN=12" gives "LIST PARAM P7", without the
    // assignment.
    EXPECT_EQ(commands, (std::vector<std::string>{"LIST PROGRAM 12", "LIST SEQUENCE 3", "LIST PARAM P7", "LIST DATA 4",
                                                  "LIST PROGRAM 13"}));
}

}  // namespace
