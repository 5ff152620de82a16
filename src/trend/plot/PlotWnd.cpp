/*
 * Splits its area between a chart and a legend and keeps both on the same curves. FitLegend or a
 * drag sets m_legendHeight, PlaceWindows turns it into geometry through ComputeLayout, and
 * painting asks ComputeLayout again for the bar. m_legendFitted tells whether a resize, a removed
 * curve or a new row count may fit the legend again or must leave a dragged height alone. The
 * chart's notices come back through OnChartNotice. Create must succeed before the window is used,
 * since it creates the chart and makes the connections.
 */
#include "trend/plot/PlotWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "trend/plot/ElementFont.h"
#include "trend/plot/LegendWnd.h"

namespace {

constexpr int kPrintMarginDivisor = 20;

}  // namespace

// The minimum of 300 covers chart and bar together; the legend gets what is left. With a client
// height of 600 and a legend of 100 the chart is 495 high, the bar starts at 495 and the legend at
// 500. At a height of 350 the legend is cut to 50.
CPlotWnd::Layout CPlotWnd::ComputeLayout(QSize client, int legendHeight) {
    const int w = client.width();
    const int h = std::max(kChartMinimumHeight, client.height() - legendHeight);
    return {QRect(0, 0, w, h - kSplitterHeight), QRect(0, h - kSplitterHeight, w, kSplitterHeight),
            QRect(0, h, w, std::max(0, client.height() - h))};
}

CPlotWnd::CPlotWnd(std::function<int64_t()> clock)
    : m_chart(new CChartWnd(std::move(clock))), m_legend(new CLegendWnd(this)) {
    setObjectName(QStringLiteral("PlotWnd"));
    m_chart->setParent(this);
    m_legend->hide();
}

CPlotWnd::~CPlotWnd() = default;

bool CPlotWnd::Create(QWidget* parent, const ini::AppProfile* profile) {
    setParent(parent);
    if (parent)
        setGeometry(parent->rect());
    if (!m_chart->Create(this, CChartWnd::kPlotGallery, CChartWnd::kPlotTypeBits, true))
        return false;
    m_chart->SetParentMessage(CChartWnd::kPlotWindowMessage);
    // The chart's own message number is dropped here, because OnChartNotice sends m_parentMessage
    // instead.
    connect(m_chart, &CChartWnd::parentNotified, this,
            [this](int, CChartWnd::ParentCode code, qint64 argument) { OnChartNotice(code, argument); });
    connect(m_legend, &CLegendWnd::rowsChanged, this, [this] {
        if (m_legendShown && m_legendFitted)
            FitLegend();
    });
    setCursor(Qt::SplitVCursor);
    if (profile)
        LoadAllFonts(*profile);
    m_legendHeight = 0;
    PlaceWindows();
    m_legend->show();
    show();
    return true;
}

void CPlotWnd::PlaceWindows() {
    const Layout layout = ComputeLayout(size(), m_legendHeight);
    m_chart->setGeometry(layout.chart);
    m_legend->setGeometry(layout.legend);
    update(layout.splitter);
}

void CPlotWnd::FitLegend() {
    m_legendHeight = m_legendShown ? m_legend->GetPreferredHeight(width()) : 0;
    m_legendFitted = true;
    PlaceWindows();
}

void CPlotWnd::AddCurve(CCurve* curve) {
    if (!curve || m_chart->FindSeries(curve) >= 0)
        return;
    m_chart->AddCurve(curve);
    m_chart->SetSeriesColors();
    m_legend->AddItem(curve);
    // A new curve fits the legend even after a drag, whereas RemoveCurve keeps a dragged height.
    if (m_legendShown)
        FitLegend();
    update();
}

void CPlotWnd::RemoveCurve(CCurve* curve) {
    m_chart->RemoveCurve(curve);
    m_legend->RemoveItem(curve);
    if (m_legendShown && m_legendFitted)
        FitLegend();
    update();
}

