#pragma once
// The grid of cells: a fixed block of history lines above the screen rows.
// Lines live in one ring, so a scroll of the whole screen moves no cells; a
// scroll inside margins only reorders the rows of the region. Every line has
// room for the widest screen, so a switch between 80 and 132 columns moves
// no cells either. Screen rows count from 0 at the top of the screen; lines
// count from 0 at the oldest history line (line historyRows() is screen row 0).
//
// It remembers which screen rows changed, for whoever draws them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/vt/core/Cell.h"

namespace vt {

class Screen {
public:
    Screen(int rows, int columns, int historyRows);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    int historyRows() const { return m_history; }
    int totalLines() const { return m_history + m_rows; }

    Cell* row(int screenRow) { return &m_cells[size_t(physical(m_history + screenRow)) * kLineCells]; }
    const Cell* line(int line) const { return &m_cells[size_t(physical(line)) * kLineCells]; }
    LineSize rowSize(int screenRow) const { return m_sizes[size_t(physical(m_history + screenRow))]; }
    LineSize lineSize(int line) const { return m_sizes[size_t(physical(line))]; }
    void setRowSize(int screenRow, LineSize size);

    // Rows top to bottom (inclusive) move up by count; the top rows go into
    // the history when asked and the region starts at the top of the screen.
    void scrollUp(int top, int bottom, int count, bool intoHistory);
    void scrollDown(int top, int bottom, int count);
    // Blanks columns [from, to) of a row; selective spares protected cells.
    void erase(int screenRow, int from, int to, bool selective = false);
    void eraseRows(int top, int bottom, bool selective = false);
    // Within [column, limit): cells shift right (insert) or left (delete).
    void insertCells(int screenRow, int column, int count, int limit);
    void deleteCells(int screenRow, int column, int count, int limit);
    void clearHistory();
    // The screen rows down to the last one that shows anything go into the
    // history, as if they had scrolled off; the screen is then blank.
    void scrollScreenIntoHistory();
    // Keeps the top rows of the screen and the newest history lines that fit.
    // A history line keeps the columns a narrower screen hides; a screen row
    // loses them.
    void resize(int rows, int columns, int historyRows);

    // Damage since the last take: the changed screen rows and whether the
    // history moved (every line then shows other content).
    void touch(int screenRow) {
        if (screenRow < m_damageTop)
            m_damageTop = screenRow;
        if (screenRow > m_damageBottom)
            m_damageBottom = screenRow;
    }
    void touchAll() {
        m_damageTop = 0;
        m_damageBottom = m_rows - 1;
    }
    struct Damage {
        int top = 0;      // first changed screen row
        int bottom = -1;  // last changed screen row; below top: none
        bool scrolled = false;
    };
    Damage takeDamage();

private:
    // Cells kept per line: room for the widest screen (132 columns), rounded
    // up so that every line starts on a 16-byte boundary, which keeps the
    // fills and copies of whole lines fast.
    static constexpr int kLineCells = 136;

    int physical(int line) const {
        int index = m_ring + line;
        const int total = m_history + m_rows;
        return m_map[size_t(index >= total ? index - total : index)];
    }
    void blankLine(int physicalRow);
    bool rowIsBlank(int screenRow) const;
    // Moves the map entries of screen rows [top, bottom] by count (up when positive).
    void rotateRows(int top, int bottom, int count);

    int m_rows;
    int m_columns;
    int m_history;
    int m_ring = 0;            // the map slot of line 0
    std::vector<int> m_map;    // ring slot -> physical row
    std::vector<Cell> m_cells;  // physical rows of kLineCells cells
    std::vector<LineSize> m_sizes;
    int m_damageTop;
    int m_damageBottom;
    bool m_scrolled = false;
};

}  // namespace vt
