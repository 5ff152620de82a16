#include "trend/plot/ChartWnd.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QPainter>
#include <QRubberBand>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/chart/view/Widget.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/ColorRef.h"
#include "platform/ui/Text.h"
#include "trend/model/ChartScaling.h"
#include "trend/model/Curve.h"
#include "trend/plot/ElementFont.h"

namespace {

using chart::AxisValue;
using chart::Element;
using chart::YAxis;

constexpr int kZoomText = 33543;
constexpr int kSmallestZoom = 20;            // pixels
constexpr double kDeepestZoom = 10000.0;     // the saved span over the new one
constexpr int kRepaintAcross = 6;            // around new points
constexpr int kRepaintUpDown = 20;
constexpr int kElementIds = 12;
constexpr int kScrollbarElement = 10;
constexpr int kXAxisElement = 4;
constexpr int kPointNamesElement = 6;
constexpr int kLegendElement = 11;
// How often a held-back value looks whether its refresh interval has passed.
constexpr int kPendingCheckMs = 250;

// The chart element that an element id of the settings file styles.
std::optional<Element> chartElement(int id) {
    switch (id) {
    case 0: return Element::BottomTitle;
    case 1: return Element::TopTitle;
    case 2: return Element::LeftTitle;
    case 3: return Element::RightTitle;
    case 4: return Element::XAxis;
    case 5: return Element::YAxis;
    case 6:
    case 11: return Element::LegendBox;
    case 7: return Element::FixedLabels;
    case 8: return Element::Values;
    case 9: return Element::Points;
    default: return std::nullopt;
    }
}

// Room below the plot for the two-line time labels in the X axis font.
int32_t timeLabelMargin(const QFont& xAxisFont) { return 3 * QFontMetrics(xAxisFont).height(); }

int64_t wallClock() { return static_cast<int64_t>(std::time(nullptr)); }

QString text(const std::string& cp1252) { return ui::toQString(cp1252); }

}  // namespace

CChartWnd::CChartWnd(std::function<int64_t()> clock) : m_clock(clock ? std::move(clock) : wallClock) {
    setObjectName(QStringLiteral("Bla"));
    m_format.ReadIntlSettings();
}

CChartWnd::~CChartWnd() = default;

bool CChartWnd::Create(QWidget* parent, int gallery, int32_t typeBits, bool scrollBarWanted) {
    setParent(parent);
    if (parent)
        setGeometry(parent->rect());
    m_scrollBarWanted = scrollBarWanted;
    m_chart = new chart::Widget(this);
    m_chart->setObjectName(QString::number(chart::kControlId));
    m_chart->setTypeWord(gallery | typeBits | chart::type::Always);
    m_chart->setAxisLabelOptions({17, 0});
    m_chart->setToolbarStyle({2, 0x00C30002});
    m_chart->setGalleryChoices({0, 0});
    m_chart->setNotificationTarget({chart::kControlId, 0x464});
    connect(m_chart, &chart::Widget::notified, this, &CChartWnd::OnNotice);
    m_chart->setToolbarMask(0xFFFFFF);
    m_chart->setGridWord(3);
    m_chart->setTitle(chart::Title::Top, "");
    m_chart->setTitle(chart::Title::Bottom, "");
    m_rubberBand = new QRubberBand(QRubberBand::Rectangle, m_chart);
    m_scrollBar = new CAdvancedScrollBar(this, m_clock());
    m_pendingTimer = new QTimer(this);
    m_pendingTimer->setObjectName(QStringLiteral("pendingValues"));
    m_pendingTimer->setSingleShot(true);
    m_pendingTimer->setInterval(kPendingCheckMs);
    connect(m_pendingTimer, &QTimer::timeout, this, &CChartWnd::OnPendingCheck);
    connect(m_scrollBar, &CAdvancedScrollBar::notified, this, &CChartWnd::OnScrollBar);
    Layout();
    m_chart->show();
    show();
    return true;
}

chart::IChartSurface* CChartWnd::GetChart() const { return m_chart; }

// --- curves and series

bool CChartWnd::AddCurve(CCurve* curve) {
    if (!m_chart || !curve)
        return false;
    m_series.push_back({curve, m_nextSeriesId++});
    const int count = GetCurveCount();
    m_chart->openData(chart::DataKind::Values, count, 1);
    for (int s = 0; s < count; ++s)
        m_chart->setValue(s, 0, 0.0);
    m_chart->closeData(chart::DataKind::Values, chart::Close::Repaint);
    if (count == 1) {
        Layout();
        m_chart->show();
    }
    ResetRange();
    RefreshData();
    UpdateSeriesAxes();
    SetSeriesTexts();
    AutoScaleAxis(YAxis::Main);
    AutoScaleAxis(YAxis::Secondary);
    return true;
}

bool CChartWnd::RemoveCurve(CCurve* curve) {
    const int series = FindSeries(curve);
    if (series < 0)
        return false;
    m_series.erase(m_series.begin() + series);
    ResetRange();
    if (m_series.empty()) {
        m_chart->openData(chart::DataKind::Values, 1, 1);
        m_chart->setValue(0, 0, 0.0);
        m_chart->closeData(chart::DataKind::Values, chart::Close::Repaint);
        Layout();
    }
    SetSeriesTexts();
    UpdateSeriesAxes();
    return true;
}

CCurve* CChartWnd::GetCurve(int index) const {
    return index >= 0 && index < GetCurveCount() ? m_series[size_t(index)].curve : nullptr;
}

int CChartWnd::FindSeries(const CCurve* curve) const {
    for (size_t s = 0; s < m_series.size(); ++s)
        if (m_series[s].curve == curve)
            return int(s);
    return -1;
}

