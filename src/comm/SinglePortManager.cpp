#include "comm/SinglePortManager.h"

#include <algorithm>

#include "comm/CommMessage.h"
#include "comm/CommunicationServer.h"
#include "comm/NamedPipeSettings.h"
#include "comm/SerialPortSettings.h"
#include "comm/TCPIPSettings.h"
#include "comm/TelephonyAPI.h"
#include "comm/TelephonySettings.h"
#include "port/KZPortStatus.h"
#include "port/KZStandardWrappers.h"
#include "port/KZTapiShim.h"
#include "port/KZTapiWrapper.h"

QM_IMPLEMENT_CLASS(CSerialPort, rtti::Object, false, 0)
QM_IMPLEMENT_CLASS(CSinglePortManager, rtti::Object, false, 0)

namespace {

namespace Bit = KZStatusBit;

// The readiness bits in rising order, with the status code each one posts
// when it rises and when it falls.
struct Readiness {
    uint32_t bit;
    int risingCode;
    int fallingCode;
};
constexpr Readiness kReadiness[] = {
    {Bit::CfgPresent, 3, 1}, {Bit::CfgValid, 3, 2}, {Bit::DeviceExists, 3, 2},
    {Bit::Connected, 4, 2},  {Bit::Open, 4, 4},     {Bit::Ready, 5, 4},
};
constexpr uint32_t kReadinessBits =
    Bit::CfgPresent | Bit::CfgValid | Bit::DeviceExists | Bit::Connected | Bit::Open | Bit::Ready;

// Without wrappers of its own the port is built on the process's, which are
// registered before the first such port.
KZPortContext withStandardWrappers(KZPortContext context) {
    if (!context.wrappers) {
        [[maybe_unused]] static const bool registered =
            (registerStandardWrappers(KZWrapperFactory::standard()), true);
        context.wrappers = &KZWrapperFactory::standard();
    }
    return context;
}

DialingState dialingStateOf(int callProgress) {
    switch (static_cast<KZCallProgress>(callProgress)) {
    case KZCallProgress::Idle: return DialingState::Idle;
    case KZCallProgress::DialTone: return DialingState::DialTone;
    case KZCallProgress::Dialing: return DialingState::Dialing;
    case KZCallProgress::Proceeding: return DialingState::Proceeding;
    }
    return DialingState::Unknown;
}

}  // namespace

PortType PortTypeOf(KZDeviceType type) {
    switch (type) {
    case KZDeviceType::Serial: return PortType::Serial;
    case KZDeviceType::PipeClientLocal:
    case KZDeviceType::PipeClientRemote: return PortType::NamedPipe;
    case KZDeviceType::Telephony: return PortType::Telephony;
    case KZDeviceType::SocketClient: return PortType::TcpIp;
    default: return PortType::None;
    }
}

// ---- CSerialPort -------------------------------------------------------------

CSerialPort::CSerialPort(int portNumber, CSinglePortManager* owner, KZPortContext context)
    : KZPort(owner, portNumber, context), m_owner(owner) {}

bool CSerialPort::IsClosed() const { return !(queryStatus().bits & Bit::CfgPresent); }

bool CSerialPort::IsConnected() const { return (queryStatus().bits & Bit::Ready) != 0; }

// ---- CSinglePortManager ------------------------------------------------------

CSinglePortManager::CSinglePortManager(CCommunicationServer* server, KZPortContext context, tel::LineApi* telephony)
    : KZEvCollector("KZEvCollector"), m_server(server), m_port(kPortNumber, this, withStandardWrappers(context)) {
    KZTapiLineApp& lineApp = KZTapiLineApp::instance();
    lineApp.initialize(telephony);
    m_telephony = std::make_unique<CTelephonyAPI>(telephony ? *telephony : KZTapiShim::process(),
                                                  lineApp.getLineApp(), lineApp.getApiVersion(), lineApp.getNumDevs());
    m_commPortSettings = std::make_unique<CCommPortSettings>(this);
    m_namedPipeSettings = std::make_unique<CNamedPipeSettings>(this);
    m_tcpipSettings = std::make_unique<CTCPIPSettings>(this);
    m_telephonySettings = std::make_unique<CTelephonySettings>(this);
}

CSinglePortManager::~CSinglePortManager() = default;

CSerialPortSettings* CSinglePortManager::GetCurrentSettings() const {
    switch (m_portType) {
    case PortType::Serial: return m_commPortSettings.get();
    case PortType::NamedPipe: return m_namedPipeSettings.get();
    case PortType::TcpIp: return m_tcpipSettings.get();
    case PortType::Telephony: return m_telephonySettings.get();
    case PortType::None: break;
    }
    return nullptr;
}

