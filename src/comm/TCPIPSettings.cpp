/*
 * Holds the host address and port of a TCP/IP connection and converts them to and from a
 * configuration section and the port's device name. Load, Retrieve and CopyFrom all go through the
 * setters, so an address is cleaned the same way whatever its source.
 */
#include "comm/TCPIPSettings.h"

#include <algorithm>

#include "comm/SinglePortManager.h"
#include "config/StringUtil.h"

QM_IMPLEMENT_CLASS(CTCPIPSettings, CSerialPortSettings, true, 0)

std::string CTCPIPSettings::CleanAddress(const std::string& text) { return StripBlanksAndBackslashes(text); }

bool CTCPIPSettings::SetAddress(const std::string& address) {
    std::string cleaned = CleanAddress(address);
    if (cleaned.empty())
        return false;
    return Store(m_address, cleaned);
}

bool CTCPIPSettings::SetPort(int32_t port) { return Store(m_port, port); }

std::string CTCPIPSettings::GetSocketAddress() const { return BuildSocketAddress(m_address, m_port); }

std::string CTCPIPSettings::BuildSocketAddress(const std::string& address, int32_t port) {
    const std::string cleaned = CleanAddress(address);
    return cleaned.empty() ? std::string() : cleaned + "[" + LongToString(port) + "]";
}

// The unsigned comparison rejects negative ports together with large ones: -1 becomes 4294967295,
// which is above 32767.
bool CTCPIPSettings::IsValidAddress(const std::string& address, int32_t port) {
    if (address.empty() || port == 0 || static_cast<uint32_t>(port) > static_cast<uint32_t>(kMaxPort))
        return false;
    return std::all_of(address.begin(), address.end(), IsAllowedNameCharacter);
}

bool CTCPIPSettings::Save(CConfigSection& section) {
    bool saved = CSerialPortSettings::Save(section);
    // The write stands before the && so that it is attempted even when an earlier one failed.
    saved = section.WriteString("Address", m_address) && saved;
    saved = section.WriteInt("Port", m_port) && saved;
    SetModified(false);
    return saved;
}

bool CTCPIPSettings::Load(CConfigSection& section) {
    CSerialPortSettings::Load(section);
    // The current address serves as the fallback, and SetAddress ignores a stored text that is
    // empty after cleaning.
    SetAddress(section.ReadString("Address", m_address));
    SetPort(section.ReadInt("Port", m_port));
    SetModified(false);
    return true;
}

bool CTCPIPSettings::Apply() { return ApplyDevice("sc" + GetSocketAddress()); }

bool CTCPIPSettings::Retrieve() {
    const std::optional<KZPortCfg> configuration = ActiveConfiguration({KZDeviceType::SocketClient});
    if (!configuration)
        return false;
    // Drops the two-character prefix: "schost[6000]" becomes "host[6000]", with the bracket at 4.
    // The name must have at least two characters, or substr throws.
    const std::string name = configuration->getName().substr(2);
    const size_t bracket = name.find('[');
    if (name.empty() || bracket == std::string::npos)
        return false;
    SetAddress(name.substr(0, bracket));
    const std::string port = name.substr(bracket + 1);
    // Removes the closing bracket, "6000]" to "6000". The empty test keeps size() - 1 from
    // wrapping round.
    SetPort(StringToLong(port.substr(0, port.empty() ? 0 : port.size() - 1)));
    SetModified(false);
    return true;
}

bool CTCPIPSettings::CopyFrom(const CSettings* other) {
    if (!CSerialPortSettings::CopyFrom(other))
        return false;
    if (other == this)
        return true;
    // The cast needs a CTCPIPSettings; the base class call above is the only check made before it.
    const auto* source = static_cast<const CTCPIPSettings*>(other);
    SetAddress(source->m_address);
    SetPort(source->m_port);
    return true;
}