std::vector<const CCurve*> CChartWnd::Curves() const {
    std::vector<const CCurve*> curves;
    for (const Series& s : m_series)
        curves.push_back(s.curve);
    return curves;
}

bool CChartWnd::AnyValues() const {
    return std::any_of(m_series.begin(), m_series.end(), [](const Series& s) { return s.curve->GetValueCount() > 0; });
}

void CChartWnd::SetSeriesTexts() {
    for (int s = 0; s < GetCurveCount(); ++s)
        m_chart->setSeriesLegend(s, GetCurve(s)->GetDescription() + " " + GetCurve(s)->GetUnit());
}

void CChartWnd::SetSeriesColors() {
    if (!m_chart)
        return;
    m_applyingColours = true;
    for (int s = 0; s < GetCurveCount(); ++s)
        m_chart->setSeriesColour(s, GetCurve(s)->GetColor());
    m_applyingColours = false;
}

void CChartWnd::UpdateSeriesAxes() {
    if (!m_chart)
        return;
    const bool anyRight = std::any_of(m_series.begin(), m_series.end(),
                                      [](const Series& s) { return s.curve->GetAxis() == CCurve::RightAxis; });
    if (!anyRight) {
        m_chart->setAllSeriesAxis(YAxis::Main);
        return;
    }
    for (int s = 0; s < GetCurveCount(); ++s)
        if (GetCurve(s)->GetValueCount() > 0)
            m_chart->setSeriesAxis(s, GetCurve(s)->GetAxis() == CCurve::RightAxis ? YAxis::Secondary : YAxis::Main);
}

// --- scaling

void CChartWnd::AutoScaleAxis(YAxis axis) {
    if (!m_chart)
        return;
    const int32_t wanted = axis == YAxis::Secondary ? CCurve::RightAxis : CCurve::LeftAxis;
    bool any = false;
    double min = 0, max = 0;
    for (const Series& s : m_series) {
        if (s.curve->GetAxis() != wanted)
            continue;
        min = any ? std::min(min, s.curve->GetMinValue()) : s.curve->GetMinValue();
        max = any ? std::max(max, s.curve->GetMaxValue()) : s.curve->GetMaxValue();
        any = true;
    }
    if (!any)
        return;
    const double lo = chartscale::RoundDown(min, min, max);
    const double hi = chartscale::RoundUp(max, lo, max);
    if (hi == lo)
        return;
    m_chart->setAxisValue(axis == YAxis::Main ? AxisValue::MainMin : AxisValue::SecondaryMin, lo);
    m_chart->setAxisValue(axis == YAxis::Main ? AxisValue::MainMax : AxisValue::SecondaryMax, hi);
}

bool CChartWnd::ExtendAxisForValue(const CCurve& curve) {
    CValue newest;
    curve.GetValue(curve.GetValueCount() - 1, newest);
    if (!newest.IsValid())
        return false;
    const bool right = curve.GetAxis() == CCurve::RightAxis;
    const AxisValue minKey = right ? AxisValue::SecondaryMin : AxisValue::MainMin;
    const AxisValue maxKey = right ? AxisValue::SecondaryMax : AxisValue::MainMax;
    const double min = m_chart->axisValue(minKey), max = m_chart->axisValue(maxKey), v = newest.GetValue();
    if (v < min) {
        m_chart->setAxisValue(minKey, chartscale::RoundDown(v, min, max));
        return true;
    }
    if (v > max) {
        m_chart->setAxisValue(maxKey, chartscale::RoundUp(v, min, max));
        return true;
    }
    return false;
}

// --- the visible window and the data

TimeWindow CChartWnd::GetVisibleWindow() const {
    return m_scrollBar ? TimeWindow{m_scrollBar->GetVisibleStart(), m_scrollBar->GetVisibleEnd()} : TimeWindow{};
}

TimeWindow CChartWnd::GetRange() const {
    return m_scrollBar ? TimeWindow{m_scrollBar->GetRangeStart(), m_scrollBar->GetRangeEnd()} : TimeWindow{};
}

int64_t CChartWnd::LabelStep() const { return charttext::LabelStep(GetVisibleWindow().Span()); }

bool CChartWnd::ScatterGallery() const { return m_chart && m_chart->model().gallery() == chart::gallery::Scatter; }

void CChartWnd::SetVisibleRange(int64_t start, int64_t end) {
    if (!m_scrollBar)
        return;
    m_scrollBar->SetVisibleStart(start);
    m_scrollBar->SetVisibleEnd(end);
    m_scrollBar->Recalc();
    RefreshData();
}

std::optional<TimeWindow> CChartWnd::DataSpan() const {
    std::optional<TimeWindow> span;
    for (const Series& s : m_series) {
        if (s.curve->GetValueCount() == 0)
            continue;
        const TimeWindow curve{s.curve->GetFirstTime(), s.curve->GetLastTime()};
        span = span ? TimeWindow{std::min(span->start, curve.start), std::max(span->end, curve.end)} : curve;
    }
    return span;
}

void CChartWnd::ShowWholeRange(TimeWindow window) {
    m_scrollBar->SetRangeStart(window.start);
    m_scrollBar->SetRangeEnd(window.end);
    m_scrollBar->SetVisibleStart(window.start);
    m_scrollBar->SetVisibleEnd(window.end);
    m_scrollBar->Recalc();
}

void CChartWnd::ResetRange() {
    if (!m_scrollBar)
        return;
    const int64_t now = m_clock();
    ShowWholeRange(DataSpan().value_or(TimeWindow{now, now + CTimeScroll::kMinimumSpan}));
    RefreshData();
}

