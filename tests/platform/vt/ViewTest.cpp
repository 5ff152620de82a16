// The terminal window drawn offscreen: every character stands in its own
// cell whatever the font's advance and the rendition, and the special
// graphics the fonts lack are drawn.

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <gtest/gtest.h>
#include <string>

#include "fixtures/ui/UiTesting.h"
#include "platform/vt/view/View.h"

namespace {

// COLORREFs, and the background as a pixel.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kBlack = 0x000000;
const QRgb kBackground = qRgb(0, 0, 0);

// Where a cell's ink lies: its columns and rows relative to the cell, from
// the pixels that differ from the cell's top left corner (its background).
struct Ink {
    int left = 1 << 20;
    int right = -1;
    int top = 1 << 20;
    int bottom = -1;

    bool empty() const { return right < 0; }
};

class TerminalDrawing : public ::testing::Test, public uitest::WithApplication {
protected:
    TerminalDrawing() {
        // 16 pixels: the glyphs advance by a fraction of a pixel less than a cell.
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(16);
        view.SetTerminalFont(font);
        view.SetProperty(vt::prop::TextColor, int32_t(kWhite));
        view.SetProperty(vt::prop::BoldColor, int32_t(kYellow));
        view.SetProperty(vt::prop::BackgroundColor, int32_t(kBlack));
        view.SetProperty(vt::prop::CursorShown, 0);
        cell = view.GetCellSize();
        view.resize(82 * cell.width() + 40, 26 * cell.height() + 40);
    }

    QImage draw(const std::string& bytes) {
        view.Write(bytes);
        QApplication::processEvents();
        QImage image(view.viewport()->size(), QImage::Format_RGB32);
        view.viewport()->render(&image);
        return image;
    }

    // Row and column from 0; width in cells (2 on a double-width line).
    Ink inkOf(const QImage& image, int row, int column, int width = 1) const {
        const QRect area(column * width * cell.width(), row * cell.height(), width * cell.width(), cell.height());
        const QRgb background = image.pixel(area.topLeft());
        Ink ink;
        // Above the underline, which runs over the cell's whole width.
        for (int y = area.top(); y < area.bottom() - 2; ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) != background) {
                    ink.left = std::min(ink.left, x - area.left());
                    ink.right = std::max(ink.right, x - area.left());
                    ink.top = std::min(ink.top, y - area.top());
                    ink.bottom = std::max(ink.bottom, y - area.top());
                }
        return ink;
    }

    // The rightmost pixel of the row that is not background.
    int rowEnd(const QImage& image, int row) const {
        int end = -1;
        for (int y = row * cell.height(); y < (row + 1) * cell.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != kBackground)
                    end = std::max(end, x);
        return end;
    }

    vt::View view;
    QSize cell;
};

}  // namespace

TEST_F(TerminalDrawing, ARowEndsInItsLastCellWhereverBoldStarts) {
    const std::string x40(40, 'X');
    const QImage image = draw("\x1b[H" + x40 + x40 + "\r\n" + x40 + "\x1b[1m" + x40 + "\x1b[m");
    ASSERT_GT(cell.width(), QFontMetricsF(view.GetTerminalFont()).horizontalAdvance(QLatin1Char('X')))
        << "the font's advance is no whole pixel";
    const int end = rowEnd(image, 0);
    EXPECT_GE(end, 79 * cell.width()) << "the 80th X lies in the 80th cell";
    EXPECT_LT(end, 80 * cell.width());
    EXPECT_EQ(rowEnd(image, 1), end) << "half of it bold";
}

TEST_F(TerminalDrawing, EveryRenditionOnSingleAndDoubleWidthLinesStaysOnTheGrid) {
    // Eight X in each: normal, bold, reverse, underlined, all three.
    const std::string x8(8, 'X');
    const std::string mixed = x8 + "\x1b[1m" + x8 + "\x1b[0;7m" + x8 + "\x1b[0;4m" + x8 + "\x1b[0;1;4;7m" + x8 + "\x1b[m";
    const QImage image = draw("\x1b[H" + x8 + "\r\n" + mixed + "\r\n\x1b#6" + mixed);
    const Ink reference = inkOf(image, 0, 0);
    ASSERT_FALSE(reference.empty());
    for (int column = 0; column < 40; ++column) {
        const Ink single = inkOf(image, 1, column);
        EXPECT_EQ(single.left, reference.left) << "column " << column + 1;
        EXPECT_EQ(single.right, reference.right) << "column " << column + 1;
        const Ink wide = inkOf(image, 2, column, 2);
        EXPECT_NEAR(wide.left, 2 * reference.left, 2) << "double width, column " << column + 1;
        EXPECT_NEAR(wide.right, 2 * reference.right + 1, 2) << "double width, column " << column + 1;
    }
}

// HT, FF, CR, LF, NL and VT: two small letters, the first above left, the
// second below right; no font's box for a glyph it lacks.
TEST_F(TerminalDrawing, ControlPicturesOfTheSpecialGraphicsAreDrawn) {
    const std::string pictures = "bcdehi";
    std::string row = "\x1b[H\x1b(0";
    for (char picture : pictures)
        row += std::string(1, picture) + ' ';
    const QImage image = draw(row + "\x1b(B");
    std::vector<QImage> drawn;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int column = int(2 * i);
        const QRect area(column * cell.width(), 0, cell.width(), cell.height());
        const QRect half(0, 0, cell.width() / 2, cell.height() / 2);
        auto inkIn = [&](const QRect& part) {
            int count = 0;
            for (int y = part.top() + 1; y < part.bottom(); ++y)
                for (int x = part.left() + 1; x < part.right(); ++x)
                    count += image.pixel(area.left() + x, area.top() + y) != kBackground;
            return count;
        };
        const QRect upperLeft = half;
        const QRect lowerRight = half.translated(cell.width() / 2, cell.height() / 2);
        const QRect upperRight = half.translated(cell.width() / 2, 0);
        const QRect lowerLeft = half.translated(0, cell.height() / 2);
        EXPECT_GT(inkIn(upperLeft), 0) << pictures[i];
        EXPECT_GT(inkIn(lowerRight), 0) << pictures[i];
        EXPECT_EQ(inkIn(upperRight), 0) << pictures[i];
        EXPECT_EQ(inkIn(lowerLeft), 0) << pictures[i];
        drawn.push_back(image.copy(area));
    }
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < drawn.size(); ++j)
            EXPECT_TRUE(drawn[i] != drawn[j]) << pictures[i] << " and " << pictures[j] << " look alike";
}

// The passive and active background colours follow the focus: every line in
// view is drawn again in the new one, also those of the history above the screen.
TEST_F(TerminalDrawing, ANewBackgroundReachesTheHistoryLinesInView) {
    struct PaintedRegion : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } painted;
    std::string lines;
    for (int line = 0; line < 40; ++line)
        lines += "LINE " + std::to_string(line) + "\r\n";
    view.show();
    draw(lines);
    view.SetScrollLine(view.core().screen().historyRows() - 5);
    QApplication::processEvents();
    view.viewport()->installEventFilter(&painted);
    view.SetProperty(vt::prop::BackgroundColor, int32_t(0x800000));
    QApplication::processEvents();
    EXPECT_TRUE(painted.region.contains(QRect(0, 0, view.viewport()->width(), 5 * cell.height())))
        << "the history lines at the top";
    EXPECT_TRUE(painted.region.contains(view.viewport()->rect()));
}
