#include "terminal/TerminalEmulator.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include "platform/help/Help.h"
#include "platform/print/LinePrinter.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Text.h"
#include "terminal/EditBar.h"
#include "terminal/LastCommands.h"
#include "textdoc/BasicTextViewer.h"

QM_IMPLEMENT_CLASS(CTerminalEmulator, ui::CCmdTarget, false, 0)

namespace {

constexpr int kToggleAutoPrint = 37003;
constexpr int kPrintScreen = 37004;
constexpr size_t kHelpKeywordLimit = 127;

constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';
constexpr char kEtb = '\x17';
constexpr const char* kLineBreak = "\r\n";

// The terminal types' kit ids in the order of the settings' index.
constexpr int kTypeIds[] = {vt::prop::Tty,        vt::prop::Vt52,       vt::prop::Vt100,     vt::prop::Vt220_7Bit,
                            vt::prop::Vt220_8Bit, vt::prop::Vt320_7Bit, vt::prop::Vt320_8Bit};

bool noModifiers(Qt::KeyboardModifiers modifiers) {
    return !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

CTerminalEmulator::CTerminalEmulator() : m_settings(this) {
    MapCommand(ui::cmd::EditCopy, [this] { CopySelection(); });
    MapUpdate(ui::cmd::EditCopy, [this](ui::CCmdUI& state) { state.Enable(HasFocus() && GetSelectionLength() != 0); });
    MapCommand(ui::cmd::EditPaste, [this] { PasteClipboard(); });
    MapUpdate(ui::cmd::EditPaste, [this](ui::CCmdUI& state) {
        const QMimeData* offered = QApplication::clipboard()->mimeData();
        state.Enable(HasFocus() && offered && offered->hasText());
    });
    MapCommand(ui::cmd::EditSelectAll, [this] { SelectAll(); });
    MapUpdate(ui::cmd::EditSelectAll, [this](ui::CCmdUI& state) { state.Enable(HasFocus()); });
    MapCommand(kToggleAutoPrint, [this] { OnToggleAutoPrint(); });
    MapUpdate(kToggleAutoPrint, [this](ui::CCmdUI& state) {
        state.Enable(true);
        state.SetCheck(GetAutoPrint() ? 1 : 0);
    });
    MapCommand(kPrintScreen, [this] { PrintScreen(); });
    MapUpdate(kPrintScreen, [this](ui::CCmdUI& state) { state.Enable(!GetAutoPrint()); });
    MapCommand(ui::cmd::Help, [this] { OnCommandHelp(); });
}

CTerminalEmulator::~CTerminalEmulator() {
    // A focused window gives up the focus in its base's destructor, after
    // this one; the line editors go first, while the window is whole.
    disconnect(m_focusConnection);
    delete m_editBar;
    delete m_lastCommands;
    SetPrinter(nullptr);
}

int CTerminalEmulator::Create(QWidget* parent, int controlId) {
    if (!parent)
        return -1;
    setParent(parent);
    help::setContextId(this, kHelpIdBase + uint32_t(controlId));
    // A printer that cannot be opened ends printing what is displayed, once the kit's callbacks are through.
    m_printer = std::make_unique<print::PrinterLinePrinter>(ui::text(kControlId), [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (GetAutoPrint()) {
                    m_settings.SetAutoPrint(false);
                    SetAutoPrint(false);
                }
            },
            Qt::QueuedConnection);
    });
    SetPrinter(m_printer.get());
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &CTerminalEmulator::FocusMoved);
    SetTerminalOn(true);
    SetCursorShown(true);
    m_settings.Apply();
    SetLineCallback(true);
    Clear();
    MakeCursorVisible();
    m_editBar = new CEditBar(this);
    m_lastCommands = new CLastCommands(this);
    setFocus(Qt::OtherFocusReason);
    return 0;
}

// ---- the three connections -------------------------------------------------------------

bool CTerminalEmulator::Display(const std::string& text) {
    WriteStationText(text);
    if (m_lastCommands)
        m_lastCommands->OnTextDisplayed(text);
    // The station's output stays in view, as typing does.
    MakeCursorVisible();
    return true;
}

