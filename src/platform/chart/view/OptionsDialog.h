#pragma once
// The chart's own options: gallery, 3D view and its angles, grid, the
// backgrounds and series colours, titles, the Y axes' minimum, maximum and
// step, and the margins. OK applies them and tells the program what changed
// colour (series, backgrounds) and whether the gallery changed, so the
// curves and the legend follow.

#include <QDialog>
#include <QPushButton>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace chart {

class Widget;

// Shows a colour 0x00BBGGRR; a click lets the user choose another.
class ColourButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColourButton(uint32_t colour, QWidget* parent = nullptr);
    uint32_t colour() const { return m_colour; }
    void setColour(uint32_t colour);

private:
    void choose();
    uint32_t m_colour;
};

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(Widget& chart, QWidget* parent = nullptr);

    void accept() override;

private:
    QWidget* generalPage();
    QWidget* coloursPage();
    QWidget* titlesPage();
    QWidget* axesPage();
    // Reads the controls; false when one fails its check.
    bool exchange(bool saving);

    Widget& m_chart;
    QComboBox* m_gallery = nullptr;
    QCheckBox* m_threeD = nullptr;
    QCheckBox* m_angles = nullptr;
    QLineEdit* m_elevation = nullptr;
    QLineEdit* m_rotation = nullptr;
    QCheckBox* m_horizontalGrid = nullptr;
    QCheckBox* m_verticalGrid = nullptr;
    ColourButton* m_backgrounds[3] = {};
    std::vector<ColourButton*> m_series;
    QLineEdit* m_titles[4] = {};
    QDoubleSpinBox* m_axes[6] = {};
    QLineEdit* m_margins[4] = {};
};

}  // namespace chart
