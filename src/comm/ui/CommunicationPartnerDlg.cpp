/*
 * Lets the user pick one of the server's partner devices. Fill puts each name into the combo with
 * the device's address as item data, SetPartner finds the preselected device by that address, and
 * OnSelectionChanged turns a new selection back into m_partner. The dialog owns no devices.
 */
#include "comm/ui/CommunicationPartnerDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Text.h"

CCommunicationPartnerDlg::CCommunicationPartnerDlg(CCommunicationServer* server, QWidget* parent)
    : QDialog(parent), m_server(server), m_combo(new QComboBox) {
    setWindowTitle(QStringLiteral("Communication Partner"));
    setObjectName(QString::number(kComboId));
    m_combo->setObjectName(QString::number(kComboId));
    m_combo->setMinimumWidth(260);
    auto* label = new QLabel(QStringLiteral("Communication &Partner"));
    label->setBuddy(m_combo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_combo);
    layout->addWidget(buttons);
    Fill();
    // Connected after Fill, so that filling the list does not count as a choice.
    connect(m_combo, &QComboBox::currentIndexChanged, this, &CCommunicationPartnerDlg::OnSelectionChanged);
}

void CCommunicationPartnerDlg::Fill() {
    if (!m_server)
        return;
    m_combo->clear();
    for (const auto& device : m_server->GetPartnerDevices())
        ui::insertSorted(m_combo, ui::toQString(device->GetName()), QVariant::fromValue(static_cast<void*>(device.get())));
    // A combo selects its first item by itself when it is filled; this leaves it with no selection
    // until SetPartner or the user makes one.
    m_combo->setCurrentIndex(-1);
}

void CCommunicationPartnerDlg::SetPartner(CPartnerDevice* device) {
    m_partner = device;
    // A device that is not in the list gives -1: nothing is shown selected, yet GetPartner still
    // returns that device until another is chosen.
    const int index = m_combo->findData(QVariant::fromValue(static_cast<void*>(device)));
    const QSignalBlocker quiet(m_combo);
    m_combo->setCurrentIndex(index);
}

void CCommunicationPartnerDlg::OnSelectionChanged(int index) {
    if (index < 0 || !m_server)
        return;
    // The address is only compared, not followed, because the device may have gone since Fill ran.
    // In that case m_partner keeps its earlier value.
    auto* chosen = static_cast<CPartnerDevice*>(m_combo->itemData(index).value<void*>());
    // Only a device the server still lists.
    for (const auto& device : m_server->GetPartnerDevices())
        if (device.get() == chosen)
            m_partner = chosen;
}
