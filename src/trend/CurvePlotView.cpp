/*
 * Plots a document's curves in a chart above a list of the same curves and keeps both in step with
 * the document. OnInitialUpdate fills the chart from the curves already held; later notifications
 * arrive in OnUpdate, which passes them to the list first and then turns the hint into a chart
 * change.
 */
#include "trend/CurvePlotView.h"

#include "trend/CommandIds.h"
#include "trend/CurveListView.h"
#include "trend/TrendWatchDoc.h"
#include "trend/acquisition/AcquisitionServer.h"
#include "trend/plot/ChartWnd.h"

QM_IMPLEMENT_CLASS(CCurvePlotView, ui::CView, true, 0)

namespace {

constexpr int kChartShare = 3;  // of four parts of the height
constexpr int kListShare = 1;

}  // namespace

// The clock callback looks up the document when it runs, so the chart can be built here before a
// document is attached.
CCurvePlotView::CCurvePlotView()
    : QSplitter(Qt::Vertical), m_chart(new CChartWnd([this] { return Now(); })), m_list(new CCurveListView) {
    m_chart->Create(this, CChartWnd::kPlotGallery, CChartWnd::kPlotTypeBits, true);
    insertWidget(0, m_chart);
    m_list->SetHost(this);
    addWidget(m_list);
    setStretchFactor(0, kChartShare);
    setStretchFactor(1, kListShare);
    setChildrenCollapsible(false);
    // The keys of the curves' list work when the window is activated.
    setFocusProxy(m_list);
}

CTrendWatchDoc* CCurvePlotView::GetTrendWatchDoc() const { return dynamic_cast<CTrendWatchDoc*>(GetDocument()); }

int64_t CCurvePlotView::Now() const {
    const CTrendWatchDoc* doc = GetTrendWatchDoc();
    // Document, client and server may each be missing; the system clock then stands in.
    const CAcquisitionServer* server = doc && doc->GetAcquisitionClient() ? doc->GetAcquisitionClient()->GetServer() : nullptr;
    return server ? server->Now() : CAcquisitionServer::SystemNow();
}

void CCurvePlotView::AddCurve(CCurve* curve) {
    // A curve already plotted is skipped, which lets OnUpdate offer the whole document again
    // without doubling series.
    if (curve && m_chart->FindSeries(curve) < 0)
        m_chart->AddCurve(curve);
}

void CCurvePlotView::Refresh() {
    m_chart->SetSeriesColors();
    m_chart->UpdateSeriesAxes();
    m_chart->RefreshData();
}

void CCurvePlotView::OnInitialUpdate() {
    m_chart->ResetRange();
    if (CTrendWatchDoc* doc = GetTrendWatchDoc())
        for (int i = 0; i < doc->GetCurveCount(); ++i)
            AddCurve(doc->GetCurve(i));
    Refresh();
    m_list->OnInitialUpdate();
}

void CCurvePlotView::OnUpdate(ui::CView* sender, int hint, rtti::Object* object) {
    m_list->OnUpdate(sender, hint, object);
    auto* curve = dynamic_cast<CCurve*>(object);
    switch (static_cast<TrendWatchHint>(hint)) {
    case TrendWatchHint::CurveAdded:
        AddCurve(curve);
        Refresh();
        break;
    case TrendWatchHint::CurveChanged: Refresh(); break;
    // The document sends this hint before it destroys the curve, so the pointer is still good
    // here.
    case TrendWatchHint::CurveRemoving: m_chart->RemoveCurve(curve); break;
    case TrendWatchHint::NewValue:
        // Also sent when a curve's data was discarded.
        if (curve && curve->GetValueCount() == 0) {
            m_chart->ResetRange();
        } else if (curve) {
            m_chart->OnNewValue(curve);
            // The value is stored before the hint is sent, so a curve off the left axis gets its
            // axes updated while it holds one or two values, and no longer from three on.
            if (curve->GetAxis() != CCurve::LeftAxis && curve->GetValueCount() < 3)
                m_chart->UpdateSeriesAxes();
        }
        break;
    case TrendWatchHint::AcquisitionStarted: m_chart->SetZoomMode(false); break;
    case TrendWatchHint::AcquisitionStopped: break;
    default:
        if (CTrendWatchDoc* doc = GetTrendWatchDoc())
            for (int i = 0; i < doc->GetCurveCount(); ++i)
                AddCurve(doc->GetCurve(i));
        Refresh();
        break;
    }
}

// The list's commands on the selected curve first.
bool CCurvePlotView::OnCmdMsg(int id, ui::CmdPhase phase, ui::CCmdUI* update) {
    // The view's own handling is reached only when the list did not take the command.
    return m_list->OnCmdMsg(id, phase, update) || ui::CView::OnCmdMsg(id, phase, update);
}
