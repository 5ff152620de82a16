#include "comm/CommunicationServer.h"

#include <algorithm>
#include <utility>

#include "comm/FlowControlSettings.h"
#include "comm/IdentificationResponder.h"
#include "comm/IdentificationSettings.h"
#include "comm/PartnerDevice.h"
#include "comm/PartnerIdentifier.h"
#include "comm/SinglePortManager.h"
#include "comm/TransactionServer.h"
#include "config/ConfigStorage.h"
#include "platform/event/EventIds.h"
#include "platform/os/Directories.h"
#include "platform/os/Log.h"
#include "platform/strings/StringTable.h"

QM_IMPLEMENT_CLASS(CCommunicationServer, CWindowMessageReceiver, true, 0)

namespace {

constexpr const char* kLogCategory = "comm";
constexpr const char* kConversionFile = "CommConversion.cnv";
constexpr int kStringConfigError = 6100;
constexpr int kStringOpenError = 6101;
constexpr int kStringCharsLost = 6105;
constexpr int kStringTxTimeout = 6106;
constexpr int kStringTxError = 6107;

// Without a user to tell: the log.
class LoggedAlerts : public CommAlerts {
public:
    void Beep() override {}
    void ShowMessage(const std::string& text) override { os::logWarning(kLogCategory, text); }
};

// One shared object serves every server set up without alerts; it is static, so the plain pointer
// kept in m_alerts stays valid after the constructor returns.
CommAlerts& loggedAlerts() {
    static LoggedAlerts alerts;
    return alerts;
}

}  // namespace

CCommunicationServer::CCommunicationServer() : CCommunicationServer(CommServerSetup{}) {}

CCommunicationServer::CCommunicationServer(CommServerSetup setup)
    : m_alerts(setup.alerts ? setup.alerts : &loggedAlerts()), m_timerRuns(setup.runTimer) {
    // Made before the flow control settings, which are given its raw pointer.
    m_portManager = setup.makePortManager ? setup.makePortManager(this, setup.port)
                                          : std::make_unique<CSinglePortManager>(this, setup.port, setup.telephony);
    LoadConversionTables(setup.conversionDirectory.empty() ? os::programDirectory() : setup.conversionDirectory);
    m_flowControl = std::make_unique<CFlowControlSettings>(m_portManager.get());
    m_identifier = std::make_unique<CPartnerIdentifier>(this);
    RegisterClient(m_identifier.get());
    m_responder = std::make_unique<CIdentificationResponder>(this);
    m_responder->SetActive(true);
    m_identificationSettings = std::make_unique<CIdentificationSettings>(m_identifier.get(), m_responder.get());
    m_transferServer = std::make_unique<CTransactionServer>(this, ClientPriority::Transfer);
    RegisterClient(m_transferServer.get());
    m_acquisitionServer = std::make_unique<CTransactionServer>(this, ClientPriority::Acquisition);
    RegisterClient(m_acquisitionServer.get());
    GetReceiverWindow().RegisterMessageID(CCommMessage::MessageID());
    if (m_timerRuns)
        GetReceiverWindow().SetTimer(kTimerId, kTimerPeriodMs);
    GetReceiverWindow().RegisterMessageID(event::timerMessageId());
}

CCommunicationServer::~CCommunicationServer() {
    Disable();
    // Goes first, while the clients and settings still exist. From here on m_portManager is null,
    // which is why Disconnect() and Send() test it.
    m_portManager.reset();  // the port closes and its threads stop
    if (m_timerRuns)
        GetReceiverWindow().KillTimer(kTimerId);
    // Holds raw pointers to the identifier and the responder, so it goes before both.
    m_identificationSettings.reset();
    // Unregistering also clears the port owner and default owner, so neither points to a client
    // that is destroyed below.
    for (CCooperativeClient* own : {static_cast<CCooperativeClient*>(m_identifier.get()),
                                    static_cast<CCooperativeClient*>(m_transferServer.get()),
                                    static_cast<CCooperativeClient*>(m_acquisitionServer.get())})
        UnregisterClient(own);
    m_identifier.reset();
    m_transferServer.reset();
    m_acquisitionServer.reset();
    m_responder.reset();
    m_flowControl.reset();
    m_identifiedPartner = nullptr;
    m_currentPartner = nullptr;
    m_partnerDevices.clear();
}

void CCommunicationServer::LoadConversionTables(const std::string& directory) {
    CConfigStorage storage(directory, kConversionFile);
    storage.Add(new CConfigSection(&storage, "CommToAnsi", &m_receiveTable));
    storage.Add(new CConfigSection(&storage, "AnsiToComm", &m_sendTable));
    storage.LoadAll();
}

