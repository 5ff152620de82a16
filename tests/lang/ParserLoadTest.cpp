// Loading the language definition: which records are accepted, how the lists
// are ordered, and when a load fails.

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/TempDir.h"
#include "lang/TamrelParser.h"
#include "platform/os/Log.h"

namespace {

// A valid definition, one section replaced at a time.
struct Sections {
    // The defaults refer to each other: syntax 0 lies in category 0, block 0 begins and ends with
    // syntax 0, and the prompt names both. A test that replaces one section must leave the others
    // enough valid ids to load.
    std::string categories = "LastID=0\nCategory0=-1,10,Main\n";
    std::string syntaxes = "LastID=0\nSyntax0=0,{X}\n";
    std::string blocks = "LastID=0\nBlock0=(0),(0)\n";
    std::string prompts = "Prompt0=0,0\n";

    // The headers are written even for an emptied section, so such a test covers a section without
    // records, not one without a header.
    std::string text() const {
        return "[Tamrel Categories]\n" + categories + "[Line Syntaxes]\n" + syntaxes + "[Block Definitions]\n" + blocks +
               "[Prompts]\n" + prompts;
    }
};

class ParserLoad : public ::testing::Test {
protected:
    // Overwrites the same file on each call and returns the result of the load, leaving the lists
    // in the shared parser.
    bool load(const Sections& sections) { return parser.Load(dir.write("tamrel.def", sections.text())); }

    // Keeps list order, so one comparison checks both which records were accepted and how they
    // were sorted.
    template <class T>
    static std::vector<int> idsOf(const std::vector<std::unique_ptr<T>>& list) {
        std::vector<int> ids;
        for (const auto& item : list)
            ids.push_back(item->GetId());
        return ids;
    }

