#pragma once
// The clients of the communication server.
//
// CCommClient receives the server's events and keeps the coarse counters its
// subclasses build their time-outs on. CCooperativeClient can own the one
// port: the server offers it to its clients by priority, a client takes it
// with AcquirePort and gives it back with ReleasePort. CTransactionClient runs
// statements one at a time through a transaction server.
//
// Everything runs on the GUI thread.

#include <string>

#include "comm/CommTypes.h"
#include "platform/rtti/Class.h"

class CCommunicationServer;
class CPartnerDevice;
class CTransactionServer;

class CCommClient : public rtti::Object {
    QM_DECLARE_CLASS(CCommClient)

public:
    explicit CCommClient(CCommunicationServer* server = nullptr) : m_server(server) {}

    CCommunicationServer* GetServer() const { return m_server; }

    virtual int GetTag() const { return m_tag; }
    virtual void SetTag(int tag) { m_tag = tag; }
    virtual void ClearTag() { m_tag = 0; }

    // Through the server; an accepted text clears the transmit wait.
    virtual bool Send(const std::string& text);
    // The server's flag: from an accepted Send until its completion, a
    // transmit error or a disconnection.
    virtual bool IsTransmitPending() const;

    virtual void OnStatusChanged(ConnectionStatus) {}
    virtual void OnPartnerIdentified(CPartnerDevice*) {}
    virtual void OnPartnerChanged(CPartnerDevice*) {}
    virtual void OnCharReceived(char) { m_silenceMs = 0; }
    virtual void OnRxTimeout() { m_silenceMs += PortTimeout::ReceiveMs; }
    virtual void OnTxDone() { m_silenceMs = 0; }
    virtual void OnTxTimeout() { m_transmitWaitMs += PortTimeout::TransmitMs; }
    virtual void OnTxError() {}
    virtual void OnIdle() { ++m_idleTicks; }
    virtual void OnTimer() { ++m_seconds; }
    virtual void OnDialingProgress(DialingState) {}

    int GetIdleTicks() const { return m_idleTicks; }
    int GetSeconds() const { return m_seconds; }
    // Milliseconds without received characters or a completed transmit, in
    // steps of the port's receive time-out.
    int GetSilence() const { return m_silenceMs; }
    int GetTransmitWait() const { return m_transmitWaitMs; }

protected:
    void SetIdleTicks(int ticks) { m_idleTicks = ticks; }
    void SetSeconds(int seconds) { m_seconds = seconds; }
    void SetSilence(int ms) { m_silenceMs = ms; }
    void SetTransmitWait(int ms) { m_transmitWaitMs = ms; }

private:
    CCommunicationServer* m_server;  // not owned
    int m_tag = 0;
    int m_idleTicks = 0;
    int m_seconds = 0;
    int m_silenceMs = 0;
    int m_transmitWaitMs = 0;
};

class CCooperativeClient : public CCommClient {
    QM_DECLARE_CLASS(CCooperativeClient)

public:
    explicit CCooperativeClient(CCommunicationServer* server = nullptr, int priority = 0)
        : CCommClient(server), m_priority(priority) {}

    int GetPriority() const { return m_priority; }

    virtual bool HasPort() const;
    // Only called while nobody owns the port (the server's arbitration and
    // its default owner); false leaves no owner behind.
    virtual bool AcquirePort();
    virtual bool ReleasePort();
    // True while the client has work that needs the port.
    virtual bool WantsPort() { return false; }
    virtual bool CanAcquirePort();
    virtual bool OnPortAcquired();
    virtual bool CanReleasePort() { return true; }
    virtual bool OnPortReleased();

private:
    const int m_priority;
};

class CTransactionClient : public rtti::Object {
    QM_DECLARE_CLASS(CTransactionClient)

public:
    explicit CTransactionClient(CTransactionServer* server = nullptr) : m_transactionServer(server) {}
    // Unregisters; a subclass that wants its own callbacks on the way out
    // unregisters in its own destructor.
    ~CTransactionClient() override;
    CTransactionClient(const CTransactionClient&) = delete;
    CTransactionClient& operator=(const CTransactionClient&) = delete;

    CTransactionServer* GetTransactionServer() const { return m_transactionServer; }
    CPartnerDevice* GetCurrentPartner() const;

    // True: the transaction server asks for the port while this client is attached.
    virtual bool WantsPort() { return true; }
    // Attaches to the transaction server when it has no client.
    virtual bool Register();
    virtual bool IsRegistered() const;
    virtual bool HasPort() const;
    // Gives the port back and stays attached.
    virtual bool Stop();
    virtual bool Unregister();
    // One statement, without CR or LF. False when refused: no callback
    // follows, the caller reports the failure to itself.
    virtual bool SendLine(const std::string& line);
    virtual bool Abort(bool immediately);

    // Per statement: OnLineSent, OnCharReceived for every character,
    // OnLineReceived per reply line, then OnStatementDone(true), or
    // OnTransferError(code) and OnStatementDone(false). OnStarted and
    // OnStopped frame the time the transaction server owns the port.
    virtual void OnStarted() { m_lastResult = TransactionResult::NoError; }
    virtual void OnCharReceived(char) {}
    virtual void OnStopped() {}
    virtual void OnLineSent() { m_replyLineCount = 0; }
    virtual void OnLineReceived(const std::string&) { ++m_replyLineCount; }
    virtual void OnStatementDone(bool) {}
    virtual void OnTransferError(TransactionResult code) { m_lastResult = code; }

    int GetReplyLineCount() const { return m_replyLineCount; }
    TransactionResult GetLastResult() const { return m_lastResult; }

private:
    friend class CTransactionServer;  // forgets itself when it goes first

    CTransactionServer* m_transactionServer;  // not owned
    int m_replyLineCount = 0;
    TransactionResult m_lastResult = TransactionResult::NoError;
};
