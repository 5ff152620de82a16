#include "platform/ui/ColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace ui {

QColor fromColorRef(uint32_t colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

uint32_t toColorRef(const QColor& colour) {
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

CColorWell::CColorWell(int controlId, QWidget* parent) : QPushButton(parent), m_controlId(controlId) {
    setObjectName(QString::number(controlId));
    setIconSize(QSize(40, 14));
    SetColor(0);
    connect(this, &QPushButton::clicked, this, &CColorWell::OpenPicker);
}

void CColorWell::SetColor(uint32_t colour) {
    m_colour = colour & 0xFFFFFF;
    QPixmap swatch(iconSize());
    swatch.fill(fromColorRef(m_colour));
    QPainter frame(&swatch);
    frame.setPen(palette().color(QPalette::WindowText));
    frame.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    frame.end();
    setIcon(QIcon(swatch));
    setAccessibleDescription(fromColorRef(m_colour).name());
}

void CColorWell::Choose(uint32_t colour) {
    SetColor(colour);
    emit colorChanged(m_controlId, m_colour);
}

void CColorWell::OpenPicker() {
    const QColor chosen = QColorDialog::getColor(fromColorRef(m_colour), this);
    if (chosen.isValid())
        Choose(toColorRef(chosen));
}

}  // namespace ui
