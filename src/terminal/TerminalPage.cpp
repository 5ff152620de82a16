/*
 * Builds the settings page for the terminal and carries values between a settings object and the
 * controls through member fields. SettingsToPage fills the fields, DoDataExchange couples them to
 * the lists and check boxes, and PageToSettings writes them back. The four colours take a path of
 * their own: the wells are set directly and report changes to OnColorChanged. Most lists store the
 * chosen position itself as the setting, so the order of their items is part of the contract.
 */
#include "terminal/TerminalPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/ui/ColorWell.h"
#include "terminal/TerminalSettings.h"

namespace {

template <class Widget>
Widget* withId(Widget* widget, int id) {
    // The control id becomes the object name as decimal text, so a control can be found by its
    // number, such as "7001".
    widget->setObjectName(QString::number(id));
    return widget;
}

QComboBox* list(QWidget* page, int id, const QStringList& items) {
    auto* combo = withId(new QComboBox(page), id);
    combo->addItems(items);
    return combo;
}

// The setting a list shows, unless nothing is chosen there.
template <class Setter>
void storeChoice(int index, Setter set) {
    // An index of -1, a combo box with no choice, leaves the setting as it was.
    if (index >= 0)
        set(index);
}

}  // namespace

CTerminalPage::CTerminalPage(CConfigSection* section) : CSettingsPage(kTemplate, section) {
    setTitle(QStringLiteral("Terminal"));
    // The position is passed to SetTerminalType unchanged, so the items have to keep the order of
    // the emulator's type table: "VT 100" is 2 in both.
    m_terminalTypeList = list(this, 7001, {"TTY", "VT 52", "VT 100", "VT 220 (7bit)", "VT 220 (8bit)",
                                           "VT 320 (7bit)", "VT 320 (8bit)"});
    m_columnsList = list(this, 7007, {"80", "132"});
    m_scrollTypeList = list(this, 7008, {"Smooth", "Jump"});
    m_cursorStyleList = list(this, 7006, {"Block", "Underline"});
    m_bellBox = withId(new QCheckBox(QStringLiteral("&Bell"), this), 7004);
    m_autoWrapBox = withId(new QCheckBox(QStringLiteral("Auto &wrap"), this), 7005);
    // These sizes have to agree with FontSizeToIndex and IndexToFontSize of the settings, which
    // translate between position and points.
    m_fontSizeList = list(this, 7011, {"8", "10", "14", "19", "22"});
    m_charSetList = list(this, 7012, {"ASCII", "British", "Dutch", "Finnish", "French", "French (Canadian)", "German",
                                      "Italian", "Norwegian/Danish", "Portuguese", "Spanish", "Swedish", "Swiss"});
    // Positions 1 and 2 are the modes the emulator tests for when a cursor key opens the edit bar
    // or the last commands.
    m_cursorKeysList = list(this, 7009, {"Normal VT Keys", "Edit Bar", "Last Commands"});
    m_keypadList = list(this, 7010, {"Numeric", "Normal VT Keys"});
    // Wells are made before the layout below because GetWell searches and dereferences the whole
    // array. An id added here also needs a case in ColourOf, whose result is used without a null
    // test when the wells are filled.
    for (int i = 0; int id : {kActiveBackground, kPassiveBackground, kNormalText, kBoldText}) {
        m_wells[i++] = new ui::CColorWell(id, this);
        // The index has already moved on, so i - 1 is the well just made.
        connect(m_wells[i - 1], &ui::CColorWell::colorChanged, this, &CTerminalPage::OnColorChanged);
    }

    auto* display = new QGroupBox(QStringLiteral("Display"), this);
    auto* displayForm = new QFormLayout(display);
    displayForm->addRow(QStringLiteral("&Terminal type"), m_terminalTypeList);
    displayForm->addRow(QStringLiteral("&Columns"), m_columnsList);
    displayForm->addRow(QStringLiteral("&Scrolling"), m_scrollTypeList);
    displayForm->addRow(QStringLiteral("C&ursor"), m_cursorStyleList);
    // For the rows with a label text, QFormLayout makes the field the label's buddy, so the marked
    // letter moves the focus there.
    displayForm->addRow(QStringLiteral("&Active BG color"), GetWell(kActiveBackground));
    displayForm->addRow(QStringLiteral("&Passive BG color"), GetWell(kPassiveBackground));
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_bellBox);
    checks->addWidget(m_autoWrapBox);
    displayForm->addRow(checks);

    auto* font = new QGroupBox(QStringLiteral("Font"), this);
    auto* fontForm = new QFormLayout(font);
    fontForm->addRow(QStringLiteral("&Size"), m_fontSizeList);
    fontForm->addRow(QStringLiteral("&Normal color"), GetWell(kNormalText));
    fontForm->addRow(QStringLiteral("B&old color"), GetWell(kBoldText));
    fontForm->addRow(QStringLiteral("C&haracter set"), m_charSetList);

    auto* keyboard = new QGroupBox(QStringLiteral("Keyboard"), this);
    auto* keyboardForm = new QFormLayout(keyboard);
    keyboardForm->addRow(QStringLiteral("Cursor &keys"), m_cursorKeysList);
    keyboardForm->addRow(QStringLiteral("Key&pad"), m_keypadList);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(display);
    layout->addWidget(font);
    layout->addWidget(keyboard);
    layout->addStretch();
}

// Null for an id that belongs to none of the wells.
ui::CColorWell* CTerminalPage::GetWell(int controlId) const {
    for (ui::CColorWell* well : m_wells)
        if (well->GetControlId() == controlId)
            return well;
    return nullptr;
}

