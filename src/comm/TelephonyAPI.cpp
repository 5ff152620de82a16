/*
 * Wraps the telephony line API and its variable-length answer blocks. ReadBlock repeats a query
 * with a larger buffer until the answer fits; the helpers below then copy headers, texts and list
 * entries out of the block within its bounds. Device capabilities and translated addresses keep
 * their whole block and decode it on request. CTelephonyAPI works with the line application handle
 * it was given and shuts it down at the end. It also caches the configuration of one device, which
 * SetMaximumSpeed and ConfigDialogEdit both change.
 */
#include "comm/TelephonyAPI.h"

#include <algorithm>
#include <cstring>

#include "config/StringUtil.h"
#include "platform/os/LittleEndian.h"

QM_IMPLEMENT_CLASS(CDeviceCapabilities, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CLocationInfo, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CCountryCodeInfo, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CLineAddress, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CLineCallParams, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CTelephonyAPI, rtti::Object, false, 0)

namespace {

// Start sizes for ReadBlock, not limits: a larger answer makes it allocate again. Each must be at
// least 8, because the first two 32-bit fields are accessed directly.
constexpr size_t kCountryListStart = 24;
constexpr size_t kTranslateCapsStart = 44;
constexpr size_t kDevCapsStart = 1264;
constexpr size_t kDevConfigStart = 24;
constexpr size_t kTranslateOutputStart = 1064;
constexpr size_t kConfigDialogBase = 5000;

// The fixed part of a block, read from its first bytes.
template <class T>
T headerOf(const std::vector<uint8_t>& block) {
    // Copying avoids reading the struct through a byte pointer that may not be aligned for it.
    // Fields beyond the end of a short block stay zero, so their counts and sizes read as empty.
    T header{};
    std::memcpy(&header, block.data(), std::min(sizeof header, block.size()));
    return header;
}

// A text of a block: offset and size (with its terminating zero, which a
// provider may leave out), kept inside the block.
std::string textOf(const std::vector<uint8_t>& block, uint32_t offset, uint32_t size) {
    if (size == 0 || offset >= block.size())
        return std::string();
    // The offset is known to be inside the block here, so the subtraction cannot wrap. In a block
    // of 100 bytes, offset 90 with size 20 is cut to 10.
    size = static_cast<uint32_t>(std::min<size_t>(size, block.size() - offset));
    std::string text(reinterpret_cast<const char*>(block.data() + offset), size);
    // Ends the text at its first zero, which also drops the terminator that the size includes.
    // Without a zero the whole range counts.
    const size_t zero = text.find('\0');
    return zero == std::string::npos ? text : text.substr(0, zero);
}

// The entries of a list inside a block.
template <class Entry>
std::vector<Entry> entriesOf(const std::vector<uint8_t>& block, uint32_t count, uint32_t offset) {
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        // Computed as size_t so that, where that is 64 bits wide, a large count or offset does not
        // wrap in 32-bit arithmetic and pass the test below.
        const size_t at = offset + size_t{i} * sizeof(Entry);
        // A count larger than the block can hold ends the list early; the entries already read are
        // kept.
        if (at + sizeof(Entry) > block.size())
            break;
        Entry entry{};
        std::memcpy(&entry, block.data() + at, sizeof entry);
        entries.push_back(entry);
    }
    return entries;
}

// The data of a VARSTRING answer.
std::vector<uint8_t> dataOf(const std::vector<uint8_t>& block) {
    const auto header = headerOf<tel::VARSTRING>(block);
    if (header.dwStringOffset >= block.size())
        return {};
    // A size that runs past the end is cut to the bytes present, and an offset outside the block
    // has already given an empty result.
    const size_t size = std::min<size_t>(header.dwStringSize, block.size() - header.dwStringOffset);
    return std::vector<uint8_t>(block.begin() + header.dwStringOffset, block.begin() + header.dwStringOffset + size);
}

