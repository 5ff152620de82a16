/*
 * Classifies a device name and an access mode into a device kind, a path and flag bits, and builds
 * call blocks whose size word agrees with their length. Setting the name or the mode recomputes
 * the bits that depend on it and derives Valid last, so a refused name or an unsuitable mode shows
 * in the flags and not as an error.
 */
#include "port/KZPortCfg.h"

#include "base/StringHelpers.h"
#include "platform/codepage/AsciiCase.h"
#include "platform/os/LittleEndian.h"

#include <algorithm>

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

KZCallParams::KZCallParams() : KZCallParams(kHeaderSize) {}

// The lower bound guarantees room for the size word, the upper one that the length fits in its 32
// bits.
KZCallParams::KZCallParams(size_t size) : m_bytes(std::clamp(size, kHeaderSize, kMaxSize), 0) {
    writeSizeWord();
}

KZCallParams KZCallParams::copyOf(std::span<const uint8_t> block) {
    // The size word of a block too short to hold one reads its missing bytes as 0.
    uint8_t head[4] = {};
    std::copy_n(block.begin(), std::min<size_t>(4, block.size()), head);
    const uint32_t word = os::readLE32(head);
    // A size word of 200 over 150 given bytes copies 150; one of 0 copies 112. Given only 50
    // bytes, 50 are copied and the constructor still makes a full header, its last 62 bytes zero.
    size_t count = std::min(std::clamp<size_t>(word, kHeaderSize, kMaxSize), block.size());
    KZCallParams copy(count);
    std::copy_n(block.begin(), count, copy.m_bytes.begin());
    // The copied bytes have overwritten the constructor's size word with the source's own.
    copy.writeSizeWord();
    return copy;
}

uint32_t KZCallParams::sizeWord() const { return os::readLE32(m_bytes.data()); }

void KZCallParams::writeSizeWord() { os::writeLE32(m_bytes.data(), static_cast<uint32_t>(m_bytes.size())); }

KZPortCfg::KZPortCfg() {
    parseName();
}

void KZPortCfg::setName(std::string_view name) {
    // Lower-casing comes first because the prefixes are compared in lower case; the path is cut
    // from this form too.
    m_name = codepage::toLowerAscii(name);
    parseName();
    updateValid();
}

void KZPortCfg::setMode(int mode) {
    m_mode = mode;
    checkMode();
    updateValid();
}

void KZPortCfg::accept(KZDeviceType type, std::string path) {
    m_flags |= KZCfgFlags::WellFormed;
    m_type = type;
    m_path = std::move(path);
}

// The first form whose prefix matches decides, even when the rest is refused.
void KZPortCfg::parseName() {
    m_flags &= ~KZCfgFlags::WellFormed;
    // A refused name keeps these values: kind None and the whole name as path.
    m_type = KZDeviceType::None;
    m_path = m_name;
    if (m_name.empty()) {
        m_flags |= KZCfgFlags::NoDevice;
        checkMode();
        return;
    }
    m_flags &= ~KZCfgFlags::NoDevice;
    const std::string_view name = m_name;

    auto numbered = [&](KZDeviceType type) {
        int64_t n = leadingNumber(name.substr(3));
        if (n >= 1 && n <= 256)
            accept(type, m_name);
    };
    // "p?\pipe\x" or "p?\\.\pipe\x": the name without its two letters.
    auto localPipe = [&](char end, KZDeviceType type) {
        const std::string shortForm = std::string("p") + end + "\\pipe\\";
        const std::string longForm = std::string("p") + end + "\\\\.\\pipe\\";
        if (!startsWith(name, shortForm) && !startsWith(name, longForm))
            return false;
        // The third and fourth characters tell the forms apart: both backslashes means the long
        // one, 11 characters against 8. A name that ends there lacks its pipe name and is refused.
        size_t skip = name.substr(2, 2) == "\\\\" ? longForm.size() : shortForm.size();
        if (name.size() > skip)
            accept(type, m_name.substr(2));
        return true;
    };
    // "p?\\server\pipe\x".
    auto remotePipe = [&](char end, KZDeviceType type) {
        const std::string prefix = std::string("p") + end + "\\\\";
        if (!startsWith(name, prefix) || startsWith(name, prefix + ".\\"))
            return false;
        // In "ps\\srv\pipe\x" the search starts at 4 and stops at 7, leaving "\pipe\x"; more than
        // 6 characters means a pipe name follows.
        size_t serverEnd = name.find('\\', prefix.size());
        if (serverEnd != std::string_view::npos) {
            std::string_view rest = name.substr(serverEnd);
            if (startsWith(rest, "\\pipe\\") && rest.size() > 6)
                accept(type, m_name.substr(2));
        }
        return true;
    };

    if (startsWith(name, "com")) {
        numbered(KZDeviceType::Serial);
    } else if (startsWith(name, "lpt")) {
        numbered(KZDeviceType::Printer);
    } else if (!localPipe('s', KZDeviceType::PipeServerLocal) && !localPipe('c', KZDeviceType::PipeClientLocal) &&
               !remotePipe('s', KZDeviceType::PipeServerRemote) && !remotePipe('c', KZDeviceType::PipeClientRemote)) {
        if (startsWith(name, "ss") && name.size() > 2)
            accept(KZDeviceType::SocketServer, m_name);
        else if (startsWith(name, "sc") && name.size() > 2)
            accept(KZDeviceType::SocketClient, m_name);
        else if (startsWith(name, "tapi"))
            accept(KZDeviceType::Telephony, m_name);
    }
    // For a refused name ModeSuits keeps its earlier value; Valid cannot be set without WellFormed
    // anyway.
    if (m_flags & KZCfgFlags::WellFormed)
        checkMode();
}

void KZPortCfg::checkMode() {
    bool suits = m_type == KZDeviceType::Printer ? m_mode == 1 : m_mode == 0 || m_mode == 2;
    if (suits)
        m_flags |= KZCfgFlags::ModeSuits;
    else
        m_flags &= ~KZCfgFlags::ModeSuits;
}

void KZPortCfg::updateValid() {
    const uint32_t both = KZCfgFlags::WellFormed | KZCfgFlags::ModeSuits;
    if ((m_flags & both) == both)
        m_flags |= KZCfgFlags::Valid;
    else
        m_flags &= ~KZCfgFlags::Valid;
}
