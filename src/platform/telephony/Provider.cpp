/*
 * Answers the line functions for a program by joining the modem list, the number translation and
 * the modem calls behind integer handles. One application at a time may be open: lineInitialize()
 * loads the list, lineOpen() gives a line, lineMakeCall() creates a ModemCall on it, and
 * lineClose() cuts the two apart and lets the worker finish alone. m_mutex guards the handles,
 * maps and list; because workers take it in notify(), calls are destroyed and dialogs shown only
 * after it is released. Variable-size answers are built in an Image and then copied to the
 * caller's block.
 */
#include "platform/telephony/Provider.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codepage/AsciiCase.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Directories.h"
#include "platform/telephony/AddressTranslation.h"
#include "platform/telephony/Countries.h"
#include "platform/telephony/DialString.h"

namespace tel {

namespace {

constexpr uint32_t kVersion = kApiVersion20;
constexpr size_t kMaxConfigSize = 4096;

// The answer of a variable-size block, built whole and then handed over as
// far as the caller's block holds it.
class Image {
public:
    // The fixed part starts as zeros and is filled in by put() at the end, when the offsets that
    // add() returns are known.
    explicit Image(size_t fixedSize) : m_bytes(fixedSize, 0) {}

    uint32_t size() const { return static_cast<uint32_t>(m_bytes.size()); }
    uint32_t add(const void* data, size_t length) {
        const uint32_t offset = size();
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + length);
        return offset;
    }
    // With its terminating zero; the size counts it.
    uint32_t addText(std::string_view text, uint32_t& size) {
        // "COM1" gives size 5 for its four characters and the zero.
        size = static_cast<uint32_t>(text.size() + 1);
        const uint32_t offset = add(text.data(), text.size());
        m_bytes.push_back(0);
        return offset;
    }
    template <class T>
    void put(size_t offset, const T& value) {
        std::memcpy(m_bytes.data() + offset, &value, sizeof value);
    }

    // Copies the answer when it fits, else says how much is needed. The first
    // three words of the image are the block's sizes.
    int32_t deliver(void* block, size_t fixedSize) const {
        if (!block)
            return LINEERR_INVALPOINTER;
        uint32_t total = 0;
        // The caller has set the first word to the room it has. With a fixed part of 24 bytes and
        // 4 bytes of data, 28 are needed: a block of 20 is refused, one of 24 gets only the sizes,
        // one of 28 the whole answer.
        std::memcpy(&total, block, sizeof total);
        if (total < fixedSize)
            return LINEERR_STRUCTURETOOSMALL;
        const uint32_t needed = size();
        auto* out = static_cast<uint8_t*>(block);
        if (total >= needed) {
            std::memcpy(out, m_bytes.data(), needed);
        } else {
            std::memset(out, 0, fixedSize);
        }
        const uint32_t used = total >= needed ? needed : static_cast<uint32_t>(fixedSize);
        // The copy or the clearing has just overwritten the caller's total, so it is put back.
        std::memcpy(out, &total, 4);
        std::memcpy(out + 4, &needed, 4);
        std::memcpy(out + 8, &used, 4);
        // Success even when the answer did not fit; the caller sees it by the needed size being
        // above the total.
        return 0;
    }

private:
    std::vector<uint8_t> m_bytes;
};

// A VARSTRING answer holding the bytes.
int32_t deliverBytes(VARSTRING* block, const void* data, size_t size) {
    VARSTRING fixed{};
    Image image(sizeof fixed);
    fixed.dwStringFormat = STRINGFORMAT_BINARY;
    fixed.dwStringSize = static_cast<uint32_t>(size);
    fixed.dwStringOffset = image.add(data, size);
    image.put(0, fixed);
    return image.deliver(block, sizeof fixed);
}

bool isDataModemClass(const char* deviceClass) {
    return deviceClass && codepage::equalsNoCase(deviceClass, kDataModemClass);
}

uint32_t countryCodeOf(uint32_t countryId) {
    const Country* country = findCountry(countryId);
    return country ? country->code : 0;
}

}  // namespace