std::string CSinglePortManager::GetConnectionText() const {
    const CSerialPortSettings* settings = GetCurrentSettings();
    return settings ? settings->GetConnectionText() : std::string();
}

bool CSinglePortManager::Configure(KZPortCfg configuration) {
    configuration.rxTimeout = PortTimeout::ReceiveMs;
    configuration.txTimeout = PortTimeout::TransmitMs;
    m_port.cfg(configuration);
    SetPortType(PortTypeOf(configuration.getType()));
    return true;
}

bool CSinglePortManager::Close() { return Configure(KZPortCfg()); }

bool CSinglePortManager::IsTelephonyAvailable() const { return !KZTapiLineApp::instance().lastError().failed(); }

bool CSinglePortManager::IsClosed() const { return m_port.IsClosed(); }

bool CSinglePortManager::IsConnected() const { return m_port.IsConnected(); }

bool CSinglePortManager::SendBreak() { return !m_port.sendBreak().failed(); }

bool CSinglePortManager::Send(const std::string& text) {
    if (text.size() > kTransmitCapacity)
        return false;
    const size_t spare = 1 - m_transmitting;
    std::copy(text.begin(), text.end(), m_transmitBuffers[spare].begin());
    if (m_port.txReq(m_transmitBuffers[spare].data(), static_cast<int>(text.size()), m_connectionInUse).failed())
        return false;
    m_transmitting = spare;
    return true;
}

bool CSinglePortManager::WithdrawSend() { return m_port.txWithdraw(); }

bool CSinglePortManager::StartReceive() { return !m_port.rxReq(m_receiveBuffer.data(), kReceiveLength).failed(); }

bool CSinglePortManager::PostCommMessage(CCommMessage* message) { return message && message->Post(); }

CSinglePortManager::Report CSinglePortManager::Translate(const KZPortStatus& status, uint32_t changed) {
    Report report;
    CSinglePortManager* sender = this;
    auto add = [&](CCommMessage* message) { report.messages.emplace_back(message); };
    auto error = [&](CommMessageKind kind, const QuandleError& e) {
        add(new CCommError(sender, m_server, kind, e.module(), e.code(), e.text(), status.connection));
    };
    const uint32_t raised = changed & status.bits;

    const bool transmitFailed = (raised & Bit::TxDone) && status.txError.failed();
    if (raised & Bit::TxDone) {
        if (transmitFailed)
            error(CommMessageKind::TxError, status.txError);
        else
            add(new CCommMessage(sender, m_server, CommMessageKind::TxDone));
    }
    if (raised & Bit::RxDone) {
        if (status.rxError.failed())
            error(CommMessageKind::RxError, status.rxError);
        else
            add(new CCharsReceived(sender, m_server, m_receiveBuffer.data(),
                                   std::clamp(status.receivedCount, 0, kReceiveLength)));
    }
    if (raised & Bit::RxTimeout)
        add(new CCommMessage(sender, m_server, CommMessageKind::RxTimeout));
    if (raised & Bit::CharsLost)
        add(new CCommError(sender, m_server, CommMessageKind::CharsLost, {}, 0, {}, status.connection));
    // One failed transmit, one message: the completion above carried it.
    if ((raised & Bit::TxError) && !transmitFailed)
        error(CommMessageKind::TxError, status.txError);

    const uint32_t rising = raised & kReadinessBits;
    const uint32_t falling = changed & ~status.bits & kReadinessBits;
    if (rising && !falling) {
        for (const Readiness& r : kReadiness)
            if (rising & r.bit)
                add(new CCommStatusChanged(sender, m_server, r.risingCode, status.connection));
        report.becameReady = (rising & Bit::Ready) != 0;
    } else if (falling && !rising) {
        for (auto r = std::rbegin(kReadiness); r != std::rend(kReadiness); ++r)
            if (falling & r->bit)
                add(new CCommStatusChanged(sender, m_server, r->fallingCode, status.connection));
    }

    if (raised & Bit::CallProgress)
        add(new CDialingProgress(sender, m_server, dialingStateOf(status.callProgress)));
    if (raised & Bit::OpenError)
        error(CommMessageKind::OpenError, status.openError);
    if (raised & Bit::CfgError)
        error(CommMessageKind::ConfigError, status.cfgError);
    if (raised & Bit::Idle)
        add(new CCommMessage(sender, m_server, CommMessageKind::IdleTick));
    return report;
}

void CSinglePortManager::collectEvent(int portNumber) {
    if (portNumber != kPortNumber)
        return;
    Report report = Translate(m_port.status(), m_port.changedBits());
    for (auto& message : report.messages)
        if (PostCommMessage(message.get()))
            message.release();  // the server's now
    if (report.becameReady)
        StartReceive();
}
