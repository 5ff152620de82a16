#pragma once
// The page "TCP/IP" (dialog 6006): host address and port with the TCP/IP
// address book, and a line that shows the socket address while the user types.

#include <cstdint>
#include <string>

#include "comm/TCPIPSettings.h"
#include "config/pages/SettingsPage.h"

class QLabel;
class QLineEdit;

class CTCPIPPage : public CSettingsPageOf<CTCPIPSettings> {
    Q_OBJECT
public:
    static constexpr int kTemplate = 6006;

    explicit CTCPIPPage(CConfigSection* section);

    // The socket address of the edits, or "Invalid TCP/IP address".
    void UpdateAdjustedAddress();

protected:
    bool ToPage(const CTCPIPSettings& settings) override;
    // False, taking nothing over, for an invalid address or port.
    bool FromPage(CTCPIPSettings& settings) override;
    void DoDataExchange(ui::DataExchange& dx) override;

private:
    std::string m_address;
    int32_t m_port = 0;

    QLineEdit* m_addressEdit;
    QLineEdit* m_portEdit;
    QLabel* m_adjustedAddress;
};
