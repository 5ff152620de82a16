/*
 * Draws a whole chart through a QPainter from a model, the fonts and a mapping computed
 * beforehand. A short-lived painter object holds references to these and paints in layers:
 * backgrounds, grid, series clipped to the plot, frame, axis labels, titles. Both line galleries
 * share one walk over the points that splits a series where values are missing; the flat view
 * draws the pieces as lines and the 3D view as ribbons. The functions at the end, which place
 * points and labels along X, are free so that other code can find a point where it was drawn.
 */
#include "platform/chart/view/Renderer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "platform/ui/ColorRef.h"
#include "platform/ui/Text.h"

namespace chart {

namespace {

const QColor kGridColour(128, 128, 128);
const QColor kFrameColour(0, 0, 0);
constexpr int kLabelGap = 4;
// An odd size lets the dot sit centred: starting one pixel up and left of the point, it covers one
// pixel on each side.
constexpr int kDotSize = 3;

QPoint toQPoint(PixelPoint p) { return QPoint(int(p.x), int(p.y)); }

// Keeps references to everything but xAxis, so it must not outlive the arguments it was built
// from; drawChart uses it as a temporary.
class Painter {
public:
    Painter(QPainter& painter, const Model& model, const ElementFonts& elementFonts, const Mapping& mapping)
        : p(painter), m(model), fonts(elementFonts), map(mapping), layout(mapping.layout), xAxis(pointAxis(model, mapping)) {}

    // Later layers cover earlier ones, so the order of the calls is part of the picture. The outer
    // save and restore give the caller's painter back with its own pen, font and hints.
    void draw(RenderOptions options) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(rect(layout.client), ui::fromColorRef(m.background(Background::First)));
        if (m.is3D())
            drawBox();
        else
            p.fillRect(rect(layout.plot), ui::fromColorRef(m.background(Background::Second2D)));
        drawGrid();
        p.save();
        // The clip keeps values beyond the axis range inside the plot. A QRect 400 wide starting
        // at 50 ends at pixel 449, so one more column and row are let in for what lies on the far
        // edges.
        p.setClipRect(rect(layout.plot).adjusted(0, 0, 1, 1));
        if (gallery::isCountView(m.gallery()))
            drawCounts();
        else if (m.is3D())
            drawRibbons();
        else
            drawLines();
        // Drops the clip, since the labels and titles that follow lie outside the plot.
        p.restore();
        drawFrame();
        drawYLabels(YAxis::Main);
        if (m.anySeriesOnSecondary())
            drawYLabels(YAxis::Secondary);
        if (options.xLabels && !gallery::isCountView(m.gallery()))
            drawXLabels();
        drawTitles();
        p.restore();
    }

private:
    static QRect rect(const PixelRect& r) { return QRect(int(r.left), int(r.top), int(r.width), int(r.height)); }

    // Gives the pixel on the front plane; the ribbons then move it back to their own depth.
    PixelPoint front(double x, double y, YAxis axis) const { return {xAxis.pixel(x), map.y(axis).pixel(y)}; }

    // Call this before taking metrics from p.font(), or the sizes come from the font of the
    // element drawn before.
    void useElement(Element element) {
        p.setFont(fonts[size_t(element)]);
        p.setPen(ui::fromColorRef(m.elementColour(element)));
    }

    // The back wall, the floor and the left wall of the 3D box.
    void drawBox() {
        const PixelRect& f = layout.front;
        const PixelPoint d = layout.depth;
        // The offset from a front corner to the matching back corner; the grid and the frame use
        // the same one, so their lines meet the walls.
        const QPoint back(int(d.x), int(d.y));
        const QColor wall = ui::fromColorRef(m.background(Background::Second3D));
        p.fillRect(rect(f).translated(back), wall);
        const QPoint fl(int(f.left), int(f.bottom())), fr(int(f.right()), int(f.bottom()));
        const QPoint tl(int(f.left), int(f.top));
        p.setPen(Qt::NoPen);
        // Shading sets the faces apart: darker(140) divides the brightness by 1.4, so a wall of
        // brightness 210 has a floor of 150, and the side wall at 120 falls between them.
        p.setBrush(wall.darker(140));
        p.drawPolygon(QPolygon({fl, fr, fr + back, fl + back}));
        p.setBrush(wall.darker(120));
        p.drawPolygon(QPolygon({tl, fl, fl + back, tl + back}));
        p.setBrush(Qt::NoBrush);
    }

