#pragma once
// The walk both uploads share: the station is brought into transfer mode,
// the upload statements are sent one by one, and after an abort during them
// the partner's StopReport statement ends what the station was sending. Each
// statement is one transaction of the transfer transaction server, which
// keeps the port for the whole upload. The uploader puts the replies into a
// document, the content uploader into a block structure of its own; what
// each does with replies, errors and the end is theirs.
//
// The partner is the current one when the upload starts; it is kept for the
// whole upload. GUI thread only.

#include <string>

#include "lang/TamrelLine.h"
#include "transfer/TamrelTransaction.h"
#include "transfer/TransferMode.h"

class CPartnerDevice;
class CUploadStatement;
class CUploadStatements;

enum class UploadState : int {
    Idle = 0,
    TransferMode = 1,
    NoStatement = 2,  // passes on
    Statements = 3,
    StopReport = 4,   // after an abort during the statements
    Finish = 5,
};

class CUploadTransaction : public CTamrelTransaction {
    QM_DECLARE_CLASS(CUploadTransaction)
public:
    using CTamrelTransaction::CTamrelTransaction;

    // Cancel: the running statement is aborted at once; during the
    // statements the StopReport statement follows.
    bool RequestAbort() override;

    UploadState GetState() const { return m_state; }
    // Station error replies to the statements and failed statements.
    int GetErrorCount() const { return m_errorCount; }

    // False only for a state outside 0..5.
    virtual bool SetState(int state);
    // True when a statement of the state was prepared into the current one.
    virtual bool FirstStatement(int state);
    virtual bool NextStatement(int state);
    virtual bool PrepareStatement(int state, const std::string& text, int index);

    void OnStarted() override;
    void OnLineReceived(const std::string& line) override;
    void OnStatementDone(bool success) override;
    void OnTransferError(TransactionResult code) override;
    void OnErrorReply(CTamrelLine& errorLine) override;

protected:
    // Registers for the statements, which stay the caller's while the upload
    // runs. Refused while registered, without statements or without a
    // current partner.
    bool Begin(const CUploadStatements* statements);
    CPartnerDevice* GetPartner() const { return m_partner; }
    // The list entry being sent; null outside the statements.
    const CUploadStatement* GetCurrentUploadStatement() const { return m_currentUpload; }
    const CTamrelLine& GetCurrentStatement() const { return m_statement; }
    // After a failed statement: the upload is aborted without waiting for the
    // line to fall silent.
    void AbortAfterFailure();
    void OnConnectionGone() override;

    // The server has the port; false finishes at once.
    virtual bool OnUploadStarted() { return true; }
    // A statement of the list is about to be sent.
    virtual void OnUploadStatement(const CUploadStatement& statement) = 0;
    // A reply line to a statement of the list; a station error reply has
    // been reported through OnStationError first.
    virtual void OnListedLine(const std::string& line, bool errorReply) = 0;
    // A station error reply to a statement of the list, counted already.
    virtual void OnStationError(CTamrelLine& errorLine) = 0;
    // A failed statement in any state, counted already.
    virtual void OnFailedStatement(TransactionResult code) = 0;
    virtual void OnTransferModeFailed() = 0;
    // The upload has ended: the port is released and the statements are
    // forgotten.
    virtual void OnFinished() = 0;

private:
    bool PrepareUploadStatement(int index);
    void SendCurrent();
    void Finish();

    const CUploadStatements* m_statements = nullptr;  // the caller's
    CPartnerDevice* m_partner = nullptr;              // devices live until exit
    const CUploadStatement* m_currentUpload = nullptr;
    UploadState m_state = UploadState::Idle;
    CTransferModeEntry m_transferMode;
    int m_statementIndex = 0;
    CTamrelLine m_statement;
    int m_errorCount = 0;
    bool m_stopReportDue = false;
    bool m_lineWasErrorReply = false;
};
