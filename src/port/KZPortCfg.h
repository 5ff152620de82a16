#pragma once
// The configuration of one port: the device name, classified into a device
// kind, the serial line settings, the telephony call data and the two request
// time-outs. A plain value; the port copies it.
//
// Device names (compared lower-cased; n decimal, x a pipe name):
//   com<n>, lpt<n> (n 1-256)          serial and printer port; path = the name
//   ps\pipe\x, ps\\.\pipe\x           local pipe server; path without "ps"
//   pc\pipe\x, pc\\.\pipe\x           local pipe client; path without "pc"
//   ps\\server\pipe\x, pc\\server\... remote pipe server and client
//   ss<...>, sc<...>                  TCP/IP server and client; path = the name
//   tapi...                           telephony call; path = the name

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class KZDeviceType : int {
    None = 0,
    Serial = 1,
    Printer = 2,
    PipeServerLocal = 3,
    PipeClientLocal = 4,
    PipeServerRemote = 5,
    PipeClientRemote = 6,
    SocketServer = 7,
    SocketClient = 8,
    Telephony = 9,
};

// getFlags() bits.
namespace KZCfgFlags {
inline constexpr uint32_t NoDevice = 0x1;    // the name is empty
inline constexpr uint32_t Valid = 0x2;       // WellFormed and ModeSuits
inline constexpr uint32_t WellFormed = 0x4;  // one of the name forms
inline constexpr uint32_t ModeSuits = 0x8;   // the access mode suits the kind
}  // namespace KZCfgFlags

// The serial line record, with the member names the serial settings use.
// Parity: 0 none, 1 odd, 2 even, 3 mark, 4 space. StopBits: 0 one, 1 one and a
// half, 2 two. fDtrControl and fRtsControl: 0 disabled, 1 enabled, 2 handshake.
struct KZLineSettings {
    uint32_t BaudRate = 9600;
    bool fBinary = true;
    bool fParity = false;
    bool fOutxCtsFlow = false;
    bool fOutxDsrFlow = false;
    uint8_t fDtrControl = 0;
    bool fDsrSensitivity = false;
    bool fTXContinueOnXoff = false;
    bool fOutX = false;
    bool fInX = false;
    bool fErrorChar = false;
    bool fNull = false;
    uint8_t fRtsControl = 0;
    bool fAbortOnError = false;
    uint16_t XonLim = 0x700;
    uint16_t XoffLim = 0x100;
    uint8_t ByteSize = 8;
    uint8_t Parity = 0;
    uint8_t StopBits = 0;
    char XonChar = 0x11;
    char XoffChar = 0x13;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;

    bool operator==(const KZLineSettings&) const = default;
};

// The telephony call parameters: a block whose first 32-bit word (little
// endian) holds its size; 112 bytes of header, the dialable address after it.
class KZCallParams {
public:
    static constexpr size_t kHeaderSize = 112;
    static constexpr size_t kMaxSize = 64 * 1024;

    // The header alone, zero but for its size word.
    KZCallParams();
    // A zero block of the size (kept within header and maximum), size word set.
    explicit KZCallParams(size_t size);
    // A copy of a block: as many bytes as its size word says, kept within the
    // header size, the maximum and the bytes given; the size word is then set
    // to the size of the copy.
    static KZCallParams copyOf(std::span<const uint8_t> block);

    size_t size() const { return m_bytes.size(); }
    uint8_t* data() { return m_bytes.data(); }
    const uint8_t* data() const { return m_bytes.data(); }
    uint32_t sizeWord() const;

    bool operator==(const KZCallParams&) const = default;

private:
    void writeSizeWord();

    std::vector<uint8_t> m_bytes;
};

class KZPortCfg {
public:
    // No device (flags NoDevice and ModeSuits), mode 2, time-outs 10000 ms.
    KZPortCfg();

    // Stores the lower-cased name, classifies it and updates Valid.
    void setName(std::string_view name);
    // Mode 1 suits printer ports only, 0 and 2 every other kind.
    void setMode(int mode);

    std::string getName() const { return m_name; }
    std::string getPath() const { return m_path; }
    KZDeviceType getType() const { return m_type; }
    uint32_t getFlags() const { return m_flags; }
    int getMode() const { return m_mode; }

    void setCallParams(std::span<const uint8_t> block) { m_callParams = KZCallParams::copyOf(block); }
    void allocCallParams(size_t size) { m_callParams = KZCallParams(size); }
    KZCallParams& getCallParams() { return m_callParams; }
    const KZCallParams& getCallParams() const { return m_callParams; }

    KZLineSettings dcb;
    std::string dialAddress;
    uint32_t lineDeviceId = 0;
    uint32_t apiVersion = 0;
    int rxTimeout = 10000;  // ms of silence before a pending receive ticks
    int txTimeout = 10000;  // ms a transmit may take

private:
    void parseName();
    void checkMode();
    void updateValid();
    void accept(KZDeviceType type, std::string path);

    std::string m_name;
    std::string m_path;
    KZDeviceType m_type = KZDeviceType::None;
    int m_mode = 2;
    uint32_t m_flags = 0;
    KZCallParams m_callParams;
};