bool CCommunicationServer::IsTransferActive() const {
    // The first test matters when both pointers are null: without an owner and without a transfer
    // server they would compare equal and report a transfer.
    return m_portOwner && m_portOwner == m_transferServer.get();
}

bool CCommunicationServer::IsIdentifying() const { return m_portOwner && m_portOwner == m_identifier.get(); }

void CCommunicationServer::Disconnect() {
    // A flag left set would make Send() refuse every text on the next connection, since no
    // completion need arrive for a transmit cut off by closing.
    m_transmitPending = false;
    if (m_portManager)
        m_portManager->Close();
}

// ---- clients -----------------------------------------------------------------

bool CCommunicationServer::IsRegistered(const CCooperativeClient* client) const {
    return client && std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end();
}

bool CCommunicationServer::RegisterClient(CCooperativeClient* client) {
    if (!client || IsRegistered(client))
        return false;
    // Finds the first client of strictly lower priority and inserts before it. With priorities 4,
    // 2 and 0 listed, a new 2 lands between the old 2 and the 0; if none is lower, it goes to the
    // end.
    const auto lower = std::find_if(m_clients.begin(), m_clients.end(), [client](const CCooperativeClient* other) {
        return other->GetPriority() < client->GetPriority();
    });
    m_clients.insert(lower, client);
    return true;
}

bool CCommunicationServer::UnregisterClient(CCooperativeClient* client) {
    if (!client)
        return false;
    // Both roles are cleared before the list is searched, so a client that was never registered
    // loses them too, although the result is then false.
    if (m_portOwner == client)
        m_portOwner = nullptr;
    if (m_defaultOwner == client)
        m_defaultOwner = nullptr;
    const auto found = std::find(m_clients.begin(), m_clients.end(), client);
    if (found == m_clients.end())
        return false;
    m_clients.erase(found);
    return true;
}

bool CCommunicationServer::SetPortOwner(CCooperativeClient* client) {
    const bool identificationEnds = IsIdentifying() && client != m_identifier.get();
    m_portOwner = client;
    // What waited to be told from an answer is text after all.
    if (identificationEnds)
        ShowToTheTerminal(std::exchange(m_maybeAnswer, std::string()), true);
    return true;
}

bool CCommunicationServer::SetDefaultOwner(CCooperativeClient* client) {
    if (client && !IsRegistered(client))
        return false;
    // A default owner that holds the port loses it here without a callback, even when the same
    // client is set again.
    if (m_defaultOwner && m_defaultOwner == m_portOwner)
        m_portOwner = nullptr;
    m_defaultOwner = client;
    return true;
}

bool CCommunicationServer::SetMonitor(CCommClient* monitor) {
    m_monitor = monitor;
    return true;
}

template <class Call>
void CCommunicationServer::ForEachClient(Call call) {
    // Walks a copy, because a callback that registers or unregisters clients would invalidate
    // iterators into m_clients. A client added meanwhile waits for the next event; one removed is
    // skipped by comparing its pointer alone, so it may already be destroyed.
    const std::vector<CCooperativeClient*> clients = m_clients;
    for (CCooperativeClient* client : clients)
        if (IsRegistered(client))
            call(*client);
}

template <class Call>
void CCommunicationServer::ToEveryone(Call call) {
    if (m_monitor)
        call(*m_monitor);
    ForEachClient(call);
}

template <class Call>
void CCommunicationServer::ToMonitorAndOwner(Call call) {
    if (m_monitor)
        call(*m_monitor);
    // Read after the monitor's call, so an owner change made there already counts.
    if (m_portOwner)
        call(*m_portOwner);
}

bool CCommunicationServer::AssignPort() {
    if (m_portOwner)
        return false;
    const std::vector<CCooperativeClient*> clients = m_clients;
    for (CCooperativeClient* client : clients) {
        if (m_portOwner)
            break;  // taken meanwhile, from a nested delivery
        // The first client that both wants the port and succeeds in acquiring it ends the round.
        // The result is true even if nobody took it; false means just that it already had an
        // owner.
        if (IsRegistered(client) && client->WantsPort() && client->AcquirePort())
            break;
    }
    return true;
}

// ---- partners ----------------------------------------------------------------

bool CCommunicationServer::AddPartnerDevice(std::unique_ptr<CPartnerDevice> device) {
    if (!device)
        return false;
    m_partnerDevices.push_back(std::move(device));
    return true;
}

void CCommunicationServer::LoadAndApply(CPartnerDevice& device, CSettings* settings) {
    if (!settings)
        return;
    CConfigSection* section = device.FindBySettings(settings);
    // Without a section for these settings, or when loading fails, nothing is applied.
    if (section && section->Load())
        settings->Apply();
}

