// The legend: its grid for one to ten entries of short, long and too long
// texts, the entry text, the grid laid out again when texts, font or size
// change (never by painting), and the selection as entries come, go and the
// keys move it.

#include <QPainter>
#include <gtest/gtest.h>

#include "PlotTesting.h"
#include "platform/ui/Text.h"
#include "trend/plot/ElementFont.h"
#include "trend/plot/LegendWnd.h"

namespace {

using plottest::kTen;

TEST(LegendGridTest, OneToTenEntriesOfShortLongAndTooLongTexts) {
    struct Case {
        int width;  // of every entry
        int clientWidth;
        int columns;
        int cutWidth;  // the entries' width in the grid
    } cases[] = {
        {100, 640, 5, 100},  // 640 / 107
        {300, 640, 2, 300},
        {400, 640, 1, 400},
        {700, 640, 1, 626},  // cut to the window less 7 pixels on each side
        {100, 106, 1, 92},
    };
    for (const Case& c : cases) {
        for (int count = 1; count <= 10; ++count) {
            const LegendGrid grid = LegendGrid::LayOut(std::vector<QSize>(size_t(count), QSize(c.width, 24)), c.clientWidth);
            const int rows = (count + c.columns - 1) / c.columns;
            ASSERT_EQ(grid.columns, c.columns) << c.width << " " << count;
            EXPECT_EQ(grid.rows, rows) << c.width << " " << count;
            ASSERT_EQ(int(grid.cells.size()), count);
            const QRect last = grid.cells.back();
            EXPECT_EQ(last.left(), ((count - 1) % c.columns) * (c.cutWidth + 7) + 7) << c.width << " " << count;
            EXPECT_EQ(last.top(), ((count - 1) / c.columns) * 29 + 5) << c.width << " " << count;
            EXPECT_EQ(last.size(), QSize(c.cutWidth, 24));
            EXPECT_EQ(LegendGrid::PreferredHeight(std::vector<QSize>(size_t(count), QSize(c.width, 24)), c.clientWidth),
                      29 * rows + 5);
        }
    }
    // The widest and the tallest entry size every cell.
    const LegendGrid mixed = LegendGrid::LayOut({QSize(50, 24), QSize(200, 30), QSize(80, 20)}, 640);
    EXPECT_EQ(mixed.columns, 3);
    EXPECT_EQ(mixed.cells[2], QRect(2 * 207 + 7, 5, 200, 30));
    EXPECT_EQ(LegendGrid::PreferredHeight({}, 640), 0);
}

class LegendTest : public plottest::PlotFixture, public ::testing::Test {
protected:
    LegendTest() {
        legend.resize(640, 100);
        legend.show();  // so that resizing reaches it at once
        legend.SetLegendFont(plotfont::ToQFont(plottest::testFont(-12)));
    }
    CCurve* add(const char* name, const char* description, int32_t axis = CCurve::LeftAxis) {
        CCurve* c = curve(name, description, axis, 0x00FFFF00);
        legend.AddItem(c);
        return c;
    }
    int textWidth(const CLegendItem& item) const {
        return QFontMetrics(legend.font()).horizontalAdvance(ui::toQString(item.GetText()));
    }

