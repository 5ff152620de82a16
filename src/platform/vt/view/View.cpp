#include "platform/vt/view/View.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVarLengthArray>

#include "platform/codepage/Codepage.h"
#include "platform/print/LinePrinter.h"
#include "platform/ui/ColorRef.h"
#include "platform/vt/core/Charsets.h"
#include "platform/vt/view/KeyMap.h"
#include "platform/vt/view/ViewAccessible.h"

namespace vt {

using ui::fromColorRef;

namespace {

// The two letters of a control picture (HT, FF, CR, LF, NL, VT); none for other positions.
const char* pictureLetters(uint8_t ch) {
    switch (ch) {
    case 'b': return "HT";
    case 'c': return "FF";
    case 'd': return "CR";
    case 'e': return "LF";
    case 'h': return "NL";
    case 'i': return "VT";
    default: return nullptr;
    }
}

// Special graphics drawn by code: the line-drawing characters join their
// neighbours, and few fonts have the control pictures.
bool isDrawnByCode(uint8_t ch) {
    return (ch >= 'j' && ch <= 'x') || ch == '`' || ch == 'a' || pictureLetters(ch) != nullptr;
}

bool isBlank(char32_t codePoint) { return codePoint == ' ' || codePoint == 0xA0; }

quint32 glyphIndex(const QRawFont& font, char32_t codePoint) {
    if (codePoint > 0xFFFF || !font.supportsCharacter(uint(codePoint)))
        return 0;
    const QChar character{char16_t(codePoint)};
    quint32 glyph = 0;
    int count = 1;
    if (!font.glyphIndexesForChars(&character, 1, &glyph, &count) || count != 1)
        return 0;
    return glyph;
}

}  // namespace

View::View(QWidget* parent) : QAbstractScrollArea(parent) {
    installAccessibleFactory();
    CoreCallbacks callbacks;
    callbacks.user = this;
    callbacks.sendToHost = &View::onSendToHost;
    callbacks.line = &View::onLine;
    callbacks.bell = &View::onBell;
    callbacks.print = &View::onPrint;
    callbacks.printEnd = &View::onPrintEnd;
    callbacks.resized = &View::onResized;
    m_core.setCallbacks(callbacks);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    SetTerminalFont(font);
}

View::~View() {
    // Nothing may reach a half-destroyed window.
    m_core.setCallbacks(CoreCallbacks{});
    if (m_printer)
        m_printer->endJob();
}

// ---- engine callbacks ----------------------------------------------------------

void View::onSendToHost(void* user, const std::string& bytes) { static_cast<View*>(user)->SendToHost(bytes); }
void View::onLine(void* user, const std::string& text) { static_cast<View*>(user)->OnLine(text); }
void View::onBell(void* user) { static_cast<View*>(user)->OnBell(); }
void View::onPrint(void* user, const std::string& bytes) {
    if (auto* view = static_cast<View*>(user); view->m_printer)
        view->m_printer->write(bytes);
}
void View::onPrintEnd(void* user) {
    if (auto* view = static_cast<View*>(user); view->m_printer)
        view->m_printer->endJob();
}
void View::onResized(void* user) {
    auto* view = static_cast<View*>(user);
    view->UpdateScrollBars();
    view->viewport()->update();
}

void View::FilterKey(int&, Qt::KeyboardModifiers&) {}
void View::SendToHost(const std::string&) {}
void View::OnLine(const std::string&) {}
void View::OnBell() {
    if (m_core.getProperty(prop::Bell))
        QApplication::beep();
}

// ---- writing and properties ---------------------------------------------------------

void View::Write(const char* bytes, size_t length) {
    m_core.write(reinterpret_cast<const uint8_t*>(bytes), length);
    ScheduleRefresh();
}

void View::ScheduleRefresh() {
    // The host writes a byte at a time: the damage adds up until the event loop comes round.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshPending = false;
            Refresh();
        },
        Qt::QueuedConnection);
}