// The text offsets in an entry count from the start of the whole block, not from the entry, so
// textOf is given the block.
std::vector<CLocationInfo> locationsOf(const std::vector<uint8_t>& block) {
    const auto header = headerOf<tel::LINETRANSLATECAPS>(block);
    std::vector<CLocationInfo> locations;
    for (const tel::LINELOCATIONENTRY& entry :
         entriesOf<tel::LINELOCATIONENTRY>(block, header.dwNumLocations, header.dwLocationListOffset))
        locations.emplace_back(entry.dwPermanentLocationID,
                               textOf(block, entry.dwLocationNameOffset, entry.dwLocationNameSize),
                               textOf(block, entry.dwCityCodeOffset, entry.dwCityCodeSize), entry.dwCountryID);
    return locations;
}

}  // namespace

// ---- CDeviceCapabilities -----------------------------------------------------

CDeviceCapabilities::CDeviceCapabilities(uint32_t deviceId, uint32_t apiVersion, std::vector<uint8_t> caps)
    : m_deviceId(deviceId), m_apiVersion(apiVersion), m_caps(std::move(caps)) {}

uint32_t CDeviceCapabilities::GetBearerModes() const {
    // An object without a block reports no modes, so it fails a test for a required bit without
    // any special handling.
    return m_caps.empty() ? 0 : headerOf<tel::LINEDEVCAPS>(m_caps).dwBearerModes;
}

uint32_t CDeviceCapabilities::GetMediaModes() const {
    return m_caps.empty() ? 0 : headerOf<tel::LINEDEVCAPS>(m_caps).dwMediaModes;
}

uint32_t CDeviceCapabilities::GetLineFeatures() const {
    return m_caps.empty() ? 0 : headerOf<tel::LINEDEVCAPS>(m_caps).dwLineFeatures;
}

std::string CDeviceCapabilities::GetLineName() const {
    if (m_caps.empty())
        return std::string();
    const auto caps = headerOf<tel::LINEDEVCAPS>(m_caps);
    // Names in another string format come back empty rather than as misread bytes.
    if (caps.dwStringFormat != tel::STRINGFORMAT_ASCII)
        return std::string();
    return textOf(m_caps, caps.dwLineNameOffset, caps.dwLineNameSize);
}

// ---- CCountryCodeInfo --------------------------------------------------------

std::string CCountryCodeInfo::GetDisplayText() const { return m_name + " (" + LongToString(m_code) + ")"; }

// ---- CLineAddress ------------------------------------------------------------

CLineAddress::CLineAddress() : m_output(sizeof(tel::LINETRANSLATEOUTPUT), 0) {
    // Stores the block's total size in its first field. All other fields stay zero, so both
    // address strings read as empty.
    os::writeLE32(m_output.data(), sizeof(tel::LINETRANSLATEOUTPUT));
}

CLineAddress::CLineAddress(uint32_t deviceId, std::string address, std::vector<uint8_t> output)
    : m_deviceId(deviceId), m_address(std::move(address)), m_output(std::move(output)) {}

bool CLineAddress::IsValid() const {
    return !m_output.empty() && !m_address.empty() && m_deviceId != CDeviceCapabilities::kNone;
}

std::string CLineAddress::GetDialableString() const {
    const auto output = headerOf<tel::LINETRANSLATEOUTPUT>(m_output);
    return textOf(m_output, output.dwDialableStringOffset, output.dwDialableStringSize);
}

std::string CLineAddress::GetDisplayableString() const {
    const auto output = headerOf<tel::LINETRANSLATEOUTPUT>(m_output);
    return textOf(m_output, output.dwDisplayableStringOffset, output.dwDisplayableStringSize);
}

// ---- CLineCallParams ---------------------------------------------------------

CLineCallParams::CLineCallParams(const std::string& displayableAddress, const std::string& secondText)
    : m_block(sizeof(tel::LINECALLPARAMS) + displayableAddress.size() + secondText.size() + 2, 0) {
    tel::LINECALLPARAMS header{};
    header.dwTotalSize = static_cast<uint32_t>(m_block.size());
    header.dwBearerMode = tel::LINEBEARERMODE_VOICE;
    header.dwMediaMode = tel::LINEMEDIAMODE_DATAMODEM;
    header.dwCallParamFlags = tel::LINECALLPARAMFLAGS_IDLE;
    header.dwAddressMode = tel::LINEADDRESSMODE_ADDRESSID;
    // The size includes the terminating zero, which the zero-filled block already has after the
    // copied characters: a ten-character address gives 11. The text starts directly behind the
    // fixed part.
    header.dwDisplayableAddressSize = static_cast<uint32_t>(displayableAddress.size() + 1);
    header.dwDisplayableAddressOffset = sizeof header;
    std::memcpy(m_block.data(), &header, sizeof header);
    std::memcpy(m_block.data() + sizeof header, displayableAddress.data(), displayableAddress.size());
}

