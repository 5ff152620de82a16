/*
 * Connects the chart model to the screen, the printer, the clipboard, the mouse and the
 * surrounding program. Setters store a value and ask for a repaint; painting computes a mapping
 * for the target's size, lets the program decide about X labels, draws, and then lets it add
 * drawings of its own. The program is reached through one signal whose listeners can answer, which
 * is also how it can claim mouse presses and change the point information. Conversions between
 * values and pixels share one mapping, which during a paint is that of the picture being drawn.
 */
#include "platform/chart/view/Widget.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "platform/chart/view/OptionsDialog.h"
#include "platform/ui/Text.h"

namespace chart {

namespace {

// The resolution the chart lays out in; a finer device scales it up.
constexpr double kLayoutDpi = 96.0;
// Set in pixels and not in points, so text keeps its proportion to a layout that is itself
// computed in pixels and then scaled.
constexpr int kDefaultFontPixels = 12;
// Significant digits of a value in the point information.
constexpr int kInfoDigits = 6;

// Ten significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3.
QString number(double value) { return QString::number(value, 'g', 10); }

}  // namespace

Widget::Widget(QWidget* parent) : QWidget(parent) {
    // Qt then leaves the old contents in place before a paint event, so the painting itself has to
    // cover the widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont font = QWidget::font();
    font.setPixelSize(kDefaultFontPixels);
    m_fonts.fill(font);
}

// The answer is read as soon as the signal returns, so a listener has to be connected directly; a
// queued one would run too late. With no listener the answer is 0.
int Widget::sendNotice(int code, NoticeArguments arguments) {
    m_lastArguments = arguments;
    Notice notice{code, arguments, 0};
    emit notified(notice);
    return notice.answer;
}

// Only schedules a paint. Qt merges repeated requests, so a caller can use many setters in a row
// for the price of one repaint.
void Widget::changed() { update(); }

bool Widget::openData(DataKind kind, int series, int points) { return m_model.openData(kind, series, points); }

void Widget::closeData(DataKind, Close close) {
    // Without Close::Repaint the new data stays unpainted until something else causes a repaint.
    if (close == Close::Repaint)
        changed();
}

void Widget::setAxisValue(AxisValue which, double value) {
    m_model.setAxisValue(which, value);
    changed();
}

void Widget::setTypeWord(int32_t word) {
    m_model.setTypeWord(word);
    changed();
}

void Widget::setGallery(int g) {
    m_model.setGallery(g);
    changed();
}

void Widget::setMargin(Margin which, int32_t pixels) {
    m_model.setMargin(which, pixels);
    changed();
}

void Widget::setGridWord(int32_t grid) {
    m_model.setGridWord(grid);
    changed();
}

void Widget::setSeriesColour(int series, uint32_t colour) {
    m_model.setSeriesColour(series, colour);
    changed();
}

void Widget::setViewAngles(std::optional<int32_t> angles) {
    m_model.setViewAngles(angles);
    changed();
}

void Widget::setBackground(Background which, uint32_t colour) {
    m_model.setBackground(which, colour);
    changed();
}

void Widget::setTitle(Title which, const std::string& text) {
    m_model.setTitle(which, text);
    changed();
}

void Widget::setInfoText(const std::string& text) {
    // While render waits for the answer to its label request, an empty text means that the program
    // wants no X labels. At other times the text is merely stored, and no repaint follows because
    // the chart itself does not draw it.
    if (m_labelRequest)
        m_labelsRefused = text.empty();
    m_model.setInfoText(text);
}

void Widget::setElementColour(Element which, uint32_t colour) {
    m_model.setElementColour(which, colour);
    changed();
}

void Widget::setElementFont(Element which, const QFont& font) {
    // Fonts are kept here and not in the model; render passes them to the drawing code.
    m_fonts[size_t(which)] = font;
    changed();
}

void Widget::setSeriesAxis(int series, YAxis axis) {
    m_model.setSeriesAxis(series, axis);
    changed();
}

void Widget::setAllSeriesAxis(YAxis axis) {
    m_model.setAllSeriesAxis(axis);
    changed();
}

void Widget::setFlags(int32_t flags) {
    m_model.setFlags(flags);
    changed();
}

bool Widget::openOptionsDialog() {
    // By the time exec returns, an accepted dialog has already applied its settings.
    OptionsDialog dialog(*this, this);
    return dialog.exec() == QDialog::Accepted;
}

const Mapping& Widget::mapping() const {
    // A listener that converts values during a paint must get the mapping of that picture, which
    // may have a printer's size and not the widget's. Otherwise the mapping is computed afresh on
    // each call into the same member, so an earlier reference sees the new contents.
    if (m_painting)
        return *m_painting;
    m_mapping = Mapping::compute(m_model, width(), height());
    return m_mapping;
}

QPoint Widget::pixelOfPoint(int series, int point) const {
    const Mapping& map = mapping();
    const double x = pointX(m_model, series, point);
    const double y = m_model.value(series, point);
    // A missing coordinate is placed at 0, so callers that care have to test for a value first, as
    // pointNear does.
    const PixelPoint front{pointAxis(m_model, map).pixel(hasValue(x) ? x : 0.0),
                           map.y(m_model.seriesAxis(series)).pixel(hasValue(y) ? y : 0.0)};
    if (!m_model.is3D())
        return QPoint(int(front.x), int(front.y));
    // The front edge of the series' ribbon.
    const double count = m_model.seriesCount();
    // Ribbons are centred at 0.5 of their share and reach 0.35 to each side, which puts the front
    // edge at 0.15. For the second of two series that is 1.15 / 2 = 0.575, the same as 0.75 -
    // 0.175 in drawRibbons.
    const PixelPoint p = map.layout.project(front, (series + 0.15) / count);
    return QPoint(int(p.x), int(p.y));
}

QPoint Widget::pixelOfValue(double x, double y) const {
    const PixelPoint p = mapping().pixel(x, y, m_conversionAxis);
    return QPoint(int(p.x), int(p.y));
}

QPoint Widget::backPixelOfValue(double x, double y) const {
    const Mapping& map = mapping();
    // Depth 1.0 is the far end of the box, so this gives the place on the back wall.
    const PixelPoint p = map.layout.project(map.pixel(x, y, m_conversionAxis), 1.0);
    return QPoint(int(p.x), int(p.y));
}

double Widget::xValueOfPixel(int x) const { return mapping().x.value(x); }
double Widget::yValueOfPixel(int y) const { return mapping().y(m_conversionAxis).value(y); }

QPoint Widget::plotOrigin() const {
    const PixelRect& plot = mapping().layout.plot;
    return QPoint(int(plot.left), int(plot.top));
}

QSize Widget::plotSize() const {
    const PixelRect& plot = mapping().layout.plot;
    return QSize(int(plot.width), int(plot.height));
}

QRect Widget::chartArea() const {
    const PixelRect& client = mapping().layout.client;
    return QRect(int(client.left), int(client.top), int(client.width), int(client.height));
}

void Widget::render(QPainter& painter, QSize size, bool printing) {
    const Mapping map = Mapping::compute(m_model, size.width(), size.height());
    // Points to a local, so it has to be cleared before this method returns.
    m_painting = &map;
    m_printing = printing;
    m_labelRequest = true;
    // Reset for each picture, so a refusal holds for one paint and the program is asked again at
    // the next.
    m_labelsRefused = false;
    sendNotice(notify::XLabelRequest);
    m_labelRequest = false;
    drawChart(painter, m_model, m_fonts, map, RenderOptions{!m_labelsRefused});
    m_paintContext = &painter;
    // The program may change pen, font or transformation while it draws; the save and restore keep
    // that from the caller. The painter is on offer through m_paintContext only during this
    // notice.
    painter.save();
    sendNotice(notify::AfterPaint);
    painter.restore();
    m_paintContext = nullptr;
    m_painting = nullptr;
    m_printing = false;
}

void Widget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter, size(), false);
}

