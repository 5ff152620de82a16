#include "platform/ui/DataExchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextIds.h"

namespace ui {

void DataExchange::Fail(QWidget* control, const QString& message) {
    m_failed = true;
    messageBox(message, Buttons::Ok, Icon::Exclamation, control);
    control->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

void DataExchange::Text(QLineEdit* edit, std::string& value, int maxLength) {
    if (m_failed)
        return;
    if (!saving()) {
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        edit->setText(toQString(value));
        return;
    }
    auto bytes = fromQString(edit->text());
    if (!bytes)
        return Fail(edit, text(textid::RefusedCharacters));
    if (maxLength > 0 && bytes->size() > size_t(maxLength))
        return Fail(edit, format(textid::TextTooLong, maxLength));
    value = *bytes;
}

void DataExchange::Integer(QLineEdit* edit, int32_t& value, int32_t minimum, int32_t maximum) {
    if (m_failed)
        return;
    if (!saving()) {
        edit->setText(QString::number(value));
        return;
    }
    bool ok = false;
    qlonglong number = edit->text().trimmed().toLongLong(&ok);
    if (!ok)
        return Fail(edit, text(textid::NotAnInteger));
    if (number < minimum || number > maximum)
        return Fail(edit, format(textid::IntegerRange, minimum, maximum));
    value = int32_t(number);
}

void DataExchange::Check(QAbstractButton* box, bool& value) {
    if (m_failed)
        return;
    if (saving())
        value = box->isChecked();
    else
        box->setChecked(value);
}

void DataExchange::Index(QComboBox* combo, int& value) {
    if (m_failed)
        return;
    if (saving())
        value = combo->currentIndex();
    else
        combo->setCurrentIndex(value);
}

void DataExchange::Index(QListWidget* list, int& value) {
    if (m_failed)
        return;
    if (saving())
        value = list->currentRow();
    else
        list->setCurrentRow(value);
}

void DataExchange::Radio(const std::vector<QAbstractButton*>& buttons, int& value) {
    if (m_failed)
        return;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (saving() && buttons[i]->isChecked()) {
            value = int(i);
            return;
        }
        if (!saving())
            buttons[i]->setChecked(int(i) == value);
    }
    if (saving())
        value = -1;
}

int insertSorted(QComboBox* combo, const QString& itemText, const QVariant& data) {
    int index = 0;
    while (index < combo->count() && combo->itemText(index).compare(itemText, Qt::CaseInsensitive) <= 0)
        ++index;
    combo->insertItem(index, itemText, data);
    return index;
}

}  // namespace ui