// Copies a block whose first field states its own length. A null pointer, or fewer bytes than the
// fixed part, returns the default object.
CLineCallParams CLineCallParams::CopyOf(const uint8_t* block, size_t available) {
    CLineCallParams copy;
    if (!block || available < sizeof(tel::LINECALLPARAMS))
        return copy;
    // Takes the smaller of the stated and the available length: 500 stated with 300 available
    // copies 300. The check above makes sure that the length field itself can be read.
    const size_t size = std::min<size_t>(os::readLE32(block), available);
    if (size >= sizeof(tel::LINECALLPARAMS))
        copy.m_block.assign(block, block + size);
    return copy;
}

tel::LINECALLPARAMS CLineCallParams::Header() const { return headerOf<tel::LINECALLPARAMS>(m_block); }

void CLineCallParams::Set(uint32_t tel::LINECALLPARAMS::*field, uint32_t value) {
    if (!IsValid())
        return;
    // Reads the fixed part, changes one field and writes it back, so the other fields and the text
    // behind them are kept. The member pointer lets one function serve every 32-bit field.
    tel::LINECALLPARAMS header = Header();
    header.*field = value;
    std::memcpy(m_block.data(), &header, sizeof header);
}

uint32_t CLineCallParams::GetMaxRate() const { return IsValid() ? Header().dwMaxRate : 0; }

// ---- CTelephonyAPI -----------------------------------------------------------

CTelephonyAPI::CTelephonyAPI(tel::LineApi& api, tel::HLineApp lineApp, uint32_t apiVersion, uint32_t numDevs)
    : m_api(api), m_lineApp(lineApp), m_apiVersion(apiVersion), m_numDevs(numDevs) {}

CTelephonyAPI::~CTelephonyAPI() {
    // The handle is ended here although it was opened elsewhere, so nothing may use it after this
    // object is gone. Zero means there is no line application to end.
    if (m_lineApp)
        m_api.lineShutdown(m_lineApp);
}

// The caller states the buffer size in the first field, and the API reports the size it needs in
// the second. If 24 bytes are offered and 900 are needed, the next round offers 900 with growth
// factor 1, or 1800 with 2. A nonzero result from the call ends the loop without a block.
std::optional<std::vector<uint8_t>> CTelephonyAPI::ReadBlock(size_t startSize, const Call& call, size_t growFactor) {
    std::vector<uint8_t> block(startSize, 0);
    for (;;) {
        // Has to be written in every round, because growing the block fills it with zeros.
        os::writeLE32(block.data(), static_cast<uint32_t>(block.size()));
        if (call(block.data()) != 0)
            return std::nullopt;
        const uint32_t needed = os::readLE32(block.data() + 4);
        // Compared after each call, as the answer may have grown between two rounds; only a block
        // that holds all of it is returned.
        if (needed <= block.size())
            return block;
        block.assign(std::max(block.size(), size_t{needed} * growFactor), 0);
    }
}