void CChartWnd::UpdateScrollRange(bool keepVisible) {
    const std::optional<TimeWindow> values = DataSpan();
    if (!values)
        return;
    if (!keepVisible) {
        ShowWholeRange(*values);
        return;
    }
    const TimeWindow visible = GetVisibleWindow();
    const int64_t start = std::min(values->start, visible.start), end = std::max(values->end, visible.end);
    const int64_t step = LabelStep();
    if (std::abs(start - m_scrollBar->GetRangeStart()) <= step && std::abs(end - m_scrollBar->GetRangeEnd()) <= step)
        return;
    m_scrollBar->SetRangeStart(start);
    m_scrollBar->SetRangeEnd(end);
    m_scrollBar->Recalc();
}

void CChartWnd::ScrollToEnd() {
    const std::optional<TimeWindow> values = DataSpan();
    if (!values)
        return;
    const int64_t span = GetVisibleWindow().Span();
    const int64_t end = values->end + 2 * LabelStep();
    m_scrollBar->SetRangeEnd(end);
    m_scrollBar->SetVisibleEnd(end);
    m_scrollBar->SetVisibleStart(std::max(m_scrollBar->GetRangeStart(), end - span));
    m_scrollBar->Recalc();
    RefreshData();
}

void CChartWnd::RefreshData() {
    if (!m_chart)
        return;
    m_pending = false;
    const int g = m_chart->model().gallery();
    if (chart::gallery::isCountView(g)) {
        FillCounts();
    } else if (g == chart::gallery::Scatter) {
        FillScatter(true);
        if (AnyValues())
            UpdateScrollRange(true);
    } else {
        FillSampled();
    }
    SyncCursor();
}

void CChartWnd::FillCounts() {
    const TimeWindow window = GetVisibleWindow();
    m_chart->openData(chart::DataKind::Values, 1, std::max(1, GetCurveCount()));
    for (int s = 0; s < GetCurveCount(); ++s)
        m_chart->setValue(0, s, GetCurve(s)->IsHidden() ? 0.0 : chartdata::CountInView(*GetCurve(s), window));
    m_chart->closeData(chart::DataKind::Values, chart::Close::Repaint);
}

void CChartWnd::FillSampled() {
    const TimeWindow window = GetVisibleWindow();
    const int64_t step = std::max<int64_t>(1, LabelStep());
    const int points = int(std::clamp<int64_t>(window.Span() / step, 1, chartdata::kMaxPoints));
    const int count = std::max(1, GetCurveCount());
    m_chart->openData(chart::DataKind::Values, count, points);
    for (int p = 0; p < points; ++p)
        m_chart->setPointLabel(p, FormatPointLabel(window.start + p * step));
    for (int s = 0; s < GetCurveCount(); ++s) {
        const CCurve& curve = *GetCurve(s);
        for (int p = 0; p < points; ++p)
            m_chart->setValue(s, p, curve.IsHidden() ? chart::kNoValue : chartdata::SampleAt(curve, window.start + p * step));
    }
    m_chart->closeData(chart::DataKind::Values, chart::Close::Repaint);
}

void CChartWnd::FillScatter(bool repaint) {
    const TimeWindow window = GetVisibleWindow();
    if (!AnyValues()) {
        // Values discarded meanwhile must not stay drawn.
        const int count = std::max(1, GetCurveCount());
        m_chart->openData(chart::DataKind::Values, count, 1);
        m_chart->openData(chart::DataKind::XValues, count, 1);
        for (int s = 0; s < count; ++s) {
            m_chart->setValue(s, 0, chart::kNoValue);
            m_chart->setXValue(s, 0, 0.0);
        }
        const chart::Close close = repaint ? chart::Close::Repaint : chart::Close::NoRepaint;
        m_chart->closeData(chart::DataKind::Values, close);
        m_chart->closeData(chart::DataKind::XValues, close);
        m_chart->setAxisValue(AxisValue::XMin, 0);
        m_chart->setAxisValue(AxisValue::XMax, double(window.Span()));
        m_chart->setAxisValue(AxisValue::XStep, double(LabelStep()));
        return;
    }
    const bool steps = m_chart->model().stepLines();
    const int n = chartdata::ScatterPointCount(Curves(), window, steps);
    const int count = GetCurveCount();
    m_chart->openData(chart::DataKind::Values, count, n);
    m_chart->openData(chart::DataKind::XValues, count, n);
    for (int s = 0; s < count; ++s) {
        const chartdata::SeriesPoints points = chartdata::FillSeries(*GetCurve(s), n, window, steps, m_lastRefresh);
        for (int p = 0; p < n; ++p) {
            m_chart->setValue(s, p, points.y[size_t(p)]);
            m_chart->setXValue(s, p, points.x[size_t(p)]);
        }
        m_series[size_t(s)].firstNew = points.firstNew;
        m_series[size_t(s)].last = points.last;
    }
    if (!repaint) {
        m_chart->closeData(chart::DataKind::Values, chart::Close::NoRepaint);
        m_chart->closeData(chart::DataKind::XValues, chart::Close::NoRepaint);
        return;
    }
    m_chart->closeData(chart::DataKind::Values, chart::Close::Repaint);
    m_chart->closeData(chart::DataKind::XValues, chart::Close::Repaint);
    m_chart->setAxisValue(AxisValue::XMin, 0);
    m_chart->setAxisValue(AxisValue::XMax, double(window.Span()));
    m_chart->setAxisValue(AxisValue::XStep, double(LabelStep()));
}

void CChartWnd::IncrementalUpdate() {
    m_pending = false;
    if (!m_filledOnce) {
        m_filledOnce = true;
        FillScatter(true);
        return;
    }
    FillScatter(false);
    QRect box;
    // From the point before the new ones; a series of new points only, whole.
    for (size_t s = 0; s < m_series.size(); ++s) {
        for (int p = std::max(0, m_series[s].firstNew); p <= m_series[s].last; ++p)
            if (chart::hasValue(m_chart->model().value(int(s), p)))
                box |= QRect(m_chart->pixelOfPoint(int(s), p), QSize(1, 1));
    }
    if (!box.isNull())
        m_chart->update(box.adjusted(-kRepaintAcross, -kRepaintUpDown, kRepaintAcross, kRepaintUpDown));
}

