/*
 * Mirrors the figures of an upload into labelled fields and keeps them in members, so that
 * ShowFigures can write them again at the opening and for the summary. No timer runs here: the
 * elapsed time is refreshed only when a line or error count is set.
 */
#include "transfer/ui/UploadProgressDlg.h"

#include "platform/ui/Text.h"
#include "transfer/DownloadTimes.h"
#include "transfer/TamrelUploader.h"

namespace {

constexpr int kAbortQuestion = 1214;
const char* const kCaption = "Upload progress";

}  // namespace

CUploadProgressDlg::CUploadProgressDlg(CTamrelUploader* owner, const QString& documentTitle, QWidget* parent,
                                       Clock clock)
    : CTransferDialog(owner, kAbortQuestion, kCaption, documentTitle, parent, std::move(clock)) {
    setObjectName(QStringLiteral("1005"));
    AddField(Statement, "Current upload statement:");
    AddField(Lines, "Lines uploaded:");
    AddField(Block, "Uploading block:");
    AddField(Errors, "Errors:");
    AddField(Elapsed, "Elapsed time:");
    FinishLayout(nullptr);
}

bool CUploadProgressDlg::Open() { return OpenWhileRunning(); }

void CUploadProgressDlg::ShowFigures() {
    ShowField(Statement, ui::toQString(m_statement));
    ShowField(Block, ui::toQString(m_block));
    SetErrors(m_errors);
    SetLines(m_lines);
}

void CUploadProgressDlg::SetStatement(const std::string& statement) {
    m_statement = statement;
    ShowField(Statement, ui::toQString(statement));
}

void CUploadProgressDlg::SetBlock(const std::string& beginLine) {
    // A repeated block name leaves the field untouched.
    if (beginLine == m_block)
        return;
    m_block = beginLine;
    ShowField(Block, ui::toQString(beginLine));
}

void CUploadProgressDlg::SetErrors(int errors) {
    m_errors = errors;
    ShowNumber(Errors, errors, 0);
    UpdateElapsed();
}

void CUploadProgressDlg::SetLines(int lines) {
    m_lines = lines;
    ShowNumber(Lines, lines, 0);
    UpdateElapsed();
}

void CUploadProgressDlg::UpdateElapsed() {
    if (TickClock())
        ShowField(Elapsed, QString::fromLatin1(transfer::FormatSpan(ShownSeconds()).c_str()));
}

void CUploadProgressDlg::ShowSummary() { EndWithSummary(); }

// Emptied members make the following ShowFigures blank the statement and the block, while the line
// and error counts stay for the summary.
void CUploadProgressDlg::ForgetRunningFigures() {
    m_statement.clear();
    m_block.clear();
}

void CUploadProgressDlg::Discard() { Dispose(); }
