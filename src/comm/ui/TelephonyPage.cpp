/*
 * The page keeps a working copy of a phone number's parts and redraws two number lines whenever
 * one of them changes. Handlers write a user's change into the members first and then call
 * UpdateNumberDisplay, which reads the members and not the controls. Country, location and device
 * are chosen by position in the vectors that filled their combos, so vector and combo must be
 * refilled together. The telephony object comes from the section's settings and may be absent, so
 * it is tested before each use. FromPage stores the members, while a chosen location goes straight
 * to the telephony object.
 */
#include "comm/ui/TelephonyPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "comm/SinglePortManager.h"
#include "comm/ui/PageControls.h"
#include "config/ConfigStorage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"

using commui::labelFor;
using commui::withId;

namespace {

constexpr int kNoPhoneDevice = 6104;

// The frame and the minimum width keep the line visible as a box while it has no text.
QLabel* numberLine(int id, QWidget* parent) {
    QLabel* line = commui::resultLine(QString(), id, parent);
    line->setFrameShape(QFrame::StyledPanel);
    line->setMinimumWidth(220);
    return line;
}

// Empties the combo and adds every element's text with its index; the
// element for which chosen is true becomes the selection.
template <class Element, class Text, class Chosen>
void fillCombo(QComboBox* combo, const std::vector<Element>& elements, Text text, Chosen chosen) {
    // Clearing, adding and selecting would each send index signals; the blocker keeps a refill
    // silent until the function returns.
    QSignalBlocker quiet(combo);
    combo->clear();
    for (size_t i = 0; i < elements.size(); ++i) {
        // Item i stands for elements[i]. The handlers rely on this and use the combo index
        // directly as the vector position, so no element may be skipped or sorted here.
        combo->addItem(ui::toQString(text(elements[i])), static_cast<int>(i));
        // The item just added is the last, so its index is count() - 1: after the third element
        // that is 2. If several elements match, the last one wins; if none does, Qt leaves the
        // first item current.
        if (chosen(elements[i]))
            combo->setCurrentIndex(combo->count() - 1);
    }
}

}  // namespace

