#pragma once
// "Uploading content ..." (dialog 1008): shown modally while the station
// lists its blocks, with the statement being sent and the block last
// detected. A listing that succeeds closes it at once; one that fails leaves
// it open with only OK, after the messages that tell why. Cancel aborts the
// listing after a question.

#include <string>

#include "transfer/TransferTarget.h"
#include "transfer/ui/TransferDialog.h"

class CContentUploader;

class CUploadingContentDlg : public CTransferDialog, public CContentListingDisplay {
    Q_OBJECT
public:
    enum Field : int {
        Statement = 1119,
        Block = 1113,
    };

    CUploadingContentDlg(CContentUploader* owner, const QString& stationName, QWidget* parent = nullptr);

    void SetStatement(const std::string& statement) override;
    void SetBlock(const std::string& beginLine) override;
    void PostMessage(const std::string& text) override;
    void Finish(bool success) override;
    bool Run() override;

private:
    std::string m_block;
    bool m_finished = false;
};
