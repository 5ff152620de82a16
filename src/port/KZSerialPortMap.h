#pragma once
// Where the serial port com<n> is on this machine: the environment variable
// QUILLMAR_COM<n> (tests, the station simulator's pseudo-terminal), else the
// path the application took from the settings file ("SerialPorts", key
// COM<n>), else /dev/ttyS<n-1>.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class KZSerialPortMap {
public:
    static KZSerialPortMap& instance();

    // An empty path forgets the entry.
    void setPath(int64_t number, std::string path);
    std::string devicePath(int64_t number) const;

private:
    mutable std::mutex m_mutex;
    std::map<int64_t, std::string> m_paths;
};