Provider::Provider(ProviderSetup setup) : m_setup(std::move(setup)) {}

Provider::~Provider() {
    std::map<HCall, Call> calls;
    {
        std::lock_guard lock(m_mutex);
        // Taken out under the lock but destroyed after it: a ModemCall waits for its worker, and
        // the worker may itself be waiting for m_mutex in notify(). Once swapped out, the calls
        // are no longer found there and their last events are dropped.
        calls.swap(m_calls);
        m_lines.clear();
    }
    calls.clear();  // each hangs up and waits for its worker
}

std::string Provider::ttyPathOf(const std::string& port) const {
    uint32_t number = 0;
    const char* digits = port.data() + std::min<size_t>(3, port.size());
    const char* end = port.data() + port.size();
    // "com03" is COM3 and goes on to the look-ups; "COM0", "COM1x" and a path such as
    // "/dev/ttyUSB0" are returned as they stand. A number too big for 32 bits leaves number at 0
    // and is no COM port either.
    const bool isComPort = port.size() > 3 && codepage::equalsNoCase(std::string_view(port).substr(0, 3), "COM") &&
                           std::from_chars(digits, end, number).ptr == end && number > 0;
    if (!isComPort)
        return port;
    const std::string name = "COM" + std::to_string(number);
    // The environment wins over the ini file, and without either COM3 becomes /dev/ttyS2.
    if (const char* path = std::getenv(("QUILLMAR_" + name).c_str()); path && *path)
        return path;
    const std::string mapped =
        ini::File(windowsDirectory() + "Quillmar.ini").readOr("SerialPorts", name, "", ini::kProfileLimit);
    return mapped.empty() ? "/dev/ttyS" + std::to_string(number - 1) : mapped;
}

std::string Provider::windowsDirectory() const {
    // A mutex of its own, since callers such as lineOpen() come here with m_mutex already held.
    std::lock_guard lock(m_directoryMutex);
    return m_windowsDirectory;
}

// m_app is 0 while no application is open, so handle 0 has to be ruled out first.
bool Provider::isApp(HLineApp app) const { return app != 0 && app == m_app; }

int32_t Provider::lineInitialize(HLineApp* app, void*, LineCallback callback, const char*, uint32_t* numDevs) {
    if (!app || !numDevs || !callback)
        return LINEERR_INVALPOINTER;
    std::lock_guard lock(m_mutex);
    if (m_app)
        return LINEERR_OPERATIONFAILED;  // one program, one line application
    {
        // This lock must end with its block, because windowsDirectory() below takes the same
        // mutex.
        std::lock_guard directory(m_directoryMutex);
        m_windowsDirectory = m_setup.windowsDirectory.empty() ? os::windowsDirectory() : m_setup.windowsDirectory;
    }
    m_modems = std::make_unique<ModemList>(windowsDirectory() + "QMModems.ini");
    // Counting up gives each initialization a handle unlike the earlier ones, by which
    // lineShutdown() knows one that was shut down before.
    m_app = ++m_lastApp;
    m_callback = callback;
    *app = m_app;
    *numDevs = m_modems->deviceCount();
    return 0;
}

int32_t Provider::lineShutdown(HLineApp app) {
    std::map<HCall, Call> calls;
    {
        std::lock_guard lock(m_mutex);
        // With m_lastApp at 3 and no application open, shutting down 2 again succeeds, while 0 and
        // 4 are invalid handles.
        if (app != 0 && app <= m_lastApp && app != m_app)
            return 0;  // shut down already
        if (!isApp(app))
            return LINEERR_INVALAPPHANDLE;
        m_app = 0;
        m_callback = nullptr;
        m_lines.clear();
        calls.swap(m_calls);
    }
    calls.clear();
    return 0;
}

