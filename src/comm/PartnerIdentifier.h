#pragma once
// The partner identifier: finds out which kind of station is at the other end.
// It asks with the primary device attributes request ESC [ c, waits for the
// answer ESC [ ? ... c (or CSI ? ... c) and makes the first partner device
// whose identification text occurs in it the identified and current partner;
// no answer, or one that matches no device, leaves none.
//
// A cooperative client of the lowest priority: it asks only when no other
// client wants the port. It starts when the connection becomes Connected,
// every Intervall seconds, when the user asks and when its settings are
// applied. Two requests per baud rate; on a serial port it can step through
// the baud rates (one pass over the list, then the rate it started with).
// While a request is out the port pauses 10 ms between sent characters; the
// flow control's send delay is restored afterwards.

#include <cstdint>
#include <string>
#include <string_view>

#include "comm/CommClient.h"

class CCommPortSettings;
class CPartnerDevice;
class CSinglePortManager;

class CPartnerIdentifier : public CCooperativeClient {
    QM_DECLARE_CLASS(CPartnerIdentifier)

public:
    static constexpr int kAttemptsPerBaudrate = 2;
    static constexpr int kMinReplyWaitMs = 600;
    static constexpr int kRequestCharDelayMs = 10;
    // A station that chatters without ever completing an answer.
    static constexpr size_t kReplyLimit = 4096;

    explicit CPartnerIdentifier(CCommunicationServer* server = nullptr)
        : CCooperativeClient(server, ClientPriority::Identifier) {}

    // With mode on the identifier also wants the port at once.
    bool SetMode(bool mode);
    bool GetMode() const { return m_mode; }
    bool SetIntervall(int seconds);
    int GetIntervall() const { return m_intervall; }
    bool SetScanBaudrate(bool scan);
    bool GetScanBaudrate() const { return m_scanBaudrate; }

    // False while the identifier owns the port, or on a serial port without
    // its settings.
    virtual bool StartIdentification();
    virtual void StopIdentification();

    bool WantsPort() override { return m_armed; }
    bool OnPortAcquired() override;
    bool OnPortReleased() override;

    void OnStatusChanged(ConnectionStatus status) override;
    void OnPartnerIdentified(CPartnerDevice* device) override;
    void OnCharReceived(char c) override;
    void OnRxTimeout() override;
    void OnTxDone() override;
    void OnTxTimeout() override;
    void OnTxError() override;
    void OnTimer() override;

    // How long an answer is awaited: on a serial line the time the request
    // and an answer take at that rate, at least 600 ms; 600 without a rate.
    static int ReplyWait(int32_t baudrate, int attempt);
    // Whether the reply holds a whole answer; text before the answer is cut
    // off, and so is an ESC [ or CSI repeated in front of it.
    static bool TrimToAnswer(std::string& reply);
    // Whether the bytes are, exactly, an answer as stations send it (ESC [ ?
    // or CSI ?, digits and semicolons, c), or may still become one.
    static bool IsAnswer(std::string_view bytes);
    static bool MayBeginAnswer(std::string_view bytes);

    const std::string& GetReply() const { return m_reply; }
    int GetReplyWait() const { return m_replyWait; }
    int GetAttempts() const { return m_attempts; }
    bool HasFailed() const { return m_failed; }

protected:
    // The next attempt after no answer; false when there is none left.
    virtual bool SendNextRequest();
    // The next rate of the scan, applied; false when the scan is over.
    virtual bool NextBaudrate();
    // One request; false when the port refused it.
    virtual bool SendRequest();
    virtual bool IsReplyComplete() { return TrimToAnswer(m_reply); }
    virtual CPartnerDevice* FindDevice(const std::string& reply) const;

private:
    CSinglePortManager* PortManager() const;
    // The comm port settings when the current connection is a serial port.
    CCommPortSettings* SerialSettings() const;
    void SetCharDelay(int ms) const;
    void RestoreCharDelay() const;
    // The identified and current partner; none clears both.
    void Identified(CPartnerDevice* device);
    // No answer at all: no partner, and no new start on Connected until the timer.
    void Fail();
    // The request did not go out: the next attempt, or the end.
    void AfterFailedTransmit();

    bool m_mode = false;
    int m_intervall = 10;
    bool m_scanBaudrate = false;
    bool m_armed = false;
    std::string m_reply;
    int32_t m_scanStart = 0;  // 0: no scan, or the scan is over
    int m_scanSteps = 0;
    bool m_failed = false;
    bool m_waiting = false;
    bool m_identified = false;
    int m_replyWait = kMinReplyWaitMs;
    int m_attempts = 0;
    bool m_xonSent = false;
};
