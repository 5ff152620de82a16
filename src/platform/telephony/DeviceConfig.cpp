/*
 * Converts a modem's line settings between LineConfig and the binary block described by devconfig,
 * and byte blocks to and from hex text. Encoding and decoding share one set of offsets, with
 * numbers stored little-endian, so a field added to one needs its twin in the other.
 */
#include "platform/telephony/DeviceConfig.h"

#include <charconv>

#include "platform/os/LittleEndian.h"
#include "platform/telephony/Telephony.h"

namespace tel {

namespace {

constexpr uint32_t kLineRecordSize = 20;

uint16_t readLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::vector<uint8_t> encodeDeviceConfig(const LineConfig& config) {
    using namespace devconfig;
    // Zero fill gives the bytes that no field covers a fixed value, so equal settings give equal
    // blocks.
    std::vector<uint8_t> block(kSize, 0);
    os::writeLE32(&block[0], kSize);
    os::writeLE32(&block[kLayoutOffset], kModemLayout);
    block[kLineVersionOffset] = kLineVersion & 0xFF;
    block[kLineVersionOffset + 1] = kLineVersion >> 8;
    os::writeLE32(&block[20], kLineRecordSize);
    os::writeLE32(&block[kBaudRateOffset], config.speed);
    block[kDataBitsOffset] = config.dataBits;
    block[kParityOffset] = config.parity;
    block[kStopBitsOffset] = config.stopBits;
    block[kFlowOffset] = config.flow;
    os::writeLE32(&block[kConnectTimeoutOffset], config.connectTimeoutS);
    return block;
}

std::optional<LineConfig> decodeDeviceConfig(std::span<const uint8_t> block) {
    using namespace devconfig;
    // The size comes first because the reads after it index the block. A longer block passes, and
    // what lies beyond the fields is ignored.
    if (block.size() < kSize || os::readLE32(&block[kLayoutOffset]) != kModemLayout ||
        readLE16(&block[kLineVersionOffset]) != kLineVersion)
        return std::nullopt;
    LineConfig config;
    config.speed = os::readLE32(&block[kBaudRateOffset]);
    config.dataBits = block[kDataBitsOffset];
    config.parity = block[kParityOffset];
    config.stopBits = block[kStopBitsOffset];
    config.flow = block[kFlowOffset];
    config.connectTimeoutS = os::readLE32(&block[kConnectTimeoutOffset]);
    return config;
}

std::string toHex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

std::optional<std::vector<uint8_t>> fromHex(std::string_view text) {
    if (text.size() % 2)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        uint8_t byte = 0;
        const char* pair = text.data() + i;
        // from_chars stops at the first character that is no hex digit, so "4G" ends one short and
        // is refused. An empty text gives an empty vector, not none.
        if (std::from_chars(pair, pair + 2, byte, 16).ptr != pair + 2)
            return std::nullopt;
        bytes.push_back(byte);
    }
    return bytes;
}

}  // namespace tel
