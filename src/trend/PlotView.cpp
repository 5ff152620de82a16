/*
 * Connects a plot window to the menu commands, the chart settings file and the printer. The
 * constructor makes the plot object and registers the commands; OnInitialUpdate later creates its
 * window and sets m_created, which the commands mapped through MapPlotCommand test. Commands
 * change the chart, the legend or the selected curve and, where the change belongs to the
 * document, mark it modified. Settings travel between file and chart through CSettingsArchive, by
 * way of two virtual methods that a derived view can extend.
 */
#include "trend/PlotView.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <ctime>

#include "platform/chart/view/Widget.h"
#include "platform/print/Printing.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Document.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "trend/CommandIds.h"
#include "trend/model/ChartSettings.h"
#include "trend/model/Curve.h"
#include "trend/model/SettingsArchive.h"
#include "trend/plot/LegendWnd.h"
#include "trend/plot/PlotWnd.h"

QM_IMPLEMENT_CLASS(CPlotView, ui::CView, true, 0)

namespace {

namespace t = trend::cmd;

// LoadSettingsFile passes this as the version, since it takes none from the file it reads.
constexpr double kUnversioned = -1.0;

void couldNotOpen(QWidget* parent) {
    ui::messageBox(QString::fromLatin1(CPlotView::kCouldNotOpen), ui::Buttons::Ok, ui::Icon::Information, parent);
}

}  // namespace

// Now is virtual, so once a derived view is constructed the callback answers with that view's
// time.
CPlotView::CPlotView() : m_plot(new CPlotWnd([this] { return Now(); })) {
    m_plot->setParent(this);
    m_plot->hide();
    // Qt then leaves out erasing the background, which the plot window covers anyway.
    setAttribute(Qt::WA_OpaquePaintEvent);
    RegisterCommands();
}

CPlotView::~CPlotView() = default;

int64_t CPlotView::Now() const { return static_cast<int64_t>(std::time(nullptr)); }

void CPlotView::OnInitialUpdate() {
    ui::CView::OnInitialUpdate();
    // A second initial update must not create the window again. If Create failed, m_created is
    // still false and the next call tries once more.
    if (m_created)
        return;
    const ui::CWinApp* app = ui::CWinApp::instance();
    m_created = m_plot->Create(this, app ? &app->GetProfile() : nullptr);
    m_plot->setGeometry(rect());
}

// No layout manages the plot window, so its size is passed on by hand.
void CPlotView::resizeEvent(QResizeEvent*) { m_plot->resize(size()); }

// The selection lives in the legend, not in the view; null when no legend item is selected.
CCurve* CPlotView::GetSelectedCurve() const {
    const CLegendItem* item = m_plot->GetLegendWnd()->GetSelectedItem();
    return item ? item->GetCurve() : nullptr;
}

void CPlotView::MarkModified() {
    if (ui::CDocument* doc = GetDocument())
        doc->SetModifiedFlag();
}

// --- the chart settings file

void CPlotView::LoadSettingsFile(const std::string& path) {
    // The path is kept before the file is opened, so a file that does not exist yet can still be
    // written by SaveSettingsFile.
    m_settingsPath = path;
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray read = file.readAll();
    // The explicit size keeps zero bytes inside the data, which a plain C string would cut off.
    const std::string bytes(read.constData(), size_t(read.size()));
    try {
        CSettingsArchive archive(bytes);
        LoadSettings(archive, kUnversioned);
    } catch (const std::exception&) {
        couldNotOpen(this);
    }
}

bool CPlotView::SaveSettingsFile() {
    // Without a remembered path the result is false and no message appears.
    if (m_settingsPath.empty())
        return false;
    CSettingsArchive archive;
    SaveSettings(archive);
    const std::string& bytes = archive.GetBytes();
    QSaveFile file(QFile::decodeName(m_settingsPath.c_str()));
    // The chain stops at the first failure. If only 900 of 1000 bytes were written, commit is not
    // reached and the old file stays as it was.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) && file.commit();
    if (!written)
        couldNotOpen(this);
    return written;
}

