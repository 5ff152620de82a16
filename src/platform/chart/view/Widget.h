#pragma once
// The chart: a widget painted with QPainter over a chart::Model. The program
// drives it through IChartSurface and hears from it through one signal,
// notified, whose notice it may answer. A left click raises the click
// notification and, near a point, the point-information notification,
// whose info text then shows in a balloon; mouse down, move and up raise their
// notifications first, and an answer of 1 takes the click away from the chart.

#include <QWidget>

#include "platform/chart/view/IChartSurface.h"
#include "platform/chart/view/Renderer.h"

namespace chart {

struct Notice {
    int code = 0;
    NoticeArguments arguments;
    // Set by the receiver; 0 when it did nothing with the notice.
    int answer = 0;
};

class Widget : public QWidget, public IChartSurface {
    Q_OBJECT
public:
    // How near a click must come to a point to ask for its information.
    static constexpr int kPickDistance = 5;

    explicit Widget(QWidget* parent = nullptr);

    const Model& model() const { return m_model; }
    // Tells the program: the signal, then the notice's answer.
    int sendNotice(int code, NoticeArguments arguments = {});

    QWidget* widget() override { return this; }
    bool openData(DataKind kind, int series, int points) override;
    void setValue(int series, int point, double value) override { m_model.setValue(series, point, value); }
    void setXValue(int series, int point, double value) override { m_model.setXValue(series, point, value); }
    void closeData(DataKind kind, Close close) override;
    double xValueOf(int series, int point) const override { return m_model.xValue(series, point); }
    double axisValue(AxisValue which) const override { return m_model.axisValue(which); }
    void setAxisValue(AxisValue which, double value) override;
    void paint(QPainter& painter, const QRect& rect) override;

    int32_t typeWord() const override { return m_model.typeWord(); }
    void setTypeWord(int32_t word) override;
    void addTypeBits(int32_t bits) override { setTypeWord(m_model.typeWord() | bits); }
    void removeTypeBits(int32_t bits) override { setTypeWord(m_model.typeWord() & ~bits); }
    void setGallery(int g) override;
    int32_t margin(Margin which) const override { return m_model.margin(which); }
    void setMargin(Margin which, int32_t pixels) override;
    int32_t colourScheme() const override { return m_model.colourScheme(); }
    void setColourScheme(int32_t scheme) override { m_model.setColourScheme(scheme); }
    int32_t gridWord() const override { return m_model.gridWord(); }
    void setGridWord(int32_t grid) override;
    uint32_t seriesColour(int series) const override { return m_model.seriesColour(series); }
    void setSeriesColour(int series, uint32_t colour) override;
    std::optional<int32_t> viewAngles() const override { return m_model.viewAngles(); }
    void setViewAngles(std::optional<int32_t> angles) override;
    uint32_t background(Background which) const override { return m_model.background(which); }
    void setBackground(Background which, uint32_t colour) override;
    std::string title(Title which) const override { return m_model.title(which); }
    void setTitle(Title which, const std::string& text) override;
    std::string infoText() const override { return m_model.infoText(); }
    void setInfoText(const std::string& text) override;
    void setPointLabel(int point, const std::string& text) override { m_model.setPointLabel(point, text); }
    void setSeriesLegend(int series, const std::string& text) override { m_model.setSeriesLegend(series, text); }
    Stored notificationTarget() const override { return m_model.notificationTarget(); }
    void setNotificationTarget(Stored target) override { m_model.setNotificationTarget(target); }
    NoticeArguments notificationArguments() const override { return m_lastArguments; }
    int32_t notificationDetail() const override { return 0; }
    uint32_t elementColour(Element which) const override { return m_model.elementColour(which); }
    void setElementColour(Element which, uint32_t colour) override;
    QFont elementFont(Element which) const override { return m_fonts[size_t(which)]; }
    void setElementFont(Element which, const QFont& font) override;
    QPoint mousePosition() const override { return m_mouse; }
    int32_t toolbarMask() const override { return m_model.toolbarMask(); }
    void setToolbarMask(int32_t mask) override { m_model.setToolbarMask(mask); }
    int seriesCount() const override { return m_model.seriesCount(); }
    Stored axisLabelOptions() const override { return m_model.axisLabelOptions(); }
    void setAxisLabelOptions(Stored options) override { m_model.setAxisLabelOptions(options); }
    bool openOptionsDialog() override;
    int32_t toolWindowSize() const override { return m_model.toolWindowSize(); }
    void setToolWindowSize(int32_t size) override { m_model.setToolWindowSize(size); }
    int32_t chartShape() const override { return m_model.chartShape(); }
    void setChartShape(int32_t shape) override { m_model.setChartShape(shape); }
    int32_t seriesType(int series) const override { return m_model.seriesType(series); }
    void setSeriesType(int series, int32_t type) override { m_model.setSeriesType(series, type); }
    int32_t seriesShape(int series) const override { return m_model.seriesShape(series); }
    void setSeriesShape(int series, int32_t shape) override { m_model.setSeriesShape(series, shape); }
    Stored galleryChoices() const override { return m_model.galleryChoices(); }
    void setGalleryChoices(Stored choices) override { m_model.setGalleryChoices(choices); }
    void copy(int variant) override;
    void setSeriesAxis(int series, YAxis axis) override;
    void setAllSeriesAxis(YAxis axis) override;
    Stored toolbarStyle() const override { return m_model.toolbarStyle(); }
    void setToolbarStyle(Stored style) override { m_model.setToolbarStyle(style); }
    Stored legendDocking() const override { return m_model.legendDocking(); }
    void setLegendDocking(Stored docking) override { m_model.setLegendDocking(docking); }
    int32_t flags() const override { return m_model.flags(); }
    void setFlags(int32_t flags) override;
    void captureMouse(bool on) override { m_captured = on; }
    bool isMouseCaptured() const { return m_captured; }
    void setConversionAxis(YAxis axis) override { m_conversionAxis = axis; }

