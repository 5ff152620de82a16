#pragma once
// The chart window: the chart of one plot's curves with its time scroll bar
// below. It fills the chart with the curves' values for the visible window
// (thinned to at most 800 points a curve), scales the Y axes, follows new
// values (repainting only around them), zooms with a rubber band, shows the
// time cursor, point information and curve labels, draws the time labels
// under the plot, prints, and exports the visible data as text. It offers
// the chart settings file the chart's properties.
//
// It tells its parent (the plot window) what happened through parentNotified,
// once a parent message is set.

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/chart/view/IChartSurface.h"
#include "trend/model/ChartData.h"
#include "trend/model/ChartFonts.h"
#include "trend/model/ChartSettings.h"
#include "trend/model/ChartText.h"
#include "trend/model/DateTimeFormat.h"
#include "trend/plot/AdvancedScrollBar.h"

class CCurve;
class QPainter;
class QRubberBand;
class QTimer;

namespace chart {
class Widget;
struct Notice;
}  // namespace chart

class CChartWnd : public QWidget, public IChartProperties {
    Q_OBJECT
public:
    // What the window tells its parent; the plot window's message number.
    enum class ParentCode : int {
        CurveColourChanged = 0,
        FirstBackground = 1,  // argument: the colour
        SecondBackground = 2,
        CursorTime = 4,  // argument: the time
        VisibleWindowChanged = 5,
    };
    static constexpr int kPlotWindowMessage = 0x401;
    // The gallery and type bits the plot window creates the chart with.
    static constexpr int kPlotGallery = chart::gallery::Scatter;
    static constexpr int32_t kPlotTypeBits = 0x01C80000;
    // How often new values refresh the chart, in seconds.
    static constexpr int64_t kScatterRefreshInterval = 1;
    static constexpr int64_t kRefreshInterval = 10;

    // The clock gives UTC seconds; the wall clock unless a test injects one.
    explicit CChartWnd(std::function<int64_t()> clock = {});
    ~CChartWnd() override;

    // Makes the chart (at least 300 by 300) and the scroll bar, shown only
    // when wanted, inside parent.
    bool Create(QWidget* parent, int gallery, int32_t typeBits, bool scrollBarWanted);
    chart::IChartSurface* GetChart() const;
    chart::Widget* GetChartWidget() const { return m_chart; }
    CAdvancedScrollBar* GetScrollBar() const { return m_scrollBar; }

    bool AddCurve(CCurve* curve);
    bool RemoveCurve(CCurve* curve);
    CCurve* GetCurve(int index) const;
    int GetCurveCount() const { return int(m_series.size()); }
    int FindSeries(const CCurve* curve) const;

    // Element ids of the settings file; 10 is the scroll bar's font.
    void SetElementFont(int elementId, const ChartElementFont& font);
    bool GetElementFont(int elementId, ChartElementFont& font) const;
    void SetParentMessage(int message) { m_parentMessage = message; }
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }
    void SetZoomMode(bool on);
    bool IsZoomMode() const { return m_zoomMode; }

    TimeWindow GetVisibleWindow() const;
    TimeWindow GetRange() const;
    // Sets the visible window as it is, lays out the scroll bar, refreshes.
    void SetVisibleRange(int64_t start, int64_t end);
    void ResetRange();
    void RefreshData();
    // The curve's newest value has arrived. A value within the refresh
    // interval of the last refresh is drawn once the interval has passed.
    void OnNewValue(CCurve* curve);
    // Draws now the values still waiting for the refresh interval to pass
    // (the acquisition stopped).
    void DrawPending();
    void AutoScaleAxis(chart::YAxis axis);
    void UpdateSeriesAxes();
    void SetSeriesColors();

    // The element fonts' printer copies, for Print.
    void BeginPrinting();
    void EndPrinting();
    // Paints the chart into rect of the painter, without labels of curves or
    // the cursor, and without processing any event meanwhile.
    void Print(QPainter& painter, const QRect& rect);

    // The visible data as text (the clipboard's text of a copy).
    std::string ExportText() const;

    // The labels of the time axis, as drawn last.
    int GetLabelSkip() const { return m_labelSkip; }
    QPoint GetCursor() const { return QPoint(m_cursorX, m_cursorY); }

    // IChartProperties: what the chart settings file keeps.
    int32_t GetTypeWord() const override;
    void SetGallery(int32_t gallery) override;
    void ReplaceTypeWord(int32_t word) override;
    int32_t GetFlags() const override;
    void SetFlags(int32_t flags) override;
    int32_t GetGrid() const override;
    void SetGrid(int32_t grid) override;
    int32_t GetColourScheme() const override;
    void SetColourScheme(int32_t scheme) override;
    int GetSeriesCount() const override;
    int32_t GetSeriesType(int series) const override;
    void SetSeriesType(int series, int32_t type) override;
    int32_t GetSeriesShape(int series) const override;
    void SetSeriesShape(int series, int32_t shape) override;
    int32_t GetChartShape() const override;
    void SetChartShape(int32_t shape) override;
    std::optional<int32_t> GetViewAngles() const override;
    void SetViewAngles(std::optional<int32_t> angles) override;
    std::string GetTitle(ChartTitle title) const override;
    void SetTitle(ChartTitle title, const std::string& text) override;
    uint32_t GetBackground(ChartBackground background) const override;
    void SetBackground(ChartBackground background, uint32_t colour) override;
    double GetAxisValue(ChartAxisValue which) const override;
    void SetAxisValue(ChartAxisValue which, double value) override;
    bool AreCurveLabelsShown() const override { return m_curveLabels; }
    void ShowCurveLabels(bool shown) override;
    int32_t GetMargin(ChartMargin margin) const override;
    void SetMargin(ChartMargin margin, int32_t pixels) override;

