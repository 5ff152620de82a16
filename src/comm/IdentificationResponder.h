#pragma once
// The identification responder: answers the partner's own identification
// requests (ESC [ c, or CSI c) as a terminal would. The server hands it every
// received text first; it removes complete requests, passes everything else
// on to the server's delivery, answers each request with ESC [ or CSI and the
// response text, and holds back a request received only in part until the
// rest arrives or the line has been quiet for three receive time-outs.
//
// An answer due while someone else's transmit is out goes at that transmit's
// completion; one due while the partner identifier owns the port is dropped.
// Passing text on may reach any client, which may call back into the
// responder (a nested delivery, a settings change): the held text is always
// brought up to date before text leaves.

#include <string>

#include "comm/CommTypes.h"
#include "platform/rtti/Class.h"

class CCommunicationServer;

class CIdentificationResponder : public rtti::Object {
    QM_DECLARE_CLASS(CIdentificationResponder)

public:
    static constexpr int kReleaseSilenceMs = 500;

    // The forms of a request, and of the answer that introduces itself alike.
    enum RequestKind : int { NoRequest = 0, EscapeForm = 1, ControlForm = 2 };

    explicit CIdentificationResponder(CCommunicationServer* server = nullptr) : m_server(server) {}

    // Switching off drops whatever is held.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    void SetPartnerSpecificResponse(bool specific) { m_partnerSpecific = specific; }
    bool GetPartnerSpecificResponse() const { return m_partnerSpecific; }
    void SetResponseSequence(const std::string& text) { m_responseSequence = text; }
    const std::string& GetResponseSequence() const { return m_responseSequence; }

    // True when the responder took the text (and passed on itself what it
    // does not keep); false: the server delivers the text as usual.
    bool Filter(const std::string& text);
    void OnRxTimeout();
    // Drops the held state; true when active.
    bool OnStatusChanged(ConnectionStatus status);
    // True only when the completion was used to send a waiting answer, which
    // the port accepted; the server then keeps it from the other clients.
    bool OnTxDone();
    void Reset();

    CCommunicationServer* GetServer() const { return m_server; }
    const std::string& GetHeldText() const { return m_held; }

private:
    struct Found {
        size_t position = std::string::npos;
        RequestKind kind = NoRequest;
    };
    // The earliest complete request of the held text.
    Found FindRequest() const;
    // A held text that ends with ESC [, CSI or ESC: where that ending starts.
    Found FindPartialRequest() const;
    void AnswerRequest(const Found& request);
    void KeepPartialRequest(const Found& partial);
    // True when an answer was handed to the port and accepted.
    bool SendAnswer();
    void PassOn(const std::string& text);

    CCommunicationServer* m_server;  // not owned
    bool m_active = false;
    bool m_partnerSpecific = false;
    std::string m_responseSequence;
    int m_silenceMs = 0;
    RequestKind m_requestKind = NoRequest;
    std::string m_held;
    RequestKind m_waitingAnswer = NoRequest;
};
