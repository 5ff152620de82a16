#pragma once
// The progress of a download (dialog 1003, "Download progress"): free memory
// before and after, the lines to download, the block being sent, the errors,
// and elapsed, remaining and total time with a progress bar. Modeless while
// the download runs, its Cancel aborts the download after a question; at the
// end it is shown once more, application-modal, as a summary the user
// confirms with OK (Esc and the close box act as OK then). It disposes of
// itself after the summary, never while one of its own handlers runs.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>

#include "transfer/TransferTarget.h"

class QLabel;
class QProgressBar;
class QPushButton;

class CDownloadProgressDlg : public QDialog, public CDownloadProgress {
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
    // Whole seconds of a steady clock.
    using Clock = std::function<int64_t()>;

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

    bool IsRunning() const { return m_running; }
    QString FieldText(Field field) const;
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCancel();
    void InitDialog();
    void RunSummary();
    void UpdateTimes();
    void ShowField(Field field, const QString& text);
    void ShowNumber(Field field, int64_t value, int64_t below);

    CTamrelDownloader* m_owner;  // not owned
    QString m_documentTitle;
    Clock m_clock;
    std::map<int, QLabel*> m_fields;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

    int32_t m_freeBefore = -1;
    int32_t m_freeAfter = -1;
    int m_totalLines = -1;
    int m_linesDone = -1;
    std::string m_block;
    int m_errors = -1;
    bool m_running = false;
    int64_t m_startTime = 0;
    int64_t m_lastUpdate = 0;
    // The Cancel question is open; a summary asked for meanwhile waits for it.
    bool m_asking = false;
    bool m_summaryPending = false;
};
