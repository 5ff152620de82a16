#pragma once
// The "Curve Properties" dialog (1010), which adds a curve and edits one:
// system name, description, unit, polling interval and Y axis. OK is enabled
// while the system name holds more than blanks; the dialog trims nothing.

#include <QDialog>
#include <cstdint>
#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;

struct CurveProperties {
    static constexpr int kNameLength = 15;
    static constexpr int kUnitLength = 6;
    static constexpr int kDescriptionLength = 20;
    static constexpr int32_t kMinInterval = 3;
    static constexpr int32_t kMaxInterval = 3600;

    std::string name;
    std::string description;
    std::string unit;
    int32_t axis = -1;  // 0 left, 1 right, -1 none chosen
    int32_t interval = 10;
};

class CCurvePropertiesDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId { SystemNameId = 1141, DescriptionId = 1142, UnitId = 1143, LeftAxisId = 1144,
                     RightAxisId = 1145, IntervalId = 1146 };

    explicit CCurvePropertiesDlg(QWidget* parent = nullptr);

    // Before the dialog runs; after OK, what it holds.
    void SetProperties(const CurveProperties& properties);
    const CurveProperties& GetProperties() const { return m_properties; }

    QPushButton* okButton() const { return m_ok; }

    // Takes the controls' values; a value out of its limits is told and keeps
    // the dialog open.
    void accept() override;

private:
    // False when a value failed its check (saving).
    bool Exchange(bool saving);
    void OnNameChanged();

    CurveProperties m_properties;
    QLineEdit* m_name;
    QLineEdit* m_description;
    QLineEdit* m_unit;
    QLineEdit* m_interval;
    QRadioButton* m_left;
    QRadioButton* m_right;
    QPushButton* m_ok;
};
