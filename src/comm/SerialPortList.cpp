/*
 * Matches port numbers with device files by asking the shared KZSerialPortMap for the path of each
 * number from 1 to 255. List and NumberFor use the same test for a number in use: the settings
 * name it or its path is a character device. NumberFor changes the map and the settings, so a
 * later List shows the device under its new number.
 */
#include "comm/SerialPortList.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

#include "config/ConfigStorage.h"
#include "config/StringUtil.h"
#include "platform/codepage/AsciiCase.h"
#include "port/KZSerialPortMap.h"

namespace serialports {

namespace {

constexpr std::string_view kDeviceKinds[] = {"ttyS", "ttyUSB", "ttyACM"};

std::string key(int32_t number) { return "COM" + LongToString(number); }

// Null settings name no number, so the callers need no check of their own.
bool named(const CConfigStorage* settings, int32_t number) {
    return settings && settings->KeyExists(kSection, key(number));
}

// ttyUSB0 and the like: a known kind followed by digits only.
bool isDeviceName(std::string_view name) {
    for (std::string_view kind : kDeviceKinds)
        if (name.size() > kind.size() && name.substr(0, kind.size()) == kind &&
            name.find_first_not_of("0123456789", kind.size()) == std::string_view::npos)
            return true;
    return false;
}

}  // namespace

bool IsCharacterDevice(const std::string& path) {
    // stat follows symbolic links, so a link to a device counts as one. A missing path gives
    // false.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

std::vector<Entry> List(const CConfigStorage* settings, const std::string& deviceFolder) {
    const KZSerialPortMap& map = KZSerialPortMap::instance();
    std::vector<Entry> entries;
    for (int32_t n = 1; n <= kMaxNumber; ++n) {
        std::string path = map.devicePath(n);
        if (named(settings, n) || IsCharacterDevice(path))
            entries.push_back({n, std::move(path)});
    }
    std::vector<std::string> unreached;
    std::error_code error;
    // The error_code forms do not throw: a folder that cannot be read leaves just the numbered
    // entries.
    for (std::filesystem::directory_iterator it(deviceFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::string path = it->path().string();
        if (!isDeviceName(name) || !IsCharacterDevice(path))
            continue;
        if (std::none_of(entries.begin(), entries.end(), [&path](const Entry& e) { return e.path == path; }))
            unreached.push_back(path);
    }
    // Plain string order, so ttyUSB10 comes before ttyUSB2.
    std::sort(unreached.begin(), unreached.end());
    for (std::string& path : unreached)
        entries.push_back({0, std::move(path)});
    return entries;
}

std::optional<int32_t> ParseName(std::string_view text) {
    if (text.size() < 4 || !codepage::equalsNoCase(text.substr(0, 3), "COM"))
        return std::nullopt;
    // For "COM3 (USB)" end is 4 and rest is " (USB)", which is accepted. "COM3x" fails on the rest
    // and "COMx" on end == 3.
    const size_t end = text.find_first_not_of("0123456789", 3);
    const std::string_view rest = end == std::string_view::npos ? std::string_view() : text.substr(end);
    if (end == 3 || !(rest.empty() || rest.substr(0, 2) == " ("))
        return std::nullopt;
    const int32_t number = StringToLong(text.substr(3, end == std::string_view::npos ? std::string_view::npos : end - 3));
    if (number < 1 || number > kMaxNumber)
        return std::nullopt;
    return number;
}

int32_t NumberFor(const std::string& path, CConfigStorage* settings) {
    KZSerialPortMap& map = KZSerialPortMap::instance();
    for (int32_t n = 1; n <= kMaxNumber; ++n)
        if (map.devicePath(n) == path)
            return n;
    // Runs after all numbers have been compared, so a device that is already reached does not get
    // a second one. A number the settings name stays reserved while its device is unplugged.
    for (int32_t n = 1; n <= kMaxNumber; ++n) {
        if (named(settings, n) || IsCharacterDevice(map.devicePath(n)))
            continue;
        // The settings are written before the map, so a failed write leaves the map unchanged.
        // Without settings the number is held in the map alone.
        if (settings && !settings->WriteString(kSection, key(n), path))
            return 0;
        map.setPath(n, path);
        return n;
    }
    return 0;
}

}  // namespace serialports