void CChartWnd::OnNewValue(CCurve* curve) {
    const int series = FindSeries(curve);
    if (series < 0 || curve->IsHidden() || m_paused || curve->GetValueCount() == 0)
        return;
    const int64_t t = curve->GetLastTime();
    if (t > GetVisibleWindow().end) {
        UpdateScrollRange(true);
        ScrollToEnd();
        Tell(ParentCode::VisibleWindowChanged);
        m_lastRefresh = t;
    } else if (ExtendAxisForValue(*curve)) {
        RefreshData();
        m_lastRefresh = t;
    } else if (t > m_lastRefresh + RefreshInterval()) {
        DrawNewValues();
        m_lastRefresh = t;
    } else {
        // Other curves answer in the same second: their values wait, they are not dropped.
        m_pending = true;
        if (!m_pendingTimer->isActive())
            m_pendingTimer->start();
    }
}

int64_t CChartWnd::RefreshInterval() const { return ScatterGallery() ? kScatterRefreshInterval : kRefreshInterval; }

void CChartWnd::DrawNewValues() {
    if (ScatterGallery())
        IncrementalUpdate();
    else
        RefreshData();
}

void CChartWnd::DrawPending() {
    if (!m_pendingTimer)
        return;
    m_pendingTimer->stop();
    // Resuming from a pause draws everything anyway.
    if (!m_pending || m_paused)
        return;
    DrawNewValues();
    if (const std::optional<TimeWindow> values = DataSpan())
        m_lastRefresh = values->end;
}

void CChartWnd::OnPendingCheck() {
    if (!m_pending || m_paused)
        return;
    if (m_clock() > m_lastRefresh + RefreshInterval())
        DrawPending();
    else
        m_pendingTimer->start();
}

void CChartWnd::SetPaused(bool paused) {
    m_paused = paused;
    if (paused || !m_scrollBar)
        return;
    UpdateScrollRange(true);
    ScrollToEnd();
}

// --- layout and fonts

void CChartWnd::Layout() {
    if (!m_chart)
        return;
    const int w = std::max(chart::kMinimumSize, width());
    const int h = std::max(chart::kMinimumSize, height());
    ComputeLabelSkip(w);
    const int oldPlot = m_chart->plotSize().width();
    const bool withBar = m_scrollBarWanted && !m_series.empty() && !chart::gallery::isCountView(m_chart->model().gallery());
    if (withBar) {
        const int bar = m_scrollBar->GetHeight();
        m_chart->setGeometry(0, 0, w, h - bar);
        m_scrollBar->setGeometry(0, h - bar, w, bar);
        m_scrollBar->show();
    } else {
        m_scrollBar->hide();
        m_chart->setGeometry(0, 0, w, h);
    }
    // The cursor keeps its place relative to the plot.
    if (m_cursorX >= 0 && oldPlot > 0) {
        const int left = m_chart->plotOrigin().x();
        m_cursorX = left + int(int64_t(m_cursorX - left) * m_chart->plotSize().width() / oldPlot);
    }
    SyncCursor();
}

void CChartWnd::ComputeLabelSkip(int width) {
    const TimeWindow window = GetVisibleWindow();
    const charttext::AxisLabel label = FormatAxisLabel(window.start);
    const QFontMetrics metrics(XAxisFont());
    const int widest = std::max(metrics.horizontalAdvance(text(label.date)), metrics.horizontalAdvance(text(label.time)));
    const int32_t angles = m_chart->model().effectiveViewAngles();
    m_labelSkip = charttext::LabelSkip(widest, window.Span(), width, m_chart->model().is3D(), (angles >> 16) & 0xFFFF);
}

void CChartWnd::resizeEvent(QResizeEvent*) { Layout(); }

void CChartWnd::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange && m_chart)
        m_chart->update();
    QWidget::changeEvent(event);
}

QFont CChartWnd::XAxisFont() const {
    if (m_chart && m_chart->isPrinting() && m_printerFontsMade)
        return m_printerFonts[size_t(Element::XAxis)];
    return m_chart ? m_chart->elementFont(Element::XAxis) : font();
}

void CChartWnd::SetElementFont(int elementId, const ChartElementFont& font) {
    if (elementId < 0 || elementId >= kElementIds || !m_chart)
        return;
    m_fonts[size_t(elementId)] = font;
    if (elementId == kScrollbarElement) {
        m_scrollBar->SetFont(font);
        Layout();
    } else if (const std::optional<Element> element = chartElement(elementId)) {
        const QFont qfont = plotfont::ToQFont(font);
        m_chart->setElementFont(*element, qfont);
        m_chart->setElementColour(*element, font.textColor);
        if (elementId == kXAxisElement)
            m_chart->setMargin(chart::Margin::Bottom, timeLabelMargin(qfont));
    }
    m_chart->update();
}

bool CChartWnd::GetElementFont(int elementId, ChartElementFont& font) const {
    if (elementId < 0 || elementId >= kElementIds || !m_chart)
        return false;
    if (elementId == kScrollbarElement)
        return m_scrollBar->GetFont(font);
    if (!m_fonts[size_t(elementId)])
        return false;
    font = *m_fonts[size_t(elementId)];
    if (const std::optional<Element> element = chartElement(elementId))
        font.textColor = m_chart->elementColour(*element);
    return true;
}

// --- printing and export

