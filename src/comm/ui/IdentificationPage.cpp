/*
 * Edits partner identification and the identification responder, one group box for each. Values
 * pass from the settings through the members to the controls and back by way of ToPage,
 * DoDataExchange and FromPage. Two check boxes, m_modeBox and m_responderBox, also decide through
 * UpdateControls which of the other fields can be edited.
 */
#include "comm/ui/IdentificationPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "comm/IdentificationSettings.h"
#include "comm/ui/PageControls.h"
#include "platform/ui/Text.h"

using commui::labelFor;
using commui::withId;

namespace {

// A "}" would end the braces the sequence is stored in.
constexpr int kBraceInResponse = 65110;

}  // namespace

CIdentificationPage::CIdentificationPage(CConfigSection* section) : CSettingsPageOf(kTemplate, section) {
    setTitle(QStringLiteral("Identification"));
    auto* identifier = new QGroupBox(QStringLiteral("Partner Identifier"), this);
    m_modeBox = withId(new QCheckBox(QStringLiteral("&Automatic partner identification"), identifier), 6152);
    m_intervallEdit = withId(new QLineEdit(identifier), 6151);
    m_scanBox = withId(new QCheckBox(QStringLiteral("&Scan baudrate for COM ports"), identifier), 6156);
    auto* identifierLayout = new QGridLayout(identifier);
    identifierLayout->addWidget(m_modeBox, 0, 0, 1, 3);
    identifierLayout->addWidget(labelFor(QStringLiteral("&Intervall"), m_intervallEdit), 1, 0);
    identifierLayout->addWidget(m_intervallEdit, 1, 1);
    identifierLayout->addWidget(new QLabel(QStringLiteral("[s]"), identifier), 1, 2);
    identifierLayout->addWidget(m_scanBox, 2, 0, 1, 3);
    // The last column takes the spare width, which keeps the unit right beside the edit field.
    identifierLayout->setColumnStretch(2, 1);

    auto* responder = new QGroupBox(QStringLiteral("Identification Responder"), this);
    m_responderBox = withId(new QCheckBox(QStringLiteral("&Respond on Identification Requests"), responder), 6154);
    m_responseEdit = withId(new QLineEdit(responder), 6153);
    // The label beside this field shows only the introducer that precedes the sequence, so the
    // field gets a spoken name of its own.
    m_responseEdit->setAccessibleName(QStringLiteral("Response sequence"));
    m_specificBox = withId(new QCheckBox(QStringLiteral("Specific to connected &partner"), responder), 6155);
    auto* responderLayout = new QGridLayout(responder);
    responderLayout->addWidget(m_responderBox, 0, 0, 1, 2);
    responderLayout->addWidget(new QLabel(QStringLiteral("ESC [ / CSI +"), responder), 1, 0);
    responderLayout->addWidget(m_responseEdit, 1, 1);
    responderLayout->addWidget(m_specificBox, 2, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(identifier);
    layout->addWidget(responder);
    layout->addStretch();
    // Only these two boxes govern other controls. toggled also fires when code changes the check
    // mark, so loading values into the page updates the enabled state as well as a click does.
    for (QCheckBox* box : {m_modeBox, m_responderBox})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateControls(); });
}

bool CIdentificationPage::ToPage(const CIdentificationSettings& identification) {
    m_mode = identification.GetMode();
    m_intervall = identification.GetIntervall();
    m_scanBaudrate = identification.GetScanBaudrate();
    m_responderActive = identification.GetResponderActive();
    m_partnerSpecific = identification.GetPartnerSpecificResponse();
    m_responseSequence = identification.GetResponseSequence();
    return true;
}

bool CIdentificationPage::FromPage(CIdentificationSettings& identification) {
    // All values are written, including those whose controls are disabled, so an interval or a
    // response is not dropped when its feature is switched off.
    identification.SetMode(m_mode);
    identification.SetIntervall(m_intervall);
    identification.SetScanBaudrate(m_scanBaudrate);
    identification.SetResponderActive(m_responderActive);
    identification.SetPartnerSpecificResponse(m_partnerSpecific);
    identification.SetResponseSequence(m_responseSequence);
    return true;
}

void CIdentificationPage::DoDataExchange(ui::DataExchange& dx) {
    CSettingsPage::DoDataExchange(dx);
    dx.Check(m_modeBox, m_mode);
    // The interval is in seconds, from 10 to 60. It is exchanged whatever m_mode says.
    dx.Integer(m_intervallEdit, m_intervall, kMinIntervall, kMaxIntervall);
    dx.Check(m_scanBox, m_scanBaudrate);
    dx.Check(m_responderBox, m_responderActive);
    dx.Text(m_responseEdit, m_responseSequence, kResponseLimit);
    // This tests the member and not the control, so it has to come after the Text call that fills
    // it on saving. A sequence such as "1}2" does not pass, even with the responder off.
    dx.Validate(m_responseSequence.find('}') == std::string::npos, m_responseEdit, ui::text(kBraceInResponse));
    dx.Check(m_specificBox, m_partnerSpecific);
}

void CIdentificationPage::UpdateControls() {
    CSettingsPage::UpdateControls();
    // Disabling a control leaves its content alone, so switching the feature on again brings back
    // the earlier interval, response and check mark.
    m_intervallEdit->setEnabled(m_modeBox->isChecked());
    m_responseEdit->setEnabled(m_responderBox->isChecked());
    m_specificBox->setEnabled(m_responderBox->isChecked());
}
