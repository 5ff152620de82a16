#pragma once
// The settings of the partner identifier and the identification responder
// (section "Identification"): whether and how often the partner is asked who
// it is, whether serial ports scan their baud rates, and how the partner's
// own identification requests are answered. Apply hands them to both.
//
// The response sequence is stored in braces, so that blanks and control
// characters at its ends survive the INI file.

#include <cstdint>
#include <string>

#include "config/Settings.h"

class CIdentificationResponder;
class CPartnerIdentifier;

class CIdentificationSettings : public CSettings {
    QM_DECLARE_CLASS(CIdentificationSettings)

public:
    explicit CIdentificationSettings(CPartnerIdentifier* identifier = nullptr,
                                     CIdentificationResponder* responder = nullptr)
        : m_identifier(identifier), m_responder(responder) {}

    CPartnerIdentifier* GetIdentifier() const { return m_identifier; }
    CIdentificationResponder* GetResponder() const { return m_responder; }

    bool GetMode() const { return m_mode; }
    int32_t GetIntervall() const { return m_intervall; }
    bool GetScanBaudrate() const { return m_scanBaudrate; }
    bool GetResponderActive() const { return m_responderActive; }
    bool GetPartnerSpecificResponse() const { return m_partnerSpecificResponse; }
    const std::string& GetResponseSequence() const { return m_responseSequence; }
    bool SetMode(bool value) { return Store(m_mode, value); }
    bool SetIntervall(int32_t seconds) { return Store(m_intervall, seconds); }
    bool SetScanBaudrate(bool value) { return Store(m_scanBaudrate, value); }
    bool SetResponderActive(bool value) { return Store(m_responderActive, value); }
    bool SetPartnerSpecificResponse(bool value) { return Store(m_partnerSpecificResponse, value); }
    bool SetResponseSequence(const std::string& text) { return Store(m_responseSequence, text); }

    // The text of the first brace group; empty without one.
    static std::string ParseBracedValue(const std::string& stored);

    bool Save(CConfigSection& section) override;
    bool Load(CConfigSection& section) override;
    bool Apply() override;
    bool Retrieve() override;
    bool CopyFrom(const CSettings* other) override;

private:
    template <class T>
    bool Store(T& field, const T& value) {
        assign(field, value);
        return true;
    }

    CPartnerIdentifier* m_identifier;       // not owned
    CIdentificationResponder* m_responder;  // not owned
    bool m_mode = true;
    int32_t m_intervall = 11;
    bool m_scanBaudrate = true;
    bool m_responderActive = true;
    bool m_partnerSpecificResponse = false;
    std::string m_responseSequence = "?1c";
};