signals:
    void parentNotified(int message, CChartWnd::ParentCode code, qint64 argument);

protected:
    // The hooks a derived window may change.
    virtual int OnChartNotify(int code);
    virtual std::string GetPointInfoText(int64_t time, const CCurve& curve, const std::string& valueText) const;
    virtual void OnImport() {}
    virtual void OnExport() {}
    virtual charttext::AxisLabel FormatAxisLabel(int64_t t) const;
    virtual std::string FormatPointLabel(int64_t t) const;
    virtual void DrawTimeAxis(QPainter& painter);
    virtual void DrawTimeLabel(QPainter& painter, const std::string& text, int x, int y, int lineHeight);
    virtual void DrawDateTimeLabel(QPainter& painter, const std::string& time, const std::string& date, int x, int y,
                                   int lineHeight);
    virtual void DrawSingleLabel(QPainter& painter, const std::string& text, int x, int y, int lineHeight);

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Series {
        CCurve* curve;  // not owned
        uint64_t id;    // names the series across queued calls
        int firstNew = -1;
        int last = -1;
    };

    void OnNotice(chart::Notice& notice);
    void OnScrollBar(CAdvancedScrollBar::Event event);
    // The queued answer to a colour change; the series by its id, which may be gone.
    void OnColourChanged(int kind, uint64_t seriesId);
    void Tell(ParentCode code, qint64 argument = 0);

    void Layout();
    bool ScatterGallery() const;
    bool AnyValues() const;
    std::vector<const CCurve*> Curves() const;
    int64_t LabelStep() const;
    // Fills the scatter data of every series, with or without a repaint;
    // each series record learns its first new and its last point.
    void FillScatter(bool repaint);
    void FillCounts();
    void FillSampled();
    // Every series filled, and only the area of the values since the last
    // refresh repainted.
    void IncrementalUpdate();
    int64_t RefreshInterval() const;
    // The values since the last refresh: repainted around them in the scatter
    // gallery, else the whole chart.
    void DrawNewValues();
    void OnPendingCheck();
    // From the earliest first value to the latest last value; none without values.
    std::optional<TimeWindow> DataSpan() const;
    // The range and the visible window both the window given.
    void ShowWholeRange(TimeWindow window);
    void UpdateScrollRange(bool keepVisible);
    void ScrollToEnd();
    bool ExtendAxisForValue(const CCurve& curve);
    void SetSeriesTexts();
    void ComputeLabelSkip(int width);

    void ShowPointInfo();
    int OnAxisLabelRequest();
    void MoveTimeCursor(QPoint at);
    // The legend is told the time under the cursor whenever it changes: the
    // cursor keeps its pixel when the chart scrolls or the plot is resized,
    // and it goes in the 3D view.
    void SyncCursor();
    int64_t CursorTimeAt(int x) const;
    void DrawOverlay(QPainter& painter);
    void DrawCurveLabels(QPainter& painter);
    void DrawTimeCursor(QPainter& painter);
    bool OnZoomDown(QPoint at);
    bool OnZoomMove(QPoint at);
    bool OnZoomUp(QPoint at);
    void SetFrameTitle(const QString& title);
    QString FrameTitle() const;
    QFont XAxisFont() const;
    // In the 3D view labels sit towards the front of the box.
    int LabelShift(int lineHeight) const;

    std::function<int64_t()> m_clock;
    chart::Widget* m_chart = nullptr;
    CAdvancedScrollBar* m_scrollBar = nullptr;
    QRubberBand* m_rubberBand = nullptr;
    std::vector<Series> m_series;
    uint64_t m_nextSeriesId = 1;
    CDateTimeFormat m_format;
    int m_parentMessage = 0;
    bool m_scrollBarWanted = false;
    bool m_curveLabels = false;
    bool m_cursorShown = true;
    int m_cursorX = -1;
    int m_cursorY = -1;
    QRect m_cursorLine;
    QRect m_cursorBox;
    bool m_paused = false;
    int64_t m_toldCursorTime = 0;  // 0: no cursor
    int64_t m_lastRefresh = 0;
    bool m_filledOnce = false;
    bool m_pending = false;  // a value waits for the refresh interval to pass
    QTimer* m_pendingTimer = nullptr;
    bool m_applyingColours = false;
    int m_labelSkip = 1;
    std::array<std::optional<ChartElementFont>, 12> m_fonts;
    std::array<QFont, chart::kElementCount> m_printerFonts;
    std::array<QFont, chart::kElementCount> m_screenFonts;
    bool m_printerFontsMade = false;

    struct Zoom {
        bool dragging = false;
        bool firstPending = false;  // the state before zooming is saved at the next press
        bool zoomed = false;        // a zoom was applied since zoom mode came on
        QPoint start;
        TimeWindow savedWindow;
        double savedBounds[4] = {0, 0, 0, 0};  // main min, max, secondary min, max
        QString savedTitle;
    } m_zoom;
    bool m_zoomMode = false;
};
