/*
 * Binds six integer settings to their config keys in one table, and hands that same table to the
 * base class helpers for saving, loading and copying. A setting missing from the table would drop
 * out of all three at once.
 */
#include "comm/FlowControlSettings.h"

#include "comm/SinglePortManager.h"

QM_IMPLEMENT_CLASS(CFlowControlSettings, CSerialPortSettings, true, 0)

const CSerialPortSettings::IntKey<CFlowControlSettings> CFlowControlSettings::kKeys[6] = {
    {"TransmitControl", &CFlowControlSettings::m_transmitControl},
    {"SendDelay", &CFlowControlSettings::m_sendDelay},
    {"EndLineDetection", &CFlowControlSettings::m_endLineDetection},
    {"WaitEndLine", &CFlowControlSettings::m_waitEndLine},
    {"EndBlockDetection", &CFlowControlSettings::m_endBlockDetection},
    {"WaitEndBlock", &CFlowControlSettings::m_waitEndBlock},
};

bool CFlowControlSettings::Save(CConfigSection& section) { return SaveKeys(section, kKeys); }

bool CFlowControlSettings::Load(CConfigSection& section) { return LoadKeys(section, kKeys); }

bool CFlowControlSettings::Apply() {
    // The base call has to succeed first, because the port object is used below with no check of
    // its own.
    if (!CSerialPortSettings::Apply())
        return false;
    GetPortObject()->delayBetweenSentChars(m_sendDelay);
    SetModified(false);
    return true;
}

bool CFlowControlSettings::Retrieve() {
    if (!CSerialPortSettings::Retrieve())
        return false;
    // No field is changed here; only the modified mark is cleared.
    SetModified(false);
    return true;
}

bool CFlowControlSettings::CopyFrom(const CSettings* other) { return CopyKeys(other, kKeys); }
