// The block selection: the tree by category, moving blocks both ways, the
// focus after a removal, and the caller's list changed in place.

#include <QListWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "editor/ContentTreeBuilder.h"
#include "fixtures/scripted/ScriptedStation.h"
#include "lang/TamrelFileContent.h"
#include "transfer/ui/SelectBlocksDlg.h"

namespace {

using Lines = std::vector<std::string>;

// Both lists hold bare pointers obtained from content, which therefore has to stay alive and must
// not be rebuilt while a dialog works on them. The second list starts empty, and the dialog
// changes it directly.
class SelectBlocks : public testing::Test {
protected:
    SelectBlocks() {
        content.Build(fixtures::shippedParser(), lang::StringListSource(text));
        // GetNext moves the position on as it returns a block, and a null position ends the loop.
        // File order is kept, so blocks[0] is SEQUENCE 3.
        for (auto position = content.GetHeadPosition(); position;)
            blocks.push_back(content.GetNext(position));
    }

    // The tree as indented text: two blanks per level.
    static Lines shape(const QTreeWidget& tree) {
        Lines lines;
        // The iterator takes only a non-const tree, hence the cast; nothing is modified. It visits
        // a parent before its children and includes collapsed items.
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
            int depth = 0;
            for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
                ++depth;
            // The root has depth 0 and no indent; DATA 4 has two ancestors and gets four blanks.
            lines.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + (*it)->text(0).toStdString());
        }
        return lines;
    }
    static Lines listed(const QListWidget& list) {
        Lines lines;
        for (int row = 0; row < list.count(); ++row)
            lines.push_back(list.item(row)->text().toStdString());
        return lines;
    }
    QTreeWidgetItem* find(const QTreeWidget& tree, const char* label) {
        // Without MatchRecursive only the top level would be searched. An unknown label gives
        // null.
        const auto items = tree.findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.front();
    }

    // File order mixes the categories on purpose of the checks: SEQUENCE 3 comes before both
    // programs, and PROGRAM 13 stands apart from PROGRAM 12.
    const Lines text = {"SEQUENCE 3\r", "STEP 1 WAIT 10\r", "END\r", "PROGRAM 12\r", "10 LOAD X\r", "END\r",
                        "PARAM P7 GAIN=1\r", "DATA 4\r", "DW 0 = 1\r", "END\r", "PROGRAM 13\r", "END\r"};
    CTamrelFileContent content;
    std::vector<CTamrelBlock*> blocks;
    std::vector<CTamrelBlock*> chosen;
};

TEST_F(SelectBlocks, TreeGroupsByCategoryNamesSortedBlocksInOrder) {
    CSelectBlocksDlg dialog("demo.tml", &blocks, &chosen);
    // Programs precedes Sequences here although SEQUENCE 3 is the first block of the text, so
    // categories follow their names and not the file.
    EXPECT_EQ(shape(*dialog.tree()), (Lines{"demo.tml", "  Data areas", "    DATA 4", "  Parameters",
                                            "    PARAM P7 GAIN=1", "  Station program", "    Programs",
                                            "      PROGRAM 12", "      PROGRAM 13", "    Sequences",
                                            "      SEQUENCE 3"}));
}

