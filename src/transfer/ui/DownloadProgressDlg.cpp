/*
 * Shows the figures of a running download and keeps a copy of each, so that ShowFigures can fill
 * the fields again from the stored values. The setters store a value and show it; those for errors
 * and lines also refresh the times, which are estimated from the total, the lines done and the
 * seconds shown. Fields, clock, opening and closing come from CTransferDialog.
 */
#include "transfer/ui/DownloadProgressDlg.h"

#include <QProgressBar>

#include "platform/ui/Text.h"
#include "transfer/DownloadTimes.h"
#include "transfer/TamrelDownloader.h"

namespace {

constexpr int kAbortQuestion = 1211;
const char* const kCaption = "Download progress";

}  // namespace

CDownloadProgressDlg::CDownloadProgressDlg(CTamrelDownloader* owner, const QString& documentTitle, QWidget* parent,
                                           Clock clock)
    : CTransferDialog(owner, kAbortQuestion, kCaption, documentTitle, parent, std::move(clock)) {
    setObjectName(QStringLiteral("1003"));
    AddField(FreeMemoryBefore, "Free memory before:");
    AddField(FreeMemoryAfter, "Free memory after:");
    AddField(TotalLines, "Lines to download:");
    AddField(Block, "Current block:");
    AddField(Errors, "Errors:");
    AddField(Elapsed, "Elapsed time:");
    AddField(Remaining, "Remaining time:");
    AddField(TotalTime, "Total time:");
    m_progress = new QProgressBar;
    m_progress->setObjectName(QString::number(kProgressBarId));
    // A range of 0 to 0 makes Qt show a busy indicator until a total is known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    FinishLayout(m_progress);
}

bool CDownloadProgressDlg::Open() { return OpenWhileRunning(); }

void CDownloadProgressDlg::ShowFigures() {
    SetFreeMemoryBefore(m_freeBefore);
    SetFreeMemoryAfter(m_freeAfter);
    SetTotalLines(m_totalLines);
    ShowField(Block, ui::toQString(m_block));
    SetErrors(m_errors);
    // Comes after SetTotalLines, because the value is clamped to the range set there.
    SetLines(m_linesDone > 0 ? m_linesDone : m_totalLines);
}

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
    // An unknown total of -1 becomes 0, which puts the bar back into its busy form.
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
    // When the clock reports no tick, the three time fields keep their text.
    if (!TickClock())
        return;
    const transfer::DownloadTimes times = transfer::EstimateTimes(m_totalLines, m_linesDone, ShownSeconds());
    ShowField(Elapsed, QString::fromLatin1(times.elapsed.c_str()));
    ShowField(Remaining, QString::fromLatin1(times.remaining.c_str()));
    ShowField(TotalTime, QString::fromLatin1(times.total.c_str()));
}

void CDownloadProgressDlg::ShowSummary() { EndWithSummary(); }

void CDownloadProgressDlg::ForgetRunningFigures() { m_block.clear(); }

void CDownloadProgressDlg::Discard() { Dispose(); }
