#pragma once
// Data exchange between dialog controls and values. Loading fills the
// controls; saving reads them back and validates. The first value that fails
// shows its message, gets the focus and stops the exchange.

#include <QString>
#include <QVariant>
#include <cstdint>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;

namespace ui {

class DataExchange {
public:
    enum class Direction { Load, Save };
    explicit DataExchange(Direction direction) : m_direction(direction) {}

    bool saving() const { return m_direction == Direction::Save; }
    bool failed() const { return m_failed; }

    // cp1252 text of at most maxLength characters (no limit when 0).
    void Text(QLineEdit* edit, std::string& value, int maxLength = 0);
    void Integer(QLineEdit* edit, int32_t& value, int32_t minimum, int32_t maximum);
    void Check(QAbstractButton* box, bool& value);
    // Index of the current item, -1 for none.
    void Index(QComboBox* combo, int& value);
    void Index(QListWidget* list, int& value);
    // Index of the checked button, -1 for none.
    void Radio(const std::vector<QAbstractButton*>& buttons, int& value);
    // A rule of the dialog's own on values already read: when saving and the
    // rule fails, its message is shown and the control gets the focus.
    void Validate(bool valid, QWidget* control, const QString& message);

private:
    void Fail(QWidget* control, const QString& message);

    Direction m_direction;
    bool m_failed = false;
};

// Inserts an item into a combo box in case-insensitive order, with its data in Qt::UserRole.
int insertSorted(QComboBox* combo, const QString& text, const QVariant& data = {});

}  // namespace ui
