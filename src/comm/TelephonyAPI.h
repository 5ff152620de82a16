#pragma once
// The telephony services: which line devices can place data-modem calls, the
// countries and dialing locations the provider knows, the current location,
// a number translated into what is dialled, the dialing-properties dialog and
// each device's configuration (with its dialog and its maximum speed).
// Failures answer false, an empty list or an invalid object; nothing is
// shown here. GUI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtti/Class.h"
#include "platform/telephony/Telephony.h"

// A line device that can place data-modem calls, with its capabilities.
class CDeviceCapabilities : public rtti::Object {
    QM_DECLARE_CLASS(CDeviceCapabilities)

public:
    static constexpr uint32_t kNone = 0xFFFF;

    CDeviceCapabilities() = default;
    CDeviceCapabilities(uint32_t deviceId, uint32_t apiVersion, std::vector<uint8_t> caps);

    bool IsValid() const { return !m_caps.empty() && m_deviceId != kNone; }
    uint32_t GetDeviceID() const { return m_deviceId; }
    uint32_t GetAPIVersion() const { return m_apiVersion; }
    uint32_t GetBearerModes() const;
    uint32_t GetMediaModes() const;
    uint32_t GetLineFeatures() const;
    // Empty unless the device gives an ASCII name.
    std::string GetLineName() const;

private:
    uint32_t m_deviceId = kNone;
    uint32_t m_apiVersion = 0;
    std::vector<uint8_t> m_caps;  // LINEDEVCAPS
};

class CLocationInfo : public rtti::Object {
    QM_DECLARE_CLASS(CLocationInfo)

public:
    CLocationInfo() = default;
    CLocationInfo(uint32_t id, std::string name, std::string cityCode, uint32_t countryId)
        : m_id(id), m_name(std::move(name)), m_cityCode(std::move(cityCode)), m_countryId(countryId) {}

    uint32_t GetPermanentID() const { return m_id; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetCityCode() const { return m_cityCode; }
    uint32_t GetCountryID() const { return m_countryId; }

private:
    uint32_t m_id = 0;
    std::string m_name;
    std::string m_cityCode;
    uint32_t m_countryId = 0;
};

class CCountryCodeInfo : public rtti::Object {
    QM_DECLARE_CLASS(CCountryCodeInfo)

public:
    CCountryCodeInfo() = default;
    CCountryCodeInfo(uint32_t id, uint32_t code, std::string name)
        : m_id(id), m_code(code), m_name(std::move(name)) {}

    uint32_t GetCountryID() const { return m_id; }
    uint32_t GetCountryCode() const { return m_code; }
    const std::string& GetName() const { return m_name; }
    // "Germany (49)".
    std::string GetDisplayText() const;

private:
    uint32_t m_id = 0;
    uint32_t m_code = 0;
    std::string m_name;
};

// A number as entered and as the provider translated it for a device.
class CLineAddress : public rtti::Object {
    QM_DECLARE_CLASS(CLineAddress)

public:
    // Invalid, with an empty translation.
    CLineAddress();
    CLineAddress(uint32_t deviceId, std::string address, std::vector<uint8_t> output);

    bool IsValid() const;
    const std::string& GetAddress() const { return m_address; }
    std::string GetDialableString() const;
    std::string GetDisplayableString() const;

private:
    uint32_t m_deviceId = CDeviceCapabilities::kNone;
    std::string m_address;
    std::vector<uint8_t> m_output;  // LINETRANSLATEOUTPUT
};

// The parameters of a data-modem call: the 112-byte block, then the texts.
class CLineCallParams : public rtti::Object {
    QM_DECLARE_CLASS(CLineCallParams)

public:
    CLineCallParams() = default;
    // Voice bearer, data-modem media, idle flag, address mode "address id";
    // the displayable address at offset 112, with room for the second text.
    CLineCallParams(const std::string& displayableAddress, const std::string& secondText);
    // A copy of a block, as long as its size word says.
    static CLineCallParams CopyOf(const uint8_t* block, size_t available);

    bool IsValid() const { return m_block.size() >= sizeof(tel::LINECALLPARAMS); }
    void SetBearerMode(uint32_t mode) { Set(&tel::LINECALLPARAMS::dwBearerMode, mode); }
    void SetMediaMode(uint32_t mode) { Set(&tel::LINECALLPARAMS::dwMediaMode, mode); }
    void SetCallParamFlags(uint32_t flags) { Set(&tel::LINECALLPARAMS::dwCallParamFlags, flags); }
    void SetMinRate(uint32_t rate) { Set(&tel::LINECALLPARAMS::dwMinRate, rate); }
    void SetMaxRate(uint32_t rate) { Set(&tel::LINECALLPARAMS::dwMaxRate, rate); }
    uint32_t GetMaxRate() const;
    const std::vector<uint8_t>& GetBlock() const { return m_block; }

private:
    tel::LINECALLPARAMS Header() const;
    void Set(uint32_t tel::LINECALLPARAMS::*field, uint32_t value);

    std::vector<uint8_t> m_block;
};

class CTelephonyAPI : public rtti::Object {
    QM_DECLARE_CLASS(CTelephonyAPI)

public:
    static constexpr uint32_t kHighestApiVersion = tel::kApiVersion21;

    // Over the process's line application; destruction shuts it down.
    CTelephonyAPI(tel::LineApi& api, tel::HLineApp lineApp, uint32_t apiVersion, uint32_t numDevs);
    ~CTelephonyAPI() override;
    CTelephonyAPI(const CTelephonyAPI&) = delete;
    CTelephonyAPI& operator=(const CTelephonyAPI&) = delete;

    uint32_t GetAPIVersion() const { return m_apiVersion; }

    bool GetDeviceList(std::vector<CDeviceCapabilities>& list);
    // The first usable device, or an invalid one.
    CDeviceCapabilities GetDefaultDevice();
    bool GetCountryList(std::vector<CCountryCodeInfo>& list);
    bool GetLocationList(std::vector<CLocationInfo>& list);
    // The current location, or a default one.
    CLocationInfo GetCurrentLocation();
    bool SetCurrentLocation(const CLocationInfo& location);
    bool TranslateDialog(uint32_t deviceId, const std::string& address, QWidget* owner);
    CLineAddress TranslateAddress(uint32_t deviceId, const std::string& address);
    // Reads the device's configuration into the cache, unless it holds it.
    bool GetDevConfig(uint32_t deviceId);
    // The cached configuration (empty without one).
    const std::vector<uint8_t>& GetCachedDevConfig() const { return m_config; }
    // Patches the speed into a configuration of the modem layout and writes
    // the configuration back; false only when it cannot be read.
    bool SetMaximumSpeed(uint32_t deviceId, uint32_t bitsPerSecond);
    // The device's configuration dialog; an edited configuration is cached
    // and written back as it came.
    bool ConfigDialogEdit(uint32_t deviceId, QWidget* owner);

private:
    using Call = std::function<int32_t(void* block)>;
    // The block of a variable-size answer, grown until it holds all of it;
    // none when a call fails.
    static std::optional<std::vector<uint8_t>> ReadBlock(size_t startSize, const Call& call, size_t growFactor = 1);
    std::optional<std::vector<uint8_t>> ReadTranslateCaps();

    tel::LineApi& m_api;
    const tel::HLineApp m_lineApp;
    const uint32_t m_apiVersion;
    const uint32_t m_numDevs;
    uint32_t m_configDevice = CDeviceCapabilities::kNone;
    std::vector<uint8_t> m_config;
};