int32_t Provider::lineNegotiateAPIVersion(HLineApp app, uint32_t device, uint32_t low, uint32_t high,
                                          uint32_t* version) {
    std::lock_guard lock(m_mutex);
    if (const int32_t refused = checkAppDevice(app, device))
        return refused;
    if (!version)
        return LINEERR_INVALPOINTER;
    // Only one version is spoken, so the caller's range has to contain it.
    if (low > kVersion || high < kVersion)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    *version = kVersion;
    return 0;
}

int32_t Provider::lineGetDevCaps(HLineApp app, uint32_t device, uint32_t, uint32_t, LINEDEVCAPS* caps) {
    std::lock_guard lock(m_mutex);
    if (const int32_t refused = checkAppDevice(app, device))
        return refused;
    // Not null: checkAppDevice() has just found it, and the lock keeps the list as it is.
    const ModemDevice* modem = m_modems->device(device);
    LINEDEVCAPS fixed{};
    Image image(sizeof fixed);
    fixed.dwStringFormat = STRINGFORMAT_ASCII;
    fixed.dwLineNameOffset = image.addText(modem->name, fixed.dwLineNameSize);
    fixed.dwPermanentLineID = modem->id;
    fixed.dwBearerModes = LINEBEARERMODE_VOICE;
    fixed.dwMediaModes = LINEMEDIAMODE_DATAMODEM;
    fixed.dwLineFeatures = LINEFEATURE_MAKECALL;
    fixed.dwMaxRate = modem->line.speed;
    image.put(0, fixed);
    return image.deliver(caps, sizeof fixed);
}

int32_t Provider::lineOpen(HLineApp app, uint32_t device, HLine* line, uint32_t, uint32_t, uintptr_t instance,
                           uint32_t, uint32_t mediaModes, const LINECALLPARAMS*) {
    std::lock_guard lock(m_mutex);
    if (const int32_t refused = checkAppDevice(app, device))
        return refused;
    const ModemDevice* modem = m_modems->device(device);
    if (!line)
        return LINEERR_INVALPOINTER;
    if (!(mediaModes & LINEMEDIAMODE_DATAMODEM))
        return LINEERR_INVALMEDIAMODE;
    // Looked at, not opened: listing the modems must not toggle DTR.
    const std::string path = ttyPathOf(modem->port);
    struct stat info {};
    if (::stat(path.c_str(), &info) < 0 || !S_ISCHR(info.st_mode) || ::access(path.c_str(), R_OK | W_OK) < 0)
        return LINEERR_RESOURCEUNAVAIL;
    *line = m_nextHandle++;
    m_lines[*line] = Line{device, instance, 0};
    return 0;
}

// Needs m_mutex held. It takes out the calls whose line is closed and whose worker is done, and
// returns them so that the caller can let them go after unlocking. A finished call on an open line
// stays, so its status can still be asked for.
std::vector<std::shared_ptr<ModemCall>> Provider::takeFinished() {
    std::vector<std::shared_ptr<ModemCall>> finished;
    for (auto it = m_calls.begin(); it != m_calls.end();) {
        if (it->second.line == 0 && it->second.modem->finished()) {
            finished.push_back(std::move(it->second.modem));
            it = m_calls.erase(it);
        } else {
            ++it;
        }
    }
    return finished;
}

int32_t Provider::lineClose(HLine line) {
    std::vector<std::shared_ptr<ModemCall>> finished;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_lines.find(line);
        if (found == m_lines.end())
            return LINEERR_INVALLINEHANDLE;
        if (const auto call = m_calls.find(found->second.call); call != m_calls.end()) {
            // From here on notify() drops the call's events and its handle is refused.
            call->second.line = 0;
            call->second.modem->hangUp();  // its worker finishes on its own
        }
        m_lines.erase(found);
        // The call just hung up may still be busy with its tty; a later lineClose() or
        // lineMakeCall() then collects it.
        finished = takeFinished();
    }
    return 0;
}

