/*
 * Edits a serial port and its line parameters through members that stand between the settings and
 * the combos. ToPage loads the members, DoDataExchange moves them to or from the controls, and
 * FromPage writes them back. The port is held as a number in m_port or, while m_portPath is not
 * empty, as a device path that outranks the number. ReadPort decides between the two on saving,
 * and FromPage turns a path into a number before it stores anything.
 */
#include "comm/ui/CommPortPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "comm/SerialPortList.h"
#include "comm/SerialPortSettings.h"
#include "comm/ui/PageControls.h"
#include "config/ConfigStorage.h"
#include "config/StringUtil.h"
#include "platform/ui/Text.h"

using commui::withId;

namespace {

constexpr int kNoSerialPort = 65111;

QComboBox* listOf(QWidget* parent, int id, const QStringList& items) {
    auto* combo = withId(new QComboBox(parent), id);
    combo->addItems(items);
    return combo;
}

}  // namespace

CCommPortPage::CCommPortPage(CConfigSection* section) : CSettingsPageOf(kTemplate, section) {
    setTitle(QStringLiteral("Comm Port"));
    m_portCombo = withId(new QComboBox(this), 6055);
    m_portCombo->setEditable(true);
    // Otherwise pressing Enter would add the typed text as a new item that carries no port data.
    m_portCombo->setInsertPolicy(QComboBox::NoInsert);
    m_portCombo->setMinimumContentsLength(24);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("&Communication Port"), m_portCombo);

    auto* parameters = new QGroupBox(QStringLiteral("Communication Parameters"), this);
    QStringList rates;
    // The rows keep the order of kBaudrates, since FromPage hands the row number to
    // IndexToBaudrate.
    for (int rate : CCommPortSettings::kBaudrates)
        rates << QString::number(rate);
    m_baudrateCombo = listOf(parameters, 6054, rates);
    m_dataBitsCombo = listOf(parameters, 6051, {"5", "6", "7", "8"});
    m_stopBitsCombo = listOf(parameters, 6052, {"1", "1.5", "2"});
    m_parityCombo = listOf(parameters, 6053, {"None", "Odd", "Even", "Mark", "Space"});
    m_handshakeCombo = listOf(parameters, 6056, {"None", "Hardware (RTS/CTS)", "Software (Xon/Xoff)"});
    auto* form = new QFormLayout(parameters);
    form->addRow(QStringLiteral("&Baudrate"), m_baudrateCombo);
    form->addRow(QStringLiteral("&Data Bits"), m_dataBitsCombo);
    form->addRow(QStringLiteral("&Stop Bits"), m_stopBitsCombo);
    form->addRow(QStringLiteral("&Parity"), m_parityCombo);
    form->addRow(QStringLiteral("&Handshake"), m_handshakeCombo);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(parameters);
    layout->addStretch();
    FillPortList();
}

// Number 3 with path /dev/ttyS2 gives "COM3 (/dev/ttyS2)", and with an empty path just "COM3".
// Number 0 gives the path alone.
QString CCommPortPage::PortText(int32_t number, const std::string& path) {
    if (number <= 0)
        return ui::pathToQString(path);
    const QString name = QStringLiteral("COM") + QString::number(number);
    return path.empty() ? name : name + QStringLiteral(" (") + ui::pathToQString(path) + QStringLiteral(")");
}

void CCommPortPage::FillPortList() {
    const CConfigStorage* settings = GetSection() ? GetSection()->GetStorage() : nullptr;
    // The type of the item data tells the two kinds of port apart: an int is a port number, a
    // string is the path of a device without one. ReadPort and the search in DoDataExchange rely
    // on this.
    for (const serialports::Entry& entry : serialports::List(settings))
        m_portCombo->addItem(PortText(entry.number, entry.path),
                             entry.number > 0 ? QVariant(entry.number) : QVariant(ui::pathToQString(entry.path)));
}

