#pragma once
// The plot window: the chart window above the legend, with a bar between
// them that the mouse drags to give the legend more or less room (never more
// than it needs, and the chart keeps at least 300 pixels). It hands new
// values and curve changes to both, relays the chart window's notices to its
// parent, and prints the chart.

#include <QWidget>
#include <cstdint>
#include <functional>

#include "trend/model/ChartFonts.h"
#include "trend/plot/ChartWnd.h"

class CCurve;
class CLegendWnd;
class QPainter;

namespace ini {
class AppProfile;
}

class CPlotWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSplitterHeight = 5;
    static constexpr int kChartMinimumHeight = 300;
    // The element-font ids the settings file gives fonts.
    static constexpr int kFontIds[] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 11};
    static constexpr int kLegendFontId = 11;

    struct Layout {
        QRect chart;
        QRect splitter;
        QRect legend;
    };
    static Layout ComputeLayout(QSize client, int legendHeight);

    // The clock as the chart window's.
    explicit CPlotWnd(std::function<int64_t()> clock = {});
    ~CPlotWnd() override;

    // Fills parent; the element fonts come from the profile when there is one.
    bool Create(QWidget* parent, const ini::AppProfile* profile);
    CChartWnd* GetChartWnd() const { return m_chart; }
    CLegendWnd* GetLegendWnd() const { return m_legend; }

    void AddCurve(CCurve* curve);
    void RemoveCurve(CCurve* curve);
    // Ignored while paused.
    void OnNewValue(CCurve* curve);
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }
    // The legend's height becomes what it needs (0 hidden).
    void ShowLegend(bool show);
    bool IsLegendShown() const { return m_legendShown; }
    int GetLegendHeight() const { return m_legendHeight; }
    // Series colours again, the chart data and the legend.
    void Refresh();

    void ApplyFont(int elementId, const ChartElementFont& font);
    void LoadAllFonts(const ini::AppProfile& profile);

    // The chart into rect less a twentieth of its size on each side.
    void Print(QPainter& painter, const QRect& rect);

    // The number parentNotified carries; 0 tells nothing.
    void SetParentMessage(int message) { m_parentMessage = message; }

signals:
    void parentNotified(int message, CChartWnd::ParentCode code, qint64 argument);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PlaceWindows();
    void OnChartNotice(CChartWnd::ParentCode code, qint64 argument);
    void FitLegend();

    CChartWnd* m_chart;
    CLegendWnd* m_legend;
    bool m_legendShown = true;
    // The legend has the height it needs, until the bar is dragged.
    bool m_legendFitted = true;
    int m_legendHeight = 0;
    bool m_dragging = false;
    bool m_paused = false;
    int m_parentMessage = 0;
};