int32_t View::GetProperty(int id) const {
    if (id == prop::CharWidth)
        return m_cellWidth;
    if (id == prop::CharHeight)
        return m_cellHeight;
    return m_core.getProperty(id);
}

int32_t View::SetProperty(int id, int32_t value) {
    const bool colour =
        id == prop::BackgroundColor || id == prop::TextColor || id == prop::BoldColor || id == prop::Inverse;
    const int32_t before = colour ? m_core.getProperty(id) : 0;
    const int32_t result = m_core.setProperty(id, value);
    // The engine marks only its screen's rows; the history lines in view take the colour too.
    if (colour && m_core.getProperty(id) != before)
        viewport()->update();
    ScheduleRefresh();
    return result;
}

int32_t View::SetPropertyText(int id, const std::string& value) {
    const int32_t result = m_core.setText(id, value);
    ScheduleRefresh();
    return result;
}

void View::SetTerminalFont(const QFont& font) {
    m_font = font;
    m_font.setKerning(false);
    const QFontMetrics metrics(m_font);
    m_cellWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
    m_cellHeight = std::max(1, metrics.height());
    m_ascent = metrics.ascent();
    m_rawFont = QRawFont::fromFont(m_font);
    for (size_t byte = 0; byte < m_glyphs.size(); ++byte)
        m_glyphs[byte] = glyphIndex(m_rawFont, cellCodePoint(Cell{uint8_t(byte), 0}));
    for (size_t position = 0; position < m_graphicsGlyphs.size(); ++position)
        m_graphicsGlyphs[position] = glyphIndex(m_rawFont, cellCodePoint(Cell{uint8_t(0x5F + position), AttrGraphics}));
    m_pictureFont = m_font;
    m_pictureFont.setPixelSize(std::max(1, m_cellHeight / 2));
    m_core.setCellSize(m_cellWidth, m_cellHeight);
    UpdateScrollBars();
    viewport()->update();
}

// ---- scrolling ----------------------------------------------------------------------

int View::GetScrollLine() const { return verticalScrollBar()->value(); }

void View::SetScrollLine(int line) { verticalScrollBar()->setValue(line); }

int View::GetScrollColumn() const { return horizontalScrollBar()->value(); }

int View::GetVisibleLines() const { return std::max(1, viewport()->height() / m_cellHeight); }

int View::GetVisibleColumns() const { return std::max(1, viewport()->width() / m_cellWidth); }

void View::UpdateScrollBars() {
    const Screen& screen = m_core.screen();
    QScrollBar* vertical = verticalScrollBar();
    const int lines = GetVisibleLines();
    vertical->setRange(0, std::max(0, screen.totalLines() - lines));
    vertical->setPageStep(lines);
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, screen.columns() - GetVisibleColumns()));
    horizontal->setPageStep(GetVisibleColumns());
}

void View::scrollContentsBy(int, int) { viewport()->update(); }

void View::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void View::PageHistory(int pages) {
    QScrollBar* vertical = verticalScrollBar();
    vertical->setValue(vertical->value() + pages * vertical->pageStep());
}

void View::Refresh() {
    Screen::Damage damage = m_core.screen().takeDamage();
    const int history = m_core.screen().historyRows();
    const int cursorLine = history + m_core.state().cursorRow();
    if (cursorLine != m_cursorLine) {
        // The cursor's old and new cells.
        for (int line : {m_cursorLine, cursorLine})
            if (line >= history) {
                damage.top = std::min(damage.top, line - history);
                damage.bottom = std::max(damage.bottom, line - history);
            }
        m_cursorLine = cursorLine;
    } else if (damage.bottom < damage.top) {
        damage.top = damage.bottom = cursorLine - history;
    }
    if (damage.scrolled) {
        viewport()->update();
    } else if (damage.bottom >= damage.top) {
        const int first = GetScrollLine();
        const int top = (history + damage.top - first) * m_cellHeight;
        const int height = (damage.bottom - damage.top + 1) * m_cellHeight;
        viewport()->update(QRect(0, top, viewport()->width(), height));
    }
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::TextUpdated);
        QAccessible::updateAccessibility(&changed);
    }
}