    QPainter* paintContext() const override { return m_paintContext; }
    QPoint pixelOfPoint(int series, int point) const override;
    QPoint pixelOfValue(double x, double y) const override;
    double xValueOfPixel(int x) const override;
    double yValueOfPixel(int y) const override;
    QPoint plotOrigin() const override;
    QSize plotSize() const override;
    QRect chartArea() const override;
    bool isPrinting() const override { return m_printing; }
    QPoint frontPixelOfValue(double x, double y) const override { return pixelOfValue(x, y); }
    QPoint backPixelOfValue(double x, double y) const override;

    // The data as text: per point its X value and each series' value, tab-separated.
    QString dataText() const;
    // The chart as a picture of the widget's size.
    QImage picture();

signals:
    void notified(chart::Notice& notice);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Lays out for the size, asks about X labels, paints, then lets the
    // program draw.
    void render(QPainter& painter, QSize size, bool printing);
    const Mapping& mapping() const;
    void changed();
    // The nearest point with a value within the pick distance; series -1 for none.
    NoticeArguments pointNear(QPoint position) const;
    void showPointInfo(QPoint position, NoticeArguments point);

    Model m_model;
    ElementFonts m_fonts;
    YAxis m_conversionAxis = YAxis::Main;
    NoticeArguments m_lastArguments;
    QPoint m_mouse;
    QPoint m_pressedAt;
    bool m_pressHandled = false;
    bool m_captured = false;
    // While a paint is in progress: its painter, its layout and whether it prints.
    QPainter* m_paintContext = nullptr;
    const Mapping* m_painting = nullptr;
    bool m_printing = false;
    // Set while the program answers an X-label request.
    bool m_labelRequest = false;
    bool m_labelsRefused = false;
    mutable Mapping m_mapping;
};

}  // namespace chart
