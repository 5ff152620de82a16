/*
 * Loads modems and dialing locations from the ini file into two vectors and writes changes back.
 * load() runs once, in the constructor, and leaves at least one location and an m_current that
 * names one of them; currentLocation() relies on that without a check, and the setters keep it.
 * Changes are made in memory first and then saved, so a false result can mean that only the file
 * was not written. An empty path gives a list that lives in memory alone.
 */
#include "platform/telephony/ModemList.h"

#include <algorithm>
#include <charconv>

#include "platform/codepage/AsciiCase.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Log.h"

namespace tel {

namespace {

constexpr const char* kLog = "telephony";
constexpr const char* kLocationsSection = "Locations";
constexpr uint32_t kDefaultCountry = 49;

// The whole rest must be a decimal number that fits: "Device12" after 6 characters gives 12, while
// "Device", "Device1a" and "Device4294967296" give none.
std::optional<uint32_t> numberAfter(const std::string& text, size_t prefix) {
    uint32_t value = 0;
    const char* begin = text.data() + prefix;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(begin, end, value);
    if (begin == end || error != std::errc() || rest != end)
        return std::nullopt;
    return value;
}

// A section "<prefix><k>", compared without letter case: k.
std::optional<uint32_t> indexedSection(const std::string& name, std::string_view prefix) {
    // "Locations" passes the prefix test for "Location", but its rest "s" is no number, so it is
    // not taken for a location.
    if (name.size() <= prefix.size() || !codepage::equalsNoCase(std::string_view(name).substr(0, prefix.size()), prefix))
        return std::nullopt;
    return numberAfter(name, prefix.size());
}

// Holds references only, so the file and the section name must outlive it.
class Reader {
public:
    Reader(const ini::File& file, const std::string& section) : m_file(file), m_section(section) {}

