#pragma once
// Everything the user sets about the terminal window (section "Terminal" of
// the settings file and of partner device files): emulation, screen
// geometry, colours, font size, keyboard, tab stops, answerback and the
// printing flags. Apply pushes the values into the terminal, Retrieve reads
// them back; values the terminal refuses simply stay as they were there.

#include <cstdint>
#include <string>

#include "config/Settings.h"

class CTerminalEmulator;

class CTerminalSettings : public CSettings {
    QM_DECLARE_CLASS(CTerminalSettings)
public:
    // The font sizes offered, in points.
    static constexpr int kFontSizes[] = {8, 12, 16, 20, 24};
    // Eighty tab-stop characters, a stop every eighth.
    static const std::string kDefaultTabulators;

    explicit CTerminalSettings(CTerminalEmulator* terminal = nullptr) : m_terminal(terminal) {}

    CTerminalEmulator* GetTerminal() const { return m_terminal; }

    // The first size at least this big; above the largest the index of 12.
    static int FontSizeToIndex(int size);
    // Outside the list: 24.
    static int IndexToFontSize(int index);

    const std::string& GetAnswerback() const { return m_answerback; }
    bool GetAutoPrint() const { return m_autoPrint; }
    bool GetBell() const { return m_bell; }
    bool GetPrintController() const { return m_printController; }
    bool GetPrintPassThrough() const { return m_printPassThrough; }
    const std::string& GetTabulators() const { return m_tabulators; }
    int32_t GetTerminalType() const { return m_terminalType; }
    bool GetAutoWrap() const { return m_autoWrap; }
    int32_t GetRows() const { return m_rows; }
    int32_t GetBufferRows() const { return m_bufferRows; }
    int32_t GetColumns() const { return m_columns; }
    int32_t GetCursorStyle() const { return m_cursorStyle; }
    bool GetIsInverse() const { return m_inverse; }
    int32_t GetScrollType() const { return m_scrollType; }
    uint32_t GetBGColor() const { return m_bgColor; }
    uint32_t GetPassiveBGColor() const { return m_passiveBgColor; }
    int32_t GetFontSize() const { return m_fontSize; }
    uint32_t GetFontColor() const { return m_fontColor; }
    uint32_t GetBoldFontColor() const { return m_boldFontColor; }
    int32_t GetVTCharSet() const { return m_charSet; }
    bool GetAutoRepeat() const { return m_autoRepeat; }
    int32_t GetNewLine() const { return m_newLine; }
    int32_t GetCursorKeys() const { return m_cursorKeys; }
    int32_t GetKeypadKeys() const { return m_keypadKeys; }
    int32_t GetBackspace() const { return m_backspace; }

    bool SetAnswerback(const std::string& value) { return Store(m_answerback, value); }
    bool SetAutoPrint(int32_t value) { return StoreFlag(m_autoPrint, value); }
    bool SetBell(int32_t value) { return StoreFlag(m_bell, value); }
    bool SetPrintController(int32_t value) { return StoreFlag(m_printController, value); }
    bool SetPrintPassThrough(int32_t value) { return StoreFlag(m_printPassThrough, value); }
    bool SetTabulators(const std::string& value) { return Store(m_tabulators, value); }
    // False and no change outside 0 to 6.
    bool SetTerminalType(int32_t value);
    bool SetAutoWrap(int32_t value) { return StoreFlag(m_autoWrap, value); }
    bool SetRows(int32_t value) { return Store(m_rows, value); }
    bool SetBufferRows(int32_t value) { return Store(m_bufferRows, value); }
    bool SetColumns(int32_t value) { return Store(m_columns, value); }
    bool SetCursorStyle(int32_t value) { return Store(m_cursorStyle, value); }
    bool SetIsInverse(int32_t value) { return StoreFlag(m_inverse, value); }
    bool SetScrollType(int32_t value) { return Store(m_scrollType, value); }
    bool SetBGColor(uint32_t value) { return Store(m_bgColor, value); }
    bool SetPassiveBGColor(uint32_t value) { return Store(m_passiveBgColor, value); }
    bool SetFontSize(int32_t value) { return Store(m_fontSize, value); }
    bool SetFontColor(uint32_t value) { return Store(m_fontColor, value); }
    bool SetBoldFontColor(uint32_t value) { return Store(m_boldFontColor, value); }
    bool SetVTCharSet(int32_t value) { return Store(m_charSet, value); }
    bool SetAutoRepeat(int32_t value) { return StoreFlag(m_autoRepeat, value); }
    bool SetNewLine(int32_t value) { return Store(m_newLine, value); }
    bool SetCursorKeys(int32_t value) { return Store(m_cursorKeys, value); }
    bool SetKeypadKeys(int32_t value) { return Store(m_keypadKeys, value); }
    bool SetBackspace(int32_t value) { return Store(m_backspace, value); }

    bool Save(CConfigSection& section) override;
    bool Load(CConfigSection& section) override;
    bool Apply() override;
    bool Retrieve() override;
    bool CopyFrom(const CSettings* other) override;
    // The page "Terminal"; none without section.
    CSettingsPage* CreatePage(CConfigSection* section) override;

private:
    template <class T>
    bool Store(T& field, const T& value) {
        assign(field, value);
        return true;
    }
    // Flags keep 0 or 1; the modified flag compares the value passed.
    bool StoreFlag(bool& field, int32_t value) {
        if (int32_t(field) != value)
            SetModified(true);
        field = value != 0;
        return true;
    }

    CTerminalEmulator* m_terminal;  // not owned
    std::string m_answerback;
    bool m_autoPrint = false;
    bool m_bell = true;
    bool m_printController = false;
    bool m_printPassThrough = false;
    std::string m_tabulators = kDefaultTabulators;
    int32_t m_terminalType = 2;
    bool m_autoWrap = false;
    int32_t m_rows = 24;
    int32_t m_bufferRows = 460;
    int32_t m_columns = 80;
    int32_t m_cursorStyle = 0;
    bool m_inverse = false;
    int32_t m_scrollType = 0;
    uint32_t m_bgColor = 0x800000;         // RGB(0, 0, 128)
    uint32_t m_passiveBgColor = 0x808000;  // RGB(0, 128, 128)
    int32_t m_fontSize = 12;
    uint32_t m_fontColor = 0xFFFFFF;
    uint32_t m_boldFontColor = 0x00FFFF;   // RGB(255, 255, 0)
    int32_t m_charSet = 0;
    bool m_autoRepeat = true;
    int32_t m_newLine = 0;
    int32_t m_cursorKeys = 0;
    int32_t m_keypadKeys = 1;
    int32_t m_backspace = 0;
};
