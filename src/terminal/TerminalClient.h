#pragma once
// The terminal's communication client, of the highest priority and the
// server's default owner: it shows every received character in the terminal,
// queues the lines typed there and sends them one at a time while it holds
// the port, keeps the port for a while after the last activity, sends the
// partner's abort command on request and follows partner changes (a reset
// of the screen, or the partner's terminal settings).

#include <deque>
#include <string>

#include "comm/CommClient.h"

class CTerminalEmulator;

class CTerminalClient : public CCooperativeClient {
    QM_DECLARE_CLASS(CTerminalClient)
public:
    // Port hold times, milliseconds.
    static constexpr int kDefaultHoldMs = 10000;
    static constexpr int kReceiveOnlyHoldMs = 300;
    static constexpr int kNoFlowControlBlockMs = 10000;
    static constexpr int kUnfocusedWithoutFlowControlMs = 3000;

    enum class AbortState { Normal = 0, Handed = 1, Transmitted = 2 };

    explicit CTerminalClient(CCommunicationServer* server = nullptr, CTerminalEmulator* terminal = nullptr);
    ~CTerminalClient() override;

    // Only while the server has the connection; otherwise the text is
    // refused with a beep.
    virtual bool QueueLine(const std::string& text);
    virtual int HasQueuedLines() const { return int(m_queue.size()); }
    virtual bool SendNextLine();

    void ClearQueue() { m_queue.clear(); }
    // Only with an empty queue and no abort going on. The display stays off
    // from its transmission until the station has been quiet for one receive
    // time-out.
    bool SendAbortCommand(const std::string& text);
    void DetachTerminal() { m_terminal = nullptr; }
    // The terminal lost the focus: the port goes back sooner.
    void ShortenPortHoldTime();

    CTerminalEmulator* GetTerminal() const { return m_terminal; }
    AbortState GetAbortState() const { return m_abortState; }
    int GetPortHoldTime() const { return m_holdMs; }

    void OnStatusChanged(ConnectionStatus status) override;
    void OnPartnerIdentified(CPartnerDevice* device) override;
    void OnPartnerChanged(CPartnerDevice* device) override;
    void OnCharReceived(char c) override;
    void OnRxTimeout() override;
    void OnTxDone() override;
    void OnTxError() override;
    bool WantsPort() override { return HasQueuedLines() > 0; }
    bool OnPortAcquired() override;

private:
    struct Queued {
        std::string text;
        bool abortCommand;
    };

    // The flow control's end-of-block wait.
    int BlockTimeout() const;
    // Whether text may be queued now: not without the connection.
    bool TakesText() const;

    CTerminalEmulator* m_terminal;  // not owned
    std::deque<Queued> m_queue;
    AbortState m_abortState = AbortState::Normal;
    int m_holdMs = kDefaultHoldMs;
};
