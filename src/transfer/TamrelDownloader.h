#pragma once
// Sends program text of a document to the station. It brings the station into
// transfer mode, asks for its free memory, sends the partner's pre-download
// statements, the document lines of the download parts, the post-download
// statements, and asks for the free memory again. Each statement is one
// transaction of the transfer transaction server, which keeps the port for the
// whole download. Station error replies and failed statements become transfer
// errors of the document; too many errors abort the download.
//
// The partner is the current one when the download starts; it is kept for the
// whole download. GUI thread only.

#include <cstdint>
#include <string>

#include "lang/TamrelLine.h"
#include "transfer/ErrorLimit.h"
#include "transfer/TamrelTransaction.h"
#include "transfer/TransferMode.h"

class CDownloadParts;
class CDownloadProgress;
class CDownloadTarget;
class CPartnerDevice;
class CTamrelBlock;
class CTransferError;

namespace ini {
class AppProfile;
}

enum class DownloadState : int {
    Idle = 0,
    TransferMode = 1,
    FreeMemoryBefore = 2,
    PreDownload = 3,
    DocumentLines = 4,
    PostDownload = 5,
    FreeMemoryAfter = 6,
    Finish = 7,
};

class CTamrelDownloader : public CTamrelTransaction {
    QM_DECLARE_CLASS(CTamrelDownloader)
public:
    static constexpr int kDefaultErrorLimit = 50;

    CTamrelDownloader() = default;
    CTamrelDownloader(CTransactionServer* server, const CTamrelParser* parser, CTerminalDisplay* echoTerminal,
                      CDownloadTarget* target);
    ~CTamrelDownloader() override;

    // Registers with the transaction server; the download begins when the
    // server has the port. Refused while registered, without parts or
    // without a current partner. The parts stay the caller's.
    virtual bool Start(CDownloadParts* parts, bool withPrePost = true, bool showProgress = true);
    // Cancel and the error limit: the running statement is aborted without
    // haste and the download goes on as after an abort.
    bool RequestAbort() override;

    DownloadState GetState() const { return m_state; }
    int32_t GetFreeMemoryBefore() const { return m_freeMemoryBefore; }
    int32_t GetFreeMemoryAfter() const { return m_freeMemoryAfter; }
    int GetLinesDone() const { return m_linesDone; }
    int GetErrorCount() const { return m_errorCount; }

    // False only for a state outside 0..7.
    virtual bool SetState(int state);
    // True when a statement of the state was prepared into the current one.
    virtual bool FirstStatement(int state);
    virtual bool NextStatement(int state);
    virtual bool PrepareStatement(int state, const std::string& text, int index);
    // The leading number of a reply line; -1 for a station error or an
    // unclassifiable line, 0 when it has no leading number.
    virtual int32_t ParseFreeMemory(const std::string& line) const;

    // Class-wide; "Download"/"ErrorLimit" of the profile.
    static int GetErrorLimit();
    static void LoadErrorLimit(const ini::AppProfile& profile);
    static void SaveErrorLimit(ini::AppProfile& profile, int limit);

    void OnStarted() override;
    void OnLineReceived(const std::string& line) override;
    void OnStatementDone(bool success) override;
    void OnTransferError(TransactionResult code) override;
    void OnErrorReply(CTamrelLine& errorLine) override;

protected:
    void OnConnectionGone() override;

private:
    // The statement walk of state 4: the first line to send at or after the
    // index, skipping what is not sent.
    bool PrepareDocumentLine(int index);
    // The next line index of the parts after the index; -1 at their end.
    int NextPartLine(int index);
    void SendCurrent();
    // The block of the document that holds the current statement in state 4;
    // an empty block otherwise.
    CTamrelBlock ContextBlock() const;
    void AddError(CTransferError* error);
    void Finish();

    CDownloadTarget* m_target = nullptr;        // not owned
    CDownloadParts* m_parts = nullptr;          // the target's
    CPartnerDevice* m_partner = nullptr;        // devices live until exit
    CDownloadProgress* m_progress = nullptr;    // disposes of itself
    DownloadState m_state = DownloadState::Idle;
    bool m_withPrePost = true;
    CTransferModeEntry m_transferMode;
    int m_partIndex = 0;    // state 4
    int m_statementIndex = 0;
    CTamrelLine m_statement;
    int32_t m_freeMemoryBefore = -1;
    int32_t m_freeMemoryAfter = -1;
    int m_linesDone = 0;
    int m_errorCount = 0;

    static CErrorLimit s_errorLimit;
};
