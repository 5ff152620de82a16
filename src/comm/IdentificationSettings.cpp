/*
 * Moves the identification settings between the config section, another settings object and the
 * two live objects they control, the identifier and the responder. Loading and copying change only
 * the fields here; the live objects see new values when Apply runs. Either live object may be
 * null, and its part is then skipped in both directions.
 */
#include "comm/IdentificationSettings.h"

#include "comm/IdentificationResponder.h"
#include "comm/PartnerDevice.h"
#include "comm/PartnerIdentifier.h"
#include "config/ConfigStorage.h"

QM_IMPLEMENT_CLASS(CIdentificationSettings, CSettings, true, 0)

namespace {

std::string braced(const std::string& text) { return "{" + text + "}"; }

}  // namespace

std::string CIdentificationSettings::ParseBracedValue(const std::string& stored) {
    // "{?1c}" yields "?1c", while a value with no opening brace yields an empty text.
    return FirstBraceGroup(stored).value_or(std::string());
}

bool CIdentificationSettings::Save(CConfigSection& section) {
    bool saved = CSettings::Save(section);
    // The write stands left of the && so that it still runs after an earlier one has failed; the
    // result is true only if all succeeded.
    saved = section.WriteInt("Mode", m_mode ? 1 : 0) && saved;
    saved = section.WriteInt("Intervall", m_intervall) && saved;
    saved = section.WriteInt("ScanBaudrate", m_scanBaudrate ? 1 : 0) && saved;
    saved = section.WriteInt("ResponderActive", m_responderActive ? 1 : 0) && saved;
    saved = section.WriteInt("PartnerSpecificResponse", m_partnerSpecificResponse ? 1 : 0) && saved;
    saved = section.WriteString("ResponseSequence", braced(m_responseSequence)) && saved;
    SetModified(false);
    return saved;
}

bool CIdentificationSettings::Load(CConfigSection& section) {
    CSettings::Load(section);
    // Each read gets the current value as its default, so a key that is absent leaves its setting
    // as it was.
    SetMode(section.ReadInt("Mode", m_mode ? 1 : 0) != 0);
    SetIntervall(section.ReadInt("Intervall", m_intervall));
    SetScanBaudrate(section.ReadInt("ScanBaudrate", m_scanBaudrate ? 1 : 0) != 0);
    SetResponderActive(section.ReadInt("ResponderActive", m_responderActive ? 1 : 0) != 0);
    SetPartnerSpecificResponse(section.ReadInt("PartnerSpecificResponse", m_partnerSpecificResponse ? 1 : 0) != 0);
    // The default needs braces as well, since the parser would turn a bare text into an empty one.
    SetResponseSequence(ParseBracedValue(section.ReadString("ResponseSequence", braced(m_responseSequence))));
    SetModified(false);
    return true;
}

bool CIdentificationSettings::Apply() {
    if (!CSettings::Apply())
        return false;
    if (m_identifier) {
        m_identifier->SetMode(m_mode);
        m_identifier->SetIntervall(m_intervall);
        m_identifier->SetScanBaudrate(m_scanBaudrate);
    }
    if (m_responder) {
        // Passing false also clears the responder's held text and any waiting answer.
        m_responder->SetActive(m_responderActive);
        m_responder->SetPartnerSpecificResponse(m_partnerSpecificResponse);
        m_responder->SetResponseSequence(m_responseSequence);
    }
    SetModified(false);
    return true;
}

bool CIdentificationSettings::Retrieve() {
    if (!CSettings::Retrieve())
        return false;
    // Without an identifier its three fields keep their present values.
    if (m_identifier) {
        SetMode(m_identifier->GetMode());
        SetIntervall(m_identifier->GetIntervall());
        SetScanBaudrate(m_identifier->GetScanBaudrate());
    }
    if (m_responder) {
        SetResponderActive(m_responder->IsActive());
        SetPartnerSpecificResponse(m_responder->GetPartnerSpecificResponse());
        SetResponseSequence(m_responder->GetResponseSequence());
    }
    SetModified(false);
    return true;
}

bool CIdentificationSettings::CopyFrom(const CSettings* other) {
    if (!CSettings::CopyFrom(other))
        return false;
    if (other == this)
        return true;
    // The cast checks nothing itself, so it relies on the base call above to turn away a null or
    // an object of another class. The identifier and responder pointers are not copied; each
    // object keeps its own.
    const auto& source = static_cast<const CIdentificationSettings&>(*other);
    SetMode(source.m_mode);
    SetIntervall(source.m_intervall);
    SetScanBaudrate(source.m_scanBaudrate);
    SetResponderActive(source.m_responderActive);
    SetPartnerSpecificResponse(source.m_partnerSpecificResponse);
    SetResponseSequence(source.m_responseSequence);
    return true;
}