void CChartWnd::BeginPrinting() {
    if (!m_chart)
        return;
    for (int e = 0; e < chart::kElementCount; ++e)
        m_printerFonts[size_t(e)] = plotfont::PrinterCopy(m_chart->elementFont(Element(e)));
    m_printerFontsMade = true;
}

void CChartWnd::EndPrinting() { m_printerFontsMade = false; }

void CChartWnd::Print(QPainter& painter, const QRect& rect) {
    if (!m_chart)
        return;
    const bool labels = m_curveLabels, cursor = m_cursorShown;
    m_curveLabels = false;
    m_cursorShown = false;
    m_chart->addTypeBits(chart::type::Printing);
    const chart::Stored docking = m_chart->legendDocking();
    m_chart->setLegendDocking({1, 2});
    m_chart->setToolWindowSize(m_chart->toolWindowSize());
    setUpdatesEnabled(false);
    const int32_t bottomMargin = m_chart->margin(chart::Margin::Bottom);
    if (m_printerFontsMade) {
        for (int e = 0; e < chart::kElementCount; ++e) {
            m_screenFonts[size_t(e)] = m_chart->elementFont(Element(e));
            m_chart->setElementFont(Element(e), m_printerFonts[size_t(e)]);
        }
        // The printer's labels are larger; a wider margin of the user's stays.
        m_chart->setMargin(chart::Margin::Bottom,
                           std::max(bottomMargin, timeLabelMargin(m_printerFonts[size_t(Element::XAxis)])));
    }
    m_chart->paint(painter, rect);
    if (m_printerFontsMade)
        for (int e = 0; e < chart::kElementCount; ++e)
            m_chart->setElementFont(Element(e), m_screenFonts[size_t(e)]);
    m_chart->setMargin(chart::Margin::Bottom, bottomMargin);
    m_chart->removeTypeBits(chart::type::Printing);
    m_chart->setLegendDocking(docking);
    m_curveLabels = labels;
    m_cursorShown = cursor;
    setUpdatesEnabled(true);
}

std::string CChartWnd::ExportText() const { return charttext::ExportText(Curves(), GetVisibleWindow(), m_format); }

// --- hooks

int CChartWnd::OnChartNotify(int) { return 0; }

std::string CChartWnd::GetPointInfoText(int64_t time, const CCurve& curve, const std::string& valueText) const {
    return charttext::PointInfoText(time, curve, valueText, m_format);
}

charttext::AxisLabel CChartWnd::FormatAxisLabel(int64_t t) const {
    return charttext::FormatAxisLabel(t, GetVisibleWindow(), m_format);
}

std::string CChartWnd::FormatPointLabel(int64_t t) const { return FormatAxisLabel(t).text; }

void CChartWnd::DrawTimeAxis(QPainter& painter) {
    const TimeWindow window = GetVisibleWindow();
    const int64_t step = std::max<int64_t>(1, LabelStep());
    painter.save();
    painter.setFont(XAxisFont());
    painter.setPen(ui::fromColorRef(m_chart->elementColour(Element::XAxis)));
    const int lineHeight = QFontMetrics(painter.font()).height();
    ComputeLabelSkip(m_chart->plotSize().width());
    m_chart->setConversionAxis(YAxis::Main);
    const double bottom = m_chart->axisValue(AxisValue::MainMin);
    std::string previousDate;
    for (int i = 0; i < charttext::kLabelCount; ++i) {
        if (i % m_labelSkip != 0)
            continue;
        const QPoint at = m_chart->model().is3D() ? m_chart->frontPixelOfValue(double(i * step), bottom)
                                                  : m_chart->pixelOfValue(double(i * step), bottom);
        const charttext::AxisLabel label = FormatAxisLabel(window.start + i * step);
        if (window.Span() > charttext::kDatesOnlyAbove) {
            DrawSingleLabel(painter, label.date, at.x(), at.y(), lineHeight);
        } else if (label.date == previousDate) {
            DrawTimeLabel(painter, label.time, at.x(), at.y(), lineHeight);
        } else {
            DrawDateTimeLabel(painter, label.time, label.date, at.x(), at.y(), lineHeight);
            previousDate = label.date;
        }
    }
    painter.restore();
}

namespace {

// Centred on x, its top at y, inside the chart.
void drawCentred(QPainter& painter, const QRect& area, const QString& line, int x, int y) {
    const QFontMetrics metrics(painter.font());
    const QSize size(metrics.horizontalAdvance(line) + 2, metrics.height());
    painter.drawText(chart::xLabelBox(area, x, y, size), Qt::AlignCenter, line);
}

}  // namespace

void CChartWnd::DrawTimeLabel(QPainter& painter, const std::string& label, int x, int y, int lineHeight) {
    DrawSingleLabel(painter, label, x, y, lineHeight);
}

int CChartWnd::LabelShift(int lineHeight) const {
    if (!m_chart->model().is3D())
        return 0;
    const int depth = m_chart->backPixelOfValue(0, 0).x() - m_chart->frontPixelOfValue(0, 0).x();
    return depth > 0 ? -lineHeight / 2 : lineHeight / 2;
}

void CChartWnd::DrawDateTimeLabel(QPainter& painter, const std::string& time, const std::string& date, int x, int y,
                                  int lineHeight) {
    DrawSingleLabel(painter, time, x, y, lineHeight);
    const int below = m_chart->model().is3D() ? 7 * lineHeight / 4 : 3 * lineHeight / 2;
    drawCentred(painter, m_chart->chartArea(), text(date), x + LabelShift(lineHeight), y + below);
}

void CChartWnd::DrawSingleLabel(QPainter& painter, const std::string& label, int x, int y, int lineHeight) {
    const int below = m_chart->model().is3D() ? 3 * lineHeight / 4 : lineHeight / 2;
    drawCentred(painter, m_chart->chartArea(), text(label), x + LabelShift(lineHeight), y + below);
}

