#pragma once
// The last command lines the user sent, in a drop-down box laid over the top
// of the terminal: opened with a cursor key, newest first, Enter sends the
// chosen line again, Esc or leaving the box closes it. The history keeps the
// station's bytes; the box shows them as the screen does, in the terminal's
// national set, and sends what it shows back in the set's 7-bit codes.
//
// The history learns the lines typed into the terminal as the station echoes
// them: a typed line enters when Enter follows within 3 seconds of the last
// typed key and the echo was no longer than what was typed; any other control
// character in what is typed or shown (the station's reply) ends the line.

#include <QComboBox>
#include <deque>
#include <string>

class CTerminalEmulator;

class CLastCommands : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kControlId = 7997;
    static constexpr int kHistoryLimit = 50;
    static constexpr int kCollectionMs = 3000;
    // The box and its list, in character rows.
    static constexpr int kRows = 10;

    CLastCommands(CTerminalEmulator* terminal, int controlId = kControlId);
    ~CLastCommands() override;

    // False without terminal.
    bool Show(bool show);
    bool Hide() { return Show(false); }
    bool IsShown() const { return isVisible(); }
    // Over the top of the terminal, its full width.
    void Position();

    // False for an empty text or one holding a CR; a repeat of the newest entry changes nothing.
    bool AddToHistory(const std::string& text);
    // Newest first.
    const std::deque<std::string>& GetHistory() const { return m_history; }

    // What the terminal sends on its own (typed keys) and what it shows.
    void OnTextSent(const std::string& text);
    void OnTextDisplayed(const std::string& text);
    void ResetCollection();
    bool IsCollecting() const { return m_collecting; }
    const std::string& GetCollectedLine() const { return m_line; }
    bool IsCollectionTimerRunning() const { return m_timer != 0; }
    // The collection timer ran out: nothing was typed for 3 seconds.
    void OnTimer();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter and Esc without Shift, Ctrl or Alt, in the field or the open list; true when taken.
    bool OnKey(const QKeyEvent& event);
    void SendChosen(const QString& text);
    void BackToTerminal();
    bool IsPartOfBox(const QWidget* widget) const;
    void FocusMoved(QWidget* from, QWidget* to);

    CTerminalEmulator* m_terminal;  // the parent, not owned
    std::deque<std::string> m_history;
    std::string m_line;
    bool m_collecting = false;
    size_t m_typed = 0;
    int m_timer = 0;
    QMetaObject::Connection m_focusConnection;
};