ModemCall::Setup Provider::callSetup(const ModemDevice& modem, const std::string& dial) const {
    ModemCall::Setup setup;
    setup.ttyPath = ttyPathOf(modem.port);
    const std::vector<uint8_t> stored = modem.deviceConfig();
    // A stored block of another layout is passed over for the settings from the keys.
    setup.line = decodeDeviceConfig(stored).value_or(modem.line);
    // This value stands for the modem's highest speed, which is the Speed key.
    if (setup.line.speed == devconfig::kHighestSpeed)
        setup.line.speed = modem.line.speed;
    setup.init = modem.init;
    // Pulse comes from either the location or the modem; a Dial text other than ATDP counts as
    // tone.
    const bool pulse = m_modems->currentLocation().pulse || codepage::equalsNoCase(modem.dial, "ATDP");
    setup.dialCommand = (pulse ? "ATDP" : "ATDT") + dial;
    setup.hangUpWithDtr = !codepage::equalsNoCase(modem.hangup, "+++ATH");
    setup.timing = m_setup.timing;
    return setup;
}

int32_t Provider::lineMakeCall(HLine line, HCall* call, const char* address, uint32_t, const LINECALLPARAMS*) {
    std::vector<std::shared_ptr<ModemCall>> finished;
    std::shared_ptr<ModemCall> modem;
    std::shared_ptr<ModemCall> previous;
    int32_t request = 0;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_lines.find(line);
        if (found == m_lines.end())
            return LINEERR_INVALLINEHANDLE;
        if (!call || !address)
            return LINEERR_INVALPOINTER;
        // The end of a call does not clear this, so a line that has dialled is in use until it is
        // closed.
        if (found->second.call)
            return LINEERR_INUSE;
        // "+49 (30) 123" becomes "4930123"; an address without a single dial character is invalid.
        const std::string dial = reduceToDialCharacters(address);
        if (dial.empty())
            return LINEERR_INVALADDRESS;
        const ModemDevice* device = m_modems->device(found->second.device);
        if (!device)
            return LINEERR_BADDEVICEID;
        // The last call of this modem may still be hanging up; one that
        // holds it on another line keeps it.
        for (const auto& [handle, other] : m_calls) {
            if (other.device != found->second.device)
                continue;
            if (other.line != 0 && !other.modem->finished())
                return LINEERR_RESOURCEUNAVAIL;
            // Handles grow and the map is ordered by them, so the last match is the newest call.
            // Waiting for that one is enough, as it waited for the one before it.
            previous = other.modem;
        }
        // Lines and calls draw from one counter, so their handles do not coincide.
        const HCall handle = m_nextHandle++;
        // The lambda keeps a bare this, so the provider must outlive the worker; the destructor
        // sees to that by waiting for the calls.
        modem = std::make_shared<ModemCall>(callSetup(*device, dial),
                                            [this, handle](uint32_t message, uintptr_t p1, uintptr_t p2) {
                                                notify(handle, message, p1, p2);
                                            });
        // The mask keeps the id from being negative, where a caller expects errors.
        request = static_cast<int32_t>(m_nextRequest++ & 0x7FFFFFFF);
        // Entered before the start, because notify() drops events of a call it cannot find.
        m_calls[handle] = Call{line, found->second.device, static_cast<uint32_t>(request), modem};
        found->second.call = handle;
        *call = handle;
        finished = takeFinished();
    }
    // Started last: no event of this request comes before the caller has its id.
    modem->start(std::move(previous));
    return request;
}