// --- notifications

void CChartWnd::OnNotice(chart::Notice& notice) {
    using namespace chart::notify;
    const bool series = !m_series.empty();
    switch (notice.code) {
    case PointInfo:
        if (series)
            ShowPointInfo();
        return;
    case Click:
        if (ScatterGallery())
            MoveTimeCursor(m_chart->mousePosition());
        return;
    case ColourChanged:
        if (series && !m_applyingColours) {
            const chart::NoticeArguments arguments = m_chart->notificationArguments();
            const int s = arguments.high;
            const uint64_t id = s >= 0 && s < GetCurveCount() ? m_series[size_t(s)].id : 0;
            const int kind = arguments.low;
            QMetaObject::invokeMethod(this, [this, kind, id] { OnColourChanged(kind, id); }, Qt::QueuedConnection);
        }
        return;
    case GalleryChanged:
        // The chart keeps its axes across galleries; only the layout and the data follow.
        Layout();
        RefreshData();
        return;
    case XLabelRequest:
        // The time labels are drawn with or without curves; the chart's own
        // labels of the dummy series would lie on top of them.
        if (notice.arguments.low < 0)
            notice.answer = OnAxisLabelRequest();
        return;
    case AfterPaint:
        if (ScatterGallery())
            DrawOverlay(*m_chart->paintContext());
        else if (m_cursorShown && m_cursorX >= 0)
            DrawTimeCursor(*m_chart->paintContext());
        return;
    case MouseDown:
        notice.answer = OnZoomDown(QPoint(notice.arguments.low, notice.arguments.high)) ? 1 : 0;
        return;
    case MouseMove:
        notice.answer = OnZoomMove(QPoint(notice.arguments.low, notice.arguments.high)) ? 1 : 0;
        return;
    case MouseUp:
        notice.answer = OnZoomUp(QPoint(notice.arguments.low, notice.arguments.high)) ? 1 : 0;
        return;
    case OptionsCommand: return;
    case ExportCommand:
        OnExport();
        notice.answer = 1;
        return;
    case ImportCommand:
        OnImport();
        notice.answer = 1;
        return;
    default:
        if (notice.code < FirstPrivate) {
            m_chart->notificationDetail();
            notice.answer = OnChartNotify(notice.code);
        }
        return;
    }
}

void CChartWnd::OnColourChanged(int kind, uint64_t seriesId) {
    switch (chart::ColourChange(kind)) {
    case chart::ColourChange::Series:
        for (size_t s = 0; s < m_series.size(); ++s) {
            if (m_series[s].id != seriesId)
                continue;
            m_series[s].curve->SetColor(m_chart->seriesColour(int(s)));
            RefreshData();
            Tell(ParentCode::CurveColourChanged);
            return;
        }
        return;  // the series went meanwhile
    case chart::ColourChange::FirstBackground:
        Tell(ParentCode::FirstBackground, m_chart->background(chart::Background::First));
        return;
    case chart::ColourChange::Second2D:
        Tell(ParentCode::SecondBackground, m_chart->background(chart::Background::Second2D));
        return;
    case chart::ColourChange::Second3D:
        Tell(ParentCode::SecondBackground, m_chart->background(chart::Background::Second3D));
        return;
    }
}

void CChartWnd::OnScrollBar(CAdvancedScrollBar::Event event) {
    if (event == CAdvancedScrollBar::Event::Resized) {
        Layout();
        return;
    }
    RefreshData();
    Tell(ParentCode::VisibleWindowChanged);
}

void CChartWnd::Tell(ParentCode code, qint64 argument) {
    if (m_parentMessage != 0)
        emit parentNotified(m_parentMessage, code, argument);
}

void CChartWnd::ShowPointInfo() {
    const chart::NoticeArguments point = m_chart->notificationArguments();
    if (point.low < 0 || point.high < 0 || point.low >= GetCurveCount())
        return;
    const std::string info = m_chart->infoText();
    const size_t at = info.find("\nY: ");
    if (at == std::string::npos)
        return;
    const std::string valueText = info.substr(at + 3);
    const int64_t time = GetVisibleWindow().start + int64_t(std::llround(m_chart->xValueOf(point.low, point.high)));
    m_chart->setInfoText(GetPointInfoText(time, *GetCurve(point.low), valueText));
}

int CChartWnd::OnAxisLabelRequest() {
    m_chart->setInfoText("");
    return 1;
}

// --- the program's drawing on the chart

void CChartWnd::DrawOverlay(QPainter& painter) {
    DrawTimeAxis(painter);
    if (m_curveLabels && !m_chart->isPrinting())
        DrawCurveLabels(painter);
    if (m_cursorShown && m_cursorX >= 0 && !m_chart->model().is3D())
        DrawTimeCursor(painter);
}

void CChartWnd::DrawCurveLabels(QPainter& painter) {
    const TimeWindow window = GetVisibleWindow();
    const QRect plot(m_chart->plotOrigin(), m_chart->plotSize());
    painter.save();
    if (m_fonts[kPointNamesElement])
        painter.setFont(plotfont::ToQFont(*m_fonts[kPointNamesElement]));
    const QFontMetrics metrics(painter.font());
    for (int s = 0; s < GetCurveCount(); ++s) {
        const CCurve& curve = *GetCurve(s);
        if (curve.IsHidden() || !chartdata::HasValueInView(curve, window))
            continue;
        const QString label = text(charttext::CurveLabelText(curve));
        const QPoint at = m_chart->pixelOfPoint(s, 0);
        const QRect box = QRect(at.x(), at.y() - metrics.height(), metrics.horizontalAdvance(label) + 4, metrics.height())
                              .intersected(plot);
        painter.drawRect(box);
        painter.setPen(ui::fromColorRef(curve.GetColor()));
        painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, label);
        painter.setPen(QPen());
    }
    painter.restore();
}

