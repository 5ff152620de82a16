#pragma once
// The "Set visible time span" dialog (1011): how many minutes of data the
// chart shows, typed or chosen on a slider that runs from 0 to the data's
// width in minutes. The two follow each other.

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QSlider;

class CVisibleTimeSpanDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId { SliderId = 1147, MinutesId = 1148, MaximumId = 1149 };
    static constexpr int32_t kMinMinutes = 1;
    static constexpr int32_t kMaxMinutes = 1440;

    explicit CVisibleTimeSpanDlg(QWidget* parent = nullptr);

    // Before the dialog runs: the minutes shown and the slider's maximum as a
    // decimal number of minutes. After OK: the minutes chosen.
    void SetMinutes(int32_t minutes);
    void SetMaximumText(const std::string& text);
    int32_t GetMinutes() const { return m_minutes; }

    // The slider's page step for a maximum: the first of 1, 2, 5, 10, 20, 50,
    // ... that divides it into at most ten pages.
    static int PageStep(int maximum);

    QSlider* slider() const { return m_slider; }
    QLineEdit* minutesEdit() const { return m_edit; }

    void accept() override;

private:
    void SetUpSlider();
    void OnEditChanged();
    void OnSliderMoved(int position);

    int32_t m_minutes = 0;
    std::string m_maximumText;
    QLineEdit* m_edit;
    QSlider* m_slider;
    QLabel* m_maximum;
};
