#pragma once
// The serial ports of this machine as the serial page offers them, and the
// names a user may type for one. A port is reached as com<n>; where that is
// comes from QUILLMAR_COM<n>, the "SerialPorts" section of the settings file
// or /dev/ttyS<n-1>. A device that no number reaches yet gets the first free
// number, recorded in "SerialPorts", so that it is found again next time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CConfigStorage;

namespace serialports {

inline constexpr int32_t kMaxNumber = 255;
inline constexpr const char* kSection = "SerialPorts";

struct Entry {
    int32_t number = 0;  // 0: a device no number reaches yet
    std::string path;
};

// Every number whose device exists or that the settings name, in number
// order, then the ttyS, ttyUSB and ttyACM devices of the folder that no
// number reaches, in name order.
std::vector<Entry> List(const CConfigStorage* settings, const std::string& deviceFolder = "/dev/");

// "COM3" in any letter case, optionally followed by " (...)"; 1 to 255.
std::optional<int32_t> ParseName(std::string_view text);

// The number that reaches the device; without one the first number that
// neither the settings name nor reaches an existing device, recorded in the
// settings and the port library's map. 0 when none is free.
int32_t NumberFor(const std::string& path, CConfigStorage* settings);

bool IsCharacterDevice(const std::string& path);

}  // namespace serialports
