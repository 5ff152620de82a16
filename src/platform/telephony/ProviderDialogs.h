#pragma once
// The provider's two dialogs, as Qt dialogs owned by the program's window:
// the dialing properties (where the user dials from, and what the number
// then becomes) and a modem's properties (its line and connect time-out).

#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>

#include "platform/telephony/ModemList.h"
#include "platform/telephony/Provider.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tel {

class DialingPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    DialingPropertiesDialog(QWidget* owner, std::string address, DialingLocations locations);

    const DialingLocations& locations() const { return m_locations; }
    // The shown location's fields, taken from the controls.
    void takeFields();

    QComboBox* locationCombo() const { return m_locationCombo; }
    QLineEdit* areaCodeEdit() const { return m_areaCode; }
    QLineEdit* outsideLineEdit() const { return m_outsideLine; }
    QLabel* preview() const { return m_preview; }
    void addLocation();
    void removeLocation();

private:
    Location& shown();
    void fillLocationCombo();
    void showLocation();
    void updatePreview();

    const std::string m_address;
    DialingLocations m_locations;
    QComboBox* m_locationCombo;
    QLineEdit* m_name;
    QComboBox* m_country;
    QLineEdit* m_areaCode;
    QLineEdit* m_outsideLine;
    QLineEdit* m_longDistance;
    QLineEdit* m_international;
    QLineEdit* m_cancelCallWaiting;
    QCheckBox* m_pulse;
    QPushButton* m_remove;
    QLabel* m_preview;
    bool m_showing = false;
};

class ModemPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr uint32_t kSpeeds[] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

    // A configuration of another layout starts from the modem's own settings.
    ModemPropertiesDialog(QWidget* owner, const ModemDevice& device, const std::vector<uint8_t>& config);

    // The configuration as the controls give it.
    std::vector<uint8_t> config() const;

    QComboBox* speedCombo() const { return m_speed; }
    QSpinBox* timeoutSpin() const { return m_timeout; }

private:
    QComboBox* m_speed;
    QComboBox* m_dataBits;
    QComboBox* m_parity;
    QComboBox* m_stopBits;
    QComboBox* m_flow;
    QSpinBox* m_timeout;
};

// The dialogs as the provider's hooks.
bool runDialingProperties(QWidget* owner, const std::string& address, DialingLocations& edited);
bool runModemProperties(QWidget* owner, const ModemDevice& device, std::vector<uint8_t>& config);

}  // namespace tel
