#pragma once
// A connection to the station as a named-pipe client (section "NamedPipe"):
// a server name and a pipe name forming \\SERVER\PIPE\NAME. Both names are
// kept upper-case, without blanks or backslashes at their ends.

#include <cstdint>
#include <string>

#include "comm/SerialPortSettings.h"

class CNamedPipeSettings : public CSerialPortSettings {
    QM_DECLARE_CLASS(CNamedPipeSettings)

public:
    explicit CNamedPipeSettings(CSinglePortManager* portManager = nullptr) : CSerialPortSettings(portManager) {}

    int32_t GetPipeType() const { return m_pipeType; }
    bool SetPipeType(int32_t type);
    const std::string& GetServerName() const { return m_serverName; }
    // An empty name stands for the local computer, ".".
    bool SetServerName(const std::string& name);
    const std::string& GetPipeName() const { return m_pipeName; }
    // False, changing nothing, when the cleaned name is empty.
    bool SetPipeName(const std::string& name);

    // Upper-cased, blanks and backslashes off both ends.
    static std::string CleanName(const std::string& text);
    // \\SERVER\PIPE\NAME, or \\.\PIPE\NAME for an empty server.
    static std::string BuildPipeName(const std::string& server, const std::string& pipe);
    static bool IsValidPipeName(const std::string& server, const std::string& pipe);
    // "." or this computer's name.
    bool IsLocalServer() const;
    std::string GetFullPipeName() const;

    bool Save(CConfigSection& section) override;
    bool Load(CConfigSection& section) override;
    // Configures the pipe client "pc" + the full pipe name.
    bool Apply() override;
    bool Retrieve() override;
    bool CopyFrom(const CSettings* other) override;
    std::string GetConnectionText() const override { return m_pipeName; }

private:
    int32_t m_pipeType = 0;
    std::string m_pipeName;
    std::string m_serverName;
};

// The computer's name as the pipe names know it: up to its first dot,
// upper-cased, at most 15 characters; empty when the system gives none.
std::string LocalComputerName();
