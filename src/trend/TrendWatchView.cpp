#include "trend/TrendWatchView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

#include "platform/help/Help.h"
#include "platform/os/Directories.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WinApp.h"
#include "trend/CommandIds.h"
#include "trend/TrendWatchDoc.h"
#include "trend/VisibleTimeSpanDlg.h"
#include "trend/acquisition/AcquisitionServer.h"
#include "trend/model/ChartSettings.h"
#include "trend/model/VisibleSpan.h"
#include "trend/plot/ElementFont.h"
#include "trend/plot/LegendWnd.h"
#include "trend/plot/PlotWnd.h"

QM_IMPLEMENT_CLASS(CTrendWatchView, CPlotView, true, 0)

namespace {

namespace t = trend::cmd;

constexpr int kReallyRemove = 1243;
constexpr int64_t kSecondsPerMinute = 60;
// The element fonts the program's default font replaces; 7 and 9 keep theirs.
constexpr int kDefaultFontIds[] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 11};

}  // namespace

CTrendWatchView::CTrendWatchView() {
    help::setContextId(this, kHelpContext);
    setFocusPolicy(Qt::StrongFocus);
    // A click into the legend gives the view its keys.
    GetPlotWnd()->GetLegendWnd()->setFocusPolicy(Qt::ClickFocus);
    GetPlotWnd()->GetLegendWnd()->setFocusProxy(this);
    RegisterCommands();
    if (ui::CWinApp* app = ui::CWinApp::instance())
        connect(app, &ui::CWinApp::defaultFontChanged, this, [this] {
            if (HasPlotWindow())
                ApplyDefaultFont();
        });
    connect(GetPlotWnd()->GetLegendWnd(), &CLegendWnd::itemDoubleClicked, this, [this](CCurve* curve) {
        if (CTrendWatchDoc* doc = GetTrendWatchDoc())
            doc->EditCurve(curve);
    });
}

CTrendWatchDoc* CTrendWatchView::GetTrendWatchDoc() const { return dynamic_cast<CTrendWatchDoc*>(GetDocument()); }

int64_t CTrendWatchView::Now() const {
    const CTrendWatchDoc* doc = GetTrendWatchDoc();
    const CAcquisitionServer* server = doc && doc->GetAcquisitionClient() ? doc->GetAcquisitionClient()->GetServer() : nullptr;
    return server ? server->Now() : CAcquisitionServer::SystemNow();
}

bool CTrendWatchView::HasSelectedCurve() const {
    const CTrendWatchDoc* doc = GetTrendWatchDoc();
    return doc && doc->GetCurveCount() > 0 && GetSelectedCurve();
}

void CTrendWatchView::RegisterCommands() {
    MapCommand(ui::cmd::EditCopy, [this] { CopyToClipboard(); });
    MapUpdate(ui::cmd::EditCopy, [this](ui::CCmdUI& state) { state.Enable(HasPlotWindow()); });

    MapCommand(t::RemoveCurve, [this] { OnRemoveCurve(); });
    MapUpdate(t::RemoveCurve, [this](ui::CCmdUI& state) { state.Enable(HasSelectedCurve()); });
    MapCommand(trend::cmd::CurveProperties, [this] {
        if (HasSelectedCurve())
            GetTrendWatchDoc()->EditCurve(GetSelectedCurve());
    });
    MapUpdate(trend::cmd::CurveProperties, [this](ui::CCmdUI& state) { state.Enable(HasSelectedCurve()); });
    MapCommand(trend::cmd::DiscardCurveData, [this] {
        if (HasSelectedCurve())
            GetTrendWatchDoc()->DiscardCurveData(GetSelectedCurve());
    });
    MapUpdate(trend::cmd::DiscardCurveData, [this](ui::CCmdUI& state) {
        state.Enable(HasSelectedCurve() && GetSelectedCurve()->GetValueCount() > 0);
    });

    // The document's save, not the chart settings'.
    MapCommand(ui::cmd::FileSave, [this] {
        if (ui::CDocument* doc = GetDocument())
            doc->DoFileSave();
    });
    MapUpdate(ui::cmd::FileSave, [this](ui::CCmdUI& state) { state.Enable(GetDocument() != nullptr); });
    MapCommand(t::SaveChartProperties, [this] { SaveSettingsFile(); });
    MapUpdate(t::SaveChartProperties, [](ui::CCmdUI& state) { state.Enable(); });

    MapUpdate(t::Zoom, [this](ui::CCmdUI& state) {
        const CTrendWatchDoc* doc = GetTrendWatchDoc();
        if (!doc || !HasPlotWindow()) {
            state.Enable(doc != nullptr);
            return;
        }
        state.Enable(!doc->IsAcquiring() || GetPlotWnd()->IsPaused());
        state.SetCheck(GetPlotWnd()->GetChartWnd()->IsZoomMode() ? 1 : 0);
    });
    MapUpdate(t::AddCurve, [this](ui::CCmdUI& state) {
        const CTrendWatchDoc* doc = GetTrendWatchDoc();
        state.Enable(doc && doc->CanAddCurve());
    });
    MapCommand(t::Pause, [this] { TogglePause(); });
    MapUpdate(t::Pause, [this](ui::CCmdUI& state) {
        if (!HasPlotWindow()) {
            state.Enable();
            return;
        }
        const CTrendWatchDoc* doc = GetTrendWatchDoc();
        state.Enable(doc && doc->IsAcquiring());
        state.SetCheck(GetPlotWnd()->IsPaused() ? 1 : 0);
    });
    MapCommand(t::VisibleTimeSpan, [this] { SetVisibleTimeSpan(); });
    MapUpdate(t::VisibleTimeSpan, [this](ui::CCmdUI& state) {
        const CTrendWatchDoc* doc = GetTrendWatchDoc();
        state.Enable(HasPlotWindow() && doc && doc->HasData());
    });
}