    fixtures::TempDir dir;
    CTamrelParser parser;
};

// Records 2, 5, 7 and 8 are dropped for an empty order, a negative order, an empty value and a
// missing name. A parent that is unknown at that point does not drop the child but makes it a
// root: 3 names the later and invalid 5, and 4 names the dropped 2.
TEST_F(ParserLoad, CategoriesTakeParentsOnlyFromCategoriesAcceptedBefore) {
    Sections s;
    s.categories =
        "LastID=8\n"
        "Category0=-1,10,Program\n"
        "Category1=0,20,Blocks\n"
        "Category2=-1,,Name\n"
        "Category3=5,20,Orphan\n"
        "Category4=2,30,Child of dropped\n"
        "Category5=-1,-5,Negative order\n"
        "Category6=1,40,Grandchild\n"
        "Category7=\n"
        "Category8=-1,10\n";
    ASSERT_TRUE(load(s));
    EXPECT_EQ(idsOf(parser.GetCategories()), (std::vector<int>{0, 1, 3, 4, 6}));

    const CTamrelCategory* program = parser.FindCategory(0);
    const CTamrelCategory* blocks = parser.FindCategory(1);
    const CTamrelCategory* grandchild = parser.FindCategory(6);
    EXPECT_EQ(blocks->GetParent(), program);
    EXPECT_EQ(parser.FindCategory(3)->GetParent(), nullptr);
    EXPECT_EQ(parser.FindCategory(4)->GetParent(), nullptr);
    EXPECT_EQ(grandchild->GetParent(), blocks);
    // The root is found by climbing 6 to 1 to 0. A category without a parent is its own root.
    EXPECT_EQ(grandchild->GetRoot(), program);
    EXPECT_EQ(program->GetRoot(), program);
    EXPECT_TRUE(grandchild->IsDescendantOf(program));
    EXPECT_TRUE(grandchild->IsDescendantOf(blocks));
    // Descent is strict: a category is no descendant of itself, nor of a null pointer.
    EXPECT_FALSE(grandchild->IsDescendantOf(grandchild));
    EXPECT_FALSE(program->IsDescendantOf(grandchild));
    EXPECT_FALSE(program->IsDescendantOf(nullptr));
    EXPECT_EQ(grandchild->GetOrder(), 40);
    EXPECT_EQ(grandchild->GetName(), "Grandchild");
}

// Category 1 has order 10 and category 0 order 20, so syntaxes 1 and 3 come before 0 and 2. A
// block definition sorts by the category of its first begin syntax: block 2 begins with (1;0),
// counts as category 1 and so precedes block 0.
TEST_F(ParserLoad, SyntaxesAndBlockDefinitionsSortByCategoryOrderThenFileOrder) {
    Sections s;
    s.categories = "LastID=1\nCategory0=-1,20,Late\nCategory1=-1,10,Early\n";
    s.syntaxes = "LastID=3\nSyntax0=0,{A}\nSyntax1=1,{B}\nSyntax2=0,{C}\nSyntax3=1,{D}\n";
    s.blocks = "LastID=2\nBlock0=(0),()\nBlock1=(1),()\nBlock2=(1;0),()\n";
    ASSERT_TRUE(load(s));
    EXPECT_EQ(idsOf(parser.GetLineSyntaxes()), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(idsOf(parser.GetBlockDefinitions()), (std::vector<int>{1, 2, 0}));
    // The first definition in list order that begins with the syntax wins.
    EXPECT_EQ(parser.FindBlockDefinition(parser.FindLineSyntax(1))->GetId(), 1);
    // Blocks 0 and 2 both begin with syntax 0; block 2 is found because it sorts earlier, despite
    // its higher id.
    EXPECT_EQ(parser.FindBlockDefinition(parser.FindLineSyntax(0))->GetId(), 2);
    EXPECT_EQ(parser.FindBlockDefinition(parser.FindLineSyntax(2)), nullptr);
    EXPECT_EQ(parser.FindBlockDefinition(nullptr), nullptr);
}

TEST_F(ParserLoad, SyntaxRecordsNeedAnAcceptedCategory) {
    Sections s;
    // Keys 1 and 2 are absent below LastID. Such a gap is skipped and does not end the reading.
    s.categories = "LastID=3\nCategory0=-1,10,Main\nCategory3=-1,10,Other\n";
    s.syntaxes =
        "LastID=6\n"
        "Syntax0=0,{X}\n"
        "Syntax1=3\n"          // no pattern: valid, no tokens
        "Syntax2=99,{X}\n"     // no such category
        "Syntax3=abc,{Y}\n"    // no number: category 0
        "Syntax4=3,{A} ws\n"   // pattern without tokens: valid all the same
        "Syntax5=2,{X}\n"      // category 2 was never defined
        "Syntax6=3,{K}ws#d,(2;7;0)\n";
    ASSERT_TRUE(load(s));
    EXPECT_EQ(idsOf(parser.GetLineSyntaxes()), (std::vector<int>{0, 1, 3, 4, 6}));
    EXPECT_EQ(parser.FindLineSyntax(3)->GetCategory(), parser.FindCategory(0));
    EXPECT_TRUE(parser.FindLineSyntax(1)->GetTokens().empty());
    // A syntax without tokens matches the empty line.
    EXPECT_TRUE(parser.FindLineSyntax(1)->Matches(""));
    EXPECT_TRUE(parser.FindLineSyntax(4)->GetTokens().empty());
    // Positions out of order: K is passed before the walk expects it.
    std::string_view line = "K 12";
    // The tokens K, ws and #d stand at positions 0, 1 and 2. The walk waits for 2 first, takes 12
    // there, then waits for 7, which no token has, so the final 0 adds nothing.
    EXPECT_EQ(parser.FindLineSyntax(6)->GetSignificantText(line), "12");
}

// Unknown ids are left out of a list, and a record falls if no begin syntax remains (block 1) or
// the end field is missing (block 2). An end field that is present but empty is enough, as block 3
// shows. Parentheses are optional or may be surplus, as in blocks 4 and 5, and runs of commas
// count as one separator in block 6.
TEST_F(ParserLoad, BlockRecordsKeepTheIdsThatNameAcceptedSyntaxes) {
    Sections s;
    s.syntaxes = "LastID=5\nSyntax4=0,{B}\nSyntax5=0,{E}\n";
    s.blocks =
        "LastID=6\n"
        "Block0=(4;99),(5)\n"
        "Block1=(99),(5)\n"
        "Block2=(4)\n"
        "Block3=(4),()\n"
        "Block4=4,5;4\n"
        "Block5=((4;5))),(5)\n"
        "Block6=,,(4),,(5),,{LIST }sp\n";
    ASSERT_TRUE(load(s));
    EXPECT_EQ(idsOf(parser.GetBlockDefinitions()), (std::vector<int>{0, 3, 4, 5, 6}));
    const CLineSyntax* begin = parser.FindLineSyntax(4);
    const CLineSyntax* end = parser.FindLineSyntax(5);
    using Syntaxes = std::vector<const CLineSyntax*>;
    const struct {
        int id;
        Syntaxes begins;
        Syntaxes ends;
        std::string upload;
    } expected[] = {
        {0, {begin}, {end}, ""},       {3, {begin}, {}, ""}, {4, {begin}, {end, begin}, ""},
        {5, {begin, end}, {end}, ""}, {6, {begin}, {end}, "LIST X"},
    };
    // The definitions are looked up by id because FindBlockDefinition could not tell them apart:
    // all five begin with syntax 4, so it would return the first.
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        const CBlockDefinition* definition = nullptr;
        for (const auto& d : parser.GetBlockDefinitions())
            if (d->GetId() == e.id)
                definition = d.get();
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->GetBeginSyntaxes(), e.begins);
        EXPECT_EQ(definition->GetEndSyntaxes(), e.ends);
        EXPECT_EQ(definition->GetCategory(), begin->GetCategory());
        // The argument follows the literal of the upload pattern, so {LIST }sp with X gives LIST
        // X. Without a pattern the command is empty.
        EXPECT_EQ(definition->BuildUploadCommand("X"), e.upload);
        EXPECT_FALSE(definition->HasBeginSyntax(nullptr));
    }
}

