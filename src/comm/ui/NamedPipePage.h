#pragma once
// The page "Named pipe" (dialog 6003): server and pipe name with the named
// pipe book, and a line that shows the full pipe name while the user types.

#include <string>

#include "comm/NamedPipeSettings.h"
#include "config/pages/SettingsPage.h"

class QLabel;
class QLineEdit;

class CNamedPipePage : public CSettingsPageOf<CNamedPipeSettings> {
    Q_OBJECT
public:
    static constexpr int kTemplate = 6003;
    static constexpr int kPipeNameLimit = 50;
    static constexpr int kServerNameLimit = 20;

    explicit CNamedPipePage(CConfigSection* section);

    // The full pipe name of the edits, or "Invalid pipe name".
    void UpdateAdjustedName();

protected:
    bool ToPage(const CNamedPipeSettings& settings) override;
    // False, taking nothing over, for an invalid name.
    bool FromPage(CNamedPipeSettings& settings) override;
    void DoDataExchange(ui::DataExchange& dx) override;

private:
    std::string m_pipeName;
    std::string m_serverName;

    QLineEdit* m_serverEdit;
    QLineEdit* m_pipeEdit;
    QLabel* m_adjustedName;
};