// ---- painting -----------------------------------------------------------------------

void View::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const bool reverse = m_core.getProperty(prop::Inverse) != 0;
    const QColor background = fromColorRef(reverse ? m_core.textColor() : m_core.backgroundColor());
    painter.fillRect(event->rect(), background);
    painter.setFont(m_font);
    const int first = GetScrollLine();
    const int lastVisible = std::min(first + GetVisibleLines(), m_core.screen().totalLines() - 1);
    const int fromLine = first + event->rect().top() / m_cellHeight;
    const int toLine = std::min(lastVisible, first + event->rect().bottom() / m_cellHeight);
    for (int line = fromLine; line <= toLine; ++line)
        PaintLine(painter, line, (line - first) * m_cellHeight);
}

void View::PaintLine(QPainter& painter, int line, int y) const {
    const Screen& screen = m_core.screen();
    const Cell* cells = screen.line(line);
    const int columns = screen.columns();
    const LineSize size = screen.lineSize(line);
    const int xOffset = -GetScrollColumn() * m_cellWidth;
    const bool reverseScreen = m_core.getProperty(prop::Inverse) != 0;
    const QColor text = fromColorRef(m_core.textColor());
    const QColor bold = fromColorRef(m_core.boldColor());
    const QColor background = fromColorRef(m_core.backgroundColor());
    const int64_t lineStart = m_core.lineOffset(line);
    const int64_t selectionStart = m_core.selectionStart();
    const int64_t selectionEnd = selectionStart + m_core.selectionLength();
    const int cursorColumn = line == screen.historyRows() + m_core.state().cursorRow() ? m_core.state().cursorColumn() : -1;
    const bool showCursor = cursorColumn >= 0 && m_core.state().cursorVisible;

    painter.save();
    const int scale = size == LineSize::Single ? 1 : 2;
    if (scale == 2) {
        painter.setClipRect(QRect(0, y, viewport()->width(), m_cellHeight));
        painter.translate(xOffset, y);
        if (size == LineSize::DoubleWidth)
            painter.scale(2, 1);
        else
            painter.scale(2, 2);
        if (size == LineSize::DoubleBottom)
            painter.translate(0, -m_cellHeight / 2.0);
    } else {
        painter.translate(xOffset, y);
    }
    const int width = scale == 2 ? columns / 2 : columns;
    int column = 0;
    while (column < width) {
        // A run of cells drawn alike.
        const uint8_t attrs = cells[column].attrs & ~AttrProtected;
        const bool selected = lineStart + column >= selectionStart && lineStart + column < selectionEnd;
        const bool cursorHere = showCursor && column == cursorColumn;
        int end = column + 1;
        if (!(attrs & AttrGraphics) && !cursorHere)
            while (end < width && (cells[end].attrs & ~AttrProtected) == attrs && !(showCursor && end == cursorColumn) &&
                   (lineStart + end >= selectionStart && lineStart + end < selectionEnd) == selected)
                ++end;
        bool inverted = ((attrs & AttrReverse) != 0) != reverseScreen;
        if (selected)
            inverted = !inverted;
        if (cursorHere && m_core.cursorStyle() == 0 && hasFocus())
            inverted = !inverted;
        QColor foreground = (attrs & AttrBold) ? bold : text;
        QColor back = background;
        if (inverted)
            std::swap(foreground, back);
        if (attrs & AttrInvisible)
            foreground = back;
        const QRect rect(column * m_cellWidth, 0, (end - column) * m_cellWidth, m_cellHeight);
        if (back != (reverseScreen ? text : background))
            painter.fillRect(rect, back);
        if ((attrs & AttrGraphics) && isDrawnByCode(cells[column].ch))
            PaintGraphics(painter, rect, cells[column].ch, foreground);
        else
            PaintText(painter, cells, column, end, foreground);
        if (attrs & AttrUnderline)
            painter.fillRect(QRect(rect.left(), m_cellHeight - 2, rect.width(), 1), foreground);
        if (cursorHere && (m_core.cursorStyle() == 1 || !hasFocus())) {
            painter.setPen(foreground);
            if (m_core.cursorStyle() == 1)
                painter.fillRect(QRect(rect.left(), m_cellHeight - 3, m_cellWidth, 2), foreground);
            else
                painter.drawRect(rect.adjusted(0, 0, -1, -1));
        }
        column = end;
    }
    painter.restore();
}

