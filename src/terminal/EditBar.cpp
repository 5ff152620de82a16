#include "terminal/EditBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <optional>

#include "platform/help/Help.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "terminal/TerminalEmulator.h"

CEditBar::CEditBar(CTerminalEmulator* terminal, int controlId)
    : QLineEdit(terminal ? terminal->viewport() : nullptr), m_terminal(terminal) {
    setObjectName(QString::number(controlId));
    setAccessibleName(ui::text(controlId));
    // One character row high, so the text stands where the line's text stood.
    setFrame(false);
    help::setContextId(this, CTerminalEmulator::kHelpIdBase + uint32_t(controlId));
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &CEditBar::FocusMoved);
    hide();
}

// A focused widget gives up the focus in its base's destructor, after this one.
CEditBar::~CEditBar() { disconnect(m_focusConnection); }

bool CEditBar::Show(bool show) {
    if (!m_terminal)
        return false;
    if (!show) {
        hide();
        return true;
    }
    m_line = m_terminal->GetCursorRow() + m_terminal->GetHistoryRows();
    if (!IsVisibleLine(m_line))
        m_line = FirstVisibleRow();
    setFont(m_terminal->GetTerminalFont());
    Refresh();
    QLineEdit::show();
    raise();
    setFocus(Qt::OtherFocusReason);
    return true;
}

int CEditBar::FirstVisibleRow() const {
    int firstColumn, firstRow, lastColumn, lastRow;
    m_terminal->GetVisibleRange(firstColumn, firstRow, lastColumn, lastRow);
    return firstRow;
}

bool CEditBar::IsVisibleLine(int line) const {
    int firstColumn, firstRow, lastColumn, lastRow;
    m_terminal->GetVisibleRange(firstColumn, firstRow, lastColumn, lastRow);
    return line >= firstRow && line <= lastRow;
}

void CEditBar::Refresh() {
    if (!m_terminal)
        return;
    if (!IsVisibleLine(m_line))
        m_line = FirstVisibleRow();
    const int row = std::max(1, m_terminal->GetCharHeight());
    setGeometry(0, row * (m_line - FirstVisibleRow()), m_terminal->viewport()->width(), row);
    std::string text = m_terminal->GetLineText(m_line);
    text.erase(text.find_last_not_of(' ') + 1);
    setText(ui::toQString(text));
    end(false);
}

void CEditBar::MoveLine(int delta) {
    const int lines = m_terminal->GetRows() + m_terminal->GetHistoryRows();
    const int line = std::clamp(m_line + delta, 1, lines);
    if (line == m_line)
        return;
    m_line = line;
    if (!IsVisibleLine(line))
        m_terminal->ScrollToRow(delta > 0 ? FirstVisibleRow() + delta : line);
    Refresh();
}

void CEditBar::keyPressEvent(QKeyEvent* event) {
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (!m_terminal || !plain) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    int firstColumn, firstRow, lastColumn, lastRow;
    m_terminal->GetVisibleRange(firstColumn, firstRow, lastColumn, lastRow);
    const int page = lastRow - firstRow + 1;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const std::optional<std::string> line = ui::fromQString(text());
        if (!line) {
            ui::beep();  // characters the station's code page cannot hold
            break;
        }
        // Characters of the national set go out as the 7-bit codes they stand on, as typed keys do.
        m_terminal->Transmit(m_terminal->core().typedBytes(CTerminalEmulator::TrimmedText(*line)) + '\r');
        BackToTerminal();
        break;
    }
    case Qt::Key_Escape: BackToTerminal(); break;
    case Qt::Key_Up: MoveLine(-1); break;
    case Qt::Key_Down: MoveLine(1); break;
    case Qt::Key_PageUp: MoveLine(-page); break;
    case Qt::Key_PageDown: MoveLine(page); break;
    default: QLineEdit::keyPressEvent(event); return;
    }
    event->accept();
}

void CEditBar::BackToTerminal() {
    m_terminal->ScrollToRow(m_terminal->GetRows() + m_terminal->GetHistoryRows());
    m_terminal->setFocus(Qt::OtherFocusReason);
    Hide();
}

void CEditBar::FocusMoved(QWidget* from, QWidget*) {
    if (from == this && IsShown())
        Hide();
}
