#pragma once
// A one-line edit field laid over a line of the terminal: it shows that
// line's text, moves to other lines with the cursor keys and sends the edited
// text, trimmed, with Enter, the national set's characters as the 7-bit codes
// they stand on. Esc or leaving it closes it.

#include <QLineEdit>

class CTerminalEmulator;

class CEditBar : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kControlId = 7998;

    CEditBar(CTerminalEmulator* terminal, int controlId = kControlId);
    ~CEditBar() override;

    // False without terminal. Opens on the cursor line, or on the first
    // visible line when the cursor line is out of view.
    bool Show(bool show);
    bool Hide() { return Show(false); }
    bool IsShown() const { return isVisible(); }
    // Over its line, with the line's text (blanks at the end removed) and the caret at its end.
    void Refresh();
    // By delta lines, within 1 .. rows + history rows, scrolling the line into view.
    void MoveLine(int delta);
    // Counted from 1 over history plus screen.
    int GetLine() const { return m_line; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsVisibleLine(int line) const;
    int FirstVisibleRow() const;
    void BackToTerminal();
    void FocusMoved(QWidget* from, QWidget* to);

    CTerminalEmulator* m_terminal;  // the parent, not owned
    int m_line = 1;
    QMetaObject::Connection m_focusConnection;
};
