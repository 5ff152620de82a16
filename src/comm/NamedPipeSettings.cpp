/*
 * Keeps a server name and a pipe name in cleaned form, builds the full pipe path from them and
 * configures the port with it. Retrieve goes the other way and splits the active port's name back
 * into the two parts. All changes to the names pass through the setters, so loaded, copied and
 * retrieved names are cleaned alike.
 */
#include "comm/NamedPipeSettings.h"

#include <algorithm>
#include <unistd.h>

#include "comm/SinglePortManager.h"
#include "platform/codepage/AsciiCase.h"

QM_IMPLEMENT_CLASS(CNamedPipeSettings, CSerialPortSettings, true, 0)

namespace {

constexpr const char* kPipeMarker = "\\PIPE\\";
constexpr size_t kComputerNameLength = 15;

}  // namespace

std::string LocalComputerName() {
    // The buffer is zeroed and its last byte is withheld from the call, so the name is terminated
    // even if the system cuts it short.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return {};
    const std::string_view host(name);
    // Without a dot, find gives npos and the length limit wins. "cell7.plant" becomes "CELL7";
    // "station-controller.plant" has its dot at 18, so 15 characters remain: "STATION-CONTROL".
    return codepage::toUpperAscii(host.substr(0, std::min(host.find('.'), kComputerNameLength)));
}

std::string CNamedPipeSettings::CleanName(const std::string& text) {
    return StripBlanksAndBackslashes(codepage::toUpperAscii(text));
}

bool CNamedPipeSettings::SetPipeType(int32_t type) { return Store(m_pipeType, type); }

bool CNamedPipeSettings::SetServerName(const std::string& name) {
    std::string cleaned = CleanName(name);
    return Store(m_serverName, cleaned.empty() ? std::string(".") : cleaned);
}

bool CNamedPipeSettings::SetPipeName(const std::string& name) {
    std::string cleaned = CleanName(name);
    if (cleaned.empty())
        return false;
    return Store(m_pipeName, cleaned);
}

std::string CNamedPipeSettings::BuildPipeName(const std::string& server, const std::string& pipe) {
    const std::string host = CleanName(server);
    std::string name = "\\\\";
    name += host.empty() ? std::string(".") : host;
    name += kPipeMarker;
    name += CleanName(pipe);
    return name;
}

bool CNamedPipeSettings::IsValidPipeName(const std::string& server, const std::string& pipe) {
    if (pipe.empty())
        return false;
    const std::string full = BuildPipeName(server, pipe);
    // The complete path is tested, separators included, so the backslash has to be accepted
    // besides the allowed characters.
    return !full.empty() &&
           std::all_of(full.begin(), full.end(), [](char c) { return c == '\\' || IsAllowedNameCharacter(c); });
}

bool CNamedPipeSettings::IsLocalServer() const {
    if (m_serverName == ".")
        return true;
    const std::string computer = LocalComputerName();
    // A plain comparison is enough because both names are upper-case. The test for empty keeps an
    // unset server name from matching when the system gives no name.
    return !computer.empty() && computer == m_serverName;
}

std::string CNamedPipeSettings::GetFullPipeName() const {
    // This computer's own name is replaced by the dot: on CELL7, server "CELL7" and pipe "NC1"
    // give \\.\PIPE\NC1.
    return "\\\\" + (IsLocalServer() ? std::string(".") : m_serverName) + kPipeMarker + m_pipeName;
}

bool CNamedPipeSettings::Save(CConfigSection& section) {
    bool saved = CSerialPortSettings::Save(section);
    saved = section.WriteInt("PipeType", m_pipeType) && saved;
    saved = section.WriteString("ServerName", m_serverName) && saved;
    saved = section.WriteString("PipeName", m_pipeName) && saved;
    SetModified(false);
    return saved;
}

bool CNamedPipeSettings::Load(CConfigSection& section) {
    CSerialPortSettings::Load(section);
    SetPipeType(section.ReadInt("PipeType", m_pipeType));
    SetServerName(section.ReadString("ServerName", m_serverName));
    // An empty stored name is refused by the setter, so the previous pipe name stays.
    SetPipeName(section.ReadString("PipeName", m_pipeName));
    SetModified(false);
    return true;
}

bool CNamedPipeSettings::Apply() { return ApplyDevice("pc" + GetFullPipeName()); }

bool CNamedPipeSettings::Retrieve() {
    const std::optional<KZPortCfg> configuration =
        ActiveConfiguration({KZDeviceType::PipeClientLocal, KZDeviceType::PipeClientRemote});
    if (!configuration)
        return false;
    // Drops the two characters "pc" that Apply puts in front.
    const std::string name = configuration->getName().substr(2);
    // The search uses an upper-cased copy, but the position is applied to the original; this works
    // because ASCII case changes keep the length.
    const size_t marker = codepage::toUpperAscii(name).find(kPipeMarker);
    if (name.empty() || marker == std::string::npos)
        return false;
    // In \\CELL7\PIPE\NC1 the marker is at 7, which leaves \\CELL7, and the setter's cleaning
    // removes the leading backslashes.
    SetServerName(name.substr(0, marker));
    SetPipeName(name.substr(marker + std::string_view(kPipeMarker).size()));
    SetModified(false);
    return true;
}

bool CNamedPipeSettings::CopyFrom(const CSettings* other) {
    if (!CSerialPortSettings::CopyFrom(other))
        return false;
    if (other == this)
        return true;
    const auto* source = static_cast<const CNamedPipeSettings*>(other);
    SetPipeType(source->m_pipeType);
    SetServerName(source->m_serverName);
    SetPipeName(source->m_pipeName);
    return true;
}