void CTrendWatchView::OnRemoveCurve() {
    if (!HasSelectedCurve())
        return;
    if (ui::messageBox(ui::text(kReallyRemove), ui::Buttons::YesNoCancel, ui::Icon::Question, this) == ui::Answer::Yes)
        GetTrendWatchDoc()->RemoveCurve(GetSelectedCurve());
}

// --- document and settings

void CTrendWatchView::OnInitialUpdate() {
    CPlotView::OnInitialUpdate();
    if (!HasPlotWindow())
        return;
    ApplyDefaultFont();
    GetPlotWnd()->GetChartWnd()->ResetRange();
    if (CTrendWatchDoc* doc = GetTrendWatchDoc())
        for (int i = 0; i < doc->GetCurveCount(); ++i)
            OnUpdate(nullptr, int(TrendWatchHint::CurveAdded), doc->GetCurve(i));
    LoadSettingsFile(os::programDirectory() + chartcfg::kFileName);
    OnUpdate(nullptr, int(TrendWatchHint::Everything), nullptr);
}

void CTrendWatchView::AssignAxesAndRefresh() {
    CChartWnd* chart = GetPlotWnd()->GetChartWnd();
    chart->SetSeriesColors();
    chart->UpdateSeriesAxes();
    GetPlotWnd()->Refresh();
}

void CTrendWatchView::OnUpdate(ui::CView*, int hint, rtti::Object* object) {
    if (!GetTrendWatchDoc() || !HasPlotWindow())
        return;
    CPlotWnd* plot = GetPlotWnd();
    auto* curve = dynamic_cast<CCurve*>(object);
    switch (static_cast<TrendWatchHint>(hint)) {
    case TrendWatchHint::Everything:
        update();
        AssignAxesAndRefresh();
        break;
    case TrendWatchHint::CurveAdded:
        plot->AddCurve(curve);
        AssignAxesAndRefresh();
        break;
    case TrendWatchHint::CurveChanged: AssignAxesAndRefresh(); break;
    case TrendWatchHint::CurveRemoving: plot->RemoveCurve(curve); break;
    case TrendWatchHint::NewValue:
        if (!curve)
            break;
        // Also sent when the curve's data was discarded.
        if (curve->GetValueCount() == 0) {
            plot->GetChartWnd()->ResetRange();
            plot->GetLegendWnd()->UpdateItem(curve);
            break;
        }
        plot->OnNewValue(curve);
        if (curve->GetAxis() != CCurve::LeftAxis && curve->GetValueCount() < 3)
            plot->GetChartWnd()->UpdateSeriesAxes();
        break;
    case TrendWatchHint::AcquisitionStarted: plot->GetChartWnd()->SetZoomMode(false); break;
    case TrendWatchHint::AcquisitionStopped:
        if (plot->IsPaused())
            TogglePause();
        // No later value would bring them.
        plot->GetChartWnd()->DrawPending();
        break;
    }
}