    void drawGrid() {
        // A pen of width 0 is cosmetic in Qt: it stays one device pixel wide however the painter
        // is scaled.
        p.setPen(QPen(kGridColour, 0, Qt::DotLine));
        const PixelRect& f = layout.front;
        const QPoint back(int(layout.depth.x), int(layout.depth.y));
        if (m.gridWord() & grid::Horizontal) {
            const AxisMap& y = map.main;
            // Takes range and step exactly as drawYLabels does for the main axis, so each line
            // meets its label. The secondary axis has no lines of its own.
            for (double tick : axisTicks(y.min(), y.max(), axisStep(y.min(), y.max(), m.axisValue(AxisValue::MainStep)))) {
                const int py = int(y.pixel(tick));
                const QPoint left(int(f.left), py), right(int(f.right()), py);
                if (m.is3D()) {
                    // In 3D a tick is drawn as a line across the back wall, joined to the front by
                    // a second one along the left wall.
                    p.drawLine(left + back, right + back);
                    p.drawLine(left, left + back);
                } else {
                    p.drawLine(left, right);
                }
            }
        }
        // Only the scatter gallery has a continuous X axis with ticks to draw at; elsewhere X is
        // the index of the point.
        if ((m.gridWord() & grid::Vertical) && m.gallery() == gallery::Scatter) {
            const AxisMap& x = map.x;
            for (double tick : axisTicks(x.min(), x.max(), axisStep(x.min(), x.max(), m.axisValue(AxisValue::XStep)))) {
                const int px = int(x.pixel(tick));
                const QPoint top(px, int(f.top)), bottom(px, int(f.bottom()));
                if (m.is3D()) {
                    p.drawLine(top + back, bottom + back);
                    p.drawLine(bottom, bottom + back);
                } else {
                    p.drawLine(top, bottom);
                }
            }
        }
    }

    // Each run of points with values, as the series' polyline; a run of one
    // point is a dot.
    template <class Draw>
    void forEachRun(int series, Draw draw) const {
        QPolygon run;
        const YAxis axis = m.seriesAxis(series);
        // Hands over the finished run and empties it. The callback gets a reference to a polygon
        // that is cleared right after, so it has to use or copy the points before it returns.
        auto flush = [&] {
            if (!run.isEmpty())
                draw(run);
            run.clear();
        };
        for (int point = 0; point < m.pointCount(); ++point) {
            const double y = m.value(series, point);
            const double x = pointX(m, series, point);
            // A gap in either coordinate ends the run: with values 1, 2, none, 4 the callback gets
            // a run of two points and then a run of one.
            if (!hasValue(y) || !hasValue(x)) {
                flush();
                continue;
            }
            const QPoint pixel = toQPoint(front(x, y, axis));
            // Step lines hold the old height up to the new X and then jump. From (10, 50) to (20,
            // 30) the corner (20, 50) goes in between. A run's first point has nothing to step
            // from.
            if (m.stepLines() && !run.isEmpty())
                run.append(QPoint(pixel.x(), run.last().y()));
            run.append(pixel);
        }
        // The last run has no gap behind it and would be lost without this call.
        flush();
    }

