#pragma once
// The settings that configure the port manager's one port: the common base of
// the four connection settings and the flow control settings, and the serial
// port settings of section "CommPort".
//
// Setters store values unchecked and mark the object modified when it was
// already or the value changes; Load reads every key with the present value
// as default, so a section holding only some keys changes only those.

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>

#include "config/ConfigStorage.h"
#include "config/Settings.h"
#include "port/KZPortCfg.h"

class CSinglePortManager;
class CSerialPort;

class CSerialPortSettings : public CSettings {
    QM_DECLARE_CLASS(CSerialPortSettings)

public:
    // Null for copies made by class (address books, Clone): they save, load
    // and copy, but cannot apply or retrieve.
    explicit CSerialPortSettings(CSinglePortManager* portManager = nullptr) : m_portManager(portManager) {}

    CSinglePortManager* GetPortManager() const { return m_portManager; }

    // True exactly when there is a port to work on.
    bool Apply() override;
    bool Retrieve() override;

    // The short text of a connected port in the status bar; the base gives
    // the Description.
    virtual std::string GetConnectionText() const { return GetDescription(); }

protected:
    // The port manager's port, or none.
    CSerialPort* GetPortObject() const;
    // Hands the device (mode 2, with these line settings) to the port manager
    // and clears the modified flag; false without a port.
    bool ApplyDevice(const std::string& deviceName, const KZLineSettings& line = {});
    // The port's active configuration when its device is of one of the kinds.
    std::optional<KZPortCfg> ActiveConfiguration(std::initializer_list<KZDeviceType> kinds) const;

    // What every setter does: marks the change, stores the value.
    template <class T>
    bool Store(T& field, const T& value) {
        assign(field, value);
        return true;
    }

    // The integer keys of a class made only of them, in the order they are
    // saved, with the fields they hold; its Save, Load and CopyFrom are these.
    template <class Settings>
    struct IntKey {
        const char* key;
        int32_t Settings::*field;
    };
    // The Description, then every key; the flag is cleared; true when every
    // write succeeded.
    template <class Settings, size_t N>
    bool SaveKeys(CConfigSection& section, const IntKey<Settings> (&keys)[N]) {
        const auto& self = static_cast<const Settings&>(*this);
        bool saved = CSerialPortSettings::Save(section);
        for (const IntKey<Settings>& k : keys)
            saved = section.WriteInt(k.key, self.*k.field) && saved;
        SetModified(false);
        return saved;
    }
    // Each key with the present value as default; the flag is cleared.
    template <class Settings, size_t N>
    bool LoadKeys(CConfigSection& section, const IntKey<Settings> (&keys)[N]) {
        auto& self = static_cast<Settings&>(*this);
        CSerialPortSettings::Load(section);
        for (const IntKey<Settings>& k : keys)
            Store(self.*k.field, section.ReadInt(k.key, self.*k.field));
        SetModified(false);
        return true;
    }
    template <class Settings, size_t N>
    bool CopyKeys(const CSettings* other, const IntKey<Settings> (&keys)[N]) {
        if (!CSerialPortSettings::CopyFrom(other))
            return false;
        if (other != this) {
            auto& self = static_cast<Settings&>(*this);
            const auto& source = static_cast<const Settings&>(*other);
            for (const IntKey<Settings>& k : keys)
                Store(self.*k.field, source.*k.field);
        }
        return true;
    }

    // The cleaning of pipe, server and host names: blanks, then backslashes,
    // then blanks off the start; blanks, backslashes, blanks off the end.
    static std::string StripBlanksAndBackslashes(std::string text);
    // Letters, digits and !@#$%^&')(.-_{}~; letters compared upper-case.
    static bool IsAllowedNameCharacter(char c);

private:
    CSinglePortManager* m_portManager;  // not owned
};

class CCommPortSettings : public CSerialPortSettings {
    QM_DECLARE_CLASS(CCommPortSettings)

public:
    static constexpr int kBaudrates[] = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600};
    static constexpr int kBaudrateCount = static_cast<int>(std::size(kBaudrates));

    enum Handshake : int { HandshakeNone = 0, HandshakeHardware = 1, HandshakeSoftware = 2 };

    explicit CCommPortSettings(CSinglePortManager* portManager = nullptr) : CSerialPortSettings(portManager) {}

    int32_t GetComPort() const { return m_comPort; }
    int32_t GetBaudrate() const { return m_baudrate; }
    int32_t GetDataBits() const { return m_dataBits; }
    int32_t GetStopBits() const { return m_stopBits; }
    int32_t GetParity() const { return m_parity; }
    int32_t GetHandshake() const { return m_handshake; }
    bool SetComPort(int32_t value) { return Store(m_comPort, value); }
    bool SetBaudrate(int32_t value) { return Store(m_baudrate, value); }
    bool SetDataBits(int32_t value) { return Store(m_dataBits, value); }
    bool SetStopBits(int32_t value) { return Store(m_stopBits, value); }
    bool SetParity(int32_t value) { return Store(m_parity, value); }
    bool SetHandshake(int32_t value) { return Store(m_handshake, value); }

    // The next rate of the list, after 57600 the first; not applied.
    void StepBaudrate();

    // The page's list indexes.
    static int PortToIndex(int32_t port);
    static int32_t IndexToPort(int index);
    static int BaudrateToIndex(int32_t rate);
    static int32_t IndexToBaudrate(int index);
    static int DataBitsToIndex(int32_t bits);
    static int32_t IndexToDataBits(int index);

    bool Save(CConfigSection& section) override;
    bool Load(CConfigSection& section) override;
    // Configures the serial device "com<n>" with these line settings.
    bool Apply() override;
    // Reads them back from the port's active configuration; false when it is
    // not a serial port.
    bool Retrieve() override;
    bool CopyFrom(const CSettings* other) override;
    // "COM1,9600".
    std::string GetConnectionText() const override;

private:
    static const IntKey<CCommPortSettings> kKeys[6];

    int32_t m_comPort = 1;
    int32_t m_baudrate = 9600;
    int32_t m_dataBits = 8;
    int32_t m_stopBits = 0;
    int32_t m_parity = 0;
    int32_t m_handshake = HandshakeSoftware;
};