int64_t CChartWnd::CursorTimeAt(int x) const {
    return GetVisibleWindow().start + int64_t(std::llround(m_chart->xValueOfPixel(x)));
}

void CChartWnd::MoveTimeCursor(QPoint at) {
    m_chart->update(m_cursorLine);
    m_chart->update(m_cursorBox);
    const QRect plot(m_chart->plotOrigin(), m_chart->plotSize());
    if (!plot.contains(at) || m_chart->model().is3D()) {
        m_cursorX = m_cursorY = -1;
    } else {
        m_cursorX = at.x();
        m_cursorY = at.y();
        // The line, and below the plot wherever its time box may come.
        m_chart->update(QRect(at.x() - 2, plot.top(), 5, plot.height() + 1));
        m_chart->update(QRect(0, plot.bottom(), m_chart->width(), m_chart->height() - plot.bottom()));
    }
    SyncCursor();
}

void CChartWnd::SyncCursor() {
    if (!m_chart)
        return;
    if (m_cursorX >= 0 && m_chart->model().is3D()) {
        m_chart->update(m_cursorLine);
        m_chart->update(m_cursorBox);
        m_cursorX = m_cursorY = -1;
    }
    const int64_t t = m_cursorX >= 0 ? CursorTimeAt(m_cursorX) : 0;
    if (t == m_toldCursorTime)
        return;
    m_toldCursorTime = t;
    Tell(ParentCode::CursorTime, t);
}

// A raised line over the plot's height, and the cursor's time and date in a
// box below the plot.
void CChartWnd::DrawTimeCursor(QPainter& painter) {
    const QRect plot(m_chart->plotOrigin(), m_chart->plotSize());
    const QPalette& colours = palette();
    const int x = m_cursorX;
    m_cursorLine = QRect(x - 1, plot.top(), 4, plot.height() + 1);
    painter.save();
    painter.fillRect(QRect(x, plot.top(), 2, plot.height() + 1), colours.color(QPalette::Button));
    painter.fillRect(QRect(x - 1, plot.top(), 1, plot.height() + 1), colours.color(QPalette::Light));
    painter.fillRect(QRect(x + 2, plot.top(), 1, plot.height() + 1), colours.color(QPalette::Shadow));
    painter.setFont(XAxisFont());
    const QFontMetrics metrics(painter.font());
    const int64_t t = CursorTimeAt(x);
    const QString time = text(CDateTimeFormat::Format(t, CDateTimeFormat::GetTimePicture()));
    const QString date = text(CDateTimeFormat::Format(t, m_format.GetDatePicture()));
    const int width = std::max(metrics.horizontalAdvance(time), metrics.horizontalAdvance(date)) + 8;
    m_cursorBox = QRect(x - width / 2, plot.bottom() + 2, width, 2 * metrics.height() + 4);
    painter.fillRect(m_cursorBox, colours.color(QPalette::Button));
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(m_cursorBox.topLeft(), m_cursorBox.topRight());
    painter.drawLine(m_cursorBox.topLeft(), m_cursorBox.bottomLeft());
    painter.setPen(colours.color(QPalette::Shadow));
    painter.drawLine(m_cursorBox.bottomLeft(), m_cursorBox.bottomRight());
    painter.drawLine(m_cursorBox.topRight(), m_cursorBox.bottomRight());
    painter.setPen(Qt::black);
    const QRect lines = m_cursorBox.adjusted(0, 2, 0, -2);
    painter.drawText(lines, Qt::AlignHCenter | Qt::AlignTop, time);
    painter.drawText(lines, Qt::AlignHCenter | Qt::AlignBottom, date);
    painter.restore();
}

// --- zoom

void CChartWnd::SetZoomMode(bool on) {
    if (on == m_zoomMode)
        return;
    m_zoomMode = on;
    if (on) {
        m_zoom.firstPending = true;
        return;
    }
    m_zoom.dragging = false;
    m_rubberBand->hide();
    m_chart->unsetCursor();
    if (!m_zoom.zoomed)
        return;
    m_zoom.zoomed = false;
    m_chart->setAxisValue(AxisValue::MainMin, m_zoom.savedBounds[0]);
    m_chart->setAxisValue(AxisValue::MainMax, m_zoom.savedBounds[1]);
    m_chart->setAxisValue(AxisValue::SecondaryMin, m_zoom.savedBounds[2]);
    m_chart->setAxisValue(AxisValue::SecondaryMax, m_zoom.savedBounds[3]);
    SetFrameTitle(m_zoom.savedTitle);
    SetVisibleRange(m_zoom.savedWindow.start, m_zoom.savedWindow.end);
}

bool CChartWnd::OnZoomDown(QPoint at) {
    if (!m_zoomMode || !ScatterGallery())
        return false;
    m_chart->setCursor(Qt::CrossCursor);
    m_chart->captureMouse(true);
    if (m_zoom.firstPending) {
        m_zoom.firstPending = false;
        m_zoom.savedWindow = GetVisibleWindow();
        m_zoom.savedBounds[0] = m_chart->axisValue(AxisValue::MainMin);
        m_zoom.savedBounds[1] = m_chart->axisValue(AxisValue::MainMax);
        m_zoom.savedBounds[2] = m_chart->axisValue(AxisValue::SecondaryMin);
        m_zoom.savedBounds[3] = m_chart->axisValue(AxisValue::SecondaryMax);
    }
    m_zoom.start = at;
    m_zoom.dragging = true;
    return true;
}