void CTerminalEmulator::WriteStationText(const std::string& text) {
    const bool framed = FramesReplyLines();
    if (!framed && !m_lineEndPending) {
        m_framedLineOpen = false;
        Write(text);
        return;
    }
    std::string screen;
    // Where the cursor stands depends on what went before.
    auto atLineStart = [&] {
        Write(screen);
        screen.clear();
        return GetCursorColumn() == 1;
    };
    for (char c : text) {
        if (m_lineEndPending) {
            m_lineEndPending = false;
            if (c != '\r' && c != '\n')
                screen += kLineBreak;
        }
        if (framed && c == kStx) {
            if (!atLineStart())
                screen += kLineBreak;
            m_framedLineOpen = true;
        } else if (framed && (c == kEtb || c == kEtx)) {
            // A line the station has ended already, or no line at all, needs no break.
            m_lineEndPending = m_framedLineOpen || !atLineStart();
            m_framedLineOpen = false;
        } else if (c == '\r' || c == '\n') {
            m_framedLineOpen = false;
        }
        screen += c;
    }
    Write(screen);
}

bool CTerminalEmulator::Transmit(const std::string& text) { return Display(text); }

bool CTerminalEmulator::Record(const std::string&) { return true; }

void CTerminalEmulator::SendToHost(const std::string& bytes) {
    Transmit(bytes);
    if (m_lastCommands)
        m_lastCommands->OnTextSent(bytes);
    MakeCursorVisible();
}

void CTerminalEmulator::OnLine(const std::string& line) {
    // While the first screenful fills, the whole window is drawn again.
    ++m_completedLines;
    if (m_completedLines <= uint32_t(GetRows()))
        viewport()->update();
    Record(line);
}

// ---- focus ------------------------------------------------------------------------

bool CTerminalEmulator::HasFocus() const { return QApplication::focusWidget() == this; }

bool CTerminalEmulator::HasFocusWithin() const { return Contains(QApplication::focusWidget()); }

bool CTerminalEmulator::Contains(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget())
        if (widget == this)
            return true;
    return false;
}

void CTerminalEmulator::FocusMoved(QWidget*, QWidget* to) {
    const bool within = Contains(to);
    // A line editor of the terminal keeps the active colour.
    if (within && m_settings.GetBGColor() != GetBGColor())
        SetBGColor(m_settings.GetBGColor());
    else if (!within && m_settings.GetPassiveBGColor() != GetBGColor())
        SetBGColor(m_settings.GetPassiveBGColor());
    if (within != m_focusWithin) {
        m_focusWithin = within;
        OnFocusChanged(within);
    }
}

void CTerminalEmulator::OnFocusChanged(bool) {}

// ---- keys -------------------------------------------------------------------------

void CTerminalEmulator::FilterKey(int& key, Qt::KeyboardModifiers&) {
    if (key == Qt::Key_F2)
        key = 0;
}

bool CTerminalEmulator::OpenLineEditor(int cursorKeysMode) {
    if (cursorKeysMode == 1 && m_editBar)
        return m_editBar->Show(true);
    if (cursorKeysMode == 2 && m_lastCommands)
        return m_lastCommands->Show(true);
    return false;
}

void CTerminalEmulator::CloseLineEditor() {
    if (m_editBar && m_editBar->IsShown())
        m_editBar->Hide();
    if (m_lastCommands && m_lastCommands->IsShown())
        m_lastCommands->Hide();
}

void CTerminalEmulator::PlaceLineEditors() {
    if (m_editBar && m_editBar->IsShown())
        m_editBar->Refresh();
    if (m_lastCommands && m_lastCommands->IsShown())
        m_lastCommands->Position();
}

void CTerminalEmulator::keyPressEvent(QKeyEvent* event) {
    // A key reaches the window that has the keyboard, also while the system
    // has made no window of the program the active one (without a window
    // manager), when the application reports no focus widget at all.
    if (!m_focusWithin)
        FocusMoved(nullptr, this);
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (key == Qt::Key_Escape && noModifiers(modifiers)) {
        // Never sent: the focus goes back to the documents.
        CloseLineEditor();
        event->accept();
        if (QWidget* parent = parentWidget()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(parent, &escape);
        }
        return;
    }
    if (key == Qt::Key_H && (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        event->accept();
        SendToHost("\b");
        return;
    }
    const bool lineKey = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    const int mode = m_settings.GetCursorKeys();
    if (lineKey && noModifiers(modifiers) && (mode == 1 || mode == 2)) {
        OnBeginLineEdit();
        if (OpenLineEditor(mode)) {
            event->accept();
            return;
        }
    }
    vt::View::keyPressEvent(event);
}

void CTerminalEmulator::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Print && noModifiers(event->modifiers())) {
        PrintScreen();
        event->accept();
        return;
    }
    vt::View::keyReleaseEvent(event);
}

