#pragma once
// The legend under the chart: one entry per curve in a grid, each with a
// marker in the curve's colour pointing to its Y axis, the description, the
// newest value (or the value at the time cursor) with its unit and status.
// One entry is selected; the Trend/Watch view's keys move the selection. A
// right click on an entry offers to hide the curve, remove it or move it to
// the other Y axis; the choice goes to the main window as a command, so the
// active view carries it out.
//
// The grid is laid out again whenever texts, the font or the size change,
// never while painting.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCurve;
class QAction;
class QMenu;
class QPainter;

// A sunken panel in the system's button colours.
class CFramePainter {
public:
    // Reads the colours from the application's palette.
    CFramePainter();
    // Again, after the system's colours changed.
    void ReadSystemColours();

    const QRect& GetRect() const { return m_rect; }
    void SetRect(const QRect& rect) { m_rect = rect; }
    void DrawSunken(QPainter& painter, const QRect& rect) const;

private:
    QRect m_rect;
    QColor m_face;
    QColor m_highlight;
    QColor m_shadow;
};

class CLegendItem : public CFramePainter {
public:
    static constexpr int kMarkerWidth = 30;  // entry width beyond the text
    static constexpr int kMinimumHeight = 20;
    static constexpr int kValueColumns = 9;

    explicit CLegendItem(CCurve* curve) : m_curve(curve) {}
    virtual ~CLegendItem() = default;

    CCurve* GetCurve() const { return m_curve; }
    // 0 for none: the newest value.
    void SetCursorTime(int64_t t) { m_cursorTime = t; }
    int64_t GetCursorTime() const { return m_cursorTime; }
    // Not drawn, for want of room; the entry shows its frame and marker only.
    bool IsTruncated() const { return m_truncated; }

    // " <description> <value padded to 9> <unit>  [<status> ]", cp1252.
    std::string GetText() const;
    static std::string EntryText(const CCurve& curve, int64_t cursorTime);
    // The size the entry wants for its text in that font.
    QSize Measure(const QFontMetrics& metrics) const;
    // Placed in the grid; decides whether the text fits.
    void Place(const QRect& rect, const QFontMetrics& metrics);

    virtual void Draw(QPainter& painter, bool printing, bool selected) const;

private:
    CCurve* m_curve;  // not owned
    int64_t m_cursorTime = 0;
    bool m_truncated = false;
};

// Where the entries sit: all of the widest entry's width (at most the client
// width less the margins) and the tallest one's height, row by row.
struct LegendGrid {
    static constexpr int kColumnGap = 7;
    static constexpr int kRowGap = 5;

    int columns = 1;
    int rows = 0;
    std::vector<QRect> cells;

    static LegendGrid LayOut(const std::vector<QSize>& entrySizes, int clientWidth);
    // (tallest + 5) x rows + 5; 0 without entries.
    static int PreferredHeight(const std::vector<QSize>& entrySizes, int clientWidth);
};

class CLegendWnd : public QWidget {
    Q_OBJECT
public:
    // The directions of MoveSelection.
    enum Direction { First = 0, Last = 1, Left = 2, Up = 3, Right = 4, Down = 5, Next = 6, Previous = 7 };

    explicit CLegendWnd(QWidget* parent = nullptr);
    ~CLegendWnd() override;

    // The new entry becomes the selected one.
    void AddItem(CCurve* curve);
    // The selection goes to the entry that takes the removed one's place, to
    // the first when the last was removed, or to none.
    void RemoveItem(CCurve* curve);
    CLegendItem* FindItem(const CCurve* curve) const;
    CLegendItem* ItemAt(QPoint at) const;
    int GetItemCount() const { return int(m_items.size()); }
    CLegendItem* GetItem(int index) const;
    CLegendItem* GetSelectedItem() const;
    void SetSelectedItem(CLegendItem* item);
    bool MoveSelection(int direction);
    int GetColumns() const { return m_grid.columns; }

    void SetLegendFont(const QFont& font);
    // The curve's value changed.
    void UpdateItem(const CCurve* curve);
    // Every entry, also one added later, shows its value at t (0: the newest).
    void SetCursorTime(int64_t t);
    int64_t GetCursorTime() const { return m_cursorTime; }
    // The texts or the curves' axes and colours changed.
    void Relayout();

    // (tallest entry + 5) x rows + 5 for a legend of that width; 0 without entries.
    int GetPreferredHeight(int width) const;
    // The height of a legend of one row, also while it has no entries yet.
    int GetOneRowHeight() const;
    virtual void DrawLegend(QPainter& painter, bool printing) const;

signals:
    void selectionChanged();
    // The grid got another number of rows.
    void rowsChanged();
    void itemDoubleClicked(CCurve* curve);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::vector<QSize> EntrySizes() const;
    int IndexOf(const CLegendItem* item) const;
    void Select(int index);
    QAction* AddMenuCommand(int command, int textId, bool checkable);
    void ShowContextMenu(const CCurve& curve, QPoint globalPosition);
    // Posted to the main window while an entry with a curve is selected.
    void PassOn(int command) const;

    std::vector<std::unique_ptr<CLegendItem>> m_items;
    int m_selected = -1;
    int64_t m_cursorTime = 0;
    LegendGrid m_grid;
    CFramePainter m_panel;
    QMenu* m_contextMenu;
    QAction* m_hideCurve;
    QAction* m_leftAxis;
    QAction* m_rightAxis;
};
