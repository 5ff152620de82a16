#include "app/DocumentIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

enum class Mark { Letter, Curve, Lines };

struct Look {
    QColor colour;
    Mark mark;
    QChar letter;
};

QPixmap page(int size, const Look& look) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 16.0;
    // A sheet with its top right corner folded.
    QPainterPath sheet;
    sheet.moveTo(2.5 * unit, 0.5 * unit);
    sheet.lineTo(10 * unit, 0.5 * unit);
    sheet.lineTo(13.5 * unit, 4 * unit);
    sheet.lineTo(13.5 * unit, 15.5 * unit);
    sheet.lineTo(2.5 * unit, 15.5 * unit);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(80, 80, 80), std::max(1.0, unit)));
    painter.setBrush(Qt::white);
    painter.drawPath(sheet);
    painter.drawLine(QPointF(10 * unit, 0.5 * unit), QPointF(10 * unit, 4 * unit));
    painter.drawLine(QPointF(10 * unit, 4 * unit), QPointF(13.5 * unit, 4 * unit));

    const QRectF band(3.5 * unit, 6 * unit, 9 * unit, 8.5 * unit);
    painter.setPen(QPen(look.colour, std::max(1.0, 1.5 * unit), Qt::SolidLine, Qt::RoundCap));
    switch (look.mark) {
    case Mark::Letter: {
        QFont font;
        font.setBold(true);
        font.setPixelSize(int(9 * unit));
        painter.setFont(font);
        painter.drawText(band, Qt::AlignCenter, look.letter);
        break;
    }
    case Mark::Curve: {
        QPainterPath curve(band.bottomLeft());
        curve.cubicTo(band.center() + QPointF(-unit, 6 * unit), band.center() + QPointF(unit, -6 * unit),
                      band.topRight());
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(curve);
        break;
    }
    case Mark::Lines:
        for (qreal y = band.top() + unit; y < band.bottom(); y += 2.5 * unit)
            painter.drawLine(QPointF(band.left(), y), QPointF(band.right() - (int(y) % 3) * unit, y));
        break;
    }
    return pixmap;
}

}  // namespace

QIcon DocumentIcon(int templateId) {
    Look look;
    switch (templateId) {
    case 2: look = {QColor(32, 96, 176), Mark::Letter, QLatin1Char('T')}; break;
    case 3: look = {QColor(32, 128, 64), Mark::Curve, QChar()}; break;
    case 4: look = {QColor(96, 96, 96), Mark::Lines, QChar()}; break;
    default: return QIcon();
    }
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(page(size, look));
    return icon;
}
