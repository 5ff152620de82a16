#pragma once
// The identification responder: sees every received text first and answers
// the partner's identification requests. This build keeps its switch and
// passes every text on unchanged.

#include <string>

#include "comm/CommTypes.h"
#include "platform/rtti/Class.h"

class CCommunicationServer;

class CIdentificationResponder : public rtti::Object {
    QM_DECLARE_CLASS(CIdentificationResponder)

public:
    explicit CIdentificationResponder(CCommunicationServer* server = nullptr) : m_server(server) {}

    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }

    // True when the responder took the text; false: the server delivers it.
    bool Filter(const std::string&) { return false; }
    void OnRxTimeout() {}
    bool OnStatusChanged(ConnectionStatus) { return false; }
    // True when the completion was used to send a waiting answer.
    bool OnTxDone() { return false; }

    CCommunicationServer* GetServer() const { return m_server; }

private:
    CCommunicationServer* m_server;  // not owned
    bool m_active = false;
};
