#pragma once
// Numbers in files, records and wire layouts are little-endian, whatever the
// machine: every layout reads and writes them through these two.

#include <cstdint>

namespace os {

inline uint32_t readLE32(const void* bytes) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void writeLE32(void* bytes, uint32_t value) {
    auto* p = static_cast<unsigned char*>(bytes);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace os
