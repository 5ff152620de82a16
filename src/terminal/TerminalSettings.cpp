/*
 * Moves one set of terminal values between the members, a configuration section and the live
 * terminal. Load and Retrieve fill the members through the setters, so the range check and the
 * modified flag work alike for both, and both clear the flag as their last step. Save and Apply go
 * the other way, straight from the members. The terminal is a borrowed pointer that may be null;
 * Apply and Retrieve then return false and change nothing. Keyboard focus decides which of the two
 * background colours takes part in an exchange with the terminal.
 */
#include "terminal/TerminalSettings.h"

#include "config/ConfigStorage.h"
#include "terminal/TerminalEmulator.h"
#include "terminal/TerminalPage.h"

QM_IMPLEMENT_CLASS(CTerminalSettings, CSettings, true, 0)

namespace {

// Appends the piece the given number of times; zero or a negative count gives an empty string.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

}  // namespace

// Ten groups of eight give 80 characters, as many as the default column count, with the '1' at
// indexes 7, 15, 23 and so on up to 79.
const std::string CTerminalSettings::kDefaultTabulators = repeated("00000001", 10);

// Relies on kFontSizes being in ascending order, since the first match ends the search. A size of
// 13 gives index 2 (16 points), 8 or less gives index 0, and 30 matches nothing and gives index 1.
// Going through IndexToFontSize and back therefore keeps only the sizes in the list: 13 comes back
// as 16.
int CTerminalSettings::FontSizeToIndex(int size) {
    for (int i = 0; i < int(std::size(kFontSizes)); ++i)
        if (kFontSizes[i] >= size)
            return i;
    return 1;
}

int CTerminalSettings::IndexToFontSize(int index) {
    // Catches the -1 of a list without a choice as well as an index past the end.
    if (index < 0 || index >= int(std::size(kFontSizes)))
        return 24;
    return kFontSizes[index];
}

bool CTerminalSettings::SetTerminalType(int32_t value) {
    // An out-of-range value is dropped here, so when Load or Retrieve meets a 7 the type held
    // before stays in force, although neither looks at the result.
    if (value < 0 || value > 6)
        return false;
    return Store(m_terminalType, value);
}

bool CTerminalSettings::Save(CConfigSection& section) {
    bool ok = CSettings::Save(section);
    // The write stands before "&& ok" so that it runs even after an earlier one failed; with the
    // operands swapped, the first failure would skip all later keys. The value travels as int64_t
    // to take flags, signed numbers and unsigned colours alike. A colour above 0x7FFFFFFF is
    // stored as a negative number, and Load's cast back to uint32_t restores it: 0xFFFFFFFF is
    // written as -1 and read as 0xFFFFFFFF.
    auto number = [&](const char* key, int64_t value) { ok = section.WriteInt(key, int32_t(value)) && ok; };
    number("TerminalType", m_terminalType);
    ok = section.WriteString("Answerback", m_answerback) && ok;
    number("Bell", m_bell);
    ok = section.WriteString("Tabulators", m_tabulators) && ok;
    number("AutoWrap", m_autoWrap);
    number("Rows", m_rows);
    number("BufferRows", m_bufferRows);
    number("Columns", m_columns);
    number("CursorStyle", m_cursorStyle);
    number("IsInverse", m_inverse);
    number("ScrollType", m_scrollType);
    number("BGColor", m_bgColor);
    number("PassiveBGColor", m_passiveBgColor);
    number("FontSize", m_fontSize);
    number("FontColor", m_fontColor);
    number("BoldFontColor", m_boldFontColor);
    number("VTCharSet", m_charSet);
    number("AutoRepeat", m_autoRepeat);
    number("NewLine", m_newLine);
    number("CursorKeys", m_cursorKeys);
    number("KeypadKeys", m_keypadKeys);
    number("Backspace", m_backspace);
    SetModified(false);
    return ok;
}

bool CTerminalSettings::Load(CConfigSection& section) {
    CSettings::Load(section);
    // Each read passes the member's present value along as the default, so loading into an object
    // that already holds settings builds on those rather than on the class defaults.
    auto number = [&](const char* key, int32_t current) { return section.ReadInt(key, current); };
    SetTerminalType(number("TerminalType", m_terminalType));
    SetAnswerback(section.ReadString("Answerback", m_answerback));
    SetAutoPrint(number("AutoPrint", m_autoPrint));
    // For a flag, any number but 0 counts as on: a stored 2 becomes true.
    SetBell(number("Bell", m_bell));
    SetPrintController(number("PrintController", m_printController));
    SetPrintPassThrough(number("PrintPassThrough", m_printPassThrough));
    SetTabulators(section.ReadString("Tabulators", m_tabulators));
    SetAutoWrap(number("AutoWrap", m_autoWrap));
    SetRows(number("Rows", m_rows));
    SetBufferRows(number("BufferRows", m_bufferRows));
    SetColumns(number("Columns", m_columns));
    SetCursorStyle(number("CursorStyle", m_cursorStyle));
    SetIsInverse(number("IsInverse", m_inverse));
    SetScrollType(number("ScrollType", m_scrollType));
    SetBGColor(uint32_t(number("BGColor", int32_t(m_bgColor))));
    SetPassiveBGColor(uint32_t(number("PassiveBGColor", int32_t(m_passiveBgColor))));
    SetFontSize(number("FontSize", m_fontSize));
    SetFontColor(uint32_t(number("FontColor", int32_t(m_fontColor))));
    SetBoldFontColor(uint32_t(number("BoldFontColor", int32_t(m_boldFontColor))));
    SetVTCharSet(number("VTCharSet", m_charSet));
    SetAutoRepeat(number("AutoRepeat", m_autoRepeat));
    SetNewLine(number("NewLine", m_newLine));
    SetCursorKeys(number("CursorKeys", m_cursorKeys));
    SetKeypadKeys(number("KeypadKeys", m_keypadKeys));
    SetBackspace(number("Backspace", m_backspace));
    // Has to come last, because the setters above raise the modified flag when a value differs
    // from the one held.
    SetModified(false);
    return true;
}

