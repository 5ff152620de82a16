#pragma once
// A button that shows a colour and lets the user choose another one. A newly
// chosen colour is reported with the well's control id. Colours are COLORREF
// values (0x00BBGGRR), as the settings keep them.

#include <QColor>
#include <QPushButton>
#include <cstdint>

namespace ui {

QColor fromColorRef(uint32_t colour);
uint32_t toColorRef(const QColor& colour);

class CColorWell : public QPushButton {
    Q_OBJECT
public:
    CColorWell(int controlId, QWidget* parent);

    int GetControlId() const { return m_controlId; }
    uint32_t GetColor() const { return m_colour; }
    // Shows the colour; reports nothing.
    void SetColor(uint32_t colour);
    // As the user's choice: shown and reported.
    void Choose(uint32_t colour);

signals:
    void colorChanged(int controlId, uint32_t colour);

private:
    void OpenPicker();

    int m_controlId;
    uint32_t m_colour = 0;
};

}  // namespace ui