void CTrendWatchView::LoadSettings(CSettingsArchive& archive, double) { CPlotView::LoadSettings(archive, chartcfg::kVersion); }

void CTrendWatchView::ApplyDefaultFont() {
    const ui::CWinApp* app = ui::CWinApp::instance();
    if (!app)
        return;
    CChartWnd* chart = GetPlotWnd()->GetChartWnd();
    for (int id : kDefaultFontIds) {
        // The element keeps the colour of its own font.
        ChartElementFont own;
        chart->GetElementFont(id, own);
        GetPlotWnd()->ApplyFont(id, plotfont::FromQFont(app->GetDefaultFont(), own.textColor));
    }
}

// --- commands

void CTrendWatchView::TogglePause() {
    CPlotWnd* plot = GetPlotWnd();
    plot->SetPaused(!plot->IsPaused());
    if (plot->IsPaused())
        return;
    plot->GetChartWnd()->SetZoomMode(false);
    if (CTrendWatchDoc* doc = GetTrendWatchDoc())
        for (int i = 0; i < doc->GetCurveCount(); ++i)
            OnUpdate(nullptr, int(TrendWatchHint::NewValue), doc->GetCurve(i));
}

bool CTrendWatchView::ScrollTimeAxis(int where) {
    if (!HasPlotWindow())
        return false;
    CChartWnd* chart = GetPlotWnd()->GetChartWnd();
    const std::optional<TimeWindow> window = visiblespan::Scrolled(chart->GetVisibleWindow(), chart->GetRange(), where);
    if (!window)
        return false;
    chart->SetVisibleRange(window->start, window->end);
    return true;
}

void CTrendWatchView::SetVisibleTimeSpan() {
    const CTrendWatchDoc* doc = GetTrendWatchDoc();
    if (!HasPlotWindow() || !doc || !doc->HasData())
        return;
    CChartWnd* chart = GetPlotWnd()->GetChartWnd();
    const TimeWindow visible = chart->GetVisibleWindow();
    const TimeWindow range = chart->GetRange();
    CVisibleTimeSpanDlg dialog(this);
    dialog.SetMinutes(int32_t(visible.Span() / kSecondsPerMinute));
    dialog.SetMaximumText(std::to_string(range.Span() / kSecondsPerMinute));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TimeWindow window =
        visiblespan::Resize(chart->GetVisibleWindow(), range, int64_t(dialog.GetMinutes()) * kSecondsPerMinute);
    chart->SetVisibleRange(window.start, window.end);
}

void CTrendWatchView::CopyToClipboard() {
    if (!HasPlotWindow())
        return;
    ui::WaitCursor wait;
    CChartWnd* chart = GetPlotWnd()->GetChartWnd();
    auto* copied = new QMimeData;
    copied->setText(ui::toQString(chart->ExportText()));
    copied->setImageData(chart->grab().toImage());
    QApplication::clipboard()->setMimeData(copied);
}

void CTrendWatchView::keyPressEvent(QKeyEvent* event) {
    CLegendWnd* legend = GetPlotWnd()->GetLegendWnd();
    if (!HasPlotWindow()) {
        CPlotView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (HasSelectedCurve())
            GetTrendWatchDoc()->EditCurve(GetSelectedCurve());
        return;
    case Qt::Key_PageUp: ScrollTimeAxis(int(visiblespan::Scroll::PageEarlier)); return;
    case Qt::Key_PageDown: ScrollTimeAxis(int(visiblespan::Scroll::PageLater)); return;
    case Qt::Key_End: ScrollTimeAxis(int(visiblespan::Scroll::ToEnd)); return;
    case Qt::Key_Home: ScrollTimeAxis(int(visiblespan::Scroll::ToStart)); return;
    case Qt::Key_Left: legend->MoveSelection(CLegendWnd::Left); return;
    case Qt::Key_Up: legend->MoveSelection(CLegendWnd::Up); return;
    case Qt::Key_Right: legend->MoveSelection(CLegendWnd::Right); return;
    case Qt::Key_Down: legend->MoveSelection(CLegendWnd::Down); return;
    default: CPlotView::keyPressEvent(event); return;
    }
}