// The first number is the category and the rest are syntaxes: 0,2,2,99,0 gives category 0 and
// syntaxes 2 and 0, with the repeated 2 and the unknown 99 left out. Prompts have no LastID, so
// the empty Prompt1 ends the reading and the valid Prompt2 is not reached.
TEST_F(ParserLoad, PromptsStopAtTheFirstMissingOrEmptyKey) {
    Sections s;
    s.syntaxes = "LastID=2\nSyntax0=0,{X}\nSyntax2=0,{P}\n";
    s.prompts = "Prompt0=0,2,2,99,0\nPrompt1=\nPrompt2=0,0\n";
    ASSERT_TRUE(load(s));
    // Fatal on a mismatch, because the next line takes the first prompt without a check.
    ASSERT_EQ(parser.GetPrompts().size(), 1u);
    const CTamrelPrompt& prompt = *parser.GetPrompts()[0];
    EXPECT_EQ(prompt.GetSyntaxes(), (std::vector<const CLineSyntax*>{parser.FindLineSyntax(2), parser.FindLineSyntax(0)}));
    EXPECT_EQ(prompt.GetCategory(), parser.FindCategory(0));
    EXPECT_EQ(parser.FindPrompt(parser.FindLineSyntax(2)), &prompt);
    EXPECT_EQ(parser.FindPrompt(nullptr), nullptr);
}

