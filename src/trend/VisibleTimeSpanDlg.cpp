#include "trend/VisibleTimeSpanDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "config/StringUtil.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Text.h"

CVisibleTimeSpanDlg::CVisibleTimeSpanDlg(QWidget* parent)
    : QDialog(parent), m_edit(new QLineEdit), m_slider(new QSlider(Qt::Horizontal)), m_maximum(new QLabel) {
    setWindowTitle(QStringLiteral("Set visible time span"));
    setObjectName(QStringLiteral("1011"));
    m_edit->setObjectName(QString::number(MinutesId));
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
    m_slider->setObjectName(QString::number(SliderId));
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_maximum->setObjectName(QString::number(MaximumId));

    auto* label = new QLabel(QStringLiteral("Visible time span"));
    label->setBuddy(m_edit);
    auto* grid = new QGridLayout;
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_edit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("[min]")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("0")), 1, 0, Qt::AlignRight);
    grid->addWidget(m_slider, 1, 1);
    grid->addWidget(m_maximum, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CVisibleTimeSpanDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(m_edit, &QLineEdit::textChanged, this, &CVisibleTimeSpanDlg::OnEditChanged);
    connect(m_slider, &QSlider::valueChanged, this, &CVisibleTimeSpanDlg::OnSliderMoved);
    SetUpSlider();
}

void CVisibleTimeSpanDlg::SetMinutes(int32_t minutes) {
    m_minutes = minutes;
    SetUpSlider();
}

void CVisibleTimeSpanDlg::SetMaximumText(const std::string& text) {
    m_maximumText = text;
    SetUpSlider();
}

int CVisibleTimeSpanDlg::PageStep(int maximum) {
    for (int power = 1;; power *= 10)
        for (int factor : {1, 2, 5})
            if (maximum / (factor * power) <= 10)
                return factor * power;
}

void CVisibleTimeSpanDlg::SetUpSlider() {
    const int maximum = std::max<int32_t>(StringToLong(m_maximumText), 0);
    const int top = maximum > 0 ? maximum : 1;
    m_maximum->setText(ui::toQString(m_maximumText));
    const QSignalBlocker quiet(m_slider);
    m_slider->setRange(0, top);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(PageStep(top));
    m_slider->setTickInterval(PageStep(top));
    m_slider->setValue(m_minutes);
    m_slider->setEnabled(top > 1);
    ui::DataExchange load(ui::DataExchange::Direction::Load);
    int32_t minutes = m_minutes;
    const QSignalBlocker quietEdit(m_edit);
    load.Integer(m_edit, minutes, kMinMinutes, kMaxMinutes);
}

void CVisibleTimeSpanDlg::OnEditChanged() {
    const QString text = m_edit->text().trimmed();
    if (text.isEmpty())
        return;
    const int number = static_cast<int>(StringToLong(ui::fromQString(text).value_or(std::string())));
    if (number != m_slider->value()) {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(number);
    }
}

void CVisibleTimeSpanDlg::OnSliderMoved(int position) {
    const int edited = static_cast<int>(StringToLong(ui::fromQString(m_edit->text()).value_or(std::string())));
    if (position != edited) {
        const QSignalBlocker quiet(m_edit);
        m_edit->setText(QString::number(position));
    }
}

void CVisibleTimeSpanDlg::accept() {
    ui::DataExchange save(ui::DataExchange::Direction::Save);
    int32_t minutes = m_minutes;
    save.Integer(m_edit, minutes, kMinMinutes, kMaxMinutes);
    if (save.failed())
        return;
    m_minutes = minutes;
    QDialog::accept();
}