void CTerminalEmulator::resizeEvent(QResizeEvent* event) {
    vt::View::resizeEvent(event);
    PlaceLineEditors();
    // Once the size change is through: the cursor line in view, everything drawn anew.
    QMetaObject::invokeMethod(
        this,
        [this] {
            MakeCursorVisible();
            Repaint();
        },
        Qt::QueuedConnection);
}

void CTerminalEmulator::scrollContentsBy(int dx, int dy) {
    vt::View::scrollContentsBy(dx, dy);
    PlaceLineEditors();
}

// ---- geometry and scrolling ----------------------------------------------------------

QSize CTerminalEmulator::GetWindowSize() const {
    return QSize(GetColumns() * GetCharWidth(), GetRows() * GetCharHeight());
}

void CTerminalEmulator::Repaint() { viewport()->update(); }

void CTerminalEmulator::GetVisibleRange(int& firstColumn, int& firstRow, int& lastColumn, int& lastRow) const {
    const int lines = GetRows() + GetHistoryRows();
    firstRow = GetScrollLine() + 1;
    lastRow = std::min(viewport()->height() / std::max(1, GetCharHeight()) + GetScrollLine(), lines);
    firstColumn = GetScrollColumn() + 1;
    lastColumn = std::min(viewport()->width() / std::max(1, GetCharWidth()) + GetScrollColumn(), GetColumns());
}

bool CTerminalEmulator::ScrollToRow(int row) {
    if (row <= 0 || row > GetRows() + GetHistoryRows())
        return false;
    SetScrollLine(row - 1);
    Repaint();
    return true;
}

void CTerminalEmulator::MakeCursorVisible() {
    int firstColumn, firstRow, lastColumn, lastRow;
    GetVisibleRange(firstColumn, firstRow, lastColumn, lastRow);
    const int cursorLine = GetCursorRow() + GetHistoryRows();
    if (cursorLine > firstRow && cursorLine < lastRow)
        return;
    ScrollToRow(cursorLine);
    if (GetCursorShown()) {
        SetCursorShown(false);
        SetCursorShown(true);
    }
}

// ---- text -------------------------------------------------------------------------

std::string CTerminalEmulator::GetSelectedText() const {
    const int64_t length = GetSelectionLength();
    if (length == 0)
        return std::string();
    return GetScreenText().substr(size_t(GetSelectionStart()), size_t(length));
}

std::string CTerminalEmulator::GetLineText(int line) const {
    if (line <= 0 || line > GetRows() + GetHistoryRows())
        return std::string();
    return core().lineText(line - 1);
}

std::string CTerminalEmulator::GetWordAtCursor() const {
    return WordAtOffset(GetLineText(GetHistoryRows() + GetCursorRow()), GetCursorColumn() - 1);
}

bool CTerminalEmulator::SetSelectionStart(int64_t start) {
    if (start < 0 || start > core().screenTextLength())
        return false;
    return SetProperty(vt::prop::SelectionStart, int32_t(start));
}

bool CTerminalEmulator::SetSelectionLength(int64_t length) {
    const int64_t room = core().screenTextLength() - GetSelectionStart();
    return SetProperty(vt::prop::SelectionLength, int32_t(std::clamp<int64_t>(length, 0, room)));
}

bool CTerminalEmulator::SelectAll() {
    if (!SetSelectionStart(0))
        return false;
    return SetSelectionLength(core().screenTextLength());
}

bool CTerminalEmulator::CopySelection() {
    if (GetSelectionLength() == 0)
        return false;
    QApplication::clipboard()->setText(ui::toQString(GetSelectedText()));
    return true;
}

