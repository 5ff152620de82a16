#pragma once
// The common ground of the dialogs that show a running transfer: labelled
// fields that read "???" until a figure arrives, a Cancel that asks before it
// aborts the transfer (the button, Esc and the close box alike), and an end
// where only OK is left (Esc and the close box confirm then). An end that
// arrives while the question is open waits until it has closed, so the dialog
// never goes while one of its own handlers runs.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>

class CTamrelTransaction;
class QFormLayout;
class QLabel;
class QPushButton;

class CTransferDialog : public QDialog {
    Q_OBJECT
public:
    // Whole seconds of a steady clock.
    using Clock = std::function<int64_t()>;

    // The transfer runs: Cancel asks rather than closes.
    bool IsRunning() const { return m_running; }
    QString FieldText(int field) const;
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    // The question is the text of a string id; a null owner is never
    // aborted. The caption is followed by " (<detail>)" when the detail is
    // not empty.
    CTransferDialog(CTamrelTransaction* owner, int abortQuestion, const char* caption, const QString& detail,
                    QWidget* parent, Clock clock);

    CTamrelTransaction* Owner() const { return m_owner; }
    void AddField(int id, const char* label);
    // The fields, then the widget (may be null), then the buttons.
    void FinishLayout(QWidget* below);
    void ShowField(int id, const QString& text);
    // "???" below the bound.
    void ShowNumber(int id, int64_t value, int64_t below);
    void SetRunning(bool running) { m_running = running; }
    // Beep, Cancel hidden, OK shown as the default button.
    void ShowEndButtons();
    // Runs the end now, or once the open question has closed.
    void WhenQuestionClosed(std::function<void()> end);

    // A progress display: shown modeless while the transfer runs; false
    // without an owner.
    bool OpenWhileRunning();
    // Its end: once the question has closed, the dialog is shown again
    // application-modal (no other transfer starts while the finishing code
    // runs) until confirmed, then disposed of.
    void EndWithSummary();
    // Hidden and disposed of from the event loop.
    void Dispose();
    // The fields from the figures kept, at the opening and for the summary.
    virtual void ShowFigures() {}
    // The figures the summary does not show.
    virtual void ForgetRunningFigures() {}

    // The clock starts with the transfer; while it runs, the time shown
    // changes at most once a second.
    void StartClock();
    // True when the time shown may change; it then stands at now.
    bool TickClock();
    int64_t ShownSeconds() const { return m_lastUpdate - m_startTime; }

    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCancel();

    CTamrelTransaction* m_owner;  // not owned
    int m_abortQuestion;
    Clock m_clock;
    QFormLayout* m_form;
    std::map<int, QLabel*> m_fields;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_running = false;
    bool m_asking = false;
    std::function<void()> m_pendingEnd;
    int64_t m_startTime = 0;
    int64_t m_lastUpdate = 0;
};
