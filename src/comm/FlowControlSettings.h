#pragma once
// How lines are sent and replies recognised (section "FlowControl"). Apply
// sets only the port's delay between sent characters; the transaction
// servers read the other values at every decision, so they act at once.

#include <cstdint>

#include "comm/CommTypes.h"
#include "comm/SerialPortSettings.h"

class CFlowControlSettings : public CSerialPortSettings {
    QM_DECLARE_CLASS(CFlowControlSettings)

public:
    explicit CFlowControlSettings(CSinglePortManager* portManager = nullptr) : CSerialPortSettings(portManager) {}

    int32_t GetTransmitControl() const { return m_transmitControl; }
    int32_t GetSendDelay() const { return m_sendDelay; }
    int32_t GetEndLineDetection() const { return m_endLineDetection; }
    int32_t GetWaitEndLine() const { return m_waitEndLine; }
    int32_t GetEndBlockDetection() const { return m_endBlockDetection; }
    int32_t GetWaitEndBlock() const { return m_waitEndBlock; }
    bool SetTransmitControl(int32_t value) { return Store(m_transmitControl, value); }
    bool SetSendDelay(int32_t value) { return Store(m_sendDelay, value); }
    bool SetEndLineDetection(int32_t value) { return Store(m_endLineDetection, value); }
    bool SetWaitEndLine(int32_t value) { return Store(m_waitEndLine, value); }
    bool SetEndBlockDetection(int32_t value) { return Store(m_endBlockDetection, value); }
    bool SetWaitEndBlock(int32_t value) { return Store(m_waitEndBlock, value); }

    bool Save(CConfigSection& section) override;
    bool Load(CConfigSection& section) override;
    bool Apply() override;
    // Nothing to read back: true when there is a port.
    bool Retrieve() override;
    bool CopyFrom(const CSettings* other) override;

private:
    static const IntKey<CFlowControlSettings> kKeys[6];

    int32_t m_transmitControl = TransmitControl::LineEcho;
    int32_t m_sendDelay = 0;
    int32_t m_endLineDetection = EndLineDetection::EndLineCharacter;
    int32_t m_waitEndLine = 5000;
    int32_t m_endBlockDetection = EndBlockDetection::EndBlockCharacter;
    int32_t m_waitEndBlock = 10000;
};