quint32 View::GlyphOf(const Cell& cell) const {
    if ((cell.attrs & AttrGraphics) && cell.ch >= 0x5F && cell.ch <= 0x7E)
        return m_graphicsGlyphs[size_t(cell.ch - 0x5F)];
    return m_glyphs[cell.ch];
}

void View::PaintText(QPainter& painter, const Cell* cells, int from, int to, const QColor& colour) const {
    QVarLengthArray<quint32, 160> glyphs;
    QVarLengthArray<QPointF, 160> positions;
    painter.setPen(colour);
    for (int column = from; column < to; ++column) {
        const char32_t codePoint = cellCodePoint(cells[column]);
        if (isBlank(codePoint))
            continue;
        const QPointF origin(column * m_cellWidth, m_ascent);
        if (const quint32 glyph = GlyphOf(cells[column])) {
            glyphs.append(glyph);
            positions.append(origin);
        } else {
            // Another font has it; it still starts at its own cell.
            painter.drawText(origin, QString(QChar(char16_t(codePoint))));
        }
    }
    if (glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setRawData(glyphs.constData(), positions.constData(), int(glyphs.size()));
    painter.drawGlyphRun(QPointF(0, 0), run);
}

void View::PaintGraphics(QPainter& painter, const QRect& cell, uint8_t ch, const QColor& colour) const {
    const int left = cell.left();
    const int right = cell.right() + 1;
    const int top = cell.top();
    const int bottom = cell.bottom() + 1;
    const int x = (left + right) / 2;
    const int y = (top + bottom) / 2;
    const int pen = std::max(1, m_cellHeight / 16);
    auto horizontal = [&](int from, int to, int at) { painter.fillRect(QRect(from, at, to - from, pen), colour); };
    auto vertical = [&](int from, int to, int at) { painter.fillRect(QRect(at, from, pen, to - from), colour); };
    switch (ch) {
    case 'j': horizontal(left, x + pen, y); vertical(top, y + pen, x); break;     // lower right corner
    case 'k': horizontal(left, x + pen, y); vertical(y, bottom, x); break;        // upper right corner
    case 'l': horizontal(x, right, y); vertical(y, bottom, x); break;             // upper left corner
    case 'm': horizontal(x, right, y); vertical(top, y + pen, x); break;          // lower left corner
    case 'n': horizontal(left, right, y); vertical(top, bottom, x); break;        // crossing
    case 'q': horizontal(left, right, y); break;
    case 'o': horizontal(left, right, top); break;                                // scan line 1
    case 'p': horizontal(left, right, top + (bottom - top) / 4); break;           // scan line 3
    case 'r': horizontal(left, right, top + 3 * (bottom - top) / 4); break;       // scan line 7
    case 's': horizontal(left, right, bottom - pen); break;                       // scan line 9
    case 't': vertical(top, bottom, x); horizontal(x, right, y); break;
    case 'u': vertical(top, bottom, x); horizontal(left, x + pen, y); break;
    case 'v': horizontal(left, right, y); vertical(top, y + pen, x); break;
    case 'w': horizontal(left, right, y); vertical(y, bottom, x); break;
    case 'x': vertical(top, bottom, x); break;
    case '`': {
        QPainterPath diamond;
        const int half = std::min(cell.width(), cell.height()) / 3;
        diamond.moveTo(x, y - half);
        diamond.lineTo(x + half, y);
        diamond.lineTo(x, y + half);
        diamond.lineTo(x - half, y);
        diamond.closeSubpath();
        painter.fillPath(diamond, colour);
        break;
    }
    case 'a': painter.fillRect(cell, QBrush(colour, Qt::Dense4Pattern)); break;
    default:
        if (const char* letters = pictureLetters(ch)) {
            // The control's two letters, the first above left, the second below right.
            const QFontMetrics metrics(m_pictureFont);
            painter.setFont(m_pictureFont);
            painter.setPen(colour);
            painter.drawText(QPointF(left, top + metrics.ascent()), QString(QLatin1Char(letters[0])));
            painter.drawText(QPointF(x, y + metrics.ascent()), QString(QLatin1Char(letters[1])));
            painter.setFont(m_font);
        }
        break;
    }
}

// ---- keys ---------------------------------------------------------------------------

bool View::focusNextPrevChild(bool) { return false; }

void View::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (event->isAutoRepeat() && !m_core.getProperty(prop::AutoRepeat))
        return;
    int key = event->key();
    Qt::KeyboardModifiers modifiers = event->modifiers();
    FilterKey(key, modifiers);
    if (key == 0 && event->key() != 0)
        return;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool vt200 = isVt200Family(m_core.state().emulation()) && !m_core.state().inVt52Mode();
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && (shift || !vt200)) {
        PageHistory(key == Qt::Key_PageUp ? -1 : 1);
        return;
    }
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (const std::optional<Key> mapped = mapKey(key, keypad, m_core.state().keypadApplication)) {
        const std::string bytes = m_core.keyBytes(*mapped);
        if (!bytes.empty())
            SendToHost(bytes);
        else if (keypad && !event->text().isEmpty())
            SendKeyText(*event);
        return;
    }
    SendKeyText(*event);
}