bool CCommPortPage::ToPage(const CCommPortSettings& serial) {
    m_port = serial.GetComPort();
    m_portPath.clear();
    m_baudrateIndex = CCommPortSettings::BaudrateToIndex(serial.GetBaudrate());
    m_dataBitsIndex = CCommPortSettings::DataBitsToIndex(serial.GetDataBits());
    // These three are stored as row numbers without conversion, so 1.5 stop bits is 1 and even
    // parity is 2. Reordering the lists in the constructor would change the meaning of stored
    // settings.
    m_stopBitsIndex = serial.GetStopBits();
    m_parityIndex = serial.GetParity();
    m_handshakeIndex = serial.GetHandshake();
    return true;
}

bool CCommPortPage::FromPage(CCommPortSettings& serial) {
    if (!m_portPath.empty()) {
        // Recorded in the settings file, so the next start finds it again.
        const int32_t number =
            serialports::NumberFor(m_portPath, GetSection() ? GetSection()->GetStorage() : nullptr);
        // Leaves before the first setter, so the settings stay untouched, and m_portPath is kept
        // for another attempt.
        if (number == 0)
            return false;
        m_port = number;
        m_portPath.clear();
    }
    serial.SetComPort(m_port);
    serial.SetBaudrate(CCommPortSettings::IndexToBaudrate(m_baudrateIndex));
    serial.SetDataBits(CCommPortSettings::IndexToDataBits(m_dataBitsIndex));
    serial.SetStopBits(m_stopBitsIndex);
    serial.SetParity(m_parityIndex);
    serial.SetHandshake(m_handshakeIndex);
    return true;
}

bool CCommPortPage::ReadPort(const QString& typed) {
    const QString text = typed.trimmed();
    // The whole text has to match an item. If the list shows "COM3 (/dev/ttyS2)", a typed "COM3"
    // finds nothing here and goes on to ParseName below.
    const int item = m_portCombo->findText(text, Qt::MatchExactly);
    const QVariant itemValue = item >= 0 ? m_portCombo->itemData(item) : QVariant();
    if (itemValue.typeId() == QMetaType::Int) {
        m_port = itemValue.toInt();
        m_portPath.clear();
        return true;
    }
    const std::string path = ui::pathFromQString(itemValue.isValid() ? itemValue.toString() : text);
    // A leading slash is enough to accept a path; the device gets its number later, in FromPage.
    // m_port keeps its old value meanwhile, which does no harm because the path is looked at
    // first.
    if (!path.empty() && path.front() == '/') {
        m_portPath = path;
        return true;
    }
    if (std::optional<int32_t> number = serialports::ParseName(path)) {
        m_port = *number;
        m_portPath.clear();
        return true;
    }
    return false;
}

void CCommPortPage::DoDataExchange(ui::DataExchange& dx) {
    CSettingsPage::DoDataExchange(dx);
    dx.Index(m_baudrateCombo, m_baudrateIndex);
    dx.Index(m_dataBitsCombo, m_dataBitsIndex);
    dx.Index(m_handshakeCombo, m_handshakeIndex);
    dx.Index(m_parityCombo, m_parityIndex);
    if (dx.saving()) {
        const QString text = m_portCombo->currentText();
        // ReadPort changes m_port and m_portPath as it runs, so it is skipped once an earlier
        // field has failed.
        if (!dx.failed())
            dx.Validate(ReadPort(text), m_portCombo,
                        ui::format(kNoSerialPort, ui::Path{ui::pathFromQString(text.trimmed())}));
    } else {
        const QVariant shown = m_portPath.empty() ? QVariant(m_port) : QVariant(ui::pathToQString(m_portPath));
        const int item = m_portCombo->findData(shown);
        m_portCombo->setCurrentIndex(item);
        // A port the list lacks is shown as text, for example "COM7" for number 7. This must
        // follow setCurrentIndex, which replaces the text of an editable combo.
        if (item < 0)
            m_portCombo->setEditText(PortText(m_portPath.empty() ? m_port : 0, m_portPath));
    }
    dx.Index(m_stopBitsCombo, m_stopBitsIndex);
}