    void drawLines() {
        for (int series = 0; series < m.seriesCount(); ++series) {
            const QColor colour = ui::fromColorRef(m.seriesColour(series));
            p.setPen(QPen(colour, 0));
            forEachRun(series, [&](const QPolygon& run) {
                // A polyline of one point has no segment to draw, so a lone value would not show.
                if (run.size() == 1)
                    p.fillRect(QRect(run.first() - QPoint(1, 1), QSize(kDotSize, kDotSize)), colour);
                else
                    p.drawPolyline(run);
            });
        }
    }

    // One ribbon per series, each on a plane of its own, drawn back to front.
    void drawRibbons() {
        const int count = m.seriesCount();
        // The depth from 0 to 1 is shared equally, and a ribbon fills 70 percent of its share.
        // With four series the first is centred at 0.125 and reaches from 0.0375 to 0.2125.
        // Widget::pixelOfPoint repeats these proportions and has to change with them.
        const double half = 0.35 / count;
        // Depth grows with the index, so the last series lies furthest back and must be painted
        // first for nearer ribbons to cover it.
        for (int series = count - 1; series >= 0; --series) {
            const double z = (series + 0.5) / count;
            const QColor colour = ui::fromColorRef(m.seriesColour(series));
            auto at = [&](const QPoint& q, double depth) {
                return toQPoint(layout.project({q.x(), q.y()}, depth));
            };
            forEachRun(series, [&](const QPolygon& run) {
                p.setPen(Qt::NoPen);
                p.setBrush(colour.darker(125));
                // One four-sided piece per segment, between the front and back depth of the
                // ribbon. A run of one point makes none and is drawn as a dot below.
                for (int i = 1; i < run.size(); ++i) {
                    const QPoint a = run[i - 1], b = run[i];
                    p.drawPolygon(QPolygon({at(a, z - half), at(b, z - half), at(b, z + half), at(a, z + half)}));
                }
                p.setBrush(Qt::NoBrush);
                QPolygon front, back;
                for (const QPoint& q : run) {
                    front.append(at(q, z - half));
                    back.append(at(q, z + half));
                }
                if (front.size() == 1) {
                    p.fillRect(QRect(front.first() - QPoint(1, 1), QSize(kDotSize, kDotSize)), colour);
                    return;
                }
                // The darker back edge goes first, so the front edge in the full colour stays on
                // top where the two cross.
                p.setPen(QPen(colour.darker(160), 0));
                p.drawPolyline(back);
                p.setPen(QPen(colour, 0));
                p.drawPolyline(front);
            });
        }
    }

    // The points of the first series as bars of their values, each in the
    // colour of the series of its index, scaled to the largest.
    void drawCounts() {
        const int count = m.pointCount();
        // Starts at zero, so data without a positive value leaves it there, and the height below
        // then skips the division.
        double largest = 0.0;
        for (int point = 0; point < count; ++point)
            if (hasValue(m.value(0, point)))
                largest = std::max(largest, m.value(0, point));
        const PixelRect& f = layout.front;
        const double slot = double(f.width) / count;
        useElement(Element::Values);
        const QFontMetrics metrics(p.font());
        for (int point = 0; point < count; ++point) {
            const double v = m.value(0, point);
            if (!hasValue(v))
                continue;
            // Leaves one line of text free above the tallest bar. In a front 200 high with text 16
            // high, the largest value 8 gets 184 pixels and a value of 4 gets 92. Negative values
            // get no height but still show their number.
            const int height = largest > 0 ? int(std::llround(std::max(0.0, v) / largest * double(f.height - metrics.height()))) : 0;
            // The bar takes the middle 60 percent of its slot: in slots of 100 pixels the first
            // starts at 20 and is 60 wide. It keeps at least one pixel of width when there are
            // many points.
            const QRect bar(int(f.left + std::llround(slot * (point + 0.2))), int(f.bottom()) - height,
                            std::max(1, int(std::llround(slot * 0.6))), height);
            p.fillRect(bar, ui::fromColorRef(m.seriesColour(point)));
            // The text box reaches 20 pixels past the bar on both sides, so a number wider than
            // its bar still stands centred over it.
            p.drawText(QRect(bar.left() - 20, bar.top() - metrics.height(), bar.width() + 40, metrics.height()),
                       Qt::AlignCenter, QString::number(v, 'g', 10));
        }
    }