    std::string text(const char* key, const std::string& fallback) const {
        return m_file.readOr(m_section, key, fallback);
    }
    uint32_t number(const char* key, uint32_t fallback) const {
        const std::optional<std::string> value = m_file.read(m_section, key);
        // A missing key falls back silently, one such as "fast" or "-1" falls back with a debug
        // message.
        if (!value)
            return fallback;
        const std::optional<uint32_t> parsed = numberAfter(*value, 0);
        if (!parsed)
            os::logDebug(kLog, m_file.path() + ": [" + m_section + "] " + key + " is not a number");
        return parsed.value_or(fallback);
    }

private:
    const ini::File& m_file;
    const std::string& m_section;
};

// Its section stays empty, so the first save picks one for it.
Location defaultLocation() {
    Location here;
    here.id = 1;
    here.name = "Default Location";
    here.countryId = kDefaultCountry;
    return here;
}

}  // namespace

std::vector<uint8_t> ModemDevice::deviceConfig() const { return blob.empty() ? encodeDeviceConfig(line) : blob; }

// The section is left out: two locations are equal when their settings are, wherever they are
// kept.
bool Location::operator==(const Location& other) const {
    return id == other.id && name == other.name && countryId == other.countryId && areaCode == other.areaCode &&
           outsideLine == other.outsideLine && longDistance == other.longDistance &&
           international == other.international && cancelCallWaiting == other.cancelCallWaiting &&
           pulse == other.pulse;
}

ModemList::ModemList(std::string path) : m_path(std::move(path)) { load(); }

void ModemList::load() {
    ini::File file(m_path);
    const std::vector<std::string> sections = m_path.empty() ? std::vector<std::string>() : file.sectionNames();
    for (const std::string& section : sections) {
        const Reader read(file, section);
        if (const std::optional<uint32_t> deviceIndex = indexedSection(section, "Device")) {
            ModemDevice device;
            device.section = section;
            device.id = read.number("Id", *deviceIndex);
            // Duplicates would be unreachable, as device() finds the first only, and the bound
            // holds deviceCount() to 256 at most. The this-> is needed because the local device
            // hides the method.
            if (device.id > kMaxDeviceId || this->device(device.id)) {
                os::logWarning(kLog, m_path + ": [" + section + "] has an id in use or above 255; left out");
                continue;
            }
            device.name = read.text("Name", section);
            device.port = read.text("Port", "");
            device.line.speed = read.number("Speed", device.line.speed);
            device.line.dataBits = static_cast<uint8_t>(read.number("DataBits", device.line.dataBits));
            device.line.parity = static_cast<uint8_t>(read.number("Parity", device.line.parity));
            device.line.stopBits = static_cast<uint8_t>(read.number("StopBits", device.line.stopBits));
            device.line.flow = static_cast<uint8_t>(read.number("Flow", device.line.flow));
            device.line.connectTimeoutS = read.number("ConnectTimeout", device.line.connectTimeoutS);
            device.init = read.text("Init", device.init);
            device.dial = read.text("Dial", device.dial);
            device.hangup = read.text("Hangup", device.hangup);
            // A missing Blob reads as empty text and gives an empty blob; one that is not hex is
            // ignored. Either way deviceConfig() builds the block from the keys.
            if (const std::optional<std::vector<uint8_t>> blob = fromHex(read.text("Blob", "")))
                device.blob = *blob;
            m_devices.push_back(std::move(device));
        } else if (const std::optional<uint32_t> locationIndex = indexedSection(section, "Location")) {
            Location here;
            here.section = section;
            here.id = read.number("Id", *locationIndex);
            // A later location with the same id is skipped, like a device, but without a log line.
            if (location(here.id))
                continue;
            here.name = read.text("Name", section);
            here.countryId = read.number("CountryID", kDefaultCountry);
            here.areaCode = read.text("AreaCode", "");
            here.outsideLine = read.text("OutsideLine", "");
            here.longDistance = read.text("LongDistance", here.longDistance);
            here.international = read.text("International", here.international);
            here.cancelCallWaiting = read.text("CancelCallWaiting", "");
            here.pulse = read.number("Pulse", 0) != 0;
            m_locations.push_back(std::move(here));
        }
    }
    if (m_locations.empty())
        m_locations.push_back(defaultLocation());
    // The temporary string made for the section lives only to the end of this statement, so this
    // Reader must not be kept in a variable.
    m_current = Reader(file, kLocationsSection).number("Current", m_locations.front().id);
    if (!location(m_current))
        m_current = m_locations.front().id;
}

const ModemDevice* ModemList::device(uint32_t id) const {
    // The result points into the vector; setDeviceConfig() changes a blob in place and leaves such
    // pointers valid.
    const auto found = std::find_if(m_devices.begin(), m_devices.end(), [id](const ModemDevice& d) { return d.id == id; });
    return found == m_devices.end() ? nullptr : &*found;
}

uint32_t ModemList::deviceCount() const {
    uint32_t count = 0;
    // Ids 0 and 3 give 4, no devices give 0.
    for (const ModemDevice& device : m_devices)
        count = std::max(count, device.id + 1);
    return count;
}

const Location* ModemList::location(uint32_t id) const {
    const auto found = std::find_if(m_locations.begin(), m_locations.end(), [id](const Location& l) { return l.id == id; });
    return found == m_locations.end() ? nullptr : &*found;
}

const Location& ModemList::currentLocation() const { return *location(m_current); }

bool ModemList::setCurrentLocation(uint32_t id) {
    if (!location(id))
        return false;
    m_current = id;
    return saveLocations();
}

bool ModemList::setLocations(std::vector<Location> locations, uint32_t current) {
    if (locations.empty())
        return false;
    // Sections that no new location claims are noted for deletion; an old location with an empty
    // section has none to delete. This reads both lists, so it comes before the move.
    for (const Location& old : m_locations)
        if (!old.section.empty() && std::none_of(locations.begin(), locations.end(), [&](const Location& l) {
                return l.section == old.section;
            }))
            m_droppedSections.push_back(old.section);
    m_locations = std::move(locations);
    // Looked up in the new list, which is why the list is replaced first.
    m_current = location(current) ? current : m_locations.front().id;
    return saveLocations();
}

bool ModemList::saveLocations() {
    if (m_path.empty())
        return true;
    ini::File file(m_path);
    ini::Batch batch(m_path);
    bool saved = true;
    // The call stands left of && so that a failure does not stop the rest. Deleting comes before
    // writing, since a new location may take a name that has just become free.
    for (const std::string& section : m_droppedSections)
        saved = file.deleteSection(section) && saved;
    m_droppedSections.clear();
    for (Location& here : m_locations) {
        if (here.section.empty()) {
            // The lowest free number wins: with Location0 and Location2 taken, the new one becomes
            // Location1.
            uint32_t k = 0;
            while (file.hasSection("Location" + std::to_string(k)) ||
                   std::any_of(m_locations.begin(), m_locations.end(),
                               [&](const Location& l) { return l.section == "Location" + std::to_string(k); }))
                ++k;
            here.section = "Location" + std::to_string(k);
        }
        const std::string& s = here.section;
        saved = file.write(s, "Id", std::to_string(here.id)) && saved;
        saved = file.write(s, "Name", here.name) && saved;
        saved = file.write(s, "CountryID", std::to_string(here.countryId)) && saved;
        saved = file.write(s, "AreaCode", here.areaCode) && saved;
        saved = file.write(s, "OutsideLine", here.outsideLine) && saved;
        saved = file.write(s, "LongDistance", here.longDistance) && saved;
        saved = file.write(s, "International", here.international) && saved;
        saved = file.write(s, "CancelCallWaiting", here.cancelCallWaiting) && saved;
        saved = file.write(s, "Pulse", here.pulse ? "1" : "0") && saved;
    }
    saved = file.write(kLocationsSection, "Current", std::to_string(m_current)) && saved;
    return batch.commit() && saved;
}

bool ModemList::setDeviceConfig(uint32_t id, std::vector<uint8_t> blob) {
    auto found = std::find_if(m_devices.begin(), m_devices.end(), [id](const ModemDevice& d) { return d.id == id; });
    if (found == m_devices.end())
        return false;
    // An empty blob would count as none stored, see deviceConfig().
    found->blob = std::move(blob);
    return m_path.empty() || ini::File(m_path).write(found->section, "Blob", toHex(found->blob));
}

}  // namespace tel
