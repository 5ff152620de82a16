/*
 * Finds the device path afresh on each call, so a later setPath or changed variable counts from
 * the next lookup.
 */
#include "port/KZSerialPortMap.h"

#include <cstdlib>

KZSerialPortMap& KZSerialPortMap::instance() {
    // Never deleted, so the map stays usable while other static objects are destroyed at exit.
    static KZSerialPortMap* map = new KZSerialPortMap;
    return *map;
}

void KZSerialPortMap::setPath(int64_t number, std::string path) {
    std::lock_guard lock(m_mutex);
    if (path.empty())
        m_paths.erase(number);
    else
        m_paths[number] = std::move(path);
}

std::string KZSerialPortMap::devicePath(int64_t number) const {
    const std::string variable = "QUILLMAR_COM" + std::to_string(number);
    // A variable set to nothing counts as unset.
    if (const char* path = std::getenv(variable.c_str()); path && *path)
        return path;
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_paths.find(number); found != m_paths.end())
            return found->second;
    }
    return "/dev/ttyS" + std::to_string(number - 1);
}
