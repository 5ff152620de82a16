#include "transfer/ui/DownloadProgressDlg.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "transfer/DownloadTimes.h"
#include "transfer/TamrelDownloader.h"

namespace {

constexpr int kAbortQuestion = 1211;
const char* const kCaption = "Download progress";
const QString kUnknown = QStringLiteral("???");

int64_t steadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

CDownloadProgressDlg::CDownloadProgressDlg(CTamrelDownloader* owner, const QString& documentTitle, QWidget* parent,
                                           Clock clock)
    : QDialog(parent), m_owner(owner), m_documentTitle(documentTitle), m_clock(clock ? std::move(clock) : steadySeconds) {
    setObjectName(QStringLiteral("1003"));
    auto* form = new QFormLayout;
    const std::pair<Field, const char*> rows[] = {
        {FreeMemoryBefore, "Free memory before:"}, {FreeMemoryAfter, "Free memory after:"},
        {TotalLines, "Lines to download:"},        {Block, "Current block:"},
        {Errors, "Errors:"},                       {Elapsed, "Elapsed time:"},
        {Remaining, "Remaining time:"},            {TotalTime, "Total time:"},
    };
    for (const auto& [id, label] : rows) {
        auto* field = new QLabel(kUnknown);
        field->setObjectName(QString::number(id));
        field->setTextFormat(Qt::PlainText);
        field->setMinimumWidth(220);
        auto* caption = new QLabel(QString::fromLatin1(label));
        caption->setBuddy(field);
        form->addRow(caption, field);
        m_fields[id] = field;
    }
    m_progress = new QProgressBar;
    m_progress->setObjectName(QString::number(kProgressBarId));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_ok = new QPushButton(QStringLiteral("OK"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_ok->hide();  // shown in the summary
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDownloadProgressDlg::OnCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
}

bool CDownloadProgressDlg::Open() {
    if (!m_owner)
        return false;
    m_running = true;
    m_startTime = m_lastUpdate = m_clock();
    InitDialog();
    show();
    return true;
}

void CDownloadProgressDlg::InitDialog() {
    QString caption = QString::fromLatin1(kCaption);
    if (!m_documentTitle.isEmpty())
        caption += QStringLiteral(" (") + m_documentTitle + QStringLiteral(")");
    setWindowTitle(caption);
    SetFreeMemoryBefore(m_freeBefore);
    SetFreeMemoryAfter(m_freeAfter);
    SetTotalLines(m_totalLines);
    ShowField(Block, ui::toQString(m_block));
    SetErrors(m_errors);
    SetLines(m_linesDone > 0 ? m_linesDone : m_totalLines);
    if (!m_running) {
        ui::beep();
        m_cancel->hide();
        m_ok->show();
        m_ok->setDefault(true);
    }
}

void CDownloadProgressDlg::ShowField(Field field, const QString& text) { m_fields.at(field)->setText(text); }

void CDownloadProgressDlg::ShowNumber(Field field, int64_t value, int64_t below) {
    ShowField(field, value < below ? kUnknown : QString::number(value));
}

QString CDownloadProgressDlg::FieldText(Field field) const { return m_fields.at(field)->text(); }

void CDownloadProgressDlg::SetFreeMemoryBefore(int32_t bytes) {
    m_freeBefore = bytes;
    ShowNumber(FreeMemoryBefore, bytes, 0);
}

void CDownloadProgressDlg::SetFreeMemoryAfter(int32_t bytes) {
    m_freeAfter = bytes;
    ShowNumber(FreeMemoryAfter, bytes, 0);
}

void CDownloadProgressDlg::SetTotalLines(int lines) {
    m_totalLines = lines;
    ShowNumber(TotalLines, lines, 1);
    m_progress->setRange(0, std::max(lines, 0));
}

void CDownloadProgressDlg::SetBlock(const std::string& beginLine) {
    m_block = beginLine;
    ShowField(Block, ui::toQString(beginLine));
}

void CDownloadProgressDlg::SetErrors(int errors) {
    m_errors = errors;
    ShowNumber(Errors, errors, 0);
    UpdateTimes();
}

void CDownloadProgressDlg::SetLines(int lines) {
    m_linesDone = lines;
    if (m_progress->maximum() > 0)
        m_progress->setValue(std::clamp(lines, 0, m_progress->maximum()));
    UpdateTimes();
}

void CDownloadProgressDlg::UpdateTimes() {
    if (m_running) {
        const int64_t now = m_clock();
        if (now - m_lastUpdate < 1)
            return;
        m_lastUpdate = now;
    }
    const transfer::DownloadTimes times = transfer::EstimateTimes(m_totalLines, m_linesDone, m_lastUpdate - m_startTime);
    ShowField(Elapsed, QString::fromLatin1(times.elapsed.c_str()));
    ShowField(Remaining, QString::fromLatin1(times.remaining.c_str()));
    ShowField(TotalTime, QString::fromLatin1(times.total.c_str()));
}

void CDownloadProgressDlg::ShowSummary() {
    m_running = false;
    if (m_asking) {
        m_summaryPending = true;  // once the question has closed
        return;
    }
    RunSummary();
}

void CDownloadProgressDlg::RunSummary() {
    m_block.clear();
    hide();
    InitDialog();
    // Application-modal: no other transfer starts while the finishing code runs.
    setWindowModality(Qt::ApplicationModal);
    exec();
    deleteLater();
}

void CDownloadProgressDlg::Discard() {
    m_running = false;
    hide();
    deleteLater();
}

void CDownloadProgressDlg::OnCancel() {
    if (!m_running) {
        accept();  // the summary: Esc and the close box confirm it
        return;
    }
    if (m_asking)
        return;
    m_asking = true;
    const ui::Answer answer = ui::messageBox(ui::text(kAbortQuestion), ui::Buttons::YesNo, ui::Icon::Question, this);
    m_asking = false;
    if (answer == ui::Answer::Yes && m_running && m_owner && m_owner->IsRunning()) {
        m_cancel->setEnabled(false);
        m_owner->RequestAbort();
    }
    if (std::exchange(m_summaryPending, false))
        RunSummary();
}

void CDownloadProgressDlg::reject() { OnCancel(); }

void CDownloadProgressDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    OnCancel();
}