void View::SendKeyText(const QKeyEvent& event) {
    const int key = event.key();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
        // Control characters from the key itself, whatever text the platform gives.
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            SendToHost(std::string(1, char(key - Qt::Key_A + 1)));
            return;
        }
        static constexpr struct {
            int key;
            char code;
        } kControls[] = {{Qt::Key_At, 0},          {Qt::Key_Space, 0},        {Qt::Key_BracketLeft, 0x1B},
                         {Qt::Key_Backslash, 0x1C}, {Qt::Key_BracketRight, 0x1D}, {Qt::Key_AsciiCircum, 0x1E},
                         {Qt::Key_Underscore, 0x1F}, {Qt::Key_Question, 0x7F}};
        for (const auto& control : kControls)
            if (control.key == key) {
                SendToHost(std::string(1, control.code));
                return;
            }
    }
    const QString text = event.text();
    if (text.isEmpty())
        return;
    std::string bytes;
    for (char32_t codePoint : text.toUcs4()) {
        const std::optional<unsigned char> byte = codepage::fromUnicode(codePoint);
        if (!byte) {
            QApplication::beep();  // the station's character set cannot hold it
            return;
        }
        bytes.push_back(char(*byte));
    }
    SendToHost(m_core.typedBytes(bytes));
}

// ---- selection ----------------------------------------------------------------------

int64_t View::OffsetAt(const QPoint& point) const {
    const Screen& screen = m_core.screen();
    const int line = std::clamp(GetScrollLine() + point.y() / m_cellHeight, 0, screen.totalLines() - 1);
    const int column = std::clamp(GetScrollColumn() + point.x() / m_cellWidth, 0, screen.columns());
    return m_core.lineOffset(line) + column;
}

void View::Select(int64_t anchor, int64_t to) {
    const int64_t start = std::min(anchor, to);
    const int64_t end = std::max(anchor, to);
    m_core.setProperty(prop::SelectionLength, 0);
    m_core.setProperty(prop::SelectionStart, int32_t(start));
    m_core.setProperty(prop::SelectionLength, int32_t(end - start));
    viewport()->update();
}

void View::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_selectionAnchor = OffsetAt(event->position().toPoint());
    Select(m_selectionAnchor, m_selectionAnchor);
}

void View::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && m_selectionAnchor >= 0)
        Select(m_selectionAnchor, OffsetAt(event->position().toPoint()));
}

void View::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void View::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

}  // namespace vt