std::vector<std::string> CTerminalEmulator::PastePieces(const std::string& text) {
    std::string windows;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            windows.push_back('\r');
        windows.push_back(text[i]);
    }
    std::vector<std::string> pieces;
    std::string piece;
    for (size_t i = 0; i < windows.size(); ++i) {
        piece.push_back(windows[i]);
        const bool lineEnd = windows[i] == '\n';
        const size_t nextLine = windows.find('\n', i + 1);
        const size_t nextLength = (nextLine == std::string::npos ? windows.size() : nextLine + 1) - (i + 1);
        // A piece ends at a line end when the next line would not fit, or when full.
        if (piece.size() == kPastePiece || (lineEnd && piece.size() + nextLength > kPastePiece)) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

bool CTerminalEmulator::PasteClipboard() {
    const std::optional<std::string> text = ui::fromQString(QApplication::clipboard()->text());
    if (!text || text->empty()) {
        if (!text)
            QApplication::beep();  // characters the station's code page cannot hold
        return false;
    }
    // Characters of the national set go out as the 7-bit codes they stand on, as typed keys do.
    for (const std::string& piece : PastePieces(core().typedBytes(text->substr(0, text->find('\0')))))
        Transmit(piece);
    return true;
}

// ---- font ---------------------------------------------------------------------------

int CTerminalEmulator::GetFontSize() const {
    const QFont font = GetTerminalFont();
    if (font.pointSize() > 0)
        return font.pointSize();
    return int(QFontInfo(font).pointSizeF() + 0.5);
}

bool CTerminalEmulator::SetFontSize(int points) {
    if (points == 0)
        return false;
    QFont font = GetTerminalFont();
    font.setPointSize(std::abs(points));
    SetTerminalFont(font);
    PlaceLineEditors();
    return true;
}

// ---- property wrappers with checks of their own ------------------------------------------

int CTerminalEmulator::GetTerminalType() const {
    const int id = GetEmulation();
    for (int index = 0; index < int(std::size(kTypeIds)); ++index)
        if (kTypeIds[index] == id)
            return index;
    return 0;
}

bool CTerminalEmulator::SetTerminalType(int index) {
    if (index < 0 || index >= int(std::size(kTypeIds)))
        return false;
    return SetProperty(kTypeIds[index], 1);
}

bool CTerminalEmulator::Clear() {
    CloseLineEditor();
    m_lineEndPending = m_framedLineOpen = false;
    return SetProperty(vt::prop::Clear, 1);
}

bool CTerminalEmulator::SetTerminalOn(bool on) {
    PlaceLineEditors();
    return SetProperty(vt::prop::TerminalOn, on);
}

bool CTerminalEmulator::SetColumns(int columns) {
    if (columns != 80 && columns != 132)
        return false;
    return SetProperty(vt::prop::Columns, columns);
}

bool CTerminalEmulator::SetRows(int rows) {
    if (rows <= 0 || rows > vt::kMaxRows)
        return false;
    return SetProperty(vt::prop::Rows, rows);
}

bool CTerminalEmulator::SetCursorKeys(bool on) {
    CloseLineEditor();
    return SetProperty(vt::prop::CursorKeys, on);
}

bool CTerminalEmulator::Reset() {
    m_lineEndPending = m_framedLineOpen = false;
    const bool done = SetProperty(vt::prop::Reset, 1);
    CloseLineEditor();
    return done;
}

std::string CTerminalEmulator::GetTabulators() const {
    std::string text;
    for (char byte : GetPropertyText(vt::prop::TabStops))
        text.push_back(byte ? '1' : '0');
    return text;
}

bool CTerminalEmulator::SetTabulators(const std::string& text) {
    std::string bytes(vt::kTabStopBytes, '\0');
    for (size_t i = 0; i < bytes.size() && i < text.size(); ++i)
        bytes[i] = text[i] == '0' ? 0 : 1;
    return SetPropertyText(vt::prop::TabStops, bytes);
}

void CTerminalEmulator::OnToggleAutoPrint() {
    m_settings.SetAutoPrint(!m_settings.GetAutoPrint());
    SetAutoPrint(m_settings.GetAutoPrint());
}

std::string CTerminalEmulator::TrimmedText(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool CTerminalEmulator::OnCommandHelp() {
    std::string text;
    // In a line editor: its selection or the word at its caret.
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget()); field && Contains(field)) {
        const std::string fieldText = ui::fromQString(field->text()).value_or(std::string());
        text = field->hasSelectedText() ? TrimmedText(ui::fromQString(field->selectedText()).value_or(std::string()))
                                        : WordAtOffset(fieldText, field->cursorPosition());
    } else {
        text = TrimmedText(GetSelectedText());
        if (text.empty())
            text = GetWordAtCursor();
    }
    if (text.empty())
        help::context(help::contextIdOf(this));
    else
        help::partialKey(text.substr(0, kHelpKeywordLimit), window());
    return true;
}