bool CCommunicationServer::SetIdentifiedPartner(CPartnerDevice* device) {
    if (device == m_identifiedPartner)
        return true;
    m_identifiedPartner = device;
    // Settings are applied before anyone is told, so clients hear of the partner with its settings
    // loaded. For null the previous partner's settings stay in force.
    if (device) {
        LoadAndApply(*device, m_flowControl.get());
        LoadAndApply(*device, m_portManager ? m_portManager->GetCurrentSettings() : nullptr);
    }
    ToEveryone([device](CCommClient& client) { client.OnPartnerIdentified(device); });
    return SetCurrentPartner(device);
}

bool CCommunicationServer::SetCurrentPartner(CPartnerDevice* device) {
    if (device == m_currentPartner)
        return true;
    m_currentPartner = device;
    ToEveryone([device](CCommClient& client) { client.OnPartnerChanged(device); });
    return true;
}

// ---- messages ----------------------------------------------------------------

bool CCommunicationServer::Receive(uint32_t messageId, int32_t hint, CMessage* message) {
    if (!CWindowMessageReceiver::Receive(messageId, hint, message))
        return false;
    if (messageId == event::timerMessageId()) {
        Tick();
        return true;
    }
    if (messageId != CCommMessage::MessageID() || !message)
        return false;
    // For communication messages the hint carries the kind.
    return HandleCommMessage(static_cast<CommMessageKind>(hint), message);
}

void CCommunicationServer::Tick() {
    ToEveryone([](CCommClient& client) { client.OnTimer(); });
}

bool CCommunicationServer::HandleCommMessage(CommMessageKind kind, CMessage* message) {
    switch (kind) {
    case CommMessageKind::Undefined:
        return false;
    case CommMessageKind::IdleTick:
        ToMonitorAndOwner([](CCommClient& client) { client.OnIdle(); });
        break;
    case CommMessageKind::StatusChanged: {
        const auto* changed = dynamic_cast<const CCommStatusChanged*>(message);
        if (!changed || changed->GetStatus() < 1 || changed->GetStatus() > 5)
            return false;
        const ConnectionStatus status = changed->GetConnectionStatus();
        // The status falls back to Open on the connection in use, and comes
        // back to Connected, only while new settings are applied to its
        // device; a close starts the next connection first.
        const bool sameConnection = (status == ConnectionStatus::Open || status == ConnectionStatus::Connected) &&
                                    (m_status == ConnectionStatus::Connected || m_reconfiguring) &&
                                    m_portManager->GetConnectionInUse() == changed->GetConnection();
        m_reconfiguring = sameConnection && status == ConnectionStatus::Open;
        m_statusConnection = changed->GetConnection();
        if (status == ConnectionStatus::Connected)
            m_portManager->SetConnectionInUse(changed->GetConnection());
        // What the responder holds or owes belongs to the connection, which goes on.
        if (!sameConnection)
            m_responder->OnStatusChanged(status);
        return OnStatusChanged(status);
    }
    case CommMessageKind::ConfigError:
        Beep();
        ShowError(kStringConfigError, message);
        Disconnect();
        break;
    case CommMessageKind::OpenError: {
        Beep();
        ShowError(kStringOpenError, message);
        // The port tries again meanwhile: the attempt that failed is given up
        // unless the connection is open again, or another one begun, by now.
        const auto* error = dynamic_cast<const CCommError*>(message);
        if (!error || (!HasConnection() && error->GetConnection() == m_statusConnection))
            Disconnect();
        break;
    }
    case CommMessageKind::RxRequest:
    case CommMessageKind::TxRequest:
        break;
    case CommMessageKind::CharsReceived: {
        m_portManager->StartReceive();
        const auto* received = dynamic_cast<const CCharsReceived*>(message);
        const std::string bytes = received ? received->GetData() : std::string();
        // Requests are control sequences, which the conversion is not for.
        if (m_responder->Filter(bytes))
            return true;
        return OnCharsReceived(bytes);
    }
    case CommMessageKind::RxTimeout:
        m_responder->OnRxTimeout();
        ToMonitorAndOwner([](CCommClient& client) { client.OnRxTimeout(); });
        if (!m_portOwner)
            AssignPort();
        break;
    case CommMessageKind::RxError:
        m_portManager->StartReceive();
        Beep();
        break;
    case CommMessageKind::TxDone:
        m_transmitPending = false;
        if (m_responder->OnTxDone())
            return true;
        ToMonitorAndOwner([](CCommClient& client) { client.OnTxDone(); });
        break;
    case CommMessageKind::TxTimeout:
        ToMonitorAndOwner([](CCommClient& client) { client.OnTxTimeout(); });
        Beep();
        Alert(strings::format(kStringTxTimeout, PortTimeout::TransmitMs));
        Disconnect();
        break;
    case CommMessageKind::TxError:
        Beep();
        m_transmitPending = false;
        ToMonitorAndOwner([](CCommClient& client) { client.OnTxError(); });
        ShowError(kStringTxError, message);
        Disconnect();
        break;
    case CommMessageKind::CharsLost:
        Beep();
        Alert(strings::get(kStringCharsLost));
        break;
    case CommMessageKind::DialingProgress: {
        const auto* progress = dynamic_cast<const CDialingProgress*>(message);
        const DialingState state = progress ? progress->GetState() : DialingState::Unknown;
        ToMonitorAndOwner([state](CCommClient& client) { client.OnDialingProgress(state); });
        break;
    }
    }
    return true;
}

