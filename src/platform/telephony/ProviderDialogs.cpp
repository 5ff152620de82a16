/*
 * Builds two modal Qt dialogs, one for the dialing locations and one for a modem's line settings,
 * each with a run function that hands its result back only when the user presses OK. The locations
 * dialog works on its own copy of the list, in which the shown entry is picked by its id. Data
 * moves both ways between that entry and the widgets: showLocation loads it, takeFields stores it,
 * and updatePreview stores it and then translates the address. Switching or adding a location
 * therefore has to store the fields before the current id changes. The modem dialog is simpler:
 * its constructor decodes the configuration into widgets and config() encodes them again.
 */
#include "platform/telephony/ProviderDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/codepage/Codepage.h"
#include "platform/telephony/AddressTranslation.h"
#include "platform/telephony/Countries.h"

namespace tel {

namespace {

// Applies to the area code as well as to the dialing prefixes, but not to the location name.
constexpr int kPrefixLimit = 10;

QString toQ(const std::string& cp1252) { return QString::fromStdString(codepage::toUtf8(cp1252)); }
// A single-byte code page cannot hold all of Unicode, so typed characters outside it do not
// survive the trip back through toQ unchanged.
std::string fromQ(const QString& text) { return codepage::fromUtf8Lossy(text.toStdString()); }

QLineEdit* prefixEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(kPrefixLimit);
    return edit;
}

// The box is a child of the dialog, which deletes it. Accepting also emits the dialog's accepted
// signal, which the dialing dialog uses to store its fields a last time.
QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

// ---- Dialing properties ------------------------------------------------------

DialingPropertiesDialog::DialingPropertiesDialog(QWidget* owner, std::string address, DialingLocations locations)
    : QDialog(owner), m_address(std::move(address)), m_locations(std::move(locations)) {
    setWindowTitle(QStringLiteral("Dialing Properties"));
    auto* layout = new QVBoxLayout(this);

    auto* chooser = new QHBoxLayout;
    m_locationCombo = new QComboBox(this);
    auto* label = new QLabel(QStringLiteral("I am &dialing from:"), this);
    label->setBuddy(m_locationCombo);
    auto* add = new QPushButton(QStringLiteral("&New"), this);
    m_remove = new QPushButton(QStringLiteral("&Remove"), this);
    chooser->addWidget(label);
    chooser->addWidget(m_locationCombo, 1);
    chooser->addWidget(add);
    chooser->addWidget(m_remove);
    layout->addLayout(chooser);

    auto* where = new QGroupBox(QStringLiteral("Where I am"), this);
    auto* form = new QFormLayout(where);
    m_name = new QLineEdit(where);
    m_country = new QComboBox(where);
    // The item data is the country's id, not the dialing code in the label; showLocation looks the
    // id up and takeFields reads it back.
    for (const Country& country : countries())
        m_country->addItem(QStringLiteral("%1 (%2)").arg(toQ(country.name)).arg(country.code), country.id);
    m_areaCode = prefixEdit(where);
    form->addRow(QStringLiteral("Location &name:"), m_name);
    form->addRow(QStringLiteral("&Country:"), m_country);
    form->addRow(QStringLiteral("&Area code:"), m_areaCode);
    layout->addWidget(where);

    auto* how = new QGroupBox(QStringLiteral("How I dial from this location"), this);
    auto* rules = new QFormLayout(how);
    m_outsideLine = prefixEdit(how);
    m_longDistance = prefixEdit(how);
    m_international = prefixEdit(how);
    m_cancelCallWaiting = prefixEdit(how);
    m_pulse = new QCheckBox(QStringLiteral("&Pulse dialing"), how);
    rules->addRow(QStringLiteral("To reach an &outside line, dial:"), m_outsideLine);
    rules->addRow(QStringLiteral("For &long distance calls, dial:"), m_longDistance);
    rules->addRow(QStringLiteral("For &international calls, dial:"), m_international);
    rules->addRow(QStringLiteral("To disable call &waiting, dial:"), m_cancelCallWaiting);
    rules->addRow(m_pulse);
    layout->addWidget(how);

    m_preview = new QLabel(this);
    // The number comes from the caller and from typed text; as plain text, markup in it is
    // displayed rather than interpreted.
    m_preview->setTextFormat(Qt::PlainText);
    layout->addWidget(m_preview);
    layout->addWidget(okCancel(this));

    // The index is valid for the vector because fillLocationCombo adds one entry per location in
    // list order. takeFields must come first, since it writes to the location that current names.
    // The combo already stands on the new entry by then, so that entry briefly gets the old name;
    // the updatePreview at the end of showLocation sets the right one.
    connect(m_locationCombo, &QComboBox::activated, this, [this](int index) {
        takeFields();
        m_locations.current = m_locations.locations[static_cast<size_t>(index)].id;
        showLocation();
    });
    connect(add, &QPushButton::clicked, this, [this] { addLocation(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { removeLocation(); });
    // textEdited reports only the user's typing, so the setText calls in showLocation do not come
    // back through here.
    for (QLineEdit* edit : {m_name, m_areaCode, m_outsideLine, m_longDistance, m_international, m_cancelCallWaiting})
        connect(edit, &QLineEdit::textEdited, this, [this] { updatePreview(); });
    connect(m_country, &QComboBox::activated, this, [this] { updatePreview(); });
    connect(m_pulse, &QCheckBox::toggled, this, [this] { updatePreview(); });
    connect(this, &QDialog::accepted, this, [this] { takeFields(); });

    // shown() needs at least one location, so an empty list gets a default one with id 1 before
    // anything is displayed.
    if (m_locations.locations.empty())
        addLocation();
    fillLocationCombo();
    showLocation();
}

// The list must not be empty. An unknown current id falls back to the first location and is
// corrected on the way. The reference points into the vector, so adding or erasing locations
// invalidates it.
Location& DialingPropertiesDialog::shown() {
    auto found = std::find_if(m_locations.locations.begin(), m_locations.locations.end(),
                              [this](const Location& l) { return l.id == m_locations.current; });
    if (found == m_locations.locations.end()) {
        found = m_locations.locations.begin();
        m_locations.current = found->id;
    }
    return *found;
}

void DialingPropertiesDialog::fillLocationCombo() {
    QSignalBlocker quiet(m_locationCombo);
    m_locationCombo->clear();
    for (const Location& here : m_locations.locations) {
        m_locationCombo->addItem(toQ(here.name));
        if (here.id == shown().id)
            m_locationCombo->setCurrentIndex(m_locationCombo->count() - 1);
    }
    m_remove->setEnabled(m_locations.locations.size() > 1);
}

void DialingPropertiesDialog::showLocation() {
    const Location& here = shown();
    // setChecked emits toggled when the state changes, which leads through updatePreview to
    // takeFields. The flag holds that off, so half-loaded widgets cannot overwrite the location,
    // whatever order the fields are loaded in.
    m_showing = true;
    m_name->setText(toQ(here.name));
    // An id missing from the country table gives -1 and so selects the first country, which the
    // updatePreview below then stores in the location.
    m_country->setCurrentIndex(std::max(0, m_country->findData(here.countryId)));
    m_areaCode->setText(toQ(here.areaCode));
    m_outsideLine->setText(toQ(here.outsideLine));
    m_longDistance->setText(toQ(here.longDistance));
    m_international->setText(toQ(here.international));
    m_cancelCallWaiting->setText(toQ(here.cancelCallWaiting));
    m_pulse->setChecked(here.pulse);
    m_showing = false;
    updatePreview();
}

// Leaves id and section alone, and keeps the combo entry's label in step with the name being
// typed.
void DialingPropertiesDialog::takeFields() {
    Location& here = shown();
    here.name = fromQ(m_name->text());
    here.countryId = m_country->currentData().toUInt();
    here.areaCode = fromQ(m_areaCode->text());
    here.outsideLine = fromQ(m_outsideLine->text());
    here.longDistance = fromQ(m_longDistance->text());
    here.international = fromQ(m_international->text());
    here.cancelCallWaiting = fromQ(m_cancelCallWaiting->text());
    here.pulse = m_pulse->isChecked();
    m_locationCombo->setItemText(m_locationCombo->currentIndex(), m_name->text());
}

void DialingPropertiesDialog::addLocation() {
    if (!m_locations.locations.empty())
        takeFields();
    // The new location starts as a copy of the shown one, including edits just taken from the
    // widgets. It is a copy, not a reference, because push_back may move the elements.
    Location fresh = m_locations.locations.empty() ? Location{} : shown();
    fresh.section.clear();
    // One above the highest id in use: ids 1 and 4 give 2, then 5. An empty list gives 1.
    fresh.id = 1;
    for (const Location& here : m_locations.locations)
        fresh.id = std::max(fresh.id, here.id + 1);
    fresh.name = "New Location";
    m_locations.locations.push_back(fresh);
    m_locations.current = fresh.id;
    fillLocationCombo();
    showLocation();
}

void DialingPropertiesDialog::removeLocation() {
    if (m_locations.locations.size() < 2)
        return;
    // Copied out because shown() refers to the very element being erased. Unsaved edits go with
    // it, so takeFields is not needed.
    const uint32_t id = shown().id;
    std::erase_if(m_locations.locations, [id](const Location& l) { return l.id == id; });
    m_locations.current = m_locations.locations.front().id;
    fillLocationCombo();
    showLocation();
}

void DialingPropertiesDialog::updatePreview() {
    if (m_showing)
        return;
    takeFields();
    const std::optional<TranslatedAddress> translated = translateAddress(m_address, shown(), false);
    m_preview->setText(QStringLiteral("Number to dial: %1")
                           .arg(translated ? toQ(translated->dialable) : QStringLiteral("(cannot be dialled)")));
}

bool runDialingProperties(QWidget* owner, const std::string& address, DialingLocations& edited) {
    DialingPropertiesDialog dialog(owner, address, edited);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    edited = dialog.locations();
    return true;
}

// ---- Modem properties --------------------------------------------------------

ModemPropertiesDialog::ModemPropertiesDialog(QWidget* owner, const ModemDevice& device,
                                             const std::vector<uint8_t>& config)
    : QDialog(owner) {
    setWindowTitle(QStringLiteral("%1 Properties").arg(toQ(device.name)));
    // A configuration that cannot be decoded is replaced by the device's own line settings.
    const LineConfig line = decodeDeviceConfig(config).value_or(device.line);
    auto* layout = new QVBoxLayout(this);
    auto* port = new QLabel(QStringLiteral("Port: %1").arg(toQ(device.port)), this);
    port->setTextFormat(Qt::PlainText);
    layout->addWidget(port);
    auto* form = new QFormLayout;
    m_speed = new QComboBox(this);
    // The label shows the device's speed, but the stored value is the kHighestSpeed marker, so the
    // choice is kept as "highest" and not as that number.
    m_speed->addItem(QStringLiteral("Highest (%1)").arg(device.line.speed), devconfig::kHighestSpeed);
    for (uint32_t speed : kSpeeds)
        m_speed->addItem(QString::number(speed), speed);
    // A configured speed outside the list gets its own entry; otherwise nothing would be selected
    // and config() would read 0.
    if (m_speed->findData(line.speed) < 0)
        m_speed->addItem(QString::number(line.speed), line.speed);
    m_speed->setCurrentIndex(m_speed->findData(line.speed));
    m_dataBits = new QComboBox(this);
    for (int bits = 5; bits <= 8; ++bits)
        m_dataBits->addItem(QString::number(bits), bits);
    // Sizes outside 5 to 8 are not found and fall back to the first entry, 5.
    m_dataBits->setCurrentIndex(std::max(0, m_dataBits->findData(int{line.dataBits})));
    m_parity = new QComboBox(this);
    m_parity->addItems({QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"), QStringLiteral("Mark"),
                        QStringLiteral("Space")});
    // For parity, stop bits and flow control the list position is itself the stored value, so the
    // order of the items must not change. Larger values select the last entry: parity 7 becomes 4,
    // Space.
    m_parity->setCurrentIndex(std::min<int>(line.parity, 4));
    m_stopBits = new QComboBox(this);
    m_stopBits->addItems({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    m_stopBits->setCurrentIndex(std::min<int>(line.stopBits, 2));
    m_flow = new QComboBox(this);
    m_flow->addItems({QStringLiteral("None"), QStringLiteral("Hardware (RTS/CTS)"), QStringLiteral("Software (Xon/Xoff)")});
    m_flow->setCurrentIndex(std::min<int>(line.flow, 2));
    m_timeout = new QSpinBox(this);
    m_timeout->setRange(1, 255);
    m_timeout->setSuffix(QStringLiteral(" s"));
    // Clamped while still unsigned, so a huge value cannot turn negative in the cast: 0 shows as 1
    // and 300 as 255.
    m_timeout->setValue(static_cast<int>(std::clamp<uint32_t>(line.connectTimeoutS, 1, 255)));
    form->addRow(QStringLiteral("Maximum &speed:"), m_speed);
    form->addRow(QStringLiteral("&Data bits:"), m_dataBits);
    form->addRow(QStringLiteral("&Parity:"), m_parity);
    form->addRow(QStringLiteral("S&top bits:"), m_stopBits);
    form->addRow(QStringLiteral("&Flow control:"), m_flow);
    form->addRow(QStringLiteral("&Cancel the call if not connected within:"), m_timeout);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

// Reverses the constructor's mapping: item data for speed and data bits, list position for parity,
// stop bits and flow control.
std::vector<uint8_t> ModemPropertiesDialog::config() const {
    LineConfig line;
    line.speed = m_speed->currentData().toUInt();
    line.dataBits = static_cast<uint8_t>(m_dataBits->currentData().toInt());
    line.parity = static_cast<uint8_t>(m_parity->currentIndex());
    line.stopBits = static_cast<uint8_t>(m_stopBits->currentIndex());
    line.flow = static_cast<uint8_t>(m_flow->currentIndex());
    line.connectTimeoutS = static_cast<uint32_t>(m_timeout->value());
    return encodeDeviceConfig(line);
}

bool runModemProperties(QWidget* owner, const ModemDevice& device, std::vector<uint8_t>& config) {
    ModemPropertiesDialog dialog(owner, device, config);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    config = dialog.config();
    return true;
}

}  // namespace tel
