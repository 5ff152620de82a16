#pragma once
// The page of a modem connection (dialog 6005 "Telephony"): the phone book,
// the number with its area and country code, the modem's maximum speed, and
// where the user dials from with which phone device. The number shows as it
// is entered and as it will be dialled; choosing a location makes it the
// current one at once.

#include <string>
#include <vector>

#include "comm/TelephonyAPI.h"
#include "comm/TelephonySettings.h"
#include "config/pages/SettingsPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class CTelephonyPage : public CSettingsPageOf<CTelephonySettings> {
    Q_OBJECT
public:
    static constexpr int kTemplate = 6005;
    static constexpr int kNumberLimit = 30;
    static constexpr int kAreaCodeLimit = 10;

    explicit CTelephonyPage(CConfigSection* section);

    void UpdateControls() override;
    bool OnInitDialog() override;

    // The controls, by the dialog's ids.
    QLineEdit* PhoneNumberEdit() const { return m_phoneNumberEdit; }  // 6201
    QLineEdit* AreaCodeEdit() const { return m_areaCodeEdit; }     // 6202
    QComboBox* CountryCombo() const { return m_countryCombo; }     // 6203
    QCheckBox* PrimaryCodesCheck() const { return m_primaryCodes; }  // 6204
    QPushButton* DialingButton() const { return m_dialingButton; }  // 6205
    QComboBox* LocationCombo() const { return m_locationCombo; }   // 6206
    QComboBox* DeviceCombo() const { return m_deviceCombo; }       // 6207
    QPushButton* DeviceButton() const { return m_deviceButton; }   // 6208
    QLabel* TranslatedLabel() const { return m_translated; }       // 6209
    QLabel* CanonicalLabel() const { return m_canonical; }         // 6210
    QComboBox* SpeedCombo() const { return m_speedCombo; }         // 6212

    void OnCountryChosen(int index);
    void OnLocationChosen(int index);
    void OnDeviceChosen(int index);
    void OnPrimaryCodesClicked();
    void OnDialingProperties();
    void OnDeviceProperties();

protected:
    bool ToPage(const CTelephonySettings& settings) override;
    // The phone device chosen on the page becomes the program's.
    bool FromPage(CTelephonySettings& settings) override;
    void DoDataExchange(ui::DataExchange& dx) override;

private:
    CTelephonyAPI* Telephony() const;
    void FillCountryCombo();
    void FillLocationCombo();
    void FillDeviceCombo();
    void EnablePrimaryCodeControls(bool enable);
    void UpdateNumberDisplay();

    CTelephonySettings* m_settings;  // not owned; the section's
    std::vector<CCountryCodeInfo> m_countries;
    std::vector<CLocationInfo> m_locations;
    std::vector<CDeviceCapabilities> m_devices;
    CDeviceCapabilities m_currentDevice;

    uint32_t m_countryId = 0;
    std::string m_areaCode;
    std::string m_phoneNumber;
    bool m_usePrimaryCodes = false;
    int m_speedIndex = -1;

    QLineEdit* m_phoneNumberEdit;
    QLineEdit* m_areaCodeEdit;
    QComboBox* m_countryCombo;
    QComboBox* m_speedCombo;
    QCheckBox* m_primaryCodes;
    QComboBox* m_locationCombo;
    QPushButton* m_dialingButton;
    QComboBox* m_deviceCombo;
    QPushButton* m_deviceButton;
    QLabel* m_canonical;
    QLabel* m_translated;
};
