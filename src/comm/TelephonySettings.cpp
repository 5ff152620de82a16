/*
 * Turns a stored modem connection into a dialled call and reads one back. The constructor takes
 * its country and area code from the current dialing location, and Load or the setters replace
 * them. Apply builds the canonical number, has the provider translate it, packs it with the rates
 * into call parameters and hands the result to the port manager. The services are reached through
 * GetTelephony, which answers null without a usable provider, so its callers test it first. The
 * phone device is shared by all instances.
 */
#include "comm/TelephonySettings.h"

#include "comm/SinglePortManager.h"
#include "comm/TelephonyAPI.h"
#include "config/StringUtil.h"

QM_IMPLEMENT_CLASS(CTelephonySettings, CSerialPortSettings, true, 0)

namespace {

constexpr int kDefaultSpeedIndex = 6;  // 9600
constexpr const char* kTapiDevice = "tapi";

// Filled by the first constructor that finds telephony and a usable device. An invalid default
// device carries 0xFFFF, the same value as kNoDevice, so the next constructor tries again.
uint32_t s_phoneDevice = CTelephonySettings::kNoDevice;

}  // namespace

CTelephonySettings::CTelephonySettings(CSinglePortManager* portManager) : CSerialPortSettings(portManager) {
    CTelephonyAPI* telephony = GetTelephony();
    if (!telephony)
        return;
    const CLocationInfo here = telephony->GetCurrentLocation();
    m_countryId = here.GetCountryID();
    m_areaCode = here.GetCityCode();
    if (s_phoneDevice == kNoDevice)
        s_phoneDevice = telephony->GetDefaultDevice().GetDeviceID();
}

uint32_t CTelephonySettings::GetPhoneDevice() { return s_phoneDevice; }

void CTelephonySettings::SetPhoneDevice(uint32_t device) { s_phoneDevice = device; }

CTelephonyAPI* CTelephonySettings::GetTelephony() const {
    CSinglePortManager* manager = GetPortManager();
    return manager && manager->IsTelephonyAvailable() ? manager->GetTelephonyAPI() : nullptr;
}

// Rounds up to the next listed speed: 10000 gives index 7 (14400), while 0 or a negative speed
// gives index 0 (110).
int CTelephonySettings::SpeedToIndex(int32_t speed) {
    for (int i = 0; i < kSpeedCount; ++i)
        if (kSpeeds[i] >= speed)
            return i;
    return kDefaultSpeedIndex;
}

// A negative index also gives the last speed, 115200.
int32_t CTelephonySettings::IndexToSpeed(int index) {
    return index >= 0 && index < kSpeedCount ? kSpeeds[index] : kSpeeds[kSpeedCount - 1];
}

std::string CTelephonySettings::CanonicalNumber(const std::vector<CCountryCodeInfo>& countries, uint32_t countryId,
                                                const std::string& areaCode, const std::string& number,
                                                bool usePrimaryCodes) {
    if (!usePrimaryCodes)
        return number;
    // With primary codes the plus sign and the parentheses are written even for an unknown country
    // or an empty area code: "+ (30) 123456".
    std::string canonical = "+";
    for (const CCountryCodeInfo& country : countries)
        if (country.GetCountryID() == countryId) {
            canonical += LongToString(static_cast<int32_t>(country.GetCountryCode()));
            break;
        }
    return canonical + " (" + areaCode + ") " + number;
}

std::string CTelephonySettings::GetCanonicalNumber() const {
    CTelephonyAPI* telephony = GetTelephony();
    if (!telephony)
        return std::string();
    std::vector<CCountryCodeInfo> countries;
    // The result is not tested: with an empty list the number is still built, without its country
    // code.
    telephony->GetCountryList(countries);
    return CanonicalNumber(countries, m_countryId, m_areaCode, m_phoneNumber, m_usePrimaryCodes);
}

std::string CTelephonySettings::GetDialableNumber() const {
    CTelephonyAPI* telephony = GetTelephony();
    if (!telephony)
        return std::string();
    const CDeviceCapabilities device = telephony->GetDefaultDevice();
    if (!device.IsValid())
        return std::string();
    const CLineAddress address = telephony->TranslateAddress(device.GetDeviceID(), GetCanonicalNumber());
    return address.IsValid() ? address.GetDialableString() : std::string();
}

