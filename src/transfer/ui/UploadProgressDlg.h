#pragma once
// The progress of an upload (dialog 1005, "Upload progress"): the statement
// being sent, the lines uploaded, the block the last line went into, the
// errors and the elapsed time. Modeless while the upload runs, its Cancel
// aborts the upload at once after a question; at the end it is shown once
// more, application-modal, as a summary the user confirms with OK. It
// disposes of itself after the summary.

#include <string>

#include "transfer/TransferTarget.h"
#include "transfer/ui/TransferDialog.h"

class CTamrelUploader;

class CUploadProgressDlg : public CTransferDialog, public CUploadProgress {
    Q_OBJECT
public:
    enum Field : int {
        Statement = 1119,
        Lines = 1120,
        Block = 1113,
        Errors = 1114,
        Elapsed = 1121,
    };

    CUploadProgressDlg(CTamrelUploader* owner, const QString& documentTitle, QWidget* parent = nullptr,
                       Clock clock = {});

    bool Open() override;
    void SetStatement(const std::string& statement) override;
    void SetLines(int lines) override;
    void SetBlock(const std::string& beginLine) override;
    void SetErrors(int errors) override;
    void ShowSummary() override;
    void Discard() override;

private:
    void ShowFigures() override;
    void ForgetRunningFigures() override;
    void UpdateElapsed();

    std::string m_statement;
    int m_lines = -1;
    std::string m_block;
    int m_errors = -1;
};
