#pragma once
// The terminal bound to the communication server: what the user types goes
// to the station through the terminal's client (no local echo: the station
// echoes), what the station sends is shown, and losing the focus gives the
// port back sooner. The client is registered with the server and is its
// default owner for the terminal's whole life.

#include "terminal/TerminalClient.h"
#include "terminal/TerminalEmulator.h"

class CCommunicationServer;

class CFWTerminalEmulator : public CTerminalEmulator {
    Q_OBJECT
    QM_DECLARE_CLASS(CFWTerminalEmulator)
public:
    explicit CFWTerminalEmulator(CCommunicationServer* server = nullptr);
    ~CFWTerminalEmulator() override;

    CTerminalClient& GetClient() { return m_client; }
    CCommunicationServer* GetServer() const { return m_server; }
    // The terminal or one of its line editors has the focus.
    bool IsFocused() const { return m_focused; }

    bool Transmit(const std::string& text) override;
    // The window closes: the client lets go of the terminal and the server.
    void OnClose();

protected:
    void OnFocusChanged(bool focused) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CCommunicationServer* m_server;  // not owned
    CTerminalClient m_client;
    bool m_focused = false;
};