void Widget::paint(QPainter& painter, const QRect& rect) {
    // A printer with 600 dots per inch gives a scale of 6.25, so a rectangle of 5000 by 3000 is
    // laid out as 800 by 480 and enlarged. Devices coarser than 96 stay at 1.
    const double scale = std::max(1.0, double(painter.device()->logicalDpiY()) / kLayoutDpi);
    painter.save();
    // Set before the translation, because the rectangle is in the caller's coordinates.
    painter.setClipRect(rect);
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    render(painter, QSize(int(rect.width() / scale), int(rect.height() / scale)),
           (m_model.typeWord() & type::Printing) != 0);
    painter.restore();
}

QImage Widget::picture() {
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    // Goes through render like a paint on screen, so whatever the program draws after the chart is
    // in the picture too.
    render(painter, size(), false);
    return image;
}

QString Widget::dataText() const {
    QString text;
    for (int series = 0; series < m_model.seriesCount(); ++series)
        text += ui::toQString(m_model.seriesLegend(series)) + QStringLiteral("\t\t");
    text += QStringLiteral("\r\n");
    for (int point = 0; point < m_model.pointCount(); ++point) {
        for (int series = 0; series < m_model.seriesCount(); ++series) {
            const double x = pointX(m_model, series, point);
            const double y = m_model.value(series, point);
            // A series takes two columns, X and Y. A point with values 1 and 2.5 gives both, each
            // followed by a tab; a gap gives the two tabs alone, so the series to its right stay
            // in their columns.
            text += (hasValue(x) && hasValue(y) ? number(x) + QLatin1Char('\t') + number(y) : QStringLiteral("\t")) +
                    QLatin1Char('\t');
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

void Widget::copy(int variant) {
    auto* copied = new QMimeData;
    // Variant 0 copies the picture, 1 the text and 2 both.
    if (variant == 0 || variant == 2)
        copied->setImageData(picture());
    if (variant == 1 || variant == 2)
        copied->setText(dataText());
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(copied);
}

NoticeArguments Widget::pointNear(QPoint position) const {
    NoticeArguments best;
    // Distances are compared as squares, which saves the root. The added 1 with the strict
    // comparison lets a point exactly kPickDistance away still count, and of two equally near
    // points the first one found wins.
    int bestDistance = kPickDistance * kPickDistance + 1;
    if (gallery::isCountView(m_model.gallery()))
        return best;
    for (int series = 0; series < m_model.seriesCount(); ++series) {
        for (int point = 0; point < m_model.pointCount(); ++point) {
            if (!hasValue(m_model.value(series, point)) || !hasValue(pointX(m_model, series, point)))
                continue;
            const QPoint d = pixelOfPoint(series, point) - position;
            const int distance = d.x() * d.x() + d.y() * d.y();
            if (distance < bestDistance) {
                bestDistance = distance;
                best = {series, point};
            }
        }
    }
    return best;
}

void Widget::showPointInfo(QPoint position, NoticeArguments point) {
    const int series = point.low;
    const std::string x = number(pointX(m_model, series, point.high)).toStdString();
    const std::string y = QString::number(m_model.value(series, point.high), 'g', kInfoDigits).toStdString();
    m_model.setInfoText(m_model.seriesLegend(series) + "\nX: " + x + "\nY: " + y);
    // Sent after the text is stored and before it is shown, so a listener can replace it through
    // setInfoText. The tooltip therefore reads the text back from the model.
    sendNotice(notify::PointInfo, point);
    QToolTip::showText(mapToGlobal(position), ui::toQString(m_model.infoText()), this);
}

void Widget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_mouse = m_pressedAt = event->position().toPoint();
    // An answer of 1 means the program took the press; the release then brings neither a click nor
    // point information.
    m_pressHandled = sendNotice(notify::MouseDown, {m_mouse.x(), m_mouse.y()}) == 1;
}

void Widget::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_mouse = event->position().toPoint();
    sendNotice(notify::MouseMove, {m_mouse.x(), m_mouse.y()});
}

void Widget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_mouse = event->position().toPoint();
    // The notice stands first in the condition, so the program hears of the release even when it
    // had taken the press.
    const bool handled = sendNotice(notify::MouseUp, {m_mouse.x(), m_mouse.y()}) == 1 || m_pressHandled;
    m_pressHandled = false;
    // A longer way between press and release is a drag. With a drag distance of 10, a move by 6
    // and 5 adds up to 11 and is no longer a click.
    if (handled || (m_mouse - m_pressedAt).manhattanLength() > QApplication::startDragDistance())
        return;
    sendNotice(notify::Click, {m_mouse.x(), m_mouse.y()});
    const NoticeArguments point = pointNear(m_mouse);
    if (point.low >= 0)
        showPointInfo(m_mouse, point);
}

}  // namespace chart