// Collects the devices that can place a data modem call over a voice line. A device that fails a
// step is skipped without ending the search, and the rest keep their numbers: if only 0 and 2
// pass, the list holds ids 0 and 2.
bool CTelephonyAPI::GetDeviceList(std::vector<CDeviceCapabilities>& list) {
    list.clear();
    for (uint32_t device = 0; device < m_numDevs; ++device) {
        uint32_t version = 0;
        if (m_api.lineNegotiateAPIVersion(m_lineApp, device, m_apiVersion, kHighestApiVersion, &version) != 0 ||
            version == 0)
            continue;
        std::optional<std::vector<uint8_t>> caps = ReadBlock(kDevCapsStart, [&](void* block) {
            return m_api.lineGetDevCaps(m_lineApp, device, version, 0, static_cast<tel::LINEDEVCAPS*>(block));
        });
        if (!caps)
            continue;
        CDeviceCapabilities capabilities(device, version, std::move(*caps));
        // All three abilities are required. The test comes before the trial open, so unsuitable
        // devices are never opened.
        if (!(capabilities.GetBearerModes() & tel::LINEBEARERMODE_VOICE) ||
            !(capabilities.GetMediaModes() & tel::LINEMEDIAMODE_DATAMODEM) ||
            !(capabilities.GetLineFeatures() & tel::LINEFEATURE_MAKECALL))
            continue;
        // Only a device that can be opened now is offered.
        tel::HLine line = 0;
        if (m_api.lineOpen(m_lineApp, device, &line, version, 0, 0, tel::LINECALLPRIVILEGE_NONE,
                           tel::LINEMEDIAMODE_DATAMODEM, nullptr) != 0)
            continue;
        // The open was only a trial; the line is released at once so that it is free for the real
        // call.
        m_api.lineClose(line);
        list.push_back(std::move(capabilities));
    }
    return !list.empty();
}

CDeviceCapabilities CTelephonyAPI::GetDefaultDevice() {
    std::vector<CDeviceCapabilities> devices;
    // The first suitable device in numerical order; a default object when there is none.
    return GetDeviceList(devices) ? devices.front() : CDeviceCapabilities();
}

bool CTelephonyAPI::GetCountryList(std::vector<CCountryCodeInfo>& list) {
    list.clear();
    const std::optional<std::vector<uint8_t>> block = ReadBlock(kCountryListStart, [&](void* b) {
        // Country 0 asks for all countries in one answer.
        return m_api.lineGetCountry(0, m_apiVersion, static_cast<tel::LINECOUNTRYLIST*>(b));
    });
    if (!block)
        return false;
    const auto header = headerOf<tel::LINECOUNTRYLIST>(*block);
    for (const tel::LINECOUNTRYENTRY& entry :
         entriesOf<tel::LINECOUNTRYENTRY>(*block, header.dwNumCountries, header.dwCountryListOffset))
        list.emplace_back(entry.dwCountryID, entry.dwCountryCode,
                          textOf(*block, entry.dwCountryNameOffset, entry.dwCountryNameSize));
    // False stands for a failed query as well as for an answer without entries.
    return !list.empty();
}

std::optional<std::vector<uint8_t>> CTelephonyAPI::ReadTranslateCaps() {
    return ReadBlock(kTranslateCapsStart, [&](void* b) {
        return m_api.lineGetTranslateCaps(m_lineApp, m_apiVersion, static_cast<tel::LINETRANSLATECAPS*>(b));
    });
}

bool CTelephonyAPI::GetLocationList(std::vector<CLocationInfo>& list) {
    list.clear();
    if (const std::optional<std::vector<uint8_t>> block = ReadTranslateCaps())
        list = locationsOf(*block);
    return !list.empty();
}

CLocationInfo CTelephonyAPI::GetCurrentLocation() {
    const std::optional<std::vector<uint8_t>> block = ReadTranslateCaps();
    if (!block)
        return CLocationInfo();
    // The current ID and the list come from the same block, so they belong to the same moment. If
    // no entry has this ID, the result is a default location.
    const uint32_t current = headerOf<tel::LINETRANSLATECAPS>(*block).dwCurrentLocationID;
    for (const CLocationInfo& location : locationsOf(*block))
        if (location.GetPermanentID() == current)
            return location;
    return CLocationInfo();
}

bool CTelephonyAPI::SetCurrentLocation(const CLocationInfo& location) {
    return m_api.lineSetCurrentLocation(m_lineApp, location.GetPermanentID()) == 0;
}

bool CTelephonyAPI::TranslateDialog(uint32_t deviceId, const std::string& address, QWidget* owner) {
    return m_api.lineTranslateDialog(m_lineApp, deviceId, m_apiVersion, owner, address.c_str()) == 0;
}