void Provider::notify(HCall call, uint32_t message, uintptr_t param1, uintptr_t param2) {
    LineCallback callback;
    uintptr_t instance = 0;
    uint32_t device = call;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_calls.find(call);
        if (found == m_calls.end() || found->second.line == 0 || !m_callback)
            return;
        const auto line = m_lines.find(found->second.line);
        instance = line != m_lines.end() ? line->second.instance : 0;
        callback = m_callback;
        if (message == LINE_REPLY) {
            // Moved first, as the next line overwrites param1: a reply hands over the request id,
            // then the result.
            param2 = param1;
            param1 = found->second.request;
            device = 0;
        }
    }
    // Posted after the lock is released and with copies of the values, so a callback that calls
    // back into the provider does not find m_mutex held by this thread.
    m_setup.post([=] { callback(device, message, instance, param1, param2, 0); });
}

int32_t Provider::lineGetID(HLine line, uint32_t, HCall call, uint32_t select, VARSTRING* id,
                            const char* deviceClass) {
    std::shared_ptr<ModemCall> modem;
    {
        std::lock_guard lock(m_mutex);
        if (!isDataModemClass(deviceClass))
            return LINEERR_INVALDEVICECLASS;
        if (select != LINECALLSELECT_CALL)
            return LINEERR_INVALPARAM;
        const auto found = m_calls.find(call);
        if (found == m_calls.end() || found->second.line == 0 || (line && found->second.line != line))
            return LINEERR_INVALCALLHANDLE;
        // The shared pointer keeps the call alive after unlocking, even if the line is closed
        // meanwhile.
        modem = found->second.modem;
    }
    // The size it needs comes back without a descriptor made for nothing.
    uint32_t total = 0;
    if (id)
        std::memcpy(&total, id, sizeof total);
    int32_t fd = -1;
    // The same limit by which deliver() decides to copy, so a descriptor is made only when it
    // reaches the caller, who then has to close it. A null id leaves total at 0 and is refused in
    // deliverBytes().
    if (total >= sizeof(VARSTRING) + sizeof fd && (fd = modem->duplicateDataFd()) < 0)
        return LINEERR_OPERATIONFAILED;
    return deliverBytes(id, &fd, sizeof fd);
}

int32_t Provider::lineGetCallStatus(HCall call, LINECALLSTATUS* status) {
    std::lock_guard lock(m_mutex);
    const auto found = m_calls.find(call);
    if (found == m_calls.end() || found->second.line == 0)
        return LINEERR_INVALCALLHANDLE;
    LINECALLSTATUS fixed{};
    fixed.dwCallState = found->second.modem->state();
    fixed.dwCallStateMode = found->second.modem->stateMode();
    Image image(sizeof fixed);
    image.put(0, fixed);
    return image.deliver(status, sizeof fixed);
}

int32_t Provider::lineGetCountry(uint32_t countryId, uint32_t, LINECOUNTRYLIST* list) {
    std::vector<Country> chosen;
    for (const Country& country : countries())
        if (countryId == 0 || country.id == countryId)
            chosen.push_back(country);
    if (chosen.empty())
        return LINEERR_INVALCOUNTRYCODE;
    LINECOUNTRYLIST fixed{};
    Image image(sizeof fixed);
    std::vector<LINECOUNTRYENTRY> entries(chosen.size());
    fixed.dwNumCountries = static_cast<uint32_t>(entries.size());
    fixed.dwCountryListSize = static_cast<uint32_t>(entries.size() * sizeof(LINECOUNTRYENTRY));
    // Added as zeros to reserve the room, so that the table lies right behind the fixed part and
    // the names behind the table. The filled entries overwrite it at the end, once their name
    // offsets are known.
    fixed.dwCountryListOffset = image.add(entries.data(), fixed.dwCountryListSize);
    for (size_t i = 0; i < chosen.size(); ++i) {
        LINECOUNTRYENTRY& entry = entries[i];
        entry.dwCountryID = chosen[i].id;
        entry.dwCountryCode = chosen[i].code;
        // Links each entry to the next one listed; the last, or a single one, gets 0.
        entry.dwNextCountryID = i + 1 < chosen.size() ? chosen[i + 1].id : 0;
        entry.dwCountryNameOffset = image.addText(chosen[i].name, entry.dwCountryNameSize);
    }
    image.put(0, fixed);
    for (size_t i = 0; i < entries.size(); ++i)
        image.put(fixed.dwCountryListOffset + i * sizeof(LINECOUNTRYENTRY), entries[i]);
    return image.deliver(list, sizeof fixed);
}

