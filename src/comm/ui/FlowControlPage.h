#pragma once
// The page "Flow Control" (dialog 6001): how lines are sent and how the end
// of a reply line and of a reply block are recognised, with their time-outs.

#include <cstdint>

#include "comm/FlowControlSettings.h"
#include "config/pages/SettingsPage.h"

class QComboBox;
class QLineEdit;

class CFlowControlPage : public CSettingsPageOf<CFlowControlSettings> {
    Q_OBJECT
public:
    static constexpr int kTemplate = 6001;
    static constexpr int kMaxSendDelay = 1000;
    static constexpr int kMaxWaitEndBlock = 60000;
    static constexpr int kMaxWaitEndLine = 10000;

    explicit CFlowControlPage(CConfigSection* section);


protected:
    bool ToPage(const CFlowControlSettings& settings) override;
    bool FromPage(CFlowControlSettings& settings) override;
    void DoDataExchange(ui::DataExchange& dx) override;

private:
    int m_transmitControl = -1;
    int m_endBlockDetection = -1;
    int m_endLineDetection = -1;
    int32_t m_sendDelay = 0;
    int32_t m_waitEndBlock = 0;
    int32_t m_waitEndLine = 0;

    QComboBox* m_transmitCombo;
    QComboBox* m_endBlockCombo;
    QComboBox* m_endLineCombo;
    QLineEdit* m_sendDelayEdit;
    QLineEdit* m_waitEndBlockEdit;
    QLineEdit* m_waitEndLineEdit;
};
