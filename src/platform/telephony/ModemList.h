#pragma once
// The modems and dialing locations of QMModems.ini in the Windows directory:
//
//   [Device<k>]   Id (the line device id, stable), Name, Port (COM<n> or a
//                 path), Speed, DataBits, Parity, StopBits, Flow (0 none,
//                 1 RTS/CTS, 2 XON/XOFF), Init, Dial (ATDT or ATDP), Hangup
//                 (DTR or +++ATH), ConnectTimeout (s), Blob (hex: the device
//                 configuration, written by the program)
//   [Locations]   Current
//   [Location<k>] Id, Name, CountryID, AreaCode, OutsideLine, LongDistance,
//                 International, CancelCallWaiting, Pulse
//
// Without the file there are no modems and one "Default Location". A device
// without Id takes k; of two devices with one id the first counts. The
// current location and the device configurations are written back at once.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/telephony/DeviceConfig.h"

namespace tel {

struct ModemDevice {
    uint32_t id = 0;
    std::string name;
    std::string port;
    LineConfig line;  // from the keys; the speed is the modem's highest
    std::string init = "ATZ";
    std::string dial = "ATDT";
    std::string hangup = "DTR";
    std::vector<uint8_t> blob;  // empty: none stored

    // The stored configuration, else one made from the keys.
    std::vector<uint8_t> deviceConfig() const;

    std::string section;
};

struct Location {
    uint32_t id = 0;
    std::string name;
    uint32_t countryId = 0;
    std::string areaCode;
    std::string outsideLine;
    std::string longDistance = "0";
    std::string international = "00";
    std::string cancelCallWaiting;
    bool pulse = false;

    bool operator==(const Location& other) const;

    std::string section;  // where it is kept; empty: not yet in the file
};

class ModemList {
public:
    static constexpr uint32_t kMaxDeviceId = 255;

    // Reads the file; a missing file gives the defaults.
    explicit ModemList(std::string path = {});

    const std::string& path() const { return m_path; }
    const std::vector<ModemDevice>& devices() const { return m_devices; }
    const ModemDevice* device(uint32_t id) const;
    // The highest id plus one: ids without a device are gaps.
    uint32_t deviceCount() const;

    const std::vector<Location>& locations() const { return m_locations; }
    const Location* location(uint32_t id) const;
    const Location& currentLocation() const;

    bool setCurrentLocation(uint32_t id);
    // Replaces every location (at least one remains) and the current one.
    bool setLocations(std::vector<Location> locations, uint32_t current);
    bool setDeviceConfig(uint32_t id, std::vector<uint8_t> blob);

private:
    void load();
    bool saveLocations();

    std::string m_path;
    std::vector<ModemDevice> m_devices;
    std::vector<Location> m_locations;
    uint32_t m_current = 0;
    std::vector<std::string> m_droppedSections;  // removed, to be deleted from the file
};

}  // namespace tel
