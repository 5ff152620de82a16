#pragma once
// Fetches program text from the station into a document: a list of upload
// statements whose replies are appended to the end of the text, as program
// text or, for statements marked as comment, as comment lines (";< " before
// each reply line, ";> " before the statement, and once per upload a header
// naming the station and the user). Station error replies and failed
// statements become upload errors of the document and are not appended; too
// many errors abort the upload.

#include <string>

#include "transfer/ErrorLimit.h"
#include "transfer/UploadTransaction.h"

class CTransferError;
class CUploadProgress;
class CUploadTarget;

namespace ini {
class AppProfile;
}

class CTamrelUploader : public CUploadTransaction {
    QM_DECLARE_CLASS(CTamrelUploader)
public:
    static constexpr int kDefaultErrorLimit = 20;

    CTamrelUploader() = default;
    CTamrelUploader(CTransactionServer* server, const CTamrelParser* parser, CTerminalDisplay* echoTerminal,
                    CUploadTarget* target);
    ~CTamrelUploader() override;

    // Registers with the transaction server; the upload begins when the
    // server has the port. Refused while registered, without statements or
    // without a current partner. The statements stay the caller's.
    virtual bool Start(const CUploadStatements* statements, bool showProgress = true);

    int GetLinesUploaded() const { return m_linesUploaded; }

    // Class-wide; "Upload"/"ErrorLimit" of the profile.
    static int GetErrorLimit();
    static void LoadErrorLimit(const ini::AppProfile& profile);
    static void SaveErrorLimit(ini::AppProfile& profile, int limit);

protected:
    bool OnUploadStarted() override;
    void OnUploadStatement(const CUploadStatement& statement) override;
    void OnListedLine(const std::string& line, bool errorReply) override;
    void OnStationError(CTamrelLine& errorLine) override;
    void OnFailedStatement(TransactionResult code) override;
    void OnTransferModeFailed() override;
    void OnFinished() override;

private:
    CTamrelBlock* Append(const std::string& text);
    // The document's last block, or an empty one.
    CTamrelBlock LastBlock() const;
    void AddError(CTransferError* error);
    bool LimitReached() const;

    CUploadTarget* m_target = nullptr;      // not owned
    CUploadProgress* m_progress = nullptr;  // disposes of itself
    bool m_headerWritten = false;
    int m_linesUploaded = 0;

    static CErrorLimit s_errorLimit;
};