int32_t Provider::lineGetTranslateCaps(HLineApp app, uint32_t, LINETRANSLATECAPS* caps) {
    std::lock_guard lock(m_mutex);
    if (!isApp(app))
        return LINEERR_INVALAPPHANDLE;
    const std::vector<Location>& locations = m_modems->locations();
    LINETRANSLATECAPS fixed{};
    Image image(sizeof fixed);
    std::vector<LINELOCATIONENTRY> entries(locations.size());
    fixed.dwNumLocations = static_cast<uint32_t>(entries.size());
    fixed.dwLocationListSize = static_cast<uint32_t>(entries.size() * sizeof(LINELOCATIONENTRY));
    // Laid out like the country list: room first, names behind it, entries put in last.
    fixed.dwLocationListOffset = image.add(entries.data(), fixed.dwLocationListSize);
    fixed.dwCurrentLocationID = m_modems->currentLocation().id;
    for (size_t i = 0; i < locations.size(); ++i) {
        LINELOCATIONENTRY& entry = entries[i];
        entry.dwPermanentLocationID = locations[i].id;
        entry.dwLocationNameOffset = image.addText(locations[i].name, entry.dwLocationNameSize);
        entry.dwCountryCode = countryCodeOf(locations[i].countryId);
        entry.dwCityCodeOffset = image.addText(locations[i].areaCode, entry.dwCityCodeSize);
        entry.dwCountryID = locations[i].countryId;
    }
    image.put(0, fixed);
    for (size_t i = 0; i < entries.size(); ++i)
        image.put(fixed.dwLocationListOffset + i * sizeof(LINELOCATIONENTRY), entries[i]);
    return image.deliver(caps, sizeof fixed);
}

int32_t Provider::lineSetCurrentLocation(HLineApp app, uint32_t location) {
    std::lock_guard lock(m_mutex);
    if (!isApp(app))
        return LINEERR_INVALAPPHANDLE;
    // Asked here so that an unknown id and a file that cannot be written give different errors.
    if (!m_modems->location(location))
        return LINEERR_INVALLOCATION;
    return m_modems->setCurrentLocation(location) ? 0 : LINEERR_OPERATIONFAILED;
}

int32_t Provider::lineTranslateAddress(HLineApp app, uint32_t device, uint32_t, const char* address, uint32_t,
                                       uint32_t options, LINETRANSLATEOUTPUT* output) {
    std::lock_guard lock(m_mutex);
    if (const int32_t refused = checkAppDevice(app, device))
        return refused;
    if (!address)
        return LINEERR_INVALPOINTER;
    const Location& here = m_modems->currentLocation();
    const std::optional<TranslatedAddress> translated =
        translateAddress(address, here, (options & LINETRANSLATEOPTION_CANCELCALLWAITING) != 0);
    if (!translated)
        return LINEERR_INVALADDRESS;
    LINETRANSLATEOUTPUT fixed{};
    Image image(sizeof fixed);
    fixed.dwDialableStringOffset = image.addText(translated->dialable, fixed.dwDialableStringSize);
    fixed.dwDisplayableStringOffset = image.addText(translated->displayable, fixed.dwDisplayableStringSize);
    fixed.dwCurrentCountry = here.countryId;
    fixed.dwDestCountry = translated->destinationCountryId;
    image.put(0, fixed);
    return image.deliver(output, sizeof fixed);
}

