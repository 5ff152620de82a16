#pragma once
// The one owner of the connection to the station. It receives the port's
// events as posted messages on the GUI thread, converts received and sent
// text through the conversion tables, lets the identification responder see
// received bytes first (unconverted), hands every event to the clients that
// must see it, shares the port among its registered clients by priority,
// reports communication errors and drives every client with a one-second
// timer.
//
// Callbacks may call back into the server (Send, AcquirePort, ReleasePort,
// RegisterClient, UnregisterClient, SetIdentifiedPartner); the message boxes
// it shows run nested event loops that keep delivering further messages.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/CharConvSettings.h"
#include "comm/CommMessage.h"
#include "comm/CommTypes.h"
#include "msg/MessageReceiver.h"
#include "platform/telephony/Telephony.h"
#include "port/KZPort.h"

class CCommClient;
class CCommunicationServer;
class CCooperativeClient;
class CFlowControlSettings;
class CIdentificationResponder;
class CIdentificationSettings;
class CPartnerDevice;
class CPartnerIdentifier;
class CSinglePortManager;
class CTransactionServer;

// What the server shows the user. The program's implementation shows modal
// message boxes (whose loops keep delivering messages); without one, alerts
// go to the log.
class CommAlerts {
public:
    virtual void Beep() = 0;
    // One OK button; the text is cp1252.
    virtual void ShowMessage(const std::string& text) = 0;

protected:
    ~CommAlerts() = default;
};

struct CommServerSetup {
    CommAlerts* alerts = nullptr;  // not owned; null: the log
    // False: no one-second timer runs; whoever made the server delivers the
    // ticks (tests call Tick).
    bool runTimer = true;
    KZPortContext port;  // the port's devices and clock; empty: the process's
    tel::LineApi* telephony = nullptr;  // the telephony provider's functions; null: the program's
    // Where "CommConversion.cnv" is read; empty: the program directory.
    std::string conversionDirectory;
    // Makes the port manager; empty: the real one.
    std::function<std::unique_ptr<CSinglePortManager>(CCommunicationServer*, KZPortContext)> makePortManager;
};

class CCommunicationServer : public CWindowMessageReceiver {
    QM_DECLARE_CLASS(CCommunicationServer)

public:
    static constexpr uint32_t kTimerId = 1;
    static constexpr int kTimerPeriodMs = 1000;

    CCommunicationServer();
    explicit CCommunicationServer(CommServerSetup setup);
    ~CCommunicationServer() override;

    CSinglePortManager* GetPortManager() const { return m_portManager.get(); }
    CFlowControlSettings* GetFlowControlSettings() const { return m_flowControl.get(); }
    CIdentificationSettings* GetIdentificationSettings() const { return m_identificationSettings.get(); }
    CPartnerIdentifier* GetPartnerIdentifier() const { return m_identifier.get(); }
    CIdentificationResponder* GetResponder() const { return m_responder.get(); }
    CTransactionServer* GetTransferTransactionServer() const { return m_transferServer.get(); }
    CTransactionServer* GetAcquisitionTransactionServer() const { return m_acquisitionServer.get(); }
    const std::vector<std::unique_ptr<CPartnerDevice>>& GetPartnerDevices() const { return m_partnerDevices; }
    CCooperativeClient* GetPortOwner() const { return m_portOwner; }
    CCooperativeClient* GetDefaultOwner() const { return m_defaultOwner; }
    CPartnerDevice* GetIdentifiedPartner() const { return m_identifiedPartner; }
    CPartnerDevice* GetCurrentPartner() const { return m_currentPartner; }
    ConnectionStatus GetConnectionStatus() const { return m_status; }
    // The clients' connection is there: Connected, or Open for the moment
    // new settings for its device are applied, which is the same connection.
    bool HasConnection() const { return m_status == ConnectionStatus::Connected || m_reconfiguring; }
    const CCharConvSettings& GetReceiveTable() const { return m_receiveTable; }
    const CCharConvSettings& GetSendTable() const { return m_sendTable; }
    bool GetUseConversionTable() const { return m_useConversionTable; }
    void SetUseConversionTable(bool use) { m_useConversionTable = use; }
    bool IsTransmitPending() const { return m_transmitPending; }

    // A download or upload owns the port.
    bool IsTransferActive() const;
    // The partner identifier owns the port.
    bool IsIdentifying() const;
    void Disconnect();
    // The receiver is a hidden object that is never shown.
    void ShowMessageWindow(bool) {}