CTelephonyPage::CTelephonyPage(CConfigSection* section)
    : CSettingsPageOf(kTemplate, section),
      m_settings(dynamic_cast<CTelephonySettings*>(section ? section->GetSettings() : nullptr)) {
    setTitle(QStringLiteral("Telephony"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateDescriptionRow(true, QStringLiteral("Phone &Book Entry:")));

    auto* numberBox = new QGroupBox(QStringLiteral("Phone Number Settings"), this);
    auto* numberGrid = new QGridLayout(numberBox);
    m_phoneNumberEdit = withId(new QLineEdit(numberBox), 6201);
    // The limit is set on the edit itself because the textEdited handler copies the text into the
    // member at once, before any exchange could check its length.
    m_phoneNumberEdit->setMaxLength(kNumberLimit);
    m_areaCodeEdit = withId(new QLineEdit(numberBox), 6202);
    m_areaCodeEdit->setMaxLength(kAreaCodeLimit);
    m_countryCombo = withId(new QComboBox(numberBox), 6203);
    m_speedCombo = withId(new QComboBox(numberBox), 6212);
    // The speeds are added in table order, so the combo's index is a position in kSpeeds. ToPage
    // and FromPage convert between that index and the speed.
    for (int32_t speed : CTelephonySettings::kSpeeds)
        m_speedCombo->addItem(QString::number(speed));
    m_primaryCodes = withId(new QCheckBox(QStringLiteral("&Use Country Code and Area Code"), numberBox), 6204);
    m_canonical = numberLine(6210, numberBox);
    const std::pair<QString, QWidget*> rows[] = {{QStringLiteral("Phone &Number:"), m_phoneNumberEdit},
                                                 {QStringLiteral("&Area Code:"), m_areaCodeEdit},
                                                 {QStringLiteral("&Country Code:"), m_countryCombo},
                                                 {QStringLiteral("Maximum &Speed:"), m_speedCombo}};
    // The four fields take rows 0 to 3. The check box then lands in row 4 and the number line in
    // row 5, both spanning the two columns.
    int row = 0;
    for (const auto& [text, field] : rows) {
        numberGrid->addWidget(labelFor(text, field), row, 0);
        numberGrid->addWidget(field, row++, 1);
    }
    numberGrid->addWidget(m_primaryCodes, row++, 0, 1, 2);
    numberGrid->addWidget(m_canonical, row, 0, 1, 2);
    layout->addWidget(numberBox);

    auto* localBox = new QGroupBox(QStringLiteral("Local Settings"), this);
    auto* localGrid = new QGridLayout(localBox);
    m_locationCombo = withId(new QComboBox(localBox), 6206);
    m_dialingButton = withId(new QPushButton(QStringLiteral("D&ialing Properties ..."), localBox), 6205);
    m_deviceCombo = withId(new QComboBox(localBox), 6207);
    m_deviceButton = withId(new QPushButton(QStringLiteral("De&vice Properties..."), localBox), 6208);
    m_translated = numberLine(6209, localBox);
    localGrid->addWidget(labelFor(QStringLiteral("&My Location:"), m_locationCombo), 0, 0);
    localGrid->addWidget(m_locationCombo, 0, 1);
    localGrid->addWidget(m_dialingButton, 0, 2);
    localGrid->addWidget(labelFor(QStringLiteral("&Phone Device:"), m_deviceCombo), 1, 0);
    localGrid->addWidget(m_deviceCombo, 1, 1);
    localGrid->addWidget(m_deviceButton, 1, 2);
    localGrid->addWidget(m_translated, 2, 0, 1, 3);
    layout->addWidget(localBox);
    layout->addStretch();

    // textEdited reports typing only, so filling the edit from the member does not write back.
    // Text that cannot be converted leaves the member at its last good value.
    connect(m_phoneNumberEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_phoneNumber = ui::fromQString(text).value_or(m_phoneNumber);
        UpdateNumberDisplay();
    });
    connect(m_areaCodeEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_areaCode = ui::fromQString(text).value_or(m_areaCode);
        UpdateNumberDisplay();
    });
    // activated and clicked come from the user's actions, not from setCurrentIndex or setChecked.
    // Refilling a combo or exchanging data therefore never runs these handlers.
    connect(m_countryCombo, &QComboBox::activated, this, [this](int index) { OnCountryChosen(index); });
    connect(m_locationCombo, &QComboBox::activated, this, [this](int index) { OnLocationChosen(index); });
    connect(m_deviceCombo, &QComboBox::activated, this, [this](int index) { OnDeviceChosen(index); });
    connect(m_primaryCodes, &QCheckBox::clicked, this, [this] { OnPrimaryCodesClicked(); });
    connect(m_dialingButton, &QPushButton::clicked, this, [this] { OnDialingProperties(); });
    connect(m_deviceButton, &QPushButton::clicked, this, [this] { OnDeviceProperties(); });

    // The default device is the starting point. If the program has a phone device set and the list
    // still contains it, that one replaces the default; if it is gone from the list, the default
    // stays.
    if (CTelephonyAPI* telephony = Telephony()) {
        m_currentDevice = telephony->GetDefaultDevice();
        if (CTelephonySettings::GetPhoneDevice() != CTelephonySettings::kNoDevice) {
            telephony->GetDeviceList(m_devices);
            for (const CDeviceCapabilities& device : m_devices)
                if (device.GetDeviceID() == CTelephonySettings::GetPhoneDevice())
                    m_currentDevice = device;
        }
    }
}

// Every method that needs telephony asks here again instead of keeping the pointer, and each must
// expect null.
CTelephonyAPI* CTelephonyPage::Telephony() const { return m_settings ? m_settings->GetTelephony() : nullptr; }

