#pragma once
// The base of every client that talks to the station statement by statement
// through a transaction server (the downloader, the uploaders, the value
// acquisition). On top of the plain transaction client it trims statements,
// recognises a station prompt and a station error reply among the reply lines
// by the language definition, shows every received character in the terminal
// and reports a statement the server refused as a failed statement.
//
// GUI thread only; every entry point is a server callback or a call of the
// owner.

#include <QObject>
#include <functional>
#include <string>

#include "comm/CommClient.h"

class CTamrelLine;
class CTamrelParser;
class CTerminalDisplay;

class CTamrelTransaction : public CTransactionClient {
    QM_DECLARE_CLASS(CTamrelTransaction)
public:
    // Any of them may be null: without a parser no line is a prompt or an
    // error, without a terminal received characters are shown nowhere.
    explicit CTamrelTransaction(CTransactionServer* server = nullptr, const CTamrelParser* parser = nullptr,
                                CTerminalDisplay* echoTerminal = nullptr);
    ~CTamrelTransaction() override;

    const CTamrelParser* GetParser() const { return m_parser; }
    CTerminalDisplay* GetEchoTerminal() const { return m_echoTerminal; }

    // Registered for a transfer that has not finished yet.
    virtual bool IsRunning() const { return IsRegistered(); }
    // Cancel: the running statement is aborted and the transfer goes on as
    // after an abort; false when nothing is left to abort.
    virtual bool RequestAbort() { return false; }

    // Removes blanks, tabs, line feeds and carriage returns at both ends.
    static void TrimLine(std::string& text);
    // The line, classified without a block, is a station prompt: its syntax
    // belongs to a prompt definition or to the prompt category.
    virtual bool IsPromptLine(const std::string& line) const;
    // Calls OnErrorReply when the line, its prompt stripped, is a station
    // error reply.
    virtual void CheckErrorReply(const std::string& line);
    virtual void OnErrorReply(CTamrelLine& errorLine);

    void OnCharReceived(char c) override;
    void OnStopped() override;
    // Only the first line of each reply is examined for a station error.
    void OnLineReceived(const std::string& line) override;
    // A plain transaction is one statement: it unregisters.
    void OnStatementDone(bool success) override;

protected:
    // The received line classified without a block; when it begins with a
    // station prompt, the prompt is stripped and the rest classified again.
    // False without a parser or when no syntax fits.
    bool ClassifyReply(const std::string& line, CTamrelLine& classified) const;
    // SendLine while the connection is up. A statement refused gets no
    // callback from the server, so the refusal is reported from the event
    // loop once the current callback has returned: OnTransferError(SendError),
    // then OnSendRefused. Refused only because a transmit is still going out
    // (the end of an aborted statement), it is sent again once that is done.
    bool SendStatement(const std::string& line);
    // A refusal waits to be reported.
    bool IsRefusalPending() const { return m_refusalPending; }
    // The last refused statement found the connection down (a connection
    // that comes back meanwhile does not change that).
    bool WasRefusedWithoutConnection() const { return m_refusedWithoutConnection; }
    // After a refused statement was reported: without the connection the
    // transfer ends (it never goes on over a connection that came back
    // meanwhile), otherwise it goes on as after a failed statement.
    virtual void OnSendRefused();
    // The connection went while a statement was refused; the default goes on
    // as after a failed statement.
    virtual void OnConnectionGone();
    // Notes that an abort was asked for, so that it is not lost when the
    // server ends the statement otherwise (a drain, an open-ended reply): the
    // statement's end counts as aborted.
    void NoteAbortRequest() { m_abortRequested = true; }
    // Notes the request and aborts the running statement; a refusal still to
    // be reported ends as aborted then.
    void AbortStatement(bool immediately);
    // Whether the statement that ended was aborted: asked for, or failed with
    // the result "aborted". Forgets the request.
    bool TakeAbort(bool success);
    void ForgetAbortRequest() { m_abortRequested = false; }
    // The communication server's connection is up.
    bool IsConnected() const;
    bool IsTransmitPending() const;
    // Runs the call from the event loop after the current callback; dropped
    // when this object goes first.
    void Defer(std::function<void()> call);

private:
    const CTamrelParser* m_parser;      // not owned
    CTerminalDisplay* m_echoTerminal;   // not owned
    QObject m_continuations;            // the context of deferred calls
    bool m_refusalPending = false;
    bool m_refusedWithoutConnection = false;
    bool m_abortRequested = false;
};