    CLegendWnd legend;
};

TEST_F(LegendTest, EntryTextShowsTheNewestValueOrTheOneAtTheCursor) {
    CCurve* inlet = add("TI101", "Inlet");
    EXPECT_EQ(CLegendItem::EntryText(*inlet, 0), " Inlet           bar  ");  // no value: nine blanks
    EXPECT_EQ(CLegendItem::EntryText(*inlet, kTen), " Inlet           bar  ");
    inlet->AddValue(CValue(kTen, 21.456, ValueStatus::Good));
    inlet->AddValue(CValue(kTen + 10, 22.5, ValueStatus::Good));
    inlet->AddValue(CValue(kTen + 20, 0, 3546));
    struct Case {
        int64_t cursor;  // 0: none
        const char* text;
    } cases[] = {
        {0, " Inlet           bar  ERROR "},
        {kTen - 1, " Inlet           bar  "},  // before the first value there is none
        {kTen, " Inlet 21.46     bar  "},
        {kTen + 15, " Inlet 22.50     bar  "},
        {kTen + 20, " Inlet           bar  ERROR "},
        {kTen + 21, " Inlet           bar  ERROR "},  // after the newest, the newest still holds
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLegendItem::EntryText(*inlet, c.cursor), c.text) << c.cursor - kTen;
}

TEST_F(LegendTest, TheGridFollowsTextsFontAndSizeAndNotPainting) {
    CCurve* inlet = add("TI101", "Inlet");
    add("FI12", "Fl");
    const CLegendItem& first = *legend.GetItem(0);
    EXPECT_EQ(legend.GetColumns(), 640 / (first.GetRect().width() + 7));
    EXPECT_EQ(first.GetRect().width(), textWidth(first) + 30);  // the wider one
    EXPECT_EQ(legend.GetItem(1)->GetRect().width(), textWidth(first) + 30);
    EXPECT_FALSE(first.IsTruncated());

    // A long text that does not fit the window is cut and drawn without text.
    inlet->SetDescription(std::string(200, 'W'));
    legend.Relayout();
    EXPECT_EQ(legend.GetColumns(), 1);
    EXPECT_EQ(first.GetRect().width(), 640 - 14);
    EXPECT_TRUE(first.IsTruncated());
    EXPECT_FALSE(legend.GetItem(1)->IsTruncated());
    // Painting changes nothing.
    const QRect before = first.GetRect();
    QImage image(legend.size(), QImage::Format_RGB32);
    legend.render(&image);
    EXPECT_EQ(first.GetRect(), before);
    // The window grows: the text fits again.
    legend.resize(textWidth(first) + 30 + 14, 100);
    EXPECT_FALSE(first.IsTruncated());
    EXPECT_EQ(first.GetRect().width(), textWidth(first) + 30);

    // A new value widens the entry at once.
    inlet->SetDescription("Inlet");
    legend.resize(2000, 100);
    const int narrow = first.GetRect().width();
    inlet->AddValue(CValue(kTen, 123456789012.0, ValueStatus::Good));
    legend.UpdateItem(inlet);
    EXPECT_GT(first.GetRect().width(), narrow);
    EXPECT_EQ(first.GetRect().width(), textWidth(first) + 30);

    // A bigger font: taller and wider entries.
    const QRect small = first.GetRect();
    legend.SetLegendFont(plotfont::ToQFont(plottest::testFont(-30)));
    EXPECT_GT(first.GetRect().height(), small.height());
    EXPECT_GT(first.GetRect().width(), small.width());
    EXPECT_EQ(legend.GetPreferredHeight(2000), first.GetRect().height() + 5 + 5);
}

TEST_F(LegendTest, SelectionFollowsEntriesAndMoves) {
    EXPECT_FALSE(legend.MoveSelection(CLegendWnd::First));  // nothing to select
    CCurve* only = add("A", "A");
    EXPECT_EQ(legend.GetSelectedItem()->GetCurve(), only);
    legend.RemoveItem(only);
    EXPECT_EQ(legend.GetSelectedItem(), nullptr);

    std::vector<CCurve*> five;
    for (const char* name : {"C0", "C1", "C2", "C3", "C4"})
        five.push_back(add(name, name));
    EXPECT_EQ(legend.GetSelectedItem()->GetCurve(), five[4]);  // the newest
    // Three columns: 0 1 2 / 3 4.
    const int entry = legend.GetItem(0)->GetRect().width();
    legend.resize(3 * (entry + 7) + 7, 100);
    ASSERT_EQ(legend.GetColumns(), 3);

    struct Move {
        int from;
        int direction;
        bool moved;
        int to;
    } moves[] = {
        {0, CLegendWnd::Right, true, 1},  {2, CLegendWnd::Right, false, 2},  // last column
        {4, CLegendWnd::Right, false, 4}, {1, CLegendWnd::Down, true, 4},
        {2, CLegendWnd::Down, true, 4},   // at most the last entry
        {3, CLegendWnd::Down, false, 3},  // last row
        {4, CLegendWnd::Up, true, 1},     {1, CLegendWnd::Up, false, 1},
        {3, CLegendWnd::Left, false, 3},  {4, CLegendWnd::Left, true, 3},
        {2, CLegendWnd::Next, true, 3},   {4, CLegendWnd::Next, false, 4},
        {0, CLegendWnd::Previous, false, 0}, {3, CLegendWnd::First, true, 0},
        {1, CLegendWnd::Last, true, 4},   {1, 8, false, 1},
    };
    for (const Move& m : moves) {
        legend.SetSelectedItem(legend.GetItem(m.from));
        EXPECT_EQ(legend.MoveSelection(m.direction), m.moved) << m.from << " " << m.direction;
        EXPECT_EQ(legend.GetSelectedItem(), legend.GetItem(m.to)) << m.from << " " << m.direction;
    }

    // Removing the selected last entry selects the first; another keeps its place.
    legend.SetSelectedItem(legend.GetItem(4));
    legend.RemoveItem(five[4]);
    EXPECT_EQ(legend.GetSelectedItem()->GetCurve(), five[0]);
    legend.SetSelectedItem(legend.GetItem(2));
    legend.RemoveItem(five[1]);
    EXPECT_EQ(legend.GetSelectedItem()->GetCurve(), five[2]);
    legend.RemoveItem(five[2]);
    EXPECT_EQ(legend.GetSelectedItem()->GetCurve(), five[3]);  // the entry now at its index
}

}  // namespace
