// Download parts: the rules of a range's setters, block parts and the totals
// that drive the progress display.

#include <gtest/gtest.h>

#include "fixtures/scripted/ScriptedStation.h"
#include "lang/TamrelFileContent.h"
#include "transfer/DownloadParts.h"

namespace {

// The order of the first three calls matters: a fresh range must get its last line first, since a
// setter refuses a value that would leave first after last. The refused 5 and -1 leave 0..4 in
// place.
TEST(DownloadPartsTest, RangeSettersKeepFirstNotAfterLast) {
    CDownloadRange range;
    EXPECT_FALSE(range.SetFirstLine(0));  // the last line is still -1
    EXPECT_TRUE(range.SetLastLine(4));
    EXPECT_TRUE(range.SetFirstLine(0));
    EXPECT_FALSE(range.SetFirstLine(5));
    EXPECT_FALSE(range.SetLastLine(-1));
    EXPECT_TRUE(range.IsValid());
    EXPECT_EQ(range.GetLineCount(), 5);

    // The constructor does not apply the setters' rule, so 5..3 can exist; it then counts 0 lines,
    // not a negative number.
    EXPECT_FALSE(CDownloadRange(5, 3).IsValid());
    EXPECT_EQ(CDownloadRange(5, 3).GetLineCount(), 0);
    EXPECT_EQ(CDownloadRange(3, 3).GetLineCount(), 1);
}

TEST(DownloadPartsTest, BlockPartIsACopyOfAValidBlock) {
    const std::vector<std::string> lines = {"PROGRAM 1\r", "10 X\r", "END\r"};
    CTamrelFileContent content;
    content.Build(fixtures::shippedParser(), lang::StringListSource(lines));
    ASSERT_EQ(content.GetCount(), 1);
    CDownloadBlock part(*content.FindBlockAt(0));
    content.RemoveAll();  // the part keeps its copy
    EXPECT_EQ(part.GetFirstLine(), 0);
    EXPECT_EQ(part.GetLastLine(), 2);
    // 1 lies within 0..2 and a plain range would take it, but a block part's lines are fixed by
    // its block.
    EXPECT_FALSE(part.SetFirstLine(1));

    // The braces matter: with parentheses this would declare a function.
    CDownloadBlock undefined{CTamrelBlock()};
    EXPECT_EQ(undefined.GetFirstLine(), -1);
    EXPECT_EQ(undefined.GetLastLine(), -1);
    EXPECT_FALSE(undefined.IsValid());
}

TEST(DownloadPartsTest, ListOwnsItsPartsOnceAndCountsValidLines) {
    CDownloadParts parts(nullptr);
    auto* first = new CDownloadRange(0, 9);
    EXPECT_FALSE(parts.Add(nullptr));
    EXPECT_TRUE(parts.Add(first));
    // A repeated pointer is reported as success but not stored again, so the count ends at 3.
    EXPECT_TRUE(parts.Add(first));
    EXPECT_TRUE(parts.Add(new CDownloadRange(5, 3)));
    EXPECT_TRUE(parts.Add(new CDownloadRange(20, 20)));
    EXPECT_EQ(parts.GetCount(), 3);
    EXPECT_EQ(parts.GetAt(0), first);
    EXPECT_EQ(parts.GetAt(3), nullptr);
    EXPECT_EQ(parts.GetAt(-1), nullptr);
    // 0..9 gives 10, the invalid 5..3 gives 0 and 20..20 gives 1.
    EXPECT_EQ(parts.GetTotalLineCount(), 11);
}

}  // namespace
