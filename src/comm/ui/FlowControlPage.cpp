/*
 * Edits the flow control settings through plain members. ToPage copies the settings into them,
 * DoDataExchange moves them to or from the controls, and FromPage writes them back. A new setting
 * needs a line in all three, or its value is lost on the way.
 */
#include "comm/ui/FlowControlPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "comm/FlowControlSettings.h"
#include "comm/ui/PageControls.h"

using commui::withId;

CFlowControlPage::CFlowControlPage(CConfigSection* section) : CSettingsPageOf(kTemplate, section) {
    setTitle(QStringLiteral("Flow Control"));
    m_transmitCombo = withId(new QComboBox(this), 6001);
    // The row number is itself the stored value, here and in the two receive lists: "Wait for line
    // echo" is 2. New choices belong at the end, so that stored values keep their meaning.
    m_transmitCombo->addItems({"None", "Wait for character echo", "Wait for line echo"});
    m_sendDelayEdit = withId(new QLineEdit(this), 6004);
    m_endLineCombo = withId(new QComboBox(this), 6003);
    m_endLineCombo->addItems({"Wait for end line character", "Wait for line feed"});
    m_waitEndLineEdit = withId(new QLineEdit(this), 6006);
    m_endBlockCombo = withId(new QComboBox(this), 6002);
    m_endBlockCombo->addItems({"Wait for end block character", "Wait for timeout", "Wait for user abort"});
    m_waitEndBlockEdit = withId(new QLineEdit(this), 6005);

    auto* form = new QFormLayout(this);
    // addRow makes each label the buddy of its field, so the letter after the ampersand moves the
    // focus there.
    form->addRow(QStringLiteral("&Transmit control*"), m_transmitCombo);
    form->addRow(QStringLiteral("Delay &between sent\ncharacters* [ms]"), m_sendDelayEdit);
    form->addRow(QStringLiteral("&Line receive control*"), m_endLineCombo);
    form->addRow(QStringLiteral("&Timeout* [ms]"), m_waitEndLineEdit);
    form->addRow(QStringLiteral("&Block receive control*"), m_endBlockCombo);
    form->addRow(QStringLiteral("T&imeout* [ms]"), m_waitEndBlockEdit);
}

bool CFlowControlPage::ToPage(const CFlowControlSettings& flow) {
    m_transmitControl = flow.GetTransmitControl();
    m_sendDelay = flow.GetSendDelay();
    m_endLineDetection = flow.GetEndLineDetection();
    m_waitEndLine = flow.GetWaitEndLine();
    m_endBlockDetection = flow.GetEndBlockDetection();
    m_waitEndBlock = flow.GetWaitEndBlock();
    return true;
}

bool CFlowControlPage::FromPage(CFlowControlSettings& flow) {
    flow.SetTransmitControl(m_transmitControl);
    flow.SetSendDelay(m_sendDelay);
    flow.SetEndLineDetection(m_endLineDetection);
    flow.SetWaitEndLine(m_waitEndLine);
    flow.SetEndBlockDetection(m_endBlockDetection);
    flow.SetWaitEndBlock(m_waitEndBlock);
    return true;
}

void CFlowControlPage::DoDataExchange(ui::DataExchange& dx) {
    CSettingsPage::DoDataExchange(dx);
    dx.Index(m_transmitCombo, m_transmitControl);
    dx.Index(m_endBlockCombo, m_endBlockDetection);
    dx.Index(m_endLineCombo, m_endLineDetection);
    // The time fields are in milliseconds and may be 0. Their upper limits differ: 1000 for the
    // delay between characters, 60000 for the end of a block and 10000 for the end of a line.
    dx.Integer(m_sendDelayEdit, m_sendDelay, 0, kMaxSendDelay);
    dx.Integer(m_waitEndBlockEdit, m_waitEndBlock, 0, kMaxWaitEndBlock);
    dx.Integer(m_waitEndLineEdit, m_waitEndLine, 0, kMaxWaitEndLine);
}
