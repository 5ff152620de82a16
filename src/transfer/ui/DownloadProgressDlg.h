#pragma once
// The progress of a download (dialog 1003, "Download progress"): free memory
// before and after, the lines to download, the block being sent, the errors,
// and elapsed, remaining and total time with a progress bar. Modeless while
// the download runs, its Cancel aborts the download after a question; at the
// end it is shown once more, application-modal, as a summary the user
// confirms with OK (Esc and the close box act as OK then). It disposes of
// itself after the summary, never while one of its own handlers runs.

#include <cstdint>
#include <string>

#include "transfer/TransferTarget.h"
#include "transfer/ui/TransferDialog.h"

class QProgressBar;

class CDownloadProgressDlg : public CTransferDialog, public CDownloadProgress {
    Q_OBJECT
public:
    // Control ids of the fields.
    enum Field : int {
        FreeMemoryBefore = 1110,
        FreeMemoryAfter = 1111,
        TotalLines = 1112,
        Block = 1113,
        Errors = 1114,
        Elapsed = 1115,
        Remaining = 1116,
        TotalTime = 1117,
    };
    static constexpr int kProgressBarId = 1108;

    CDownloadProgressDlg(CTamrelDownloader* owner, const QString& documentTitle, QWidget* parent = nullptr,
                         Clock clock = {});

    bool Open() override;
    void SetTotalLines(int lines) override;
    void SetLines(int lines) override;
    void SetBlock(const std::string& beginLine) override;
    void SetErrors(int errors) override;
    void SetFreeMemoryBefore(int32_t bytes) override;
    void SetFreeMemoryAfter(int32_t bytes) override;
    void ShowSummary() override;
    void Discard() override;

    QProgressBar* progressBar() const { return m_progress; }

private:
    void ShowFigures() override;
    void ForgetRunningFigures() override;
    void UpdateTimes();

    QProgressBar* m_progress = nullptr;

    int32_t m_freeBefore = -1;
    int32_t m_freeAfter = -1;
    int m_totalLines = -1;
    int m_linesDone = -1;
    std::string m_block;
    int m_errors = -1;
};