bool CChartWnd::OnZoomMove(QPoint at) {
    if (!m_zoomMode || !m_zoom.dragging || !ScatterGallery())
        return false;
    m_rubberBand->setGeometry(QRect(m_zoom.start, at).normalized());
    m_rubberBand->show();
    return true;
}

bool CChartWnd::OnZoomUp(QPoint at) {
    if (!m_zoomMode || !m_zoom.dragging || !ScatterGallery())
        return false;
    m_chart->captureMouse(false);
    m_zoom.dragging = false;
    m_rubberBand->hide();
    const QRect plot(m_chart->plotOrigin(), m_chart->plotSize());
    auto clamp = [&](QPoint p) {
        return QPoint(std::clamp(p.x(), plot.left(), plot.left() + plot.width()),
                      std::clamp(p.y(), plot.top(), plot.top() + plot.height()));
    };
    const QPoint a = clamp(m_zoom.start), b = clamp(at);
    const QRect r(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    if (r.right() - r.left() < kSmallestZoom || r.bottom() - r.top() < kSmallestZoom)
        return true;
    m_chart->setConversionAxis(YAxis::Main);
    const double top = m_chart->yValueOfPixel(r.top()), bottom = m_chart->yValueOfPixel(r.bottom());
    const double savedMin = m_zoom.savedBounds[0], savedMax = m_zoom.savedBounds[1];
    const double savedSpan = savedMax - savedMin;
    if (!(top > bottom) || savedSpan / (top - bottom) > kDeepestZoom)
        return true;
    auto secondary = [&](double main) {
        return m_zoom.savedBounds[2] + (main - savedMin) * (m_zoom.savedBounds[3] - m_zoom.savedBounds[2]) / savedSpan;
    };
    const int64_t from = CursorTimeAt(r.left()), to = CursorTimeAt(r.right());
    m_chart->setAxisValue(AxisValue::MainMin, bottom);
    m_chart->setAxisValue(AxisValue::MainMax, top);
    m_chart->setAxisValue(AxisValue::SecondaryMin, secondary(bottom));
    m_chart->setAxisValue(AxisValue::SecondaryMax, secondary(top));
    if (!m_zoom.zoomed) {
        m_zoom.zoomed = true;
        m_zoom.savedTitle = FrameTitle();
        SetFrameTitle(m_zoom.savedTitle + QLatin1Char(' ') + ui::text(kZoomText));
    }
    SetVisibleRange(from, to);
    Tell(ParentCode::VisibleWindowChanged);
    return true;
}

namespace {

QWidget* frameOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(w))
            return w;
    return widget ? widget->window() : nullptr;
}

}  // namespace

QString CChartWnd::FrameTitle() const {
    QWidget* frame = frameOf(const_cast<CChartWnd*>(this));
    return frame ? frame->windowTitle() : QString();
}

void CChartWnd::SetFrameTitle(const QString& title) {
    if (QWidget* frame = frameOf(this))
        frame->setWindowTitle(title);
}

// --- the chart settings file's properties

int32_t CChartWnd::GetTypeWord() const { return m_chart ? m_chart->typeWord() : 0; }
void CChartWnd::SetGallery(int32_t gallery) {
    m_chart->setGallery(gallery);
    Layout();
    RefreshData();
}
void CChartWnd::ReplaceTypeWord(int32_t word) {
    m_chart->setTypeWord(word);
    SyncCursor();
}
int32_t CChartWnd::GetFlags() const { return m_chart->flags(); }
void CChartWnd::SetFlags(int32_t flags) { m_chart->setFlags(flags); }
int32_t CChartWnd::GetGrid() const { return m_chart->gridWord(); }
void CChartWnd::SetGrid(int32_t grid) { m_chart->setGridWord(grid); }
int32_t CChartWnd::GetColourScheme() const { return m_chart->colourScheme(); }
void CChartWnd::SetColourScheme(int32_t scheme) { m_chart->setColourScheme(scheme); }
int CChartWnd::GetSeriesCount() const { return m_chart->seriesCount(); }
int32_t CChartWnd::GetSeriesType(int series) const { return m_chart->seriesType(series); }
void CChartWnd::SetSeriesType(int series, int32_t type) { m_chart->setSeriesType(series, type); }
int32_t CChartWnd::GetSeriesShape(int series) const { return m_chart->seriesShape(series); }
void CChartWnd::SetSeriesShape(int series, int32_t shape) { m_chart->setSeriesShape(series, shape); }
int32_t CChartWnd::GetChartShape() const { return m_chart->chartShape(); }
void CChartWnd::SetChartShape(int32_t shape) { m_chart->setChartShape(shape); }
std::optional<int32_t> CChartWnd::GetViewAngles() const { return m_chart->viewAngles(); }
void CChartWnd::SetViewAngles(std::optional<int32_t> angles) { m_chart->setViewAngles(angles); }
std::string CChartWnd::GetTitle(ChartTitle title) const { return m_chart->title(title); }
void CChartWnd::SetTitle(ChartTitle title, const std::string& value) { m_chart->setTitle(title, value); }
uint32_t CChartWnd::GetBackground(ChartBackground background) const { return m_chart->background(background); }
void CChartWnd::SetBackground(ChartBackground background, uint32_t colour) { m_chart->setBackground(background, colour); }
double CChartWnd::GetAxisValue(ChartAxisValue which) const { return m_chart->axisValue(which); }
void CChartWnd::SetAxisValue(ChartAxisValue which, double value) { m_chart->setAxisValue(which, value); }
void CChartWnd::ShowCurveLabels(bool shown) {
    m_curveLabels = shown;
    RefreshData();
}
int32_t CChartWnd::GetMargin(ChartMargin margin) const { return m_chart->margin(margin); }
void CChartWnd::SetMargin(ChartMargin margin, int32_t pixels) {
    m_chart->setMargin(margin, pixels);
    SyncCursor();
}
