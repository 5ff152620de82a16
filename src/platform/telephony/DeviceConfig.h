#pragma once
// A modem's device configuration: the line it is driven with and how long a
// call may take to connect, kept as the configuration block of Telephony.h
// (devconfig). Programs read it, may patch its speed and write it back whole.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tel {

struct LineConfig {
    uint32_t speed = 9600;  // devconfig::kHighestSpeed: the modem's highest
    uint8_t dataBits = 8;
    uint8_t parity = 0;
    uint8_t stopBits = 0;
    uint8_t flow = 1;  // 0 none, 1 RTS/CTS, 2 XON/XOFF
    uint32_t connectTimeoutS = 60;

    bool operator==(const LineConfig&) const = default;
};

std::vector<uint8_t> encodeDeviceConfig(const LineConfig& config);
// None when the block is not of the modem layout.
std::optional<LineConfig> decodeDeviceConfig(std::span<const uint8_t> block);

// Blocks as they are stored in the modem list: two hex digits per byte.
std::string toHex(std::span<const uint8_t> bytes);
// None unless the text is an even count of hex digits.
std::optional<std::vector<uint8_t>> fromHex(std::string_view text);

}  // namespace tel
