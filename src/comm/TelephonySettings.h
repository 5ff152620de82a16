#pragma once
// A modem connection to the station (section "Telephony", phone book
// "QMTelephony.ini"): the country, area code and number to call, whether
// country and area code are dialled, and the modem's maximum speed. Applying
// them dials: the number translated for the phone device, the call's
// parameters, the device's maximum speed, a "tapi" configuration for the port.
//
// The phone device is one for the program ("Connection"/"PhoneDevice"): a
// line device id, kNoDevice for none. Without telephony (no port manager, no
// provider, or it could not start) numbers are empty and Apply fails.

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "comm/SerialPortSettings.h"

class CCountryCodeInfo;
class CTelephonyAPI;

class CTelephonySettings : public CSerialPortSettings {
    QM_DECLARE_CLASS(CTelephonySettings)

public:
    static constexpr uint32_t kNoDevice = 0xFFFF;
    static constexpr int32_t kSpeeds[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};
    static constexpr int kSpeedCount = static_cast<int>(std::size(kSpeeds));
    static constexpr int32_t kMinimumRate = 300;

    // The country and area code default to the current dialing location's.
    explicit CTelephonySettings(CSinglePortManager* portManager = nullptr);

    // When still none and telephony is available, the first usable device.
    static uint32_t GetPhoneDevice();
    static void SetPhoneDevice(uint32_t device);

    uint32_t GetCountryID() const { return m_countryId; }
    const std::string& GetAreaCode() const { return m_areaCode; }
    const std::string& GetPhoneNumber() const { return m_phoneNumber; }
    bool GetUsePrimaryCodes() const { return m_usePrimaryCodes; }
    int32_t GetMaximumSpeed() const { return m_maximumSpeed; }
    bool SetCountryID(uint32_t id) { return Store(m_countryId, id); }
    bool SetAreaCode(const std::string& code) { return Store(m_areaCode, code); }
    bool SetPhoneNumber(const std::string& number) { return Store(m_phoneNumber, number); }
    bool SetUsePrimaryCodes(bool use) { return Store(m_usePrimaryCodes, use); }
    bool SetMaximumSpeed(int32_t speed) { return Store(m_maximumSpeed, speed); }

    // The page's speed list: the first entry at least the speed (above
    // 115200: 9600); an index back to its speed (above 11: 115200).
    static int SpeedToIndex(int32_t speed);
    static int32_t IndexToSpeed(int index);

    // "+49 (30) 123456" with country and area code, else the number alone;
    // a country not in the list leaves its code out.
    static std::string CanonicalNumber(const std::vector<CCountryCodeInfo>& countries, uint32_t countryId,
                                       const std::string& areaCode, const std::string& number, bool usePrimaryCodes);
    // Empty without telephony.
    std::string GetCanonicalNumber() const;
    // The canonical number as the first usable device dials it; empty without
    // telephony, a device, or when it cannot be translated.
    std::string GetDialableNumber() const;

    // The services, when telephony is available.
    CTelephonyAPI* GetTelephony() const;

    bool Save(CConfigSection& section) override;
    bool Load(CConfigSection& section) override;
    bool Apply() override;
    // The maximum speed from the call parameters of a telephony connection.
    bool Retrieve() override;
    bool CopyFrom(const CSettings* other) override;
    std::string GetConnectionText() const override { return m_phoneNumber; }

private:
    uint32_t m_countryId = 0;
    std::string m_areaCode;
    std::string m_phoneNumber;
    bool m_usePrimaryCodes = true;
    int32_t m_maximumSpeed = 9600;
};
