/*
 * Translates between stored connection settings and the configuration of the port manager's port.
 * Apply builds a KZLineSettings and passes it through ApplyDevice to the port manager; Retrieve
 * goes the other way through ActiveConfiguration and the setters. Both end by clearing the
 * modified flag, because object and port then agree. Saving, loading and copying all run over the
 * one table kKeys, so a new integer setting needs an entry there. The index functions serve the
 * settings page and force values outside its lists into range.
 */
#include "comm/SerialPortSettings.h"

#include <algorithm>

#include "comm/SinglePortManager.h"
#include "config/StringUtil.h"
#include "platform/codepage/AsciiCase.h"

QM_IMPLEMENT_CLASS(CSerialPortSettings, CSettings, true, 0)
QM_IMPLEMENT_CLASS(CCommPortSettings, CSerialPortSettings, true, 0)

namespace {
constexpr int kPortCount = 8;
constexpr int kFirstDataBits = 5;
constexpr int kLastDataBits = 8;
}  // namespace

// ---- CSerialPortSettings -----------------------------------------------------

CSerialPort* CSerialPortSettings::GetPortObject() const { return m_portManager ? m_portManager->GetPort() : nullptr; }

bool CSerialPortSettings::Apply() { return GetPortObject() != nullptr; }

bool CSerialPortSettings::Retrieve() { return GetPortObject() != nullptr; }

bool CSerialPortSettings::ApplyDevice(const std::string& deviceName, const KZLineSettings& line) {
    // The qualified call is needed: a virtual Apply would reach the override in CCommPortSettings,
    // which calls ApplyDevice again without end. Its success also shows that m_portManager is not
    // null for the call below.
    if (!CSerialPortSettings::Apply())
        return false;
    KZPortCfg configuration;
    configuration.setName(deviceName);
    configuration.setMode(2);
    configuration.dcb = line;
    m_portManager->Configure(configuration);
    SetModified(false);
    return true;
}

// Returns a copy, so changing it does not affect the port. Empty without a port or when the device
// is of another kind, which lets Retrieve leave its fields untouched.
std::optional<KZPortCfg> CSerialPortSettings::ActiveConfiguration(std::initializer_list<KZDeviceType> kinds) const {
    const CSerialPort* port = GetPortObject();
    if (!port)
        return std::nullopt;
    KZPortCfg configuration = port->cfg();
    if (std::find(kinds.begin(), kinds.end(), configuration.getType()) == kinds.end())
        return std::nullopt;
    return configuration;
}

std::string CSerialPortSettings::StripBlanksAndBackslashes(std::string text) {
    auto dropLeading = [&text](char c) {
        // npos means that the text is empty or consists of c alone, and then everything goes.
        const size_t start = text.find_first_not_of(c);
        text.erase(0, start == std::string::npos ? text.size() : start);
    };
    auto dropTrailing = [&text](char c) {
        const size_t end = text.find_last_not_of(c);
        text.erase(end == std::string::npos ? 0 : end + 1);
    };
    dropLeading(' ');
    dropLeading('\\');
    dropLeading(' ');
    dropTrailing(' ');
    dropTrailing('\\');
    dropTrailing(' ');
    return text;
}

bool CSerialPortSettings::IsAllowedNameCharacter(char c) {
    static constexpr std::string_view allowed = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$%^&')(.-_{}~";
    const char upper = codepage::upperAscii(c);
    return upper != '\0' && allowed.find(upper) != std::string_view::npos;
}

// ---- CCommPortSettings -------------------------------------------------------

const CSerialPortSettings::IntKey<CCommPortSettings> CCommPortSettings::kKeys[6] = {
    {"ComPort", &CCommPortSettings::m_comPort},   {"Baudrate", &CCommPortSettings::m_baudrate},
    {"DataBits", &CCommPortSettings::m_dataBits}, {"StopBits", &CCommPortSettings::m_stopBits},
    {"Parity", &CCommPortSettings::m_parity},     {"Handshake", &CCommPortSettings::m_handshake},
};

// Ports beyond the eight on the page share its last entry: port 12 gives index 7, which reads back
// as port 8.
int CCommPortSettings::PortToIndex(int32_t port) { return std::clamp<int32_t>(port, 1, kPortCount) - 1; }

int32_t CCommPortSettings::IndexToPort(int index) { return std::clamp(index + 1, 1, kPortCount); }

// Rounds up to the next listed rate: 10000 gives index 6, which is 14400. A rate above 57600 finds
// none and falls back to 9600, so 115200 is shown as 9600.
int CCommPortSettings::BaudrateToIndex(int32_t rate) {
    for (int i = 0; i < kBaudrateCount; ++i)
        if (kBaudrates[i] >= rate)
            return i;
    return 5;  // 9600
}