void CPlotWnd::OnNewValue(CCurve* curve) {
    if (m_paused)
        return;
    m_chart->OnNewValue(curve);
    m_legend->UpdateItem(curve);
}

void CPlotWnd::SetPaused(bool paused) {
    m_paused = paused;
    m_chart->SetPaused(paused);
}

// The flag must be set before FitLegend, which reads it. Showing or hiding also discards a dragged
// height.
void CPlotWnd::ShowLegend(bool show) {
    m_legendShown = show;
    m_legend->setVisible(show);
    FitLegend();
}

void CPlotWnd::Refresh() {
    m_chart->SetSeriesColors();
    m_chart->RefreshData();
    m_legend->Relayout();
}

void CPlotWnd::ApplyFont(int elementId, const ChartElementFont& font) {
    m_chart->SetElementFont(elementId, font);
    if (elementId != kLegendFontId)
        return;
    m_legend->SetLegendFont(plotfont::ToQFont(font));
    if (m_legendShown)
        FitLegend();
}

void CPlotWnd::LoadAllFonts(const ini::AppProfile& profile) {
    for (int id : kFontIds)
        ApplyFont(id, LoadChartElementFont(profile, id));
}

void CPlotWnd::Print(QPainter& painter, const QRect& rect) {
    // Normalizing keeps the margins positive for a rectangle with swapped corners. An area of 2000
    // x 1000 gets margins of 100 and 50, leaving 1800 x 900.
    const QRect area = rect.normalized();
    const int dx = area.width() / kPrintMarginDivisor;
    const int dy = area.height() / kPrintMarginDivisor;
    m_chart->Print(painter, area.adjusted(dx, dy, -dx, -dy));
    update();
}

// A colour change repaints the legend and is passed on, a cursor time ends at the legend, a
// changed visible window is only passed on, and other codes are dropped.
void CPlotWnd::OnChartNotice(CChartWnd::ParentCode code, qint64 argument) {
    switch (code) {
    case CChartWnd::ParentCode::CurveColourChanged:
        m_legend->update();
        break;
    case CChartWnd::ParentCode::CursorTime: m_legend->SetCursorTime(argument); return;
    case CChartWnd::ParentCode::VisibleWindowChanged: break;
    default: return;
    }
    if (m_parentMessage != 0)
        emit parentNotified(m_parentMessage, code, argument);
}

void CPlotWnd::resizeEvent(QResizeEvent*) {
    if (m_legendShown && m_legendFitted)
        FitLegend();
    else
        PlaceWindows();
}

// The bar between chart and legend, raised.
void CPlotWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect bar = ComputeLayout(size(), m_legendHeight).splitter;
    const QPalette& colours = palette();
    // One colour per pixel row, top to bottom. A larger kSplitterHeight would need more entries
    // here, or the extra rows get invalid colours.
    const QColor lines[kSplitterHeight] = {colours.color(QPalette::Button), colours.color(QPalette::Light),
                                           colours.color(QPalette::Button), colours.color(QPalette::Dark),
                                           colours.color(QPalette::Shadow)};
    for (int i = 0; i < kSplitterHeight; ++i) {
        painter.setPen(lines[i]);
        painter.drawLine(bar.left(), bar.top() + i, bar.right(), bar.top() + i);
    }
}

void CPlotWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_legendShown)
        m_dragging = true;
}

void CPlotWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    // During a drag the mouse can leave the window, so its position is clamped first.
    const int y = std::clamp(int(event->position().y()), 0, height());
    // With a height of 600 and a needed height of 60, y = 560 gives the legend 40, while y = 520
    // would give 80 and is held at 60. Reaching the needed height turns automatic fitting on
    // again.
    m_legendHeight = std::max(0, std::min(m_legend->GetPreferredHeight(width()), height() - y));
    m_legendFitted = m_legendHeight == m_legend->GetPreferredHeight(width());
    PlaceWindows();
    update();
}

void CPlotWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}