void CPlotView::LoadSettings(CSettingsArchive& archive, double version) {
    chartcfg::Load(archive, *m_plot->GetChartWnd(), version);
}

void CPlotView::SaveSettings(CSettingsArchive& archive) { chartcfg::Save(archive, *m_plot->GetChartWnd()); }

// --- printing

void CPlotView::PrintPage(QPrinter& printer) {
    QPainter painter(&printer);
    // The painter is inactive when the printer could not be started. Leaving before BeginPrinting
    // keeps it paired with EndPrinting.
    if (!painter.isActive())
        return;
    CChartWnd* chart = m_plot->GetChartWnd();
    chart->BeginPrinting();
    m_plot->Print(painter, painter.viewport());
    chart->EndPrinting();
}

// --- commands

void CPlotView::MapPlotCommand(int id, std::function<void()> action, std::function<void(ui::CCmdUI&)> rule) {
    // m_created is tested when the command runs; at registration, in the constructor, it is still
    // false.
    MapCommand(id, [this, action = std::move(action)] {
        if (m_created)
            action();
    });
    // The rule runs after Enable, so it can disable the command again. It is called only once the
    // window exists and may therefore use the chart.
    MapUpdate(id, [this, rule = std::move(rule)](ui::CCmdUI& state) {
        state.Enable(m_created);
        if (m_created && rule)
            rule(state);
    });
}

// The check mark is read from isOn at each state update and not stored here, so it also follows
// changes made by other means.
void CPlotView::MapToggle(int id, std::function<void()> toggle, std::function<bool()> isOn, bool marksModified) {
    MapPlotCommand(
        id,
        [this, toggle = std::move(toggle), marksModified] {
            toggle();
            if (marksModified)
                MarkModified();
        },
        [isOn = std::move(isOn)](ui::CCmdUI& state) { state.SetCheck(isOn() ? 1 : 0); });
}

// The selection is looked up anew for the state and for the action, because it can change in
// between. A null checked means the command carries no check mark, as for RemoveCurve.
void CPlotView::MapOnSelectedCurve(int id, void (CPlotView::*action)(CCurve*), bool (*checked)(const CCurve&)) {
    MapPlotCommand(
        id,
        [this, action] {
            if (CCurve* curve = GetSelectedCurve())
                (this->*action)(curve);
        },
        [this, checked](ui::CCmdUI& state) {
            const CCurve* curve = GetSelectedCurve();
            state.Enable(curve != nullptr);
            if (curve && checked)
                state.SetCheck(checked(*curve) ? 1 : 0);
        });
}