// The result keeps the device and the address as entered beside the translation. The option asks
// for call waiting to be cancelled where the location has a code for it. On failure the default
// CLineAddress is returned.
CLineAddress CTelephonyAPI::TranslateAddress(uint32_t deviceId, const std::string& address) {
    std::optional<std::vector<uint8_t>> output = ReadBlock(kTranslateOutputStart, [&](void* b) {
        return m_api.lineTranslateAddress(m_lineApp, deviceId, m_apiVersion, address.c_str(), 0,
                                          tel::LINETRANSLATEOPTION_CANCELCALLWAITING,
                                          static_cast<tel::LINETRANSLATEOUTPUT*>(b));
    });
    return output ? CLineAddress(deviceId, address, std::move(*output)) : CLineAddress();
}

// Reads a device's configuration once and then answers from the cache, so changes made to m_config
// survive repeated calls. Asking for device 1 twice reads once; asking for 2 and then for 1 again
// reads each anew.
bool CTelephonyAPI::GetDevConfig(uint32_t deviceId) {
    if (deviceId != m_configDevice) {
        m_configDevice = CDeviceCapabilities::kNone;
        m_config.clear();
    }
    // Any other device's entry was cleared above, so a cached device here is the one asked for.
    if (m_configDevice != CDeviceCapabilities::kNone)
        return true;
    const std::optional<std::vector<uint8_t>> block = ReadBlock(kDevConfigStart, [&](void* b) {
        return m_api.lineGetDevConfig(deviceId, static_cast<tel::VARSTRING*>(b), tel::kDataModemClass);
    });
    if (!block)
        return false;
    m_config = dataOf(*block);
    // Set only after a successful read. After a failure it remains kNone, and the next call asks
    // the provider again.
    m_configDevice = deviceId;
    return true;
}

bool CTelephonyAPI::SetMaximumSpeed(uint32_t deviceId, uint32_t bitsPerSecond) {
    if (!GetDevConfig(deviceId))
        return false;
    using namespace tel::devconfig;
    // The size is tested first and && stops there, so a short configuration is not read any
    // further. The version is two bytes, low byte first: 0x02, 0x01 gives 0x0102.
    const bool modemLayout = m_config.size() >= kBaudRateOffset + 4 &&
                             os::readLE32(&m_config[kLayoutOffset]) == kModemLayout &&
                             (m_config[kLineVersionOffset] | m_config[kLineVersionOffset + 1] << 8) == kLineVersion;
    // The speed is patched only in the layout recognised above; any other configuration goes back
    // with its bytes unchanged. The result true says that a configuration was available, not that
    // the speed was applied.
    if (modemLayout)
        os::writeLE32(&m_config[kBaudRateOffset], bitsPerSecond);
    m_api.lineSetDevConfig(deviceId, m_config.data(), static_cast<uint32_t>(m_config.size()), tel::kDataModemClass);
    return true;
}

bool CTelephonyAPI::ConfigDialogEdit(uint32_t deviceId, QWidget* owner) {
    if (!GetDevConfig(deviceId))
        return false;
    // The dialog works from a copy, so m_config keeps its old contents unless an answer comes
    // back.
    const std::vector<uint8_t> current = m_config;
    // Starts large, with 100 bytes of configuration giving a buffer of 5500, because a further
    // round calls the dialog function again, and with the unedited bytes. The factor 2 leaves room
    // should that second round need more than the first reported.
    const std::optional<std::vector<uint8_t>> block = ReadBlock(
        kConfigDialogBase + 5 * current.size(),
        [&](void* b) {
            return m_api.lineConfigDialogEdit(deviceId, owner, tel::kDataModemClass, current.data(),
                                              static_cast<uint32_t>(current.size()), static_cast<tel::VARSTRING*>(b));
        },
        2);
    if (!block)
        return false;
    // Replaces the cached bytes while the cached device stays the same, so a later SetMaximumSpeed
    // patches the edited configuration.
    m_config = dataOf(*block);
    // Written back as edited; the next Apply sets the maximum speed again.
    return m_api.lineSetDevConfig(deviceId, m_config.data(), static_cast<uint32_t>(m_config.size()),
                                  tel::kDataModemClass) == 0;
}
