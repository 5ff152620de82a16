/*
 * Host address and port pass through m_address and m_port on their way between the settings and
 * two edits. ToPage and FromPage handle the settings side, DoDataExchange the controls. The result
 * line bypasses the members and parses the edits itself on each text change, so it can show a
 * state that has not been exchanged. Address and port are judged as a pair by IsValidAddress in
 * all three places that check them.
 */
#include "comm/ui/TCPIPPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "comm/TCPIPSettings.h"
#include "comm/ui/PageControls.h"
#include "config/StringUtil.h"
#include "platform/ui/Text.h"

using commui::labelFor;
using commui::withId;

namespace {

constexpr int kInvalidAddress = 6002;

}  // namespace

CTCPIPPage::CTCPIPPage(CConfigSection* section) : CSettingsPageOf(kTemplate, section) {
    setTitle(QStringLiteral("TCP/IP"));
    // The edits are created before the labels because labelFor takes the label's parent from the
    // control it is given.
    m_addressEdit = withId(new QLineEdit(this), 6251);
    m_portEdit = withId(new QLineEdit(this), 6252);
    m_adjustedAddress = commui::resultLine(QStringLiteral("Adjusted TCP/IP address"), 6253, this);

    auto* fields = new QGridLayout;
    fields->addWidget(labelFor(QStringLiteral("TCP/IP &Address"), m_addressEdit), 0, 0);
    fields->addWidget(m_addressEdit, 0, 1);
    fields->addWidget(labelFor(QStringLiteral("&Port Number"), m_portEdit), 1, 0);
    fields->addWidget(m_portEdit, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("[6000..] for Harvell DCS TTY's"), this), 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateDescriptionRow(true, QStringLiteral("\"TCP/IP Address &Book\" Entry")));
    layout->addLayout(fields);
    layout->addWidget(new QLabel(QStringLiteral("As TCP/IP address enter the host/domain name or the TCP/IP number.\n"
                                                "Example: station1.plant.example\n"
                                                "Example: 192.168.10.20"),
                                 this));
    layout->addWidget(m_adjustedAddress);
    layout->addStretch();
    // One handler serves both edits, since the socket address depends on both and either change
    // can make it valid or invalid.
    for (QLineEdit* edit : {m_addressEdit, m_portEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateAdjustedAddress(); });
}

void CTCPIPPage::UpdateAdjustedAddress() {
    const std::optional<std::string> address = ui::fromQString(m_addressEdit->text());
    // The port is parsed here without a range check of its own; IsValidAddress below receives the
    // number and decides. toLatin1 replaces characters outside Latin-1, so the parser sees one
    // byte per character.
    const int32_t port = StringToLong(m_portEdit->text().toLatin1().constData());
    m_adjustedAddress->setText(address && CTCPIPSettings::IsValidAddress(*address, port)
                                   ? ui::toQString(CTCPIPSettings::BuildSocketAddress(*address, port))
                                   : ui::text(kInvalidAddress));
}

bool CTCPIPPage::ToPage(const CTCPIPSettings& tcp) {
    m_address = tcp.GetAddress();
    m_port = tcp.GetPort();
    return true;
}

bool CTCPIPPage::FromPage(CTCPIPSettings& tcp) {
    // Checking first keeps address and port in step: either both setters run or neither does.
    if (!CTCPIPSettings::IsValidAddress(m_address, m_port))
        return false;
    tcp.SetAddress(m_address);
    tcp.SetPort(m_port);
    return true;
}

void CTCPIPPage::DoDataExchange(ui::DataExchange& dx) {
    CSettingsPage::DoDataExchange(dx);
    dx.Text(m_addressEdit, m_address);
    // The accepted range starts at 1, so the member's initial 0 does not count as a port.
    dx.Integer(m_portEdit, m_port, 1, CTCPIPSettings::kMaxPort);
    // The port has had its own range check in the line above, so a failure of the pair is reported
    // at the address edit.
    dx.Validate(CTCPIPSettings::IsValidAddress(m_address, m_port), m_addressEdit, ui::text(kInvalidAddress));
}
