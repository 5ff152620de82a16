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

bool CFlowControlSettings::Save(CConfigSection& section) {
    const bool saved = CSerialPortSettings::Save(section);
    const bool keysSaved = SaveInts(section, kKeys);
    SetModified(false);
    return saved && keysSaved;
}

bool CFlowControlSettings::Load(CConfigSection& section) {
    CSerialPortSettings::Load(section);
    LoadInts(section, kKeys);
    SetModified(false);
    return true;
}

bool CFlowControlSettings::Apply() {
    if (!CSerialPortSettings::Apply())
        return false;
    GetPortObject()->delayBetweenSentChars(m_sendDelay);
    SetModified(false);
    return true;
}

bool CFlowControlSettings::Retrieve() {
    if (!CSerialPortSettings::Retrieve())
        return false;
    SetModified(false);
    return true;
}

bool CFlowControlSettings::CopyFrom(const CSettings* other) {
    if (!CSerialPortSettings::CopyFrom(other))
        return false;
    if (other != this)
        CopyInts(*static_cast<const CFlowControlSettings*>(other), kKeys);
    return true;
}
