#pragma once
// What the program asks of its chart: the data calls, the properties by the
// meaning their codes have for the program, and the paint information its
// own drawing on top of the chart needs. Codes the chart gives no meaning to
// are kept and handed back as they were set. Notifications arrive as one
// signal of the widget (chart::Widget::notified).

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/chart/core/ChartModel.h"

class QPainter;
class QWidget;

namespace chart {

// The two arguments of a notification.
struct NoticeArguments {
    int32_t low = -1;
    int32_t high = -1;
};

class IChartSurface {
public:
    virtual ~IChartSurface() = default;

    virtual QWidget* widget() = 0;

    // Data. Between openData and closeData the chart keeps what it showed.
    virtual bool openData(DataKind kind, int series, int points) = 0;
    virtual void setValue(int series, int point, double value) = 0;
    virtual void setXValue(int series, int point, double value) = 0;
    virtual void closeData(DataKind kind, Close close) = 0;
    virtual double xValueOf(int series, int point) const = 0;
    virtual double axisValue(AxisValue which) const = 0;
    virtual void setAxisValue(AxisValue which, double value) = 0;
    // Paints the whole chart into rect of any painter (a printer's too),
    // without processing events; the program's drawing follows as after a paint.
    virtual void paint(QPainter& painter, const QRect& rect) = 0;

    // Properties.
    virtual int32_t typeWord() const = 0;
    virtual void setTypeWord(int32_t word) = 0;
    virtual void addTypeBits(int32_t bits) = 0;
    virtual void removeTypeBits(int32_t bits) = 0;
    virtual void setGallery(int gallery) = 0;
    virtual int32_t margin(Margin which) const = 0;
    virtual void setMargin(Margin which, int32_t pixels) = 0;
    virtual int32_t colourScheme() const = 0;
    virtual void setColourScheme(int32_t scheme) = 0;
    virtual int32_t gridWord() const = 0;
    virtual void setGridWord(int32_t grid) = 0;
    virtual uint32_t seriesColour(int series) const = 0;
    virtual void setSeriesColour(int series, uint32_t colour) = 0;
    virtual std::optional<int32_t> viewAngles() const = 0;
    virtual void setViewAngles(std::optional<int32_t> angles) = 0;
    virtual uint32_t background(Background which) const = 0;
    virtual void setBackground(Background which, uint32_t colour) = 0;
    virtual std::string title(Title which) const = 0;
    virtual void setTitle(Title which, const std::string& text) = 0;
    virtual std::string infoText() const = 0;
    virtual void setInfoText(const std::string& text) = 0;
    virtual void setPointLabel(int point, const std::string& text) = 0;
    virtual void setSeriesLegend(int series, const std::string& text) = 0;
    virtual Stored notificationTarget() const = 0;
    virtual void setNotificationTarget(Stored target) = 0;
    virtual NoticeArguments notificationArguments() const = 0;
    virtual int32_t notificationDetail() const = 0;
    virtual uint32_t elementColour(Element which) const = 0;
    virtual void setElementColour(Element which, uint32_t colour) = 0;
    virtual QFont elementFont(Element which) const = 0;
    virtual void setElementFont(Element which, const QFont& font) = 0;
    virtual QPoint mousePosition() const = 0;
    virtual int32_t toolbarMask() const = 0;
    virtual void setToolbarMask(int32_t mask) = 0;
    virtual int seriesCount() const = 0;
    virtual Stored axisLabelOptions() const = 0;
    virtual void setAxisLabelOptions(Stored options) = 0;
    // The chart's own options dialog; true when it was confirmed.
    virtual bool openOptionsDialog() = 0;
    virtual int32_t toolWindowSize() const = 0;
    virtual void setToolWindowSize(int32_t size) = 0;
    virtual int32_t chartShape() const = 0;
    virtual void setChartShape(int32_t shape) = 0;
    virtual int32_t seriesType(int series) const = 0;
    virtual void setSeriesType(int series, int32_t type) = 0;
    virtual int32_t seriesShape(int series) const = 0;
    virtual void setSeriesShape(int series, int32_t shape) = 0;
    virtual Stored galleryChoices() const = 0;
    virtual void setGalleryChoices(Stored choices) = 0;
    // 0 the picture, 1 the data as text, 2 both.
    virtual void copy(int variant) = 0;
    virtual void setSeriesAxis(int series, YAxis axis) = 0;
    virtual void setAllSeriesAxis(YAxis axis) = 0;
    virtual Stored toolbarStyle() const = 0;
    virtual void setToolbarStyle(Stored style) = 0;
    virtual Stored legendDocking() const = 0;
    virtual void setLegendDocking(Stored docking) = 0;
    virtual int32_t flags() const = 0;
    virtual void setFlags(int32_t flags) = 0;
    virtual void captureMouse(bool on) = 0;
    // The Y axis of the value and pixel conversions below.
    virtual void setConversionAxis(YAxis axis) = 0;

    // Paint information, in the coordinates of the chart's widget (or of the
    // rectangle being painted into).
    // The painter of the paint in progress; only during the after-paint notification.
    virtual QPainter* paintContext() const = 0;
    virtual QPoint pixelOfPoint(int series, int point) const = 0;
    virtual QPoint pixelOfValue(double x, double y) const = 0;
    virtual double xValueOfPixel(int x) const = 0;
    virtual double yValueOfPixel(int y) const = 0;
    virtual QPoint plotOrigin() const = 0;
    virtual QSize plotSize() const = 0;
    // All of the chart: the widget's rectangle, or the one being painted into.
    virtual QRect chartArea() const = 0;
    virtual bool isPrinting() const = 0;
    // In the 3D view, a value on the front and on the back of the box.
    virtual QPoint frontPixelOfValue(double x, double y) const = 0;
    virtual QPoint backPixelOfValue(double x, double y) const = 0;
};

}  // namespace chart