    // Comes after the series, so its lines stay visible where a curve runs along the edge. In 3D
    // the front and back rectangles are joined at their four corners.
    void drawFrame() {
        p.setPen(QPen(kFrameColour, 0));
        p.setBrush(Qt::NoBrush);
        const PixelRect& f = layout.front;
        p.drawRect(rect(f));
        if (!m.is3D())
            return;
        const QPoint back(int(layout.depth.x), int(layout.depth.y));
        p.drawRect(rect(f).translated(back));
        for (const QPoint& corner : {QPoint(int(f.left), int(f.top)), QPoint(int(f.right()), int(f.top)),
                                     QPoint(int(f.left), int(f.bottom())), QPoint(int(f.right()), int(f.bottom()))})
            p.drawLine(corner, corner + back);
    }

    void drawYLabels(YAxis axis) {
        useElement(Element::YAxis);
        const QFontMetrics metrics(p.font());
        const AxisMap& y = map.y(axis);
        const AxisValue stepValue = axis == YAxis::Main ? AxisValue::MainStep : AxisValue::SecondaryStep;
        const double step = axisStep(y.min(), y.max(), m.axisValue(stepValue));
        // Taken from the step and not from each tick, so all labels of an axis show the same
        // number of decimals.
        const int decimals = stepDecimals(step);
        // In the 3D box the secondary labels stand beside the back edge, so they move by the
        // vertical part of the depth.
        const int shift = axis == YAxis::Secondary ? int(layout.depth.y) : 0;
        for (double tick : axisTicks(y.min(), y.max(), step)) {
            const QString text = QString::number(tick, 'f', decimals);
            const int py = int(y.pixel(tick)) + shift;
            // The box is two text heights tall with the tick in its middle, which centres the
            // label on it. Main labels end just left of the front, secondary ones start just right
            // of the plot.
            const QRect box = axis == YAxis::Main
                                  ? QRect(0, py - metrics.height(), int(layout.front.left) - kLabelGap, 2 * metrics.height())
                                  : QRect(int(layout.plot.right()) + kLabelGap, py - metrics.height(),
                                          int(layout.client.right() - layout.plot.right()) - kLabelGap,
                                          2 * metrics.height());
            p.drawText(box, (axis == YAxis::Main ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
        }
    }

    void drawXLabels() {
        useElement(Element::XAxis);
        const QFontMetrics metrics(p.font());
        const int top = int(layout.front.bottom()) + kLabelGap;
        auto label = [&](int x, const QString& text) {
            const int width = metrics.horizontalAdvance(text) + kLabelGap;
            p.drawText(xLabelBox(rect(layout.client), x, top, QSize(width, metrics.height())), Qt::AlignCenter, text);
        };
        // Scatter labels stand at round axis ticks; the other galleries label the points
        // themselves.
        if (m.gallery() == gallery::Scatter) {
            const AxisMap& x = map.x;
            const double step = axisStep(x.min(), x.max(), m.axisValue(AxisValue::XStep));
            const int decimals = stepDecimals(step);
            for (double tick : axisTicks(x.min(), x.max(), step))
                label(int(x.pixel(tick)), QString::number(tick, 'f', decimals));
            return;
        }
        // Point labels, as many as fit side by side.
        int widest = 1;
        for (int point = 0; point < m.pointCount(); ++point)
            widest = std::max(widest, metrics.horizontalAdvance(ui::toQString(m.pointLabel(point))) + kLabelGap);
        // Picks how many points to advance per label. With labels 50 wide, 20 points and a front
        // of 400, it is 50 * 20 / 400 + 1 = 3, so every third point is labelled. Adding 1 makes up
        // for the fraction lost in the division, 64 bits hold the product for long series, and the
        // inner maximum prevents dividing by zero.
        const int64_t every = std::max<int64_t>(1, int64_t(widest) * m.pointCount() / std::max<int64_t>(layout.front.width, 1) + 1);
        for (int point = 0; point < m.pointCount(); point += int(every))
            label(int(xAxis.pixel(point)), ui::toQString(m.pointLabel(point)));
    }

    void drawTitles() {
        const QRect client = rect(layout.client);
        const QRect plot = rect(layout.plot);
        auto title = [&](Title which, Element element, const QRect& box, int flags, int turn) {
            const QString text = ui::toQString(m.title(which));
            if (text.isEmpty())
                return;
            useElement(element);
            p.save();
            // Turned text is drawn around the centre of its box, so width and height swap: a strip
            // 20 by 300 becomes 300 by 20 about the origin. A turn of -90 reads upwards, 90
            // downwards.
            if (turn != 0) {
                p.translate(box.center());
                p.rotate(turn);
                const QSize turned = box.size().transposed();
                p.drawText(QRect(QPoint(-turned.width() / 2, -turned.height() / 2), turned), flags, text);
            } else {
                p.drawText(box, flags, text);
            }
            p.restore();
        };
        title(Title::Top, Element::TopTitle, QRect(client.left(), 0, client.width(), plot.top()), Qt::AlignCenter, 0);
        const int below = client.bottom() - plot.bottom();
        // Aligned to the bottom of the space under the plot, which leaves the upper part to the X
        // labels.
        title(Title::Bottom, Element::BottomTitle, QRect(client.left(), plot.bottom() + 1, client.width(), below),
              Qt::AlignHCenter | Qt::AlignBottom, 0);
        // The side titles are turned, so the strip they need is as wide as their font is high.
        const int side = QFontMetrics(fonts[size_t(Element::LeftTitle)]).height() + kLabelGap;
        title(Title::Left, Element::LeftTitle, QRect(0, plot.top(), side, plot.height()), Qt::AlignCenter, -90);
        const int rightSide = QFontMetrics(fonts[size_t(Element::RightTitle)]).height() + kLabelGap;
        title(Title::Right, Element::RightTitle, QRect(client.right() - rightSide, plot.top(), rightSide, plot.height()),
              Qt::AlignCenter, 90);
    }

    QPainter& p;
    const Model& m;
    const ElementFonts& fonts;
    const Mapping& map;
    const Layout& layout;
    // Held by value, because pointAxis may build a new map instead of handing out the one in the
    // mapping.
    AxisMap xAxis;
};

}  // namespace

QRect xLabelBox(const QRect& area, int x, int top, QSize size) {
    QRect box(x - size.width() / 2, top, size.width(), size.height());
    // The right edge is corrected first and the left last, so a box wider than the area keeps its
    // beginning visible. In an area from 0 to 99, a label 20 wide centred on 95 would span 85 to
    // 104 and is moved to 80 to 99.
    if (box.right() > area.right())
        box.moveRight(area.right());
    if (box.left() < area.left())
        box.moveLeft(area.left());
    return box;
}

AxisMap pointAxis(const Model& model, const Mapping& mapping) {
    if (model.gallery() == gallery::Scatter)
        return mapping.x;
    const PixelRect& f = mapping.layout.front;
    // Five points give a range of 0 to 4. The lower limit of 1 keeps the range from being empty
    // when there is one point or none.
    return AxisMap(0.0, std::max(1, model.pointCount() - 1), f.left, f.width, false);
}

// Goes together with pointAxis: both choose by gallery, so the value returned here is in the units
// of that axis.
double pointX(const Model& model, int series, int point) {
    return model.gallery() == gallery::Scatter ? model.xValue(series, point) : double(point);
}

void drawChart(QPainter& painter, const Model& model, const ElementFonts& fonts, const Mapping& mapping,
               RenderOptions options) {
    Painter(painter, model, fonts, mapping).draw(options);
}

}  // namespace chart
