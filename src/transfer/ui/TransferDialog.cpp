/*
 * Keeps the state behind a transfer window: fields found by id, a running flag, a clock and one
 * pending end action. A derived constructor calls AddField for its rows and then FinishLayout,
 * after which figures can be written. OnCancel reads the running flag to choose between closing
 * and asking. EndWithSummary clears that flag first and then hands its work to WhenQuestionClosed,
 * which runs it or parks it for OnCancel.
 */
#include "transfer/ui/TransferDialog.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "transfer/TamrelTransaction.h"

namespace {

const QString kUnknown = QStringLiteral("???");

int64_t steadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

CTransferDialog::CTransferDialog(CTamrelTransaction* owner, int abortQuestion, const char* caption,
                                 const QString& detail, QWidget* parent, Clock clock)
    : QDialog(parent),
      m_owner(owner),
      m_abortQuestion(abortQuestion),
      m_clock(clock ? std::move(clock) : steadySeconds),
      m_form(new QFormLayout),
      m_ok(new QPushButton(QStringLiteral("OK"))),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))) {
    m_ok->setObjectName(QStringLiteral("1"));
    m_cancel->setObjectName(QStringLiteral("2"));
    m_ok->hide();  // shown at the end
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CTransferDialog::OnCancel);
    QString title = QString::fromLatin1(caption);
    if (!detail.isEmpty())
        title += QStringLiteral(" (") + detail + QStringLiteral(")");
    setWindowTitle(title);
}

void CTransferDialog::AddField(int id, const char* label) {
    auto* field = new QLabel(kUnknown);
    field->setObjectName(QString::number(id));
    field->setTextFormat(Qt::PlainText);
    field->setMinimumWidth(220);
    auto* caption = new QLabel(QString::fromLatin1(label));
    caption->setBuddy(field);
    m_form->addRow(caption, field);
    m_fields[id] = field;
}

void CTransferDialog::FinishLayout(QWidget* below) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    if (below)
        layout->addWidget(below);
    layout->addLayout(buttons);
}

QString CTransferDialog::FieldText(int field) const { return m_fields.at(field)->text(); }

void CTransferDialog::ShowField(int id, const QString& text) { m_fields.at(id)->setText(text); }

void CTransferDialog::ShowNumber(int id, int64_t value, int64_t below) {
    ShowField(id, value < below ? kUnknown : QString::number(value));
}

void CTransferDialog::ShowEndButtons() {
    ui::beep();
    m_cancel->hide();
    m_ok->show();
    m_ok->setDefault(true);
}

// There is one slot for a waiting end: a second one passed while the question is open replaces the
// first.
void CTransferDialog::WhenQuestionClosed(std::function<void()> end) {
    if (m_asking)
        m_pendingEnd = std::move(end);
    else
        end();
}

bool CTransferDialog::OpenWhileRunning() {
    if (!m_owner)
        return false;
    SetRunning(true);
    StartClock();
    ShowFigures();
    show();
    return true;
}

void CTransferDialog::EndWithSummary() {
    SetRunning(false);
    WhenQuestionClosed([this] {
        // Qt applies a changed modality only to a window that is hidden and shown again, so hiding
        // must come before setWindowModality. exec then blocks until the user confirms, and only
        // after that is deletion queued.
        hide();
        ForgetRunningFigures();
        ShowFigures();
        ShowEndButtons();
        setWindowModality(Qt::ApplicationModal);
        exec();
        deleteLater();
    });
}

void CTransferDialog::Dispose() {
    SetRunning(false);
    hide();
    deleteLater();
}

void CTransferDialog::StartClock() { m_startTime = m_lastUpdate = m_clock(); }

// With the last update at 100, a call at 100 returns false; one at 101 moves it to 101 and returns
// true. Once the transfer has ended it returns true without moving the time, so the summary keeps
// the last figure.
bool CTransferDialog::TickClock() {
    if (!m_running)
        return true;
    const int64_t now = m_clock();
    if (now - m_lastUpdate < 1)
        return false;
    m_lastUpdate = now;
    return true;
}

void CTransferDialog::OnCancel() {
    if (!m_running) {
        accept();  // the end: Esc and the close box confirm it
        return;
    }
    if (m_asking)
        return;
    m_asking = true;
    const ui::Answer answer =
        ui::messageBox(ui::text(m_abortQuestion), ui::Buttons::YesNo, ui::Icon::Question, this);
    m_asking = false;
    // The message box runs its own event loop, so the transfer may have ended before the answer
    // came; the state is checked again.
    if (answer == ui::Answer::Yes && m_running && m_owner && m_owner->IsRunning()) {
        m_cancel->setEnabled(false);
        m_owner->RequestAbort();
    }
    // Emptied before the call, since the end may itself run an event loop through exec and must
    // not be found pending again.
    if (std::function<void()> end = std::exchange(m_pendingEnd, {}))
        end();
}

void CTransferDialog::reject() { OnCancel(); }

void CTransferDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from closing the window by itself; when closing is due, accept
    // in OnCancel does it.
    event->ignore();
    OnCancel();
}
