#pragma once
// The connection as the main window's status bar shows it: the server's
// monitor client, which hears every event and never asks for the port.
// This build shows the partners: the identified one (a pane the status bar
// does not have) and the current one.

#include <string>

#include "comm/CommClient.h"

// The panes the monitor writes; the main window has them.
class CommStatusPanes {
public:
    virtual void SetIdentifiedPartnerPaneText(const std::string& text) = 0;
    virtual void SetPartnerPaneText(const std::string& text) = 0;

protected:
    ~CommStatusPanes() = default;
};

class CCommStatusMonitor : public CCommClient {
    QM_DECLARE_CLASS(CCommStatusMonitor)

public:
    static constexpr int kNoIdentifiedPartner = 9994;
    static constexpr int kNoPartner = 9995;

    explicit CCommStatusMonitor(CCommunicationServer* server = nullptr, CommStatusPanes* panes = nullptr)
        : CCommClient(server), m_panes(panes) {}

    void OnPartnerIdentified(CPartnerDevice* device) override;
    void OnPartnerChanged(CPartnerDevice* device) override;

private:
    CommStatusPanes* m_panes;  // not owned
};