// An index outside the list gives 57600. StepBaudrate relies on this to notice the end of the
// list.
int32_t CCommPortSettings::IndexToBaudrate(int index) {
    return index >= 0 && index < kBaudrateCount ? kBaudrates[index] : kBaudrates[kBaudrateCount - 1];
}

// Compared unsigned, as the page always did: negative values count as large.
int CCommPortSettings::DataBitsToIndex(int32_t bits) {
    const auto value = static_cast<uint32_t>(bits);
    // -1 becomes 4294967295, is clamped to 8 and gives index 3; 4 is raised to 5 and gives index
    // 0.
    return static_cast<int>(std::clamp<uint32_t>(value, kFirstDataBits, kLastDataBits)) - kFirstDataBits;
}

int32_t CCommPortSettings::IndexToDataBits(int index) {
    const auto value = static_cast<uint32_t>(index + kFirstDataBits);
    return static_cast<int32_t>(std::clamp<uint32_t>(value, kFirstDataBits, kLastDataBits));
}

void CCommPortSettings::StepBaudrate() {
    int index = BaudrateToIndex(m_baudrate) + 1;
    // At 57600 the index becomes 10, which reads back as 57600, so the step wraps to 300. A rate
    // outside the list starts from its rounded index: 115200 counts as 9600 and steps to 14400.
    if (IndexToBaudrate(index) == m_baudrate)
        index = 0;
    SetBaudrate(IndexToBaudrate(index));
}

bool CCommPortSettings::Save(CConfigSection& section) { return SaveKeys(section, kKeys); }

bool CCommPortSettings::Load(CConfigSection& section) { return LoadKeys(section, kKeys); }

bool CCommPortSettings::Apply() {
    KZLineSettings line;  // XonLim and XoffLim keep their defaults
    line.BaudRate = static_cast<uint32_t>(m_baudrate);
    line.fBinary = true;
    // Parity checking is on for any parity but 0; Retrieve reverses this by reading 0 when the
    // flag is off.
    line.fParity = m_parity != 0;
    line.fOutxCtsFlow = m_handshake == HandshakeHardware;
    line.fOutxDsrFlow = false;
    line.fDtrControl = 0;
    line.fDsrSensitivity = false;
    line.fTXContinueOnXoff = false;
    // Software flow control is switched in both directions together, and Retrieve expects both
    // flags before it reports it.
    line.fOutX = line.fInX = m_handshake == HandshakeSoftware;
    line.fErrorChar = false;
    line.fNull = false;
    line.fRtsControl = m_handshake == HandshakeHardware ? 2 : 0;
    line.fAbortOnError = false;
    line.ByteSize = static_cast<uint8_t>(m_dataBits);
    line.Parity = static_cast<uint8_t>(m_parity);
    line.StopBits = static_cast<uint8_t>(m_stopBits);
    line.XonChar = 0x11;
    line.XoffChar = 0x13;
    line.ErrorChar = 0x3F;
    line.EofChar = 0;
    line.EvtChar = 0;
    return ApplyDevice("COM" + LongToString(m_comPort), line);
}

bool CCommPortSettings::Retrieve() {
    const std::optional<KZPortCfg> configuration = ActiveConfiguration({KZDeviceType::Serial});
    if (!configuration)
        return false;
    const KZLineSettings& line = configuration->dcb;
    // Cuts the "COM" that Apply puts in front: "COM12" gives 12.
    SetComPort(StringToLong(configuration->getName().substr(3)));
    SetBaudrate(static_cast<int32_t>(line.BaudRate));
    // Hardware is tested first and wins when both kinds are on. CTS without RTS control, or
    // XON/XOFF in one direction alone, is no hardware or software handshake here.
    SetHandshake(line.fOutxCtsFlow && line.fRtsControl != 0 ? HandshakeHardware
                 : line.fInX && line.fOutX                  ? HandshakeSoftware
                                                            : HandshakeNone);
    SetDataBits(line.ByteSize);
    SetParity(line.fParity ? line.Parity : 0);
    SetStopBits(line.StopBits);
    // The setters above may have marked the object modified, so the flag is cleared after the last
    // of them.
    SetModified(false);
    return true;
}

// CopyKeys casts the other object to this class only after the base CopyFrom has accepted it, and
// copying an object to itself changes none of the keys.
bool CCommPortSettings::CopyFrom(const CSettings* other) { return CopyKeys(other, kKeys); }

std::string CCommPortSettings::GetConnectionText() const {
    return "COM" + LongToString(m_comPort) + "," + LongToString(m_baudrate);
}
