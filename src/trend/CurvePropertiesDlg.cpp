/*
 * Builds the curve dialog and moves values between its controls and a CurveProperties record.
 * Exchange works both ways: loading fills the controls from m_properties, and saving, started by
 * accept, reads them back. SetProperties is called before exec, and GetProperties gives the edited
 * values once the dialog was accepted.
 */
#include "trend/CurvePropertiesDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/DataExchange.h"

namespace {

// The decimal id becomes the object name, so SystemNameId gives "1141". The field has no parent
// yet; it gets one when its layout is installed in the dialog.
QLineEdit* edit(int id) {
    auto* line = new QLineEdit;
    line->setObjectName(QString::number(id));
    return line;
}

QLabel* labelFor(const char* text, QWidget* buddy) {
    auto* label = new QLabel(QString::fromLatin1(text));
    // The buddy receives the focus when the letter marked with & in the label is pressed.
    label->setBuddy(buddy);
    return label;
}

}  // namespace

CCurvePropertiesDlg::CCurvePropertiesDlg(QWidget* parent)
    : QDialog(parent),
      m_name(edit(SystemNameId)),
      m_description(edit(DescriptionId)),
      m_unit(edit(UnitId)),
      m_interval(edit(IntervalId)),
      m_left(new QRadioButton(QStringLiteral("&Left Y Axis Scale"))),
      m_right(new QRadioButton(QStringLiteral("&Right Y Axis Scale"))) {
    setWindowTitle(QStringLiteral("Curve Properties"));
    setObjectName(QStringLiteral("1010"));
    m_left->setObjectName(QString::number(LeftAxisId));
    m_right->setObjectName(QString::number(RightAxisId));

    auto* fields = new QGridLayout;
    fields->addWidget(labelFor("&System Name", m_name), 0, 0);
    fields->addWidget(m_name, 0, 1, 1, 2);
    fields->addWidget(labelFor("&Description", m_description), 1, 0);
    fields->addWidget(m_description, 1, 1, 1, 2);
    fields->addWidget(labelFor("&Unit", m_unit), 2, 0);
    fields->addWidget(m_unit, 2, 1, 1, 2);
    fields->addWidget(labelFor("&Intervall", m_interval), 3, 0);
    fields->addWidget(m_interval, 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("[s]")), 3, 2);
    auto* axes = new QGroupBox;
    auto* axisLayout = new QVBoxLayout(axes);
    axisLayout->addWidget(m_left);
    axisLayout->addWidget(m_right);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // m_ok has to be set before the name field is connected and Exchange runs, because both lead
    // to OnNameChanged, which uses it.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCurvePropertiesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(axes);
    layout->addWidget(buttons);

    connect(m_name, &QLineEdit::textChanged, this, &CCurvePropertiesDlg::OnNameChanged);
    Exchange(false);
}

void CCurvePropertiesDlg::SetProperties(const CurveProperties& properties) {
    m_properties = properties;
    Exchange(false);
}

bool CCurvePropertiesDlg::Exchange(bool saving) {
    ui::DataExchange dx(saving ? ui::DataExchange::Direction::Save : ui::DataExchange::Direction::Load);
    // Work on a copy, so that a failed check leaves m_properties as it was, even if earlier fields
    // were already read.
    CurveProperties values = m_properties;
    // The order of the buttons gives the axis number: left is 0, right is 1.
    dx.Radio({m_left, m_right}, values.axis);
    dx.Text(m_name, values.name, CurveProperties::kNameLength);
    dx.Text(m_unit, values.unit, CurveProperties::kUnitLength);
    dx.Text(m_description, values.description, CurveProperties::kDescriptionLength);
    dx.Integer(m_interval, values.interval, CurveProperties::kMinInterval, CurveProperties::kMaxInterval);
    if (dx.failed())
        return false;
    m_properties = values;
    // Loading a text equal to the one shown, such as an empty name into an empty field, emits no
    // textChanged, so the OK button is set explicitly.
    if (!saving)
        OnNameChanged();
    return true;
}

void CCurvePropertiesDlg::accept() {
    if (Exchange(true))
        QDialog::accept();
}

void CCurvePropertiesDlg::OnNameChanged() { m_ok->setEnabled(!m_name->text().trimmed().isEmpty()); }
