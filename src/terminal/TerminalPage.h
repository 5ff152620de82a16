#pragma once
// The page "Terminal" (dialog 7001) of the connection sheets: emulation,
// columns, scrolling, cursor, the two background colours, bell and auto wrap;
// font size, the two text colours and the national character set; what the
// cursor keys and the keypad do. The other terminal settings keep their
// values. A list left without a choice keeps the setting it shows.

#include <cstdint>

#include "config/pages/SettingsPage.h"

class QCheckBox;
class QComboBox;

namespace ui {
class CColorWell;
}

class CTerminalPage : public CSettingsPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 7001;
    // The colour wells' control ids.
    static constexpr int kActiveBackground = 7014;
    static constexpr int kPassiveBackground = 7016;
    static constexpr int kNormalText = 7013;
    static constexpr int kBoldText = 7015;

    explicit CTerminalPage(CConfigSection* section);

    bool SettingsToPage(CSettings* settings) override;
    bool PageToSettings(CSettings* settings) override;
    bool OnInitDialog() override;
    // A well reports a new colour; other ids change nothing.
    void OnColorChanged(int controlId, uint32_t colour);

    ui::CColorWell* GetWell(int controlId) const;

protected:
    void DoDataExchange(ui::DataExchange& dx) override;

private:
    struct Lists {
        int columns = -1;
        int cursorKeys = -1;
        int cursorStyle = -1;
        int keypad = -1;
        int scrollType = -1;
        int terminalType = -1;
        int fontSize = -1;
        int charSet = -1;
    };

    uint32_t* ColourOf(int controlId);

    bool m_autoWrap = false;
    bool m_bell = false;
    Lists m_lists;
    uint32_t m_activeBackground = 0;
    uint32_t m_passiveBackground = 0;
    uint32_t m_normalText = 0;
    uint32_t m_boldText = 0;

    QCheckBox* m_autoWrapBox;
    QCheckBox* m_bellBox;
    QComboBox* m_columnsList;
    QComboBox* m_cursorKeysList;
    QComboBox* m_cursorStyleList;
    QComboBox* m_keypadList;
    QComboBox* m_scrollTypeList;
    QComboBox* m_terminalTypeList;
    QComboBox* m_fontSizeList;
    QComboBox* m_charSetList;
    ui::CColorWell* m_wells[4];
};