// The phone device is not read here: it belongs to the class as a static value, not to this
// settings object, and the constructor has already picked it.
bool CTelephonyPage::ToPage(const CTelephonySettings& telephone) {
    m_countryId = telephone.GetCountryID();
    m_areaCode = telephone.GetAreaCode();
    m_phoneNumber = telephone.GetPhoneNumber();
    m_usePrimaryCodes = telephone.GetUsePrimaryCodes();
    m_speedIndex = CTelephonySettings::SpeedToIndex(telephone.GetMaximumSpeed());
    return true;
}

// No check refuses anything here, so the result is true for whatever the members hold. They have
// been kept current by the exchange and by the handlers.
bool CTelephonyPage::FromPage(CTelephonySettings& telephone) {
    telephone.SetCountryID(m_countryId);
    telephone.SetAreaCode(m_areaCode);
    telephone.SetPhoneNumber(m_phoneNumber);
    telephone.SetUsePrimaryCodes(m_usePrimaryCodes);
    telephone.SetMaximumSpeed(CTelephonySettings::IndexToSpeed(m_speedIndex));
    CTelephonySettings::SetPhoneDevice(m_currentDevice.GetDeviceID());
    return true;
}

// Country, location and device are missing from the exchange on purpose of their own path: their
// handlers record a choice the moment it is made.
void CTelephonyPage::DoDataExchange(ui::DataExchange& dx) {
    CSettingsPage::DoDataExchange(dx);
    dx.Text(m_phoneNumberEdit, m_phoneNumber, kNumberLimit);
    dx.Text(m_areaCodeEdit, m_areaCode, kAreaCodeLimit);
    dx.Check(m_primaryCodes, m_usePrimaryCodes);
    dx.Index(m_speedCombo, m_speedIndex);
}

bool CTelephonyPage::OnInitDialog() {
    CSettingsPage::OnInitDialog();
    // The countries must be loaded before the number is displayed, because the canonical number is
    // built with that list.
    FillCountryCombo();
    FillLocationCombo();
    // Without a valid device the device combo stays empty and the user is told; the rest of the
    // page remains usable.
    if (m_currentDevice.IsValid())
        FillDeviceCombo();
    else
        ui::messageBox(ui::text(kNoPhoneDevice), ui::Buttons::Ok, ui::Icon::Exclamation, this);
    UpdateNumberDisplay();
    return true;
}

void CTelephonyPage::UpdateControls() {
    CSettingsPage::UpdateControls();
    EnablePrimaryCodeControls(m_primaryCodes->isChecked());
    // The country selection is not part of the exchange, so the combo is refilled here to show the
    // current m_countryId.
    FillCountryCombo();
    UpdateNumberDisplay();
}

// Disabling does not clear anything. Area code and country keep their values, so ticking the box
// again brings the same number back. Phone number, speed and device do not depend on the box and
// stay enabled.
void CTelephonyPage::EnablePrimaryCodeControls(bool enable) {
    for (QWidget* control : {static_cast<QWidget*>(m_areaCodeEdit), static_cast<QWidget*>(m_countryCombo),
                             static_cast<QWidget*>(m_locationCombo), static_cast<QWidget*>(m_dialingButton)})
        control->setEnabled(enable);
}

void CTelephonyPage::FillCountryCombo() {
    // Without telephony the list keeps what it held, at first nothing, and the combo is rebuilt
    // from that.
    if (CTelephonyAPI* telephony = Telephony())
        telephony->GetCountryList(m_countries);
    fillCombo(m_countryCombo, m_countries, [](const CCountryCodeInfo& c) { return c.GetDisplayText(); },
              [this](const CCountryCodeInfo& c) { return c.GetCountryID() == m_countryId; });
}

void CTelephonyPage::FillLocationCombo() {
    CTelephonyAPI* telephony = Telephony();
    if (!telephony)
        return;
    telephony->GetLocationList(m_locations);
    // Locations are matched by permanent ID, so two with the same name are still told apart.
    const uint32_t current = telephony->GetCurrentLocation().GetPermanentID();
    fillCombo(m_locationCombo, m_locations, [](const CLocationInfo& l) { return l.GetName(); },
              [current](const CLocationInfo& l) { return l.GetPermanentID() == current; });
}

