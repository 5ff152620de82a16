#pragma once
// The owner of the one physical connection: the port, the four connection
// settings and the kind of connection that is current. As the port's event
// collector it turns every report of the port into communication messages
// posted to the server; it is the only place where the port's threads reach
// the program.
//
// Threads: collectEvent runs on the port's supervisor thread under the
// collector's mutex; everything else on the GUI thread. The two share the
// port (which locks itself), the receive buffer (re-armed only after its
// bytes were copied into a posted message) and the messages, which belong to
// the server once posted.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/CommTypes.h"
#include "port/KZEvCollector.h"
#include "port/KZPort.h"
#include "platform/rtti/Class.h"
#include "platform/telephony/Telephony.h"

class CCommMessage;
class CCommPortSettings;
class CCommunicationServer;
class CNamedPipeSettings;
class CSerialPortSettings;
class CSinglePortManager;
class CTCPIPSettings;
class CTelephonyAPI;
class CTelephonySettings;

// The program's port: the KZ port reporting to the manager.
class CSerialPort : public rtti::Object, public KZPort {
    QM_DECLARE_CLASS(CSerialPort)

public:
    CSerialPort(int portNumber, CSinglePortManager* owner, KZPortContext context = {});

    CSinglePortManager* GetOwner() const { return m_owner; }
    // No configuration with a device (status bit 0x1 clear).
    bool IsClosed() const;
    // Ready (status bit 0x20).
    bool IsConnected() const;

private:
    CSinglePortManager* m_owner;  // not owned
};

class CSinglePortManager : public rtti::Object, public KZEvCollector {
    QM_DECLARE_CLASS(CSinglePortManager)

public:
    static constexpr int kPortNumber = 1;
    static constexpr int kReceiveLength = 255;
    static constexpr size_t kTransmitCapacity = 4096;

    // The context gives the port its devices and clock, telephony the
    // provider's functions (tests); the defaults are the process's. The
    // telephony line application is initialised here, on the GUI thread.
    explicit CSinglePortManager(CCommunicationServer* server, KZPortContext context = {},
                                tel::LineApi* telephony = nullptr);
    ~CSinglePortManager() override;

    CSerialPort* GetPort() { return &m_port; }
    const CSerialPort* GetPort() const { return &m_port; }
    CCommPortSettings* GetCommPortSettings() const { return m_commPortSettings.get(); }
    CNamedPipeSettings* GetNamedPipeSettings() const { return m_namedPipeSettings.get(); }
    CTCPIPSettings* GetTCPIPSettings() const { return m_tcpipSettings.get(); }
    CTelephonySettings* GetTelephonySettings() const { return m_telephonySettings.get(); }
    CTelephonyAPI* GetTelephonyAPI() const { return m_telephony.get(); }

    PortType GetPortType() const { return m_portType; }
    // The settings of the current connection; none for PortType::None.
    CSerialPortSettings* GetCurrentSettings() const;
    // The current settings' connection text; empty without them.
    std::string GetConnectionText() const;

    // Hands the configuration to the port (with the receive and transmit
    // time-outs of PortTimeout) and takes the port type from its device;
    // the outcome arrives later as messages.
    virtual bool Configure(KZPortCfg configuration);
    // Configure without a device: the port closes, the port type becomes none.
    virtual bool Close();
    // The telephony line application started without error.
    bool IsTelephonyAvailable() const;
    bool IsClosed() const;
    bool IsConnected() const;
    bool SendBreak();
    // At most 4096 bytes, every byte sent (zero bytes included). False when
    // refused (too long, a transmit pending, the port not open); then nothing
    // of a transmit still in progress is touched.
    virtual bool Send(const std::string& text);
    // Takes back the last accepted text while the port has not begun to send
    // it; then no completion follows. False when it is already going out.
    virtual bool WithdrawSend();
    // The connection the server's clients were told is connected (the
    // status message's). The port may have closed it and opened the next
    // before they hear of it: texts go to that one only, or nowhere. Until
    // it is set, texts go to whatever connection is open.
    void SetConnectionInUse(uint32_t connection) { m_connectionInUse = connection; }
    std::optional<uint32_t> GetConnectionInUse() const { return m_connectionInUse; }
    // A receive of up to 255 bytes; any thread.
    virtual bool StartReceive();
    // Posts the message; on refusal it stays with the caller.
    virtual bool PostCommMessage(CCommMessage* message);

    void collectEvent(int portNumber) override;

    // The messages one report of the port makes, in posting order; ready is
    // set when the report made the connection ready (a receive is due).
    struct Report {
        std::vector<std::unique_ptr<CCommMessage>> messages;
        bool becameReady = false;
    };
    Report Translate(const KZPortStatus& status, uint32_t changed);

protected:
    void SetPortType(PortType type) { m_portType = type; }

private:
    CCommunicationServer* m_server;  // not owned
    PortType m_portType = PortType::None;

    std::array<char, kReceiveLength + 1> m_receiveBuffer{};
    // Two, so that a send the port refuses never overwrites the bytes of the
    // transmit it is still writing.
    std::array<std::array<char, kTransmitCapacity>, 2> m_transmitBuffers{};
    size_t m_transmitting = 0;
    std::optional<uint32_t> m_connectionInUse;

    // Outlives the port: its call is hung up before the line application ends.
    std::unique_ptr<CTelephonyAPI> m_telephony;
    // After the buffers it serves and never reset: it reports until its
    // destructor has stopped its threads.
    CSerialPort m_port;
    std::unique_ptr<CCommPortSettings> m_commPortSettings;
    std::unique_ptr<CNamedPipeSettings> m_namedPipeSettings;
    std::unique_ptr<CTCPIPSettings> m_tcpipSettings;
    std::unique_ptr<CTelephonySettings> m_telephonySettings;
};

// The port type a device kind makes current.
PortType PortTypeOf(KZDeviceType type);
