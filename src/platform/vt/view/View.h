#pragma once
// The terminal window: draws the engine's history and screen in a grid of
// character cells, turns keys into what the terminal sends, selects text
// with the mouse, scrolls through the history, feeds the printer and shows
// its text to the accessibility tree. It is the surface the program's
// terminal window derives from: the protected virtual operations are its
// callbacks (a key to filter, bytes for the host, a completed line, the bell).
// Keys that are shortcuts of its window stay shortcuts.

#include <QAbstractScrollArea>
#include <QFont>
#include <QRawFont>
#include <array>
#include <string>

#include "platform/vt/core/Core.h"

namespace print {
class LinePrinter;
}

namespace vt {

class View : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    Core& core() { return m_core; }
    const Core& core() const { return m_core; }

    // The host's bytes; callbacks they raise run before it returns.
    void Write(const char* bytes, size_t length);
    void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }

    // The engine's properties, with the cell size from the font.
    int32_t GetProperty(int id) const;
    int32_t SetProperty(int id, int32_t value);
    std::string GetPropertyText(int id) const { return m_core.getText(id); }
    int32_t SetPropertyText(int id, const std::string& value);
    int GetEmulation() const { return m_core.getEmulation(); }
    std::string GetScreenText() const { return m_core.screenText(); }

    void SetTerminalFont(const QFont& font);
    QFont GetTerminalFont() const { return m_font; }
    QSize GetCellSize() const { return {m_cellWidth, m_cellHeight}; }
    // The first line shown (0 the oldest history line) and how many fit.
    int GetScrollLine() const;
    void SetScrollLine(int line);
    int GetScrollColumn() const;
    int GetVisibleLines() const;
    int GetVisibleColumns() const;

    // Where printed lines go; none: nothing is printed. Not owned.
    void SetPrinter(print::LinePrinter* printer) { m_printer = printer; }

    // The screen-text offset of the cell under a viewport point.
    int64_t OffsetAt(const QPoint& point) const;

protected:
    // A key before the terminal reads it; setting it to 0 swallows it.
    virtual void FilterKey(int& key, Qt::KeyboardModifiers& modifiers);
    // Bytes the terminal sends: typed keys, replies, the answerback.
    virtual void SendToHost(const std::string& bytes);
    // A completed line, its columns and CR LF (while the line callback is on).
    virtual void OnLine(const std::string& line);
    virtual void OnBell();

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    static void onSendToHost(void* user, const std::string& bytes);
    static void onLine(void* user, const std::string& text);
    static void onBell(void* user);
    static void onPrint(void* user, const std::string& bytes);
    static void onPrintEnd(void* user);
    static void onResized(void* user);

    // Repaints what the engine changed, once per pass of the event loop.
    void ScheduleRefresh();
    void Refresh();
    void UpdateScrollBars();
    void PageHistory(int pages);
    void SendKeyText(const QKeyEvent& event);
    void Select(int64_t anchor, int64_t to);
    void PaintLine(QPainter& painter, int line, int y) const;
    // Each character at its own cell, whatever the font's advance.
    void PaintText(QPainter& painter, const Cell* cells, int from, int to, const QColor& colour) const;
    void PaintGraphics(QPainter& painter, const QRect& cell, uint8_t ch, const QColor& colour) const;
    // The glyph of a cell in the terminal font; 0 when the font has none.
    quint32 GlyphOf(const Cell& cell) const;

    Core m_core;
    QFont m_font;
    QRawFont m_rawFont;
    std::array<quint32, 256> m_glyphs{};         // by cp1252 byte
    std::array<quint32, 32> m_graphicsGlyphs{};  // by special graphics position
    QFont m_pictureFont;                         // the letters of the control pictures
    int m_cellWidth = 8;
    int m_cellHeight = 16;
    int m_ascent = 12;
    int m_cursorLine = -1;
    int64_t m_selectionAnchor = -1;
    bool m_refreshPending = false;
    print::LinePrinter* m_printer = nullptr;
};

}  // namespace vt