bool CTerminalSettings::Apply() {
    CTerminalEmulator* t = m_terminal;
    if (!t)
        return false;
    // The terminal refuses what it cannot take; the rest still goes in.
    t->SetTerminalType(m_terminalType);
    t->SetBell(m_bell);
    t->SetAnswerback(m_answerback);
    t->SetAutoPrint(m_autoPrint);
    t->SetPrintController(m_printController);
    t->SetPrintPassThrough(m_printPassThrough);
    t->SetTabulators(m_tabulators);
    t->SetAutoWrap(m_autoWrap);
    t->SetHistoryRows(m_bufferRows);
    t->SetRows(m_rows);
    t->SetColumns(m_columns);
    t->SetCursorStyle(m_cursorStyle);
    t->SetInverse(m_inverse);
    t->SetScrollType(m_scrollType);
    // The terminal takes a single background colour, so the one matching its present focus is
    // chosen; Retrieve makes the same choice in reverse.
    t->SetBGColor(t->HasFocus() ? m_bgColor : m_passiveBgColor);
    t->SetFontSize(m_fontSize);
    t->SetFontColor(m_fontColor);
    t->SetBoldFontColor(m_boldFontColor);
    t->SetVTCharSet(m_charSet);
    t->SetAutoRepeat(m_autoRepeat);
    // This setting and the three after it are numbers here but on or off in the terminal. Cursor
    // keys count as on only above zero, so 1 and 2 both switch them on and a negative value
    // switches them off.
    t->SetNewLine(m_newLine != 0);
    t->SetCursorKeys(m_cursorKeys > 0);
    t->SetKeypadKeys(m_keypadKeys != 0);
    t->SetBackspace(m_backspace != 0);
    SetModified(false);
    return true;
}

bool CTerminalSettings::Retrieve() {
    CTerminalEmulator* t = m_terminal;
    if (!t)
        return false;
    SetTerminalType(t->GetTerminalType());
    SetBell(t->GetBell());
    SetAnswerback(t->GetAnswerback());
    SetAutoPrint(t->GetAutoPrint());
    SetPrintController(t->GetPrintController());
    SetPrintPassThrough(t->GetPrintPassThrough());
    SetTabulators(t->GetTabulators());
    SetAutoWrap(t->GetAutoWrap());
    SetBufferRows(t->GetHistoryRows());
    SetRows(t->GetRows());
    SetColumns(t->GetColumns());
    SetCursorStyle(t->GetCursorStyle());
    SetIsInverse(t->GetInverse());
    SetScrollType(t->GetScrollType());
    // The colour read belongs to the focus state of this moment. The member for the other state
    // keeps its value, as the terminal has nothing to say about it.
    if (t->HasFocus())
        SetBGColor(t->GetBGColor());
    else
        SetPassiveBGColor(t->GetBGColor());
    SetFontSize(t->GetFontSize());
    SetFontColor(t->GetFontColor());
    SetBoldFontColor(t->GetBoldFontColor());
    SetVTCharSet(t->GetVTCharSet());
    SetAutoRepeat(t->GetAutoRepeat());
    SetNewLine(t->GetNewLine());
    // The kit knows only on or off; which line editor stays the setting's.
    if (!t->GetCursorKeys())
        SetCursorKeys(0);
    SetKeypadKeys(t->GetKeypadKeys());
    SetBackspace(t->GetBackspace());
    // The values now match the terminal, so differences the setters noticed on the way do not
    // count as changes by the user.
    SetModified(false);
    return true;
}

bool CTerminalSettings::CopyFrom(const CSettings* other) {
    // The base class must accept the other object first: the static_cast below makes no check of
    // its own and needs a CTerminalSettings.
    if (!CSettings::CopyFrom(other))
        return false;
    if (other == this)
        return true;
    // Copies the values but not m_terminal, so this object stays tied to its own terminal. Unlike
    // Load and Retrieve, the copy does not clear the modified flag at the end; a flag raised by a
    // differing value stands.
    const auto* o = static_cast<const CTerminalSettings*>(other);
    SetAnswerback(o->m_answerback);
    SetAutoPrint(o->m_autoPrint);
    SetBell(o->m_bell);
    SetPrintController(o->m_printController);
    SetPrintPassThrough(o->m_printPassThrough);
    SetTabulators(o->m_tabulators);
    SetTerminalType(o->m_terminalType);
    SetAutoWrap(o->m_autoWrap);
    SetRows(o->m_rows);
    SetBufferRows(o->m_bufferRows);
    SetColumns(o->m_columns);
    SetCursorStyle(o->m_cursorStyle);
    SetIsInverse(o->m_inverse);
    SetScrollType(o->m_scrollType);
    SetBGColor(o->m_bgColor);
    SetPassiveBGColor(o->m_passiveBgColor);
    SetFontSize(o->m_fontSize);
    SetFontColor(o->m_fontColor);
    SetBoldFontColor(o->m_boldFontColor);
    SetVTCharSet(o->m_charSet);
    SetAutoRepeat(o->m_autoRepeat);
    SetNewLine(o->m_newLine);
    SetCursorKeys(o->m_cursorKeys);
    SetKeypadKeys(o->m_keypadKeys);
    SetBackspace(o->m_backspace);
    return true;
}

// Makes a new page on each call and keeps no pointer to it.
CSettingsPage* CTerminalSettings::CreatePage(CConfigSection* section) {
    return section ? new CTerminalPage(section) : nullptr;
}