// The list is read anew, but m_currentDevice is only compared with it and never changed here.
void CTelephonyPage::FillDeviceCombo() {
    if (CTelephonyAPI* telephony = Telephony())
        telephony->GetDeviceList(m_devices);
    fillCombo(m_deviceCombo, m_devices, [](const CDeviceCapabilities& d) { return d.GetLineName(); },
              [this](const CDeviceCapabilities& d) { return d.GetDeviceID() == m_currentDevice.GetDeviceID(); });
}

void CTelephonyPage::OnCountryChosen(int index) {
    // An index outside the vector, such as Qt's -1 for no selection, leaves the country as it was.
    if (index >= 0 && index < static_cast<int>(m_countries.size()))
        m_countryId = m_countries[static_cast<size_t>(index)].GetCountryID();
    UpdateNumberDisplay();
}

void CTelephonyPage::OnLocationChosen(int index) {
    CTelephonyAPI* telephony = Telephony();
    // The choice is kept in the telephony object and in no member of the page, so FromPage has
    // nothing to store for it.
    if (telephony && index >= 0 && index < static_cast<int>(m_locations.size()))
        telephony->SetCurrentLocation(m_locations[static_cast<size_t>(index)]);
    UpdateNumberDisplay();
}

void CTelephonyPage::OnDeviceChosen(int index) {
    // A listed device can itself be invalid. Choosing one keeps the previous device, so a valid
    // m_currentDevice is never replaced by an invalid one.
    if (index >= 0 && index < static_cast<int>(m_devices.size()) && m_devices[static_cast<size_t>(index)].IsValid())
        m_currentDevice = m_devices[static_cast<size_t>(index)];
    UpdateNumberDisplay();
}

void CTelephonyPage::OnPrimaryCodesClicked() {
    // The member has to be set before the display call, which takes the flag from the member.
    m_usePrimaryCodes = m_primaryCodes->isChecked();
    EnablePrimaryCodeControls(m_usePrimaryCodes);
    UpdateNumberDisplay();
}

void CTelephonyPage::OnDialingProperties() {
    CTelephonyAPI* telephony = Telephony();
    if (telephony && m_currentDevice.IsValid()) {
        // The dialog gets the number as the page shows it. If that text cannot be converted, it
        // gets an empty number and still opens.
        const std::optional<std::string> shown = ui::fromQString(m_canonical->text());
        telephony->TranslateDialog(m_currentDevice.GetDeviceID(), shown.value_or(std::string()), this);
        // The user may have changed locations in the dialog, so list and selection are read again.
        FillLocationCombo();
    }
    UpdateNumberDisplay();
}

void CTelephonyPage::OnDeviceProperties() {
    CTelephonyAPI* telephony = Telephony();
    // The dialog needs a device ID, so without a valid device the button only refreshes the number
    // lines.
    if (telephony && m_currentDevice.IsValid())
        telephony->ConfigDialogEdit(m_currentDevice.GetDeviceID(), this);
    UpdateNumberDisplay();
}

// Handlers call this last, after updating their member; called earlier, it would show the old
// number.
void CTelephonyPage::UpdateNumberDisplay() {
    CTelephonyAPI* telephony = Telephony();
    if (!telephony) {
        // With no telephony both lines are emptied, so no number from an earlier state remains.
        m_canonical->clear();
        m_translated->clear();
        return;
    }
    const std::string canonical =
        CTelephonySettings::CanonicalNumber(m_countries, m_countryId, m_areaCode, m_phoneNumber, m_usePrimaryCodes);
    m_canonical->setText(ui::toQString(canonical));
    // Translation depends on the device as well as the number, so the canonical line is set first
    // and does not need a device.
    if (m_currentDevice.IsValid()) {
        const CLineAddress address = telephony->TranslateAddress(m_currentDevice.GetDeviceID(), canonical);
        // A number that cannot be dialled shows nothing rather than the last one.
        m_translated->setText(address.IsValid() ? ui::toQString(address.GetDisplayableString()) : QString());
    }
}
