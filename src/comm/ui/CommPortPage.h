#pragma once
// The page "Comm Port" (dialog 6002): which serial port and its line
// parameters. The port list holds the ports this machine has; a COM name or
// a device path may be typed as well, and a device no number reaches yet is
// given one when the page is applied.

#include <cstdint>
#include <string>

#include "comm/SerialPortSettings.h"
#include "config/pages/SettingsPage.h"

class QComboBox;

class CCommPortPage : public CSettingsPageOf<CCommPortSettings> {
    Q_OBJECT
public:
    static constexpr int kTemplate = 6002;

    explicit CCommPortPage(CConfigSection* section);


    // The text the port list shows for a port.
    static QString PortText(int32_t number, const std::string& path);

protected:
    bool ToPage(const CCommPortSettings& settings) override;
    // A device no number reaches is given one here.
    bool FromPage(CCommPortSettings& settings) override;
    void DoDataExchange(ui::DataExchange& dx) override;

private:
    void FillPortList();
    // The port the combo's text names: a number, or a device path; false
    // when it names neither.
    bool ReadPort(const QString& text);

    int32_t m_port = 0;
    std::string m_portPath;  // a device no number reaches yet
    int m_baudrateIndex = -1;
    int m_dataBitsIndex = -1;
    int m_handshakeIndex = -1;
    int m_parityIndex = -1;
    int m_stopBitsIndex = -1;

    QComboBox* m_portCombo;
    QComboBox* m_baudrateCombo;
    QComboBox* m_dataBitsCombo;
    QComboBox* m_stopBitsCombo;
    QComboBox* m_parityCombo;
    QComboBox* m_handshakeCombo;
};
