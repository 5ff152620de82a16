#pragma once
// The line protocol: one statement at a time for one attached transaction
// client. The line is sent, its echo awaited as TransmitControl says, a
// carriage return makes the station execute it, and the reply lines are
// collected until the end of the block. The flow control settings are read at
// every decision; replies are parsed by the identified partner's category (3
// when nobody is identified).
//
// Re-entrancy: the server sets its new state before it calls the client and
// numbers its requests; after every callback it stops working on the old
// request when the number changed, so a client may Abort or SendLine inside
// any callback.

#include <cstdint>
#include <string>

#include "comm/CommClient.h"

class CFlowControlSettings;

enum class TransactionState : int {
    Idle = 0,       // SendRequest is accepted
    Draining = 1,   // a request failed; waiting for the line to fall silent
    Sending = 2,    // the line (or its current character) is being transmitted
    EchoWait = 3,   // the line is out; its echo is awaited
    CrSent = 4,     // the closing carriage return is being transmitted
    Receiving = 5,  // reply characters until the end of the block
};

class CTransactionServer : public CCooperativeClient {
    QM_DECLARE_CLASS(CTransactionServer)

public:
    explicit CTransactionServer(CCommunicationServer* server = nullptr, int priority = 0);
    // An attached client is forgotten (it no longer reaches this server).
    ~CTransactionServer() override;

    CTransactionClient* GetClient() const { return m_client; }
    CPartnerDevice* GetIdentifiedPartner() const;
    CPartnerDevice* GetCurrentPartner() const;
    TransactionState GetState() const { return m_state; }

    bool AttachClient(CTransactionClient* client);
    // Gives the port back (the client stays attached) and idles.
    bool StopClient(CTransactionClient* client);
    bool DetachClient(CTransactionClient* client);

    // False when no client is attached, the port is not ours, a request runs,
    // the line holds CR or LF, or the line (for an empty line its carriage
    // return) cannot be sent; nothing follows then.
    virtual bool SendRequest(const std::string& line);
    // Also takes back what the port has not begun to send of the request.
    virtual void Abort(bool immediately);

    bool WantsPort() override;
    bool OnPortAcquired() override;
    bool OnPortReleased() override;
    void OnStatusChanged(ConnectionStatus status) override;
    void OnCharReceived(char c) override;
    void OnRxTimeout() override;
    void OnTxDone() override;
    void OnTxTimeout() override;
    void OnTxError() override;

    // The protocol's tests, on the current request.
    bool IsEchoComplete() const;
    bool IsEndOfLine() const;
    bool IsEndOfBlock() const;
    bool IsLineTimeout() const;
    bool IsBlockTimeout() const;
    bool IsEchoWaitOver() const;
    static bool IsPrintable(char c);
    // The index of the blank of the first "> " when a digit at position 1 or
    // later stands before it; otherwise -1.
    static int FindPrompt(const std::string& text);

protected:
    virtual bool TransmitLine();
    virtual bool TransmitCR();

private:
    const CFlowControlSettings* FlowControl() const;
    int Category() const;
    // Sets the state, empties the request and opens a new request number.
    void Reset(TransactionState state);
    // Calls the client; true when the request is still the one it was.
    template <class Call>
    bool Notify(Call call);

    void OnEchoComplete();
    void CompleteRequest();
    void FailRequest(TransactionResult code);
    // Ends the request at once: the code, then OnStatementDone(false).
    void EndWithFailure(TransactionResult code);
    // A failed request that keeps the port until the line falls silent.
    void Drain(TransactionResult code);
    // False when the request ended or changed in the client's callback.
    bool DeliverLine();
    // One reply character; false when the request ended or changed.
    bool ReceiveReplyChar(char c);
    void ReceiveEcho(char c);
    void SendNextCharacter();
    void OnTransmitFailed();
    // Send, remembering that a transmit of this server is out.
    bool Transmit(const std::string& text);

    CTransactionClient* m_client = nullptr;  // not owned
    TransactionState m_state = TransactionState::Idle;
    std::string m_sentLine;
    int m_index = 0;
    std::string m_received;
    int m_lineCount = 0;
    uint64_t m_request = 0;
    // Per-character echo: the character at m_index is still being sent, and
    // its echo came early and matched.
    bool m_charInFlight = false;
    bool m_earlyEcho = false;
    // A transmit of this server was accepted and its end not yet heard of;
    // it outlives the request that sent it.
    bool m_transmitting = false;
};