void CCommunicationServer::ShowError(int stringId, const CMessage* message) {
    // A message of another type still produces an alert, with number 0 and an empty description.
    const auto* error = dynamic_cast<const CCommError*>(message);
    Alert(strings::format(stringId, error ? error->GetErrNo() : 0, error ? error->GetDescription() : std::string()));
}

void CCommunicationServer::Alert(const std::string& text) { m_alerts->ShowMessage(text); }

void CCommunicationServer::Beep() { m_alerts->Beep(); }

bool CCommunicationServer::Send(const std::string& text) {
    if (text.empty())
        return true;
    if (m_transmitPending || !m_portManager || !HasConnection())
        return false;
    std::string converted = text;
    if (m_useConversionTable)
        m_sendTable.Convert(converted);
    m_transmitPending = m_portManager->Send(converted);
    return m_transmitPending;
}

bool CCommunicationServer::WithdrawSend() {
    if (!m_transmitPending || !m_portManager || !m_portManager->WithdrawSend())
        return false;
    m_transmitPending = false;
    return true;
}

bool CCommunicationServer::OnStatusChanged(ConnectionStatus status) {
    if (status == m_status)
        return true;
    // Stored before the callbacks, so a client told Connected can send straight away, and one that
    // reports the same status from a callback ends at the test above.
    m_status = status;
    ToEveryone([status](CCommClient& client) { client.OnStatusChanged(status); });
    // The port is closed after the clients have heard of the disconnection.
    if (status == ConnectionStatus::Disconnected)
        Disconnect();
    return true;
}

void CCommunicationServer::ShowToTheTerminal(const std::string& bytes, bool converted) {
    std::string text = bytes;
    if (converted && m_useConversionTable)
        m_receiveTable.Convert(text);
    for (char c : text)
        if (m_defaultOwner)
            m_defaultOwner->OnCharReceived(c);
}

// The answer reaches the terminal as it came, a control sequence the terminal
// ignores (converted, it might print); what might begin one waits until it
// is clear.
void CCommunicationServer::ShowWhileIdentifying(char byte) {
    m_maybeAnswer += byte;
    if (CPartnerIdentifier::IsAnswer(m_maybeAnswer)) {
        ShowToTheTerminal(std::exchange(m_maybeAnswer, std::string()), false);
        return;
    }
    if (CPartnerIdentifier::MayBeginAnswer(m_maybeAnswer))
        return;
    // No answer: the text held goes out, and the byte may begin the next one.
    m_maybeAnswer.pop_back();
    ShowToTheTerminal(std::exchange(m_maybeAnswer, std::string()), true);
    m_maybeAnswer = byte;
    if (!CPartnerIdentifier::MayBeginAnswer(m_maybeAnswer))
        ShowToTheTerminal(std::exchange(m_maybeAnswer, std::string()), true);
}

bool CCommunicationServer::OnCharsReceived(const std::string& bytes) {
    if (bytes.empty())
        return true;
    std::string text = bytes;
    if (m_useConversionTable)
        m_receiveTable.Convert(text);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (m_monitor)
            m_monitor->OnCharReceived(c);
        if (IsIdentifying()) {
            // The station's output is the terminal's also while it is asked
            // who it is; the identifier looks at a copy, unconverted, for its
            // answer, and only after the terminal has seen the character.
            ShowWhileIdentifying(bytes[i]);
            if (IsIdentifying())
                m_identifier->OnCharReceived(bytes[i]);
        } else if (m_portOwner) {
            m_portOwner->OnCharReceived(c);
        } else if (CCooperativeClient* fallback = m_defaultOwner) {
            fallback->AcquirePort();
            if (IsRegistered(fallback))
                fallback->OnCharReceived(c);
        }
    }
    if (!m_portOwner)
        AssignPort();
    return true;
}
