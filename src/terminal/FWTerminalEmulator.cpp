#include "terminal/FWTerminalEmulator.h"

#include <QCloseEvent>

#include "comm/CommunicationServer.h"

QM_IMPLEMENT_CLASS(CFWTerminalEmulator, CTerminalEmulator, false, 0)

CFWTerminalEmulator::CFWTerminalEmulator(CCommunicationServer* server) : m_server(server), m_client(server, this) {
    if (m_server) {
        m_server->RegisterClient(&m_client);
        m_server->SetDefaultOwner(&m_client);
    }
}

CFWTerminalEmulator::~CFWTerminalEmulator() { OnClose(); }

bool CFWTerminalEmulator::Transmit(const std::string& text) { return m_client.QueueLine(text); }

void CFWTerminalEmulator::OnClose() {
    m_client.DetachTerminal();
    if (m_server) {
        m_server->UnregisterClient(&m_client);
        if (m_server->GetDefaultOwner() == &m_client)
            m_server->SetDefaultOwner(nullptr);
    }
    m_server = nullptr;
}

void CFWTerminalEmulator::OnFocusChanged(bool focused) {
    m_focused = focused;
    if (!focused)
        m_client.ShortenPortHoldTime();
}

void CFWTerminalEmulator::closeEvent(QCloseEvent* event) {
    OnClose();
    CTerminalEmulator::closeEvent(event);
}