void CPlotView::RegisterCommands() {
    CChartWnd* chart = m_plot->GetChartWnd();
    MapPlotCommand(t::ChartProperties, [chart] {
        chart->GetChart()->openOptionsDialog();
        chart->RefreshData();
    });
    const std::pair<int, int> copies[] = {{t::CopyData, 1}, {t::CopyPicture, 0}, {t::CopyBoth, 2}};
    // The lambdas outlive the table, so they need their own copy of the value; the form variant =
    // variant is used because C++17 does not let a lambda capture a structured binding by name.
    for (const auto& [id, variant] : copies)
        MapPlotCommand(id, [chart, variant = variant] { chart->GetChart()->copy(variant); });
    const std::pair<int, int32_t> typeBits[] = {
        {t::ThreeD, chart::type::ThreeD}, {t::Type40000, 0x40000}, {t::Type800, 0x800}, {t::Type100000, 0x100000}};
    for (const auto& [id, bit] : typeBits)
        MapToggle(
            id, [chart, bit = bit] { chart->ReplaceTypeWord(chart->GetTypeWord() ^ bit); },
            [chart, bit = bit] { return (chart->GetTypeWord() & bit) != 0; }, true);
    MapToggle(
        t::Legend, [this] { m_plot->ShowLegend(!m_plot->IsLegendShown()); }, [this] { return m_plot->IsLegendShown(); },
        true);
    MapToggle(
        t::StepLines,
        [chart] {
            chart->SetFlags(chart->GetFlags() ^ chart::flags::StepLines);
            chart->RefreshData();
        },
        [chart] { return (chart->GetFlags() & chart::flags::StepLines) != 0; }, true);
    // Zoom is the one toggle here that does not mark the document modified.
    MapToggle(
        t::Zoom, [chart] { chart->SetZoomMode(!chart->IsZoomMode()); }, [chart] { return chart->IsZoomMode(); }, false);
    MapToggle(
        t::CurveLabels, [chart] { chart->ShowCurveLabels(!chart->AreCurveLabelsShown()); },
        [chart] { return chart->AreCurveLabelsShown(); }, true);
    MapUpdate(t::AddCurve, [](ui::CCmdUI& state) { state.Enable(); });

    MapOnSelectedCurve(t::HideCurve, &CPlotView::ToggleHidden, [](const CCurve& c) { return c.IsHidden(); });
    MapOnSelectedCurve(t::RemoveCurve, &CPlotView::RemoveFromPlot, nullptr);
    MapOnSelectedCurve(t::LeftAxis, &CPlotView::PutOnLeftAxis,
                       [](const CCurve& c) { return c.GetAxis() == CCurve::LeftAxis; });
    MapOnSelectedCurve(t::RightAxis, &CPlotView::PutOnRightAxis,
                       [](const CCurve& c) { return c.GetAxis() == CCurve::RightAxis; });

    MapCommand(ui::cmd::FileSave, [this] { SaveSettingsFile(); });
    // Saving depends on a remembered path and not on m_created, hence the plain mapping instead of
    // MapPlotCommand.
    MapUpdate(ui::cmd::FileSave, [this](ui::CCmdUI& state) { state.Enable(!m_settingsPath.empty()); });
    // Printing and preview both draw through PrintPage, so a change there affects both.
    MapPlotCommand(ui::cmd::FilePrint,
                   [this] { print::printWithDialog([this](QPrinter& p) { PrintPage(p); }, this); });
    MapPlotCommand(ui::cmd::FilePrintPreview,
                   [this] { print::printPreview([this](QPrinter& p) { PrintPage(p); }, this); });
}

void CPlotView::ToggleHidden(CCurve* curve) {
    curve->SetHidden(!curve->IsHidden());
    m_plot->Refresh();
    MarkModified();
}

// The curve leaves the plot window; the document is only marked modified and is not asked to drop
// it.
void CPlotView::RemoveFromPlot(CCurve* curve) {
    m_plot->RemoveCurve(curve);
    MarkModified();
}

// The axis is a property of the curve that its document keeps, as the curve's
// properties dialog changes it.
void CPlotView::PutOnLeftAxis(CCurve* curve) {
    // Read before SetAxis, or the comparison would find no difference. Choosing the axis the curve
    // already has refreshes the display but does not mark the document modified.
    const bool moved = curve->GetAxis() != CCurve::LeftAxis;
    curve->SetAxis(CCurve::LeftAxis);
    m_plot->GetChartWnd()->UpdateSeriesAxes();
    m_plot->GetLegendWnd()->Relayout();
    if (moved)
        MarkModified();
}

void CPlotView::PutOnRightAxis(CCurve* curve) {
    const bool moved = curve->GetAxis() != CCurve::RightAxis;
    curve->SetAxis(CCurve::RightAxis);
    CChartWnd* chart = m_plot->GetChartWnd();
    chart->UpdateSeriesAxes();
    // Scaling follows UpdateSeriesAxes so that it works with the new assignment of the series. The
    // move to the left axis has no such step.
    chart->AutoScaleAxis(chart::YAxis::Secondary);
    m_plot->GetLegendWnd()->Relayout();
    if (moved)
        MarkModified();
}
