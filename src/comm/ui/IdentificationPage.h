#pragma once
// The page "Identification" (dialog 6004): automatic partner identification
// with its interval and baud-rate scan, and the responder with its answer.

#include <cstdint>
#include <string>

#include "comm/IdentificationSettings.h"
#include "config/pages/SettingsPage.h"

class QCheckBox;
class QLineEdit;

class CIdentificationPage : public CSettingsPageOf<CIdentificationSettings> {
    Q_OBJECT
public:
    static constexpr int kTemplate = 6004;
    static constexpr int kMinIntervall = 10;
    static constexpr int kMaxIntervall = 60;
    static constexpr int kResponseLimit = 32;

    explicit CIdentificationPage(CConfigSection* section);

    // The interval only with automatic identification, the answer only
    // with the responder on.
    void UpdateControls() override;

protected:
    bool ToPage(const CIdentificationSettings& settings) override;
    bool FromPage(CIdentificationSettings& settings) override;
    void DoDataExchange(ui::DataExchange& dx) override;

private:
    bool m_mode = false;
    int32_t m_intervall = 0;
    bool m_scanBaudrate = false;
    bool m_responderActive = false;
    bool m_partnerSpecific = false;
    std::string m_responseSequence;

    QCheckBox* m_modeBox;
    QLineEdit* m_intervallEdit;
    QCheckBox* m_scanBox;
    QCheckBox* m_responderBox;
    QLineEdit* m_responseEdit;
    QCheckBox* m_specificBox;
};