TEST_F(SelectBlocks, MovingByBlockCategoryAndRootAndBack) {
    CSelectBlocksDlg dialog("demo.tml", &blocks, &chosen);
    QTreeWidget& tree = *dialog.tree();
    // AddSelected works from the tree's current item, so each move sets that first.
    tree.setCurrentItem(find(tree, "DATA 4"));
    dialog.AddSelected();
    // A category takes its own blocks and those of its sub-categories.
    tree.setCurrentItem(find(tree, "Station program"));
    dialog.AddSelected();
    // DATA 4 was moved first and stays on top. The blocks of one category arrive in file order, so
    // SEQUENCE 3 precedes the programs although the tree shows Programs first.
    EXPECT_EQ(listed(*dialog.list()), (Lines{"DATA 4", "SEQUENCE 3", "PROGRAM 12", "PROGRAM 13"}));
    EXPECT_EQ(chosen.size(), 4u);  // the caller's list, in place
    // Categories left without blocks vanish from the tree, here Data areas and Station program
    // with both its sub-categories.
    EXPECT_EQ(shape(tree), (Lines{"demo.tml", "  Parameters", "    PARAM P7 GAIN=1"}));

    // Removing the focused block moves the focus to the one that followed it.
    dialog.list()->setCurrentRow(1);
    // Row 1 is SEQUENCE 3. Once it is gone, PROGRAM 12 slides into that row and takes the focus.
    dialog.RemoveSelected();
    EXPECT_EQ(listed(*dialog.list()), (Lines{"DATA 4", "PROGRAM 12", "PROGRAM 13"}));
    EXPECT_EQ(dialog.list()->currentItem()->text(), "PROGRAM 12");
    EXPECT_TRUE(dialog.list()->currentItem()->isSelected());
    // The comparison with blocks[0] holds only while the dialog leaves the caller's first list
    // alone; had it been edited in place, PARAM P7 would now be at its front.
    EXPECT_EQ(dialog.available().back(), blocks[0]);  // back at the end

    // The root stands for everything still available: PARAM P7 and SEQUENCE 3 join the three
    // blocks already listed, which makes five.
    tree.setCurrentItem(tree.topLevelItem(0));
    dialog.AddSelected();
    EXPECT_EQ(dialog.list()->count(), 5);
    EXPECT_TRUE(dialog.available().empty());
}

TEST_F(SelectBlocks, DoubleClickOnACategoryMovesNothing) {
    CSelectBlocksDlg dialog("demo.tml", &blocks, &chosen);
    QTreeWidget& tree = *dialog.tree();
    // The signal is emitted by hand, so no mouse press has changed the current item.
    emit tree.itemDoubleClicked(find(tree, "Programs"), 0);
    EXPECT_TRUE(chosen.empty());
    emit tree.itemDoubleClicked(find(tree, "PROGRAM 13"), 0);
    // The double click selects first, as the tree does.
    tree.setCurrentItem(find(tree, "PROGRAM 13"));
    emit tree.itemDoubleClicked(find(tree, "PROGRAM 13"), 0);
    // The count covers both emissions for PROGRAM 13, so together they may move it just once.
    // ASSERT stops the test before front() could be called on an empty vector.
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen.front()->GetBeginLineText(), "PROGRAM 13");
}

TEST(ContentTreeBuilderTest, RebuildsKeepExpandedNodesAndTheSelectionByText) {
    const Lines text = {"PROGRAM 1\r", "END\r", "SEQUENCE 2\r", "END\r"};
    CTamrelFileContent content;
    content.Build(fixtures::shippedParser(), lang::StringListSource(text));
    std::vector<CTamrelBlock*> blocks;
    for (auto position = content.GetHeadPosition(); position;)
        blocks.push_back(content.GetNext(position));
    QTreeWidget tree;
    CContentTreeBuilder builder(&tree, false);
    builder.Build("doc", &blocks);
    QTreeWidgetItem* programs = tree.findItems("Programs", Qt::MatchExactly | Qt::MatchRecursive).front();
    programs->setExpanded(true);
    // PROGRAM 1 is the sole program, so child 0 is that block.
    tree.setCurrentItem(programs->child(0));
    // The same text rebuilt, as after an edit elsewhere.
    builder.Build("doc", &blocks);
    // The node is looked up afresh, because a rebuild may have deleted the item that the earlier
    // pointer refers to.
    QTreeWidgetItem* again = tree.findItems("Programs", Qt::MatchExactly | Qt::MatchRecursive).front();
    EXPECT_TRUE(again->isExpanded());
    // Sequences was never expanded; this catches a rebuild that simply expands every node.
    EXPECT_FALSE(tree.findItems("Sequences", Qt::MatchExactly | Qt::MatchRecursive).front()->isExpanded());
    ASSERT_TRUE(tree.currentItem());
    EXPECT_EQ(tree.currentItem()->text(0), "PROGRAM 1");
    // A null block list empties the tree completely, without even the "doc" root.
    builder.Build("doc", nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

}  // namespace
