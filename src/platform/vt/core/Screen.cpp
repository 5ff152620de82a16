#include "platform/vt/core/Screen.h"

#include <algorithm>
#include <numeric>

namespace vt {

Screen::Screen(int rows, int columns, int historyRows)
    : m_rows(rows),
      m_columns(columns),
      m_history(historyRows),
      m_map(size_t(rows + historyRows)),
      m_cells(size_t(rows + historyRows) * kLineCells),
      m_sizes(size_t(rows + historyRows), LineSize::Single),
      m_damageTop(0),
      m_damageBottom(rows - 1) {
    std::iota(m_map.begin(), m_map.end(), 0);
}

void Screen::setRowSize(int screenRow, LineSize size) {
    LineSize& stored = m_sizes[size_t(physical(m_history + screenRow))];
    if (stored != size) {
        stored = size;
        touch(screenRow);
    }
}

void Screen::blankLine(int physicalRow) {
    Cell* cells = &m_cells[size_t(physicalRow) * kLineCells];
    std::fill(cells, cells + kLineCells, Cell{});
    m_sizes[size_t(physicalRow)] = LineSize::Single;
}

bool Screen::rowIsBlank(int screenRow) const {
    const Cell* cells = line(m_history + screenRow);
    return std::all_of(cells, cells + m_columns, [](const Cell& cell) { return cell == Cell{}; });
}

void Screen::rotateRows(int top, int bottom, int count) {
    const int total = m_history + m_rows;
    // The region's slots in screen order.
    int slots[1000];
    int* const region = slots;
    const int height = bottom - top + 1;
    for (int i = 0; i < height; ++i) {
        int index = m_ring + m_history + top + i;
        region[i] = m_map[size_t(index >= total ? index - total : index)];
    }
    if (count > 0)
        std::rotate(region, region + count, region + height);
    else
        std::rotate(region, region + height + count, region + height);
    for (int i = 0; i < height; ++i) {
        int index = m_ring + m_history + top + i;
        m_map[size_t(index >= total ? index - total : index)] = region[i];
    }
}

void Screen::scrollUp(int top, int bottom, int count, bool intoHistory) {
    const int height = bottom - top + 1;
    if (count <= 0 || height <= 0)
        return;
    count = std::min(count, height);
    if (top == 0 && bottom == m_rows - 1 && intoHistory && m_history > 0) {
        // The oldest history line becomes the new bottom row.
        const int total = m_history + m_rows;
        for (int i = 0; i < count; ++i) {
            m_ring = m_ring + 1 == total ? 0 : m_ring + 1;
            blankLine(physical(total - 1));
        }
        m_scrolled = true;
    } else if (top == 0 && bottom == m_rows - 1 && count == height) {
        for (int r = 0; r < m_rows; ++r)
            blankLine(physical(m_history + r));
    } else {
        rotateRows(top, bottom, count);
        for (int r = bottom - count + 1; r <= bottom; ++r)
            blankLine(physical(m_history + r));
    }
    m_damageTop = std::min(m_damageTop, top);
    m_damageBottom = std::max(m_damageBottom, bottom);
}

void Screen::scrollDown(int top, int bottom, int count) {
    const int height = bottom - top + 1;
    if (count <= 0 || height <= 0)
        return;
    count = std::min(count, height);
    rotateRows(top, bottom, -count);
    for (int r = top; r < top + count; ++r)
        blankLine(physical(m_history + r));
    m_damageTop = std::min(m_damageTop, top);
    m_damageBottom = std::max(m_damageBottom, bottom);
}

void Screen::erase(int screenRow, int from, int to, bool selective) {
    from = std::max(from, 0);
    to = std::min(to, m_columns);
    if (from >= to)
        return;
    Cell* cells = row(screenRow);
    for (int c = from; c < to; ++c)
        if (!selective || !(cells[c].attrs & AttrProtected))
            cells[c] = Cell{};
    touch(screenRow);
}

void Screen::eraseRows(int top, int bottom, bool selective) {
    for (int r = std::max(top, 0); r <= std::min(bottom, m_rows - 1); ++r) {
        erase(r, 0, m_columns, selective);
        if (!selective)
            setRowSize(r, LineSize::Single);
    }
}

void Screen::insertCells(int screenRow, int column, int count, int limit) {
    limit = std::min(limit, m_columns);
    if (column >= limit || count <= 0)
        return;
    count = std::min(count, limit - column);
    Cell* cells = row(screenRow);
    std::move_backward(cells + column, cells + limit - count, cells + limit);
    std::fill(cells + column, cells + column + count, Cell{});
    touch(screenRow);
}

void Screen::deleteCells(int screenRow, int column, int count, int limit) {
    limit = std::min(limit, m_columns);
    if (column >= limit || count <= 0)
        return;
    count = std::min(count, limit - column);
    Cell* cells = row(screenRow);
    std::move(cells + column + count, cells + limit, cells + column);
    std::fill(cells + limit - count, cells + limit, Cell{});
    touch(screenRow);
}

void Screen::clearHistory() {
    for (int line = 0; line < m_history; ++line)
        blankLine(physical(line));
    m_scrolled = true;
}

void Screen::scrollScreenIntoHistory() {
    int used = m_rows;
    while (used > 0 && rowIsBlank(used - 1))
        --used;
    scrollUp(0, m_rows - 1, used, true);
}

void Screen::resize(int rows, int columns, int historyRows) {
    if (rows == m_rows && columns == m_columns && historyRows == m_history)
        return;
    if (rows != m_rows || historyRows != m_history) {
        Screen next(rows, m_columns, historyRows);
        auto copyLine = [&](int from, int to) {
            std::copy(line(from), line(from) + kLineCells, &next.m_cells[size_t(next.physical(to)) * kLineCells]);
            next.m_sizes[size_t(next.physical(to))] = lineSize(from);
        };
        for (int r = 0; r < std::min(rows, m_rows); ++r)
            copyLine(m_history + r, historyRows + r);
        for (int h = 1; h <= std::min(historyRows, m_history); ++h)
            copyLine(m_history - h, historyRows - h);
        *this = std::move(next);
    }
    // A screen row loses what a narrower screen hides of it, so nothing old
    // shows when it widens again; history lines keep theirs.
    for (int r = 0; columns < m_columns && r < m_rows; ++r) {
        Cell* cells = row(r);
        std::fill(cells + columns, cells + m_columns, Cell{});
    }
    m_columns = columns;
    m_scrolled = true;
    touchAll();
}

Screen::Damage Screen::takeDamage() {
    Damage damage{m_damageTop, m_damageBottom, m_scrolled};
    m_damageTop = m_rows;
    m_damageBottom = -1;
    m_scrolled = false;
    return damage;
}

}  // namespace vt
