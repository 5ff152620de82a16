#pragma once
// The connection as the main window's status bar shows it: the server's
// monitor client, which hears every event and never asks for the port. It
// shows the connection status (the connection's own text while connected,
// the dialing progress during a modem call), the identified and the current
// partner, and the send and receive lamps. However fast the station talks,
// the panes are written at most once per 250 ms: what changes in between is
// kept and written together.

#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "comm/CommClient.h"

// The panes the monitor writes; the main window has them.
class CommStatusPanes {
public:
    virtual void SetConnectionPaneText(const std::string& text) = 0;
    virtual void SetIdentifiedPartnerPaneText(const std::string& text) = 0;
    virtual void SetPartnerPaneText(const std::string& text) = 0;
    virtual void EnableReceivePane(bool enabled) = 0;
    virtual void EnableSendPane(bool enabled) = 0;

protected:
    ~CommStatusPanes() = default;
};

class CCommStatusMonitor : public CCommClient {
    QM_DECLARE_CLASS(CCommStatusMonitor)

public:
    static constexpr int kNoIdentifiedPartner = 9994;
    static constexpr int kNoPartner = 9995;
    static constexpr int kStatusTexts = 6010;   // + ConnectionStatus
    static constexpr int kDialingTexts = 6020;  // + DialingState
    static constexpr int kPaneIntervalMs = 250;

    // Milliseconds of a steady clock; the default is the process's.
    using Clock = std::function<int64_t()>;

    explicit CCommStatusMonitor(CCommunicationServer* server = nullptr, CommStatusPanes* panes = nullptr,
                                Clock clock = {});

    void OnStatusChanged(ConnectionStatus status) override;
    void OnDialingProgress(DialingState state) override;
    void OnPartnerIdentified(CPartnerDevice* device) override;
    void OnPartnerChanged(CPartnerDevice* device) override;
    void OnCharReceived(char c) override;
    void OnTxDone() override;
    void OnRxTimeout() override;
    void OnIdle() override;

    // Writes what changed since the last write, now.
    void Flush();
    bool HasPendingChanges() const;

private:
    struct Pending {
        std::optional<std::string> connection;
        std::optional<std::string> identifiedPartner;
        std::optional<std::string> partner;
        std::optional<bool> receive;
        std::optional<bool> send;
    };

    // Writes once the current event is handled when the last write is 250 ms
    // ago, else when it will be.
    void Changed();
    void QuietLamps();

    CommStatusPanes* m_panes;  // not owned
    Clock m_clock;
    Pending m_pending;
    std::optional<int64_t> m_lastFlushMs;
    QTimer m_flushTimer;
};