// Sections load in the order categories, syntaxes, blocks, prompts. A failure stops there but
// keeps the lists filled so far: with invalid blocks one syntax remains, and without Prompt0 also
// one definition. A missing LastID acts like -1 and reads nothing, whereas an empty or non-numeric
// one counts as 0, so record 0 is still read.
TEST_F(ParserLoad, FailsAtTheFirstSectionWithoutRecords) {
    // Builds a variant of the valid definition in place: the passed function edits a default copy,
    // which is then returned.
    auto with = [](auto change) {
        Sections s;
        change(s);
        return s;
    };
    const struct {
        const char* what;
        Sections sections;
        bool loads;
        size_t syntaxes;
        size_t definitions;
    } cases[] = {
        {"complete", Sections(), true, 1, 1},
        {"no categories", with([](Sections& s) { s.categories = ""; }), false, 0, 0},
        {"only invalid categories", with([](Sections& s) { s.categories = "LastID=0\nCategory0=-1,10\n"; }), false, 0, 0},
        {"syntaxes LastID -1", with([](Sections& s) { s.syntaxes = "LastID=-1\nSyntax0=0,{X}\n"; }), false, 0, 0},
        {"syntaxes without LastID", with([](Sections& s) { s.syntaxes = "Syntax0=0,{X}\n"; }), false, 0, 0},
        {"syntaxes LastID empty", with([](Sections& s) { s.syntaxes = "LastID=\nSyntax0=0,{X}\n"; }), true, 1, 1},
        {"syntaxes LastID not a number", with([](Sections& s) { s.syntaxes = "LastID=abc\nSyntax0=0,{X}\n"; }), true, 1,
         1},
        {"only invalid blocks", with([](Sections& s) { s.blocks = "LastID=1\nBlock0=(7),(0)\nBlock1=(0)\n"; }), false, 1,
         0},
        {"no Prompt0", with([](Sections& s) { s.prompts = "Prompt1=0,0\n"; }), false, 1, 1},
        {"any Prompt0", with([](Sections& s) { s.prompts = "Prompt0=x\n"; }), true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new parser for each row, so the counts cannot come from the row before.
        CTamrelParser fresh;
        EXPECT_EQ(fresh.Load(dir.write("tamrel.def", c.sections.text())), c.loads);
        EXPECT_EQ(fresh.GetLineSyntaxes().size(), c.syntaxes);
        EXPECT_EQ(fresh.GetBlockDefinitions().size(), c.definitions);
    }
    EXPECT_FALSE(parser.Load(dir.file("missing.def")));
}

// Keys match without regard to case, but the number must be written plainly: Syntax05 and Syntax+4
// name no record. LastID is inclusive, so 7 admits syntax7 and shuts out Syntax8. 2147483647 is
// the largest 32-bit int, where a counter stepping past LastID would overflow; it admits 8 and
// 12345678 too.
TEST_F(ParserLoad, ReadsOnlyTheKeysUpToLastIdAsTheProfileNamesThem) {
    const struct {
        const char* lastId;
        std::vector<int> ids;
    } cases[] = {{"7", {0, 3, 7}}, {"2147483647", {0, 3, 7, 8, 12345678}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastId);
        Sections s;
        s.syntaxes = std::string("LastID=") + c.lastId +
                     "\nSyntax0=0,{A}\nSYNTAX3=0,{B}\nsyntax7=0,{C}\nSyntax8=0,{D}\nSyntax05=0,{E}\n"
                     "Syntax+4=0,{F}\nSyntax12345678=0,{G}\nSyntax3=0,{Second}\n";
        CTamrelParser fresh;
        ASSERT_TRUE(fresh.Load(dir.write("tamrel.def", s.text())));
        EXPECT_EQ(idsOf(fresh.GetLineSyntaxes()), c.ids);
        // The first of two keys of one name wins.
        EXPECT_TRUE(fresh.FindLineSyntax(3)->Matches("B"));
    }
}

// The limit applies to the whole value, not to the name: "-1,10," takes 6 of the 253 characters
// and leaves 247 for the N's. Raw also means that ^M stays two ordinary characters and is not
// turned into a carriage return.
TEST_F(ParserLoad, ValuesAreReadRawAndCutAt253Characters) {
    Sections s;
    s.categories = "LastID=0\nCategory0=-1,10," + std::string(300, 'N') + "\n";
    s.syntaxes = "LastID=1\nSyntax0=0,{X}\nSyntax1=0,{^M}ws#d,(2)\n";
    ASSERT_TRUE(load(s));
    EXPECT_EQ(parser.FindCategory(0)->GetName(), std::string(253 - 6, 'N'));
    EXPECT_TRUE(parser.FindLineSyntax(1)->Matches("^M 5"));
}

TEST_F(ParserLoad, DroppedRecordsAreLoggedAsDebugLines) {
    std::vector<std::string> logged;
    // The sink refers to the local vector and must be removed before that goes out of scope. It
    // filters by level and category, so log lines from elsewhere do not disturb the count.
    os::setLogSink([&](os::LogLevel level, std::string_view category, std::string_view text) {
        if (level == os::LogLevel::Debug && category == "lang")
            logged.emplace_back(text);
    });
    Sections s;
    s.categories = "LastID=1\nCategory0=-1,10,Main\nCategory1=-1,,Name\x1B[2J\n";
    s.blocks = "LastID=1\nBlock0=(0),(0)\nBlock1=(5),(0)\n";
    // The result is kept and checked after the sink is reset, so no assertion stands between
    // setting and resetting it.
    const bool loaded = load(s);
    os::setLogSink(nullptr);
    EXPECT_TRUE(loaded);
    // One line per dropped record, in the order of the sections: Category1 has an empty order, and
    // Block1 begins with the undefined syntax 5. The size check is fatal because both entries are
    // indexed below.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("Category1=-1,,Name\\x1B[2J: record dropped"), std::string::npos)
        << "control characters of the file are escaped: " << logged[0];
    EXPECT_NE(logged[1].find("Block1=(5),(0)"), std::string::npos);
}

// An empty path stands for tamrel.def, and a bare name is looked up in the program directory. An
// exact name wins even beside an invalid file in other case. Failing that, a single name differing
// in case is accepted, but two of them are refused as ambiguous. The rows with two such names need
// a case-sensitive file system; elsewhere both would be one file.
TEST(ParserPath, FindsTheDefinitionInTheProgramDirectory) {
    const std::string valid = Sections().text();
    // A header without records, which fails to load, so a successful load proves that the other
    // file was chosen.
    const std::string invalid = "[Tamrel Categories]\n";
    const struct {
        const char* what;
        std::vector<std::pair<const char*, std::string>> files;
        const char* path;
        bool loads;
    } cases[] = {
        {"empty path", {{"tamrel.def", valid}}, "", true},
        {"bare name", {{"site.def", valid}}, "site.def", true},
        {"other case only", {{"TAMREL.DEF", valid}}, "", true},
        {"two other cases", {{"TAMREL.DEF", valid}, {"Tamrel.Def", valid}}, "", false},
        {"exact name first", {{"tamrel.def", valid}, {"TAMREL.DEF", invalid}}, "", true},
        {"byte-order mark", {{"tamrel.def", "\xEF\xBB\xBF" + valid}}, "", true},
        {"nothing", {}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::TempDir program;
        // Declared after the folder and so destroyed first: the variable stops pointing to the
        // directory before the directory object goes.
        const fixtures::ScopedEnv env("QUILLMAR_PROGRAM_DIR", program.path());
        for (const auto& [name, text] : c.files)
            program.write(name, text);
        CTamrelParser parser;
        EXPECT_EQ(parser.Load(c.path), c.loads);
    }
}

}  // namespace