    // Ordered by descending priority; equal priorities in registration order.
    bool RegisterClient(CCooperativeClient* client);
    // Ends its port and default-owner roles without release callbacks.
    bool UnregisterClient(CCooperativeClient* client);
    bool IsRegistered(const CCooperativeClient* client) const;
    const std::vector<CCooperativeClient*>& GetClients() const { return m_clients; }
    // Only AcquirePort and ReleasePort call it.
    bool SetPortOwner(CCooperativeClient* client);
    // False for a client that is not registered.
    bool SetDefaultOwner(CCooperativeClient* client);
    bool SetMonitor(CCommClient* monitor);
    // Offers the free port to the clients in priority order.
    bool AssignPort();

    // The server owns the device from now on; false for null or a device
    // already listed.
    bool AddPartnerDevice(std::unique_ptr<CPartnerDevice> device);
    // Loads and applies the device's flow control and current connection
    // sections, tells everyone, and makes it the current partner too.
    bool SetIdentifiedPartner(CPartnerDevice* device);
    bool SetCurrentPartner(CPartnerDevice* device);

    bool Receive(uint32_t messageId, int32_t hint, CMessage* message) override;
    // The standard beep, also for clients refusing what the user did.
    void Beep();
    // One tick of the one-second timer.
    void Tick();

    // An empty text is accepted and sends nothing. Refused while a transmit
    // is pending and without the clients' connection (HasConnection): a text
    // is only ever sent on the connection its sender knows of. One sent while
    // new settings are applied goes out once they are.
    virtual bool Send(const std::string& text);
    // Takes back the pending transmit while the port has not begun to send
    // it; true when it was taken back (nothing is then pending).
    bool WithdrawSend();
    virtual bool OnStatusChanged(ConnectionStatus status);
    // The bytes as received. The clients get them converted when conversion
    // is on, the partner identifier (which also lets the terminal see what
    // arrives while it owns the port) as they came.
    virtual bool OnCharsReceived(const std::string& bytes);

private:
    bool HandleCommMessage(CommMessageKind kind, CMessage* message);
    // The text with the error's number and description.
    void ShowError(int stringId, const CMessage* message);
    void Alert(const std::string& text);
    // Calls every client still registered when its turn comes, in list
    // order; clients may unregister themselves or others meanwhile.
    template <class Call>
    void ForEachClient(Call call);
    // The monitor, then every registered client.
    template <class Call>
    void ToEveryone(Call call);
    // The monitor, then the port owner.
    template <class Call>
    void ToMonitorAndOwner(Call call);
    void LoadConversionTables(const std::string& directory);
    // To the default owner, which watches while the identifier owns the port.
    void ShowToTheTerminal(const std::string& bytes, bool converted);
    void ShowWhileIdentifying(char byte);
    void LoadAndApply(CPartnerDevice& device, CSettings* settings);

    CommAlerts* m_alerts;
    bool m_timerRuns;
    std::unique_ptr<CSinglePortManager> m_portManager;
    CCharConvSettings m_receiveTable;
    CCharConvSettings m_sendTable;
    bool m_useConversionTable = true;
    std::unique_ptr<CFlowControlSettings> m_flowControl;
    std::unique_ptr<CPartnerIdentifier> m_identifier;
    std::unique_ptr<CIdentificationResponder> m_responder;
    std::unique_ptr<CIdentificationSettings> m_identificationSettings;
    std::unique_ptr<CTransactionServer> m_transferServer;
    std::unique_ptr<CTransactionServer> m_acquisitionServer;
    std::vector<std::unique_ptr<CPartnerDevice>> m_partnerDevices;

    ConnectionStatus m_status = ConnectionStatus::Disconnected;
    std::vector<CCooperativeClient*> m_clients;  // not owned
    CCommClient* m_monitor = nullptr;             // not owned
    CCooperativeClient* m_portOwner = nullptr;
    CCooperativeClient* m_defaultOwner = nullptr;
    CPartnerDevice* m_identifiedPartner = nullptr;
    CPartnerDevice* m_currentPartner = nullptr;
    bool m_transmitPending = false;
    bool m_reconfiguring = false;  // Open while new settings for the device are applied
    uint32_t m_statusConnection = 0;  // of the last status message
    std::string m_maybeAnswer;  // received while identifying; may begin the answer
};
