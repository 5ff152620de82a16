// Upload syntaxes and transfer contexts.

#include <gtest/gtest.h>

#include "LangTestSupport.h"
#include "lang/TamrelContext.h"
#include "lang/TamrelFileContent.h"
#include "lang/UploadSyntax.h"

namespace {

using langtest::LoadedDefinition;

TEST(UploadSyntax, BuildsTheCommandFromKeywordsAndTheName) {
    // Keywords are put in upper case and the name replaces each "sp". Blanks count only inside
    // braces, so "{LIST}sp{ END}" with "3" gives "LIST3 END". A pattern with a stray blank, "ws"
    // or a number spec builds nothing, since a command can be made from fixed text and the name
    // alone.
    const struct {
        const char* pattern;
        const char* name;
        const char* command;
    } cases[] = {
        {"{LIST }sp", "12", "LIST 12"},
        {"{list }sp", "P7", "LIST P7"},
        {"spsp", "AB", "ABAB"},
        {"{GET}", "AB", "GET"},
        {"{LIST}sp{ END}", "3", "LIST3 END"},
        {"{LIST} sp", "3", ""},
        {"{LIST}ws", "3", ""},
        {"{LIST}#d", "3", ""},
        {"{}sp", "3", ""},
        {"", "3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const CUploadSyntax syntax(c.pattern);
        EXPECT_EQ(syntax.BuildCommand(c.name), c.command);
        // This holds for the patterns that build nothing as well, so a caller has to check the
        // command for being empty and cannot rely on IsValid.
        EXPECT_TRUE(syntax.IsValid());
    }
}

TEST(UploadSyntax, CommandsOfListedBlocksHoldOnlyWhatTheTokensMatched) {
    const LoadedDefinition definition;
    ASSERT_TRUE(definition.loaded());
    // The command is put together from the matched name and not copied from the line. "unit 0012
    // x\ry" keeps its leading zeros but loses "x" and what follows, and for "UNIT 5;\r\nERASE ALL"
    // nothing after the 5 reaches the station.
    const struct {
        const char* listed;
        const char* command;
    } cases[] = {
        {"UNIT 12\r\n", "LIST UNIT 12"},
        {"unit 0012 x\ry", "LIST UNIT 0012"},
        {"UNIT 5;\r\nERASE ALL", "LIST UNIT 5"},
        {"FREE 5", ""},  // its definition has no upload syntax
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed);
        CTamrelFileContent listing;
        const CTamrelBlock* block = listing.Append(definition.parser(), 0, c.listed, nullptr);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetUploadCommand(), c.command);
    }
    // A default block has no definition to take an upload syntax from, so its command is empty.
    EXPECT_EQ(CTamrelBlock().GetUploadCommand(), "");
}

TEST(TamrelContext, LineInRangeNeedsAValidBlockAndAClassifiedLine) {
    const LoadedDefinition definition;
    ASSERT_TRUE(definition.loaded());
    const CTamrelParser& parser = definition.parser();
    CTamrelLine begin(&parser, 3, "UNIT 1");
    // The line must be classified before the block is made, because its syntax is the key by which
    // the block definition is found.
    begin.Classify(nullptr);
    const CTamrelBlock block(begin, parser.FindBlockDefinition(begin.GetSyntax()));
    CTamrelLine line(&parser, 5, "STEP 1");
    line.Classify(&block);
    const CTamrelContext context(block, line);

    // The line has index 5 and both bounds are inclusive, so 5..5 contains it. A reversed range
    // such as 5..3 contains nothing, and a negative first bound is refused although 5 lies between
    // -1 and 10.
    const struct {
        int first;
        int last;
        bool inRange;
    } ranges[] = {{0, 10, true}, {5, 5, true}, {5, 3, false}, {6, 9, false}, {0, 4, false}, {-1, 10, false}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(std::to_string(r.first) + ".." + std::to_string(r.last));
        EXPECT_EQ(context.IsLineInRange(r.first, r.last), r.inRange);
    }

    EXPECT_FALSE(CTamrelContext().IsLineInRange(0, 100));
    EXPECT_EQ(CTamrelContext().GetLine().GetIndex(), -1);
    // From here each context lacks one thing: a valid block, a classified line, and last a parser.
    EXPECT_FALSE(CTamrelContext(CTamrelBlock(), line).IsLineInRange(0, 10));
    EXPECT_FALSE(CTamrelContext(block, CTamrelLine(&parser, 5, "STEP 1")).IsLineInRange(0, 10));
    CTamrelLine noParser(nullptr, 5, "STEP 1");
    // The syntax is set by hand, as a line without a parser cannot find it; the missing parser is
    // then the one reason for the refusal.
    noParser.SetSyntax(line.GetSyntax());
    EXPECT_FALSE(CTamrelContext(block, noParser).IsLineInRange(0, 10));
}

TEST(TamrelContext, CopiesFollowTheDocumentWhenMoved) {
    const LoadedDefinition definition;
    ASSERT_TRUE(definition.loaded());
    CTamrelFileContent content;
    const std::vector<std::string> lines{"UNIT 1", "STEP 1"};
    content.Build(definition.parser(), lang::StringListSource(lines));
    CTamrelLine sent(&definition.parser(), 1, "STEP 1");
    // Both lines form one block that begins at 0, so the block found at index 1 is the one the
    // sent line is classified in.
    sent.Classify(content.FindBlockAt(1));
    CTamrelLine reply(&definition.parser(), 0, "ERR 17");
    reply.Classify(nullptr);
    CTamrelErrorContext context(*content.FindBlockAt(1), sent, reply);

    // Moved ten lines down: indices change in place, the syntax stays.
    context.GetBlock().GetBeginLine().SetIndex(10);
    context.GetBlock().GetEndLine().SetIndex(11);
    context.GetLine().SetIndex(11);
    EXPECT_TRUE(context.IsLineInRange(10, 11));
    EXPECT_EQ(context.GetBlockBeginLine().GetIndex(), 10);
    EXPECT_EQ(content.FindBlockAt(1)->GetBeginIndex(), 0);  // the document's block is another copy
    // The reply keeps the category it had when the context was made; moving the block and the sent
    // line does not touch it.
    EXPECT_TRUE(context.GetErrorLine().HasCategory(ReservedCategoryId::StationError));
    EXPECT_TRUE(context.IsKindOf(QM_RUNTIME_CLASS(CTamrelContext)));
}

}  // namespace