int32_t Provider::lineTranslateDialog(HLineApp app, uint32_t device, uint32_t, QWidget* owner, const char* address) {
    DialingLocations edited;
    {
        std::lock_guard lock(m_mutex);
        if (const int32_t refused = checkAppDevice(app, device))
            return refused;
        if (!m_setup.translateDialog)
            return LINEERR_OPERATIONUNAVAIL;
        // The dialog works on a copy without the lock, since workers need m_mutex for their events
        // while it is open.
        edited.locations = m_modems->locations();
        edited.current = m_modems->currentLocation().id;
    }
    if (!m_setup.translateDialog(owner, address ? address : "", edited))
        return 0;
    std::lock_guard lock(m_mutex);
    // The application may have been shut down while the dialog was open.
    if (!isApp(app))
        return LINEERR_INVALAPPHANDLE;
    return m_modems->setLocations(std::move(edited.locations), edited.current) ? 0 : LINEERR_OPERATIONFAILED;
}

// Call with m_mutex held. A result of 0 also tells that m_modems exists, since m_app is set after
// it, and that device() will not return null.
int32_t Provider::checkAppDevice(HLineApp app, uint32_t device) const {
    if (!isApp(app))
        return LINEERR_INVALAPPHANDLE;
    return m_modems->device(device) ? 0 : LINEERR_BADDEVICEID;
}

int32_t Provider::checkConfigDevice(uint32_t device, const char* deviceClass) const {
    // These functions take no application handle. The list outlives lineShutdown(), so this
    // refuses only before the first lineInitialize().
    if (!m_modems)
        return LINEERR_UNINITIALIZED;
    if (!isDataModemClass(deviceClass))
        return LINEERR_INVALDEVICECLASS;
    return m_modems->device(device) ? 0 : LINEERR_BADDEVICEID;
}

int32_t Provider::lineGetDevConfig(uint32_t device, VARSTRING* config, const char* deviceClass) {
    std::lock_guard lock(m_mutex);
    if (const int32_t refused = checkConfigDevice(device, deviceClass))
        return refused;
    const std::vector<uint8_t> blob = m_modems->device(device)->deviceConfig();
    return deliverBytes(config, blob.data(), blob.size());
}

int32_t Provider::lineSetDevConfig(uint32_t device, const void* config, uint32_t size, const char* deviceClass) {
    std::lock_guard lock(m_mutex);
    if (const int32_t refused = checkConfigDevice(device, deviceClass))
        return refused;
    // Size 0 is refused because an empty blob means that none is stored.
    if (!config || size == 0 || size > kMaxConfigSize)
        return LINEERR_INVALPARAM;
    const auto* bytes = static_cast<const uint8_t*>(config);
    // The content is stored as it comes; callSetup() later falls back to the keys if it cannot
    // decode it.
    return m_modems->setDeviceConfig(device, std::vector<uint8_t>(bytes, bytes + size)) ? 0 : LINEERR_OPERATIONFAILED;
}

int32_t Provider::lineConfigDialogEdit(uint32_t device, QWidget* owner, const char* deviceClass, const void* configIn,
                                       uint32_t sizeIn, VARSTRING* configOut) {
    ModemDevice modem;
    {
        std::lock_guard lock(m_mutex);
        if (const int32_t refused = checkConfigDevice(device, deviceClass))
            return refused;
        if (!m_setup.configDialog)
            return LINEERR_OPERATIONUNAVAIL;
        modem = *m_modems->device(device);
    }
    if (!configIn || sizeIn == 0 || sizeIn > kMaxConfigSize)
        return LINEERR_INVALPARAM;
    const auto* bytes = static_cast<const uint8_t*>(configIn);
    std::vector<uint8_t> edited(bytes, bytes + sizeIn);
    // Cancel hands back what came in.
    m_setup.configDialog(owner, modem, edited);
    // Only handed back: nothing is stored until the program passes it to lineSetDevConfig().
    return deliverBytes(configOut, edited.data(), edited.size());
}

}  // namespace tel