bool CTelephonySettings::Save(CConfigSection& section) {
    // The write stands left of "&& saved" on each line, so a failed write does not keep the later
    // ones from being tried; the answer is true only if all succeeded.
    bool saved = CSerialPortSettings::Save(section);
    saved = section.WriteInt("CountryID", static_cast<int32_t>(m_countryId)) && saved;
    saved = section.WriteString("AreaCode", m_areaCode) && saved;
    saved = section.WriteString("PhoneNumber", m_phoneNumber) && saved;
    saved = section.WriteInt("UsePrimaryCodes", m_usePrimaryCodes ? 1 : 0) && saved;
    saved = section.WriteInt("MaximumSpeed", m_maximumSpeed) && saved;
    SetModified(false);
    return saved;
}

bool CTelephonySettings::Load(CConfigSection& section) {
    CSerialPortSettings::Load(section);
    // The current value is passed as the default of each read, for a key that the section does not
    // have.
    SetCountryID(static_cast<uint32_t>(section.ReadInt("CountryID", static_cast<int32_t>(m_countryId))));
    SetAreaCode(section.ReadString("AreaCode", m_areaCode));
    SetPhoneNumber(section.ReadString("PhoneNumber", m_phoneNumber));
    SetUsePrimaryCodes(section.ReadInt("UsePrimaryCodes", m_usePrimaryCodes ? 1 : 0) != 0);
    SetMaximumSpeed(section.ReadInt("MaximumSpeed", m_maximumSpeed));
    SetModified(false);
    return true;
}

bool CTelephonySettings::Apply() {
    CTelephonyAPI* telephony = GetTelephony();
    if (!CSerialPortSettings::Apply() || s_phoneDevice == kNoDevice || !telephony)
        return false;
    KZPortCfg configuration;
    configuration.setName(kTapiDevice);
    configuration.setMode(2);
    configuration.dialAddress = GetDialableNumber();
    configuration.lineDeviceId = s_phoneDevice;
    // The provider's version is the fallback; the phone device's own version replaces it when the
    // device is in the list.
    configuration.apiVersion = telephony->GetAPIVersion();
    std::vector<CDeviceCapabilities> devices;
    telephony->GetDeviceList(devices);
    for (const CDeviceCapabilities& device : devices)
        if (device.GetDeviceID() == s_phoneDevice)
            configuration.apiVersion = device.GetAPIVersion();
    CLineCallParams params(configuration.dialAddress, GetCanonicalNumber());
    params.SetMinRate(kMinimumRate);
    params.SetMaxRate(static_cast<uint32_t>(m_maximumSpeed));
    configuration.setCallParams(params.GetBlock());
    // The result is ignored, so a device whose configuration cannot be read is still dialled.
    telephony->SetMaximumSpeed(s_phoneDevice, static_cast<uint32_t>(m_maximumSpeed));
    GetPortManager()->Configure(configuration);
    SetModified(false);
    return true;
}

bool CTelephonySettings::Retrieve() {
    if (!CSerialPortSettings::Retrieve() || !GetTelephony())
        return false;
    const std::optional<KZPortCfg> configuration = ActiveConfiguration({KZDeviceType::Telephony});
    if (!configuration)
        return false;
    const KZCallParams& block = configuration->getCallParams();
    // Only the speed can be taken back from a running connection; the number, country and area
    // code stay as they are.
    SetMaximumSpeed(static_cast<int32_t>(CLineCallParams::CopyOf(block.data(), block.size()).GetMaxRate()));
    SetModified(false);
    return true;
}

bool CTelephonySettings::CopyFrom(const CSettings* other) {
    if (!CSerialPortSettings::CopyFrom(other))
        return false;
    if (other == this)
        return true;
    // The cast checks nothing itself, so other must be a CTelephonySettings by the time the base
    // class has accepted it.
    const auto* source = static_cast<const CTelephonySettings*>(other);
    SetCountryID(source->m_countryId);
    SetAreaCode(source->m_areaCode);
    SetPhoneNumber(source->m_phoneNumber);
    SetUsePrimaryCodes(source->m_usePrimaryCodes);
    SetMaximumSpeed(source->m_maximumSpeed);
    return true;
}
