#include "app/BetaNoticeDlg.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "platform/ui/Text.h"

CBetaNoticeDlg::CBetaNoticeDlg(const QString& text, QWidget* parent)
    : QDialog(parent), m_text(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("Beta Version of the New QUILLMAR Editor"));
    m_text->setReadOnly(true);
    // The notice comes back while the user works: keys meant for another
    // window must not select or move in its text.
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setPlainText(text.isEmpty() ? ui::text(kNoticeText) : text);
    m_text->setMinimumSize(560, 320);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);

    m_timer = startTimer(1000);
    if (m_timer == 0)
        m_ok->setEnabled(true);
    // No part of the text is highlighted when the notice shows.
    QMetaObject::invokeMethod(
        m_text,
        [edit = m_text] {
            QTextCursor cursor = edit->textCursor();
            cursor.clearSelection();
            cursor.movePosition(QTextCursor::Start);
            edit->setTextCursor(cursor);
        },
        Qt::QueuedConnection);
}

void CBetaNoticeDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timer)
        OnTimer();
    else
        QDialog::timerEvent(event);
}

void CBetaNoticeDlg::OnTimer() {
    if (++m_ticks < kTicksUntilOk)
        return;
    if (m_timer != 0)
        killTimer(m_timer);
    m_timer = 0;
    m_ok->setEnabled(true);
}
