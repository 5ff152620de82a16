#pragma once
// A connection to the station as a TCP/IP client (section "TCPIP"): a host
// address and a port, configured as the socket client "sc<address>[<port>]".

#include <cstdint>
#include <string>

#include "comm/SerialPortSettings.h"

class CTCPIPSettings : public CSerialPortSettings {
    QM_DECLARE_CLASS(CTCPIPSettings)

public:
    static constexpr int32_t kMaxPort = 32767;

    explicit CTCPIPSettings(CSinglePortManager* portManager = nullptr) : CSerialPortSettings(portManager) {}

    const std::string& GetAddress() const { return m_address; }
    // Blanks and backslashes off both ends, letter case kept; false, changing
    // nothing, when nothing is left.
    bool SetAddress(const std::string& address);
    int32_t GetPort() const { return m_port; }
    bool SetPort(int32_t port);

    // "127.0.0.1[6000]".
    std::string GetSocketAddress() const;
    static std::string CleanAddress(const std::string& text);
    // Empty when the cleaned address is.
    static std::string BuildSocketAddress(const std::string& address, int32_t port);
    // The page's test, on the text as typed: no blanks or backslashes, port 1 to 32767.
    static bool IsValidAddress(const std::string& address, int32_t port);

    bool Save(CConfigSection& section) override;
    bool Load(CConfigSection& section) override;
    bool Apply() override;
    bool Retrieve() override;
    bool CopyFrom(const CSettings* other) override;
    std::string GetConnectionText() const override { return m_address; }

private:
    std::string m_address = "127.0.0.1";
    int32_t m_port = 6000;
};
