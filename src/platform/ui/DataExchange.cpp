/*
 * Moves values between Qt controls and plain variables, with the same call serving both
 * directions; the direction given at construction picks the branch. A dialog can therefore run one
 * sequence of calls for loading and for saving. A failure while saving sets m_failed, after which
 * the remaining calls return at once: values read earlier are already stored, while the failing
 * one and those after it keep their old contents. Callers should look at failed() before they use
 * the values.
 */
#include "platform/ui/DataExchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextIds.h"

namespace ui {

namespace {

// The checked button of an exclusive set refuses to be unchecked; showing
// "no choice" lifts the exclusion for that moment.
void uncheck(QAbstractButton* button) {
    if (!button->isChecked())
        return;
    QButtonGroup* group = button->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    // A button group and auto-exclusivity among siblings can each hold the last checked button
    // down, so both are lifted before setChecked(false). Both then return to what was read
    // beforehand, so a group that was not exclusive stays that way.
    if (groupExclusive)
        group->setExclusive(false);
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(autoExclusive);
    if (groupExclusive)
        group->setExclusive(true);
}

}  // namespace

void DataExchange::Fail(QWidget* control, const QString& message) {
    m_failed = true;
    messageBox(message, Buttons::Ok, Icon::Exclamation, control);
    control->setFocus();
    // The cast gives null for other kinds of control, which just get the focus. In a line edit the
    // refused text is selected, so typing replaces it.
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
    // The limit counts converted bytes here, while setMaxLength counts characters and is set only
    // when loading. With maxLength 8, 8 bytes pass and 9 fail.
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
    // Parsing into 64 bits lets 3000000000 reach the range check and get the range message, while
    // an empty field or "12a" is reported as no integer. Both bounds are int32_t, so the final
    // cast loses nothing.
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
    if (saving()) {
        auto checked = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return b->isChecked(); });
        value = checked == buttons.end() ? -1 : int(checked - buttons.begin());
        return;
    }
    // A value that matches no index, such as -1, leaves the whole set unchecked.
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (int(i) == value)
            buttons[i]->setChecked(true);
        else
            uncheck(buttons[i]);
    }
}

void DataExchange::Validate(bool valid, QWidget* control, const QString& message) {
    if (m_failed || !saving() || valid)
        return;
    Fail(control, message);
}

int insertSorted(QComboBox* combo, const QString& itemText, const QVariant& data) {
    // Stops at the first item that sorts after the new one, so equal texts keep their order of
    // insertion: "BETA" put into "alpha", "beta", "gamma" lands at index 2. The items already
    // present must be in this order.
    int index = 0;
    while (index < combo->count() && combo->itemText(index).compare(itemText, Qt::CaseInsensitive) <= 0)
        ++index;
    combo->insertItem(index, itemText, data);
    return index;
}

}  // namespace ui