// Gives the field itself, not a copy, so that OnColorChanged can write through the pointer; an
// unknown id gives null.
uint32_t* CTerminalPage::ColourOf(int controlId) {
    switch (controlId) {
    case kActiveBackground: return &m_activeBackground;
    case kPassiveBackground: return &m_passiveBackground;
    case kNormalText: return &m_normalText;
    case kBoldText: return &m_boldText;
    default: return nullptr;
    }
}

bool CTerminalPage::SettingsToPage(CSettings* settings) {
    auto* terminal = dynamic_cast<CTerminalSettings*>(settings);
    // The base runs first, even if the settings are of another type; after a failure of either,
    // none of this page's fields has been changed.
    if (!CSettingsPage::SettingsToPage(settings) || !terminal)
        return false;
    m_autoWrap = terminal->GetAutoWrap();
    m_bell = terminal->GetBell();
    // Two choices only: 80 is position 0 and any other width shows as 132.
    m_lists.columns = terminal->GetColumns() == 80 ? 0 : 1;
    m_lists.cursorKeys = terminal->GetCursorKeys();
    m_lists.cursorStyle = terminal->GetCursorStyle();
    m_lists.keypad = terminal->GetKeypadKeys();
    m_lists.scrollType = terminal->GetScrollType();
    m_lists.terminalType = terminal->GetTerminalType();
    m_lists.fontSize = CTerminalSettings::FontSizeToIndex(terminal->GetFontSize());
    m_lists.charSet = terminal->GetVTCharSet();
    m_activeBackground = terminal->GetBGColor();
    m_passiveBackground = terminal->GetPassiveBGColor();
    m_normalText = terminal->GetFontColor();
    m_boldText = terminal->GetBoldFontColor();
    // The wells take no part in DoDataExchange, so they are coloured here by hand.
    for (ui::CColorWell* well : m_wells)
        well->SetColor(*ColourOf(well->GetControlId()));
    return true;
}

bool CTerminalPage::OnInitDialog() {
    CSettingsPage::OnInitDialog();
    // Repeated here so that the wells show the fields' colours when the page opens, whatever the
    // base's initialisation did.
    for (ui::CColorWell* well : m_wells)
        well->SetColor(*ColourOf(well->GetControlId()));
    return true;
}

void CTerminalPage::OnColorChanged(int controlId, uint32_t colour) {
    uint32_t* field = ColourOf(controlId);
    if (!field)
        return;
    *field = colour;
    // The comparison keeps a change that came from the well from being set on it again; a call
    // with a colour from elsewhere still updates the well.
    if (ui::CColorWell* well = GetWell(controlId); well && well->GetColor() != colour)
        well->SetColor(colour);
}

bool CTerminalPage::PageToSettings(CSettings* settings) {
    auto* terminal = dynamic_cast<CTerminalSettings*>(settings);
    // As in SettingsToPage, a failure of the base or of the cast returns before any terminal
    // setting is written.
    if (!CSettingsPage::PageToSettings(settings) || !terminal)
        return false;
    terminal->SetAutoWrap(m_autoWrap);
    terminal->SetBell(m_bell);
    // Position 0 becomes 80 and position 1 becomes 132, the reverse of the mapping in
    // SettingsToPage.
    storeChoice(m_lists.columns, [&](int index) { terminal->SetColumns(index == 0 ? 80 : 132); });
    storeChoice(m_lists.cursorKeys, [&](int index) { terminal->SetCursorKeys(index); });
    storeChoice(m_lists.cursorStyle, [&](int index) { terminal->SetCursorStyle(index); });
    storeChoice(m_lists.keypad, [&](int index) { terminal->SetKeypadKeys(index); });
    storeChoice(m_lists.scrollType, [&](int index) { terminal->SetScrollType(index); });
    // Colours have no "nothing chosen" state, so they are stored without the check the lists need.
    terminal->SetBGColor(m_activeBackground);
    terminal->SetPassiveBGColor(m_passiveBackground);
    storeChoice(m_lists.fontSize, [&](int index) { terminal->SetFontSize(CTerminalSettings::IndexToFontSize(index)); });
    terminal->SetFontColor(m_normalText);
    terminal->SetBoldFontColor(m_boldText);
    storeChoice(m_lists.terminalType, [&](int index) { terminal->SetTerminalType(index); });
    storeChoice(m_lists.charSet, [&](int index) { terminal->SetVTCharSet(index); });
    return true;
}

void CTerminalPage::DoDataExchange(ui::DataExchange& dx) {
    // The base exchanges its own data first. A new list or check box needs a line here as well as
    // in SettingsToPage and PageToSettings, or its field and its control would not follow each
    // other.
    CSettingsPage::DoDataExchange(dx);
    dx.Check(m_autoWrapBox, m_autoWrap);
    dx.Check(m_bellBox, m_bell);
    dx.Index(m_columnsList, m_lists.columns);
    dx.Index(m_cursorKeysList, m_lists.cursorKeys);
    dx.Index(m_cursorStyleList, m_lists.cursorStyle);
    dx.Index(m_keypadList, m_lists.keypad);
    dx.Index(m_scrollTypeList, m_lists.scrollType);
    dx.Index(m_terminalTypeList, m_lists.terminalType);
    dx.Index(m_fontSizeList, m_lists.fontSize);
    dx.Index(m_charSetList, m_lists.charSet);
}
