#pragma once
// The beta notice: its text in a read-only field and an OK button that
// becomes usable three seconds after the notice opened. Escape and the
// close box cancel it at any time. The notice checks nothing else.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class CBetaNoticeDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNoticeText = 1110;
    static constexpr int kTicksUntilOk = 3;

    // An empty text stands for the notice text of the string table.
    explicit CBetaNoticeDlg(const QString& text = QString(), QWidget* parent = nullptr);

    QPlainTextEdit* GetTextField() const { return m_text; }
    QPushButton* GetOkButton() const { return m_ok; }

    // One tick of the dialog's one-second timer.
    void OnTimer();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QPlainTextEdit* m_text;
    QPushButton* m_ok;
    int m_timer = 0;
    int m_ticks = 0;
};
