#include "terminal/LastCommands.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimerEvent>
#include <algorithm>
#include <optional>

#include "platform/help/Help.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "platform/vt/core/Charsets.h"
#include "terminal/TerminalEmulator.h"

namespace {

bool plainKey(const QKeyEvent& event) {
    return !(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The station's bytes as the terminal shows them in its national set.
QString shownText(const CTerminalEmulator& terminal, std::string bytes) {
    const vt::Charset set = vt::nationalSet(terminal.GetVTCharSet());
    for (char& c : bytes)
        c = char(vt::mapGL(set, static_cast<uint8_t>(c), 0).ch);
    return ui::toQString(bytes);
}

}  // namespace

CLastCommands::CLastCommands(CTerminalEmulator* terminal, int controlId)
    : QComboBox(terminal ? terminal->viewport() : nullptr), m_terminal(terminal) {
    setObjectName(QString::number(controlId));
    setAccessibleName(ui::text(controlId));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    setMaxVisibleItems(kRows - 1);
    help::setContextId(this, CTerminalEmulator::kHelpIdBase + uint32_t(controlId));
    // Enter and Esc in the open list reach the box before the list closes on them.
    view()->installEventFilter(this);
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &CLastCommands::FocusMoved);
    hide();
}

// A focused widget gives up the focus in its base's destructor, after this one.
CLastCommands::~CLastCommands() { disconnect(m_focusConnection); }

bool CLastCommands::Show(bool show) {
    if (!m_terminal)
        return false;
    ResetCollection();
    if (!show) {
        hidePopup();
        clear();
        clearEditText();
        hide();
        m_terminal->Repaint();
        return true;
    }
    setFont(m_terminal->GetTerminalFont());
    Position();
    clear();
    for (const std::string& entry : m_history)
        if (!entry.empty())
            addItem(shownText(*m_terminal, entry));
    if (count() > 0) {
        setCurrentIndex(0);
        lineEdit()->selectAll();
    } else {
        clearEditText();
    }
    QComboBox::show();
    raise();
    setFocus(Qt::OtherFocusReason);
    showPopup();
    return true;
}

void CLastCommands::Position() {
    if (!m_terminal)
        return;
    const int row = std::max(1, m_terminal->GetCharHeight());
    setGeometry(0, 0, m_terminal->viewport()->width(), std::max(row, minimumSizeHint().height()));
}

bool CLastCommands::AddToHistory(const std::string& text) {
    if (text.empty() || text.find('\r') != std::string::npos)
        return false;
    if (!m_history.empty() && m_history.front() == text)
        return true;
    m_history.push_front(text);
    if (m_history.size() > size_t(kHistoryLimit))
        m_history.pop_back();
    return true;
}

// ---- collecting typed lines -----------------------------------------------------------------

void CLastCommands::OnTextSent(const std::string& text) {
    if (text.empty())
        return;
    if (text[0] == '\r') {
        if (m_line.size() <= m_typed)
            AddToHistory(m_line);
        return;
    }
    const bool printable =
        std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (printable) {
        if (m_timer)
            killTimer(m_timer);
        m_timer = startTimer(kCollectionMs);
        if (m_timer) {
            m_collecting = true;
            m_typed += text.size();
            return;
        }
    }
    ResetCollection();
}

void CLastCommands::OnTextDisplayed(const std::string& text) {
    if (!m_collecting)
        return;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte <= 0x7F) {
            m_line.push_back(c);
        } else if (byte == 0x08) {
            if (!m_line.empty())
                m_line.pop_back();
        } else {
            ResetCollection();
            return;
        }
    }
}

void CLastCommands::ResetCollection() {
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
    m_typed = 0;
    m_line.clear();
    m_collecting = false;
}

void CLastCommands::OnTimer() { ResetCollection(); }

void CLastCommands::timerEvent(QTimerEvent* event) {
    if (m_timer && event->timerId() == m_timer)
        OnTimer();
    else
        QComboBox::timerEvent(event);
}

// ---- keys and focus ----------------------------------------------------------------------------

void CLastCommands::keyPressEvent(QKeyEvent* event) {
    if (OnKey(*event))
        event->accept();
    else
        QComboBox::keyPressEvent(event);
}

bool CLastCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && OnKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

bool CLastCommands::OnKey(const QKeyEvent& event) {
    if (!m_terminal || !plainKey(event))
        return false;
    if (isEnter(event.key())) {
        // In the open list the highlighted entry is the one chosen.
        QModelIndex chosen = view()->isVisible() ? view()->currentIndex() : QModelIndex();
        SendChosen(chosen.isValid() ? chosen.data().toString() : currentText());
        return true;
    }
    if (event.key() == Qt::Key_Escape) {
        BackToTerminal();
        return true;
    }
    return false;
}

void CLastCommands::SendChosen(const QString& text) {
    const std::optional<std::string> line = ui::fromQString(text);
    if (!line) {
        ui::beep();  // characters the station's code page cannot hold
        return;
    }
    // Back to the station's bytes: the national set's characters as the 7-bit codes they stand on.
    const std::string bytes = m_terminal->core().typedBytes(*line);
    AddToHistory(bytes);
    m_terminal->Transmit(bytes + '\r');
    BackToTerminal();
}

void CLastCommands::BackToTerminal() {
    m_terminal->ScrollToRow(m_terminal->GetRows() + m_terminal->GetHistoryRows());
    m_terminal->setFocus(Qt::OtherFocusReason);
    if (IsShown())
        Hide();
}

bool CLastCommands::IsPartOfBox(const QWidget* widget) const {
    // The open list is a window of its own whose parent is the box.
    for (; widget; widget = widget->parentWidget())
        if (widget == this)
            return true;
    return false;
}

void CLastCommands::FocusMoved(QWidget* from, QWidget* to) {
    if (IsShown() && IsPartOfBox(from) && !IsPartOfBox(to))
        Hide();
}
