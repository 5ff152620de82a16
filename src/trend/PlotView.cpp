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

constexpr int kPlotChildId = 1;
constexpr double kUnversioned = -1.0;

void couldNotOpen(QWidget* parent) {
    ui::messageBox(QString::fromLatin1(CPlotView::kCouldNotOpen), ui::Buttons::Ok, ui::Icon::Information, parent);
}

}  // namespace

CPlotView::CPlotView() : m_plot(new CPlotWnd([this] { return Now(); })) {
    m_plot->setParent(this);
    m_plot->hide();
    setAttribute(Qt::WA_OpaquePaintEvent);
    RegisterCommands();
}

CPlotView::~CPlotView() = default;

int64_t CPlotView::Now() const { return static_cast<int64_t>(std::time(nullptr)); }

void CPlotView::OnInitialUpdate() {
    ui::CView::OnInitialUpdate();
    if (m_created)
        return;
    const ui::CWinApp* app = ui::CWinApp::instance();
    m_created = m_plot->Create(this, app ? &app->GetProfile() : nullptr);
    m_plot->setObjectName(QStringLiteral("PlotWnd"));
    m_plot->setProperty("childId", kPlotChildId);
    m_plot->setGeometry(rect());
}

void CPlotView::resizeEvent(QResizeEvent*) { m_plot->resize(size()); }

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
    m_settingsPath = path;
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray read = file.readAll();
    const std::string bytes(read.constData(), size_t(read.size()));
    try {
        CSettingsArchive archive(bytes);
        LoadSettings(archive, kUnversioned);
    } catch (const std::exception&) {
        couldNotOpen(this);
    }
}

bool CPlotView::SaveSettingsFile() {
    if (m_settingsPath.empty())
        return false;
    CSettingsArchive archive;
    SaveSettings(archive);
    const std::string& bytes = archive.GetBytes();
    QSaveFile file(QFile::decodeName(m_settingsPath.c_str()));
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
    if (!painter.isActive())
        return;
    CChartWnd* chart = m_plot->GetChartWnd();
    chart->BeginPrinting();
    m_plot->Print(painter, painter.viewport());
    chart->EndPrinting();
}

// --- commands

void CPlotView::MapTypeBit(int id, int32_t bit) {
    MapCommand(id, [this, bit] {
        chart::IChartSurface* chart = m_plot->GetChartWnd()->GetChart();
        if (chart->typeWord() & bit)
            chart->removeTypeBits(bit);
        else
            chart->addTypeBits(bit);
        MarkModified();
    });
    MapUpdate(id, [this, bit](ui::CCmdUI& state) {
        state.Enable();
        state.SetCheck((m_plot->GetChartWnd()->GetTypeWord() & bit) != 0 ? 1 : 0);
    });
}

void CPlotView::MapOnSelectedCurve(int id, void (CPlotView::*action)(CCurve*), bool (*checked)(const CCurve&)) {
    MapCommand(id, [this, action] {
        if (CCurve* curve = GetSelectedCurve())
            (this->*action)(curve);
    });
    MapUpdate(id, [this, checked](ui::CCmdUI& state) {
        const CCurve* curve = GetSelectedCurve();
        state.Enable(curve != nullptr);
        if (curve && checked)
            state.SetCheck(checked(*curve) ? 1 : 0);
    });
}

void CPlotView::RegisterCommands() {
    MapCommand(t::ChartProperties, [this] {
        m_plot->GetChartWnd()->GetChart()->openOptionsDialog();
        m_plot->GetChartWnd()->RefreshData();
    });
    MapUpdate(t::ChartProperties, [](ui::CCmdUI& state) { state.Enable(); });
    const std::pair<int, int> copies[] = {{t::CopyData, 1}, {t::CopyPicture, 0}, {t::CopyBoth, 2}};
    for (const auto& [id, variant] : copies)
        MapCommand(id, [this, variant = variant] { m_plot->GetChartWnd()->GetChart()->copy(variant); });
    MapTypeBit(t::ThreeD, chart::type::ThreeD);
    MapTypeBit(t::Type40000, 0x40000);
    MapTypeBit(t::Type800, 0x800);
    MapTypeBit(t::Type100000, 0x100000);

    MapCommand(t::Legend, [this] {
        m_plot->ShowLegend(!m_plot->IsLegendShown());
        MarkModified();
    });
    MapUpdate(t::Legend, [this](ui::CCmdUI& state) {
        state.Enable();
        state.SetCheck(m_plot->IsLegendShown() ? 1 : 0);
    });
    MapCommand(t::StepLines, [this] {
        CChartWnd* chart = m_plot->GetChartWnd();
        chart->SetFlags(chart->GetFlags() ^ chart::flags::StepLines);
        chart->RefreshData();
        MarkModified();
    });
    MapUpdate(t::StepLines, [this](ui::CCmdUI& state) {
        state.Enable();
        state.SetCheck((m_plot->GetChartWnd()->GetFlags() & chart::flags::StepLines) != 0 ? 1 : 0);
    });
    MapCommand(t::Zoom, [this] {
        CChartWnd* chart = m_plot->GetChartWnd();
        chart->SetZoomMode(!chart->IsZoomMode());
    });
    MapUpdate(t::Zoom, [this](ui::CCmdUI& state) {
        state.Enable();
        state.SetCheck(m_plot->GetChartWnd()->IsZoomMode() ? 1 : 0);
    });
    MapCommand(t::CurveLabels, [this] {
        CChartWnd* chart = m_plot->GetChartWnd();
        chart->ShowCurveLabels(!chart->AreCurveLabelsShown());
        MarkModified();
    });
    MapUpdate(t::CurveLabels, [this](ui::CCmdUI& state) {
        state.Enable();
        state.SetCheck(m_plot->GetChartWnd()->AreCurveLabelsShown() ? 1 : 0);
    });
    MapUpdate(t::AddCurve, [](ui::CCmdUI& state) { state.Enable(); });

    MapOnSelectedCurve(t::HideCurve, &CPlotView::ToggleHidden, [](const CCurve& c) { return c.IsHidden(); });
    MapOnSelectedCurve(t::RemoveCurve, &CPlotView::RemoveFromPlot, nullptr);
    MapOnSelectedCurve(t::LeftAxis, &CPlotView::PutOnLeftAxis,
                       [](const CCurve& c) { return c.GetAxis() == CCurve::LeftAxis; });
    MapOnSelectedCurve(t::RightAxis, &CPlotView::PutOnRightAxis,
                       [](const CCurve& c) { return c.GetAxis() == CCurve::RightAxis; });

    MapCommand(ui::cmd::FileSave, [this] { SaveSettingsFile(); });
    MapUpdate(ui::cmd::FileSave, [this](ui::CCmdUI& state) { state.Enable(!m_settingsPath.empty()); });
    MapCommand(ui::cmd::FilePrint, [this] { print::printWithDialog([this](QPrinter& p) { PrintPage(p); }, this); });
    MapCommand(ui::cmd::FilePrintPreview,
               [this] { print::printPreview([this](QPrinter& p) { PrintPage(p); }, this); });
}

void CPlotView::ToggleHidden(CCurve* curve) {
    curve->SetHidden(!curve->IsHidden());
    m_plot->Refresh();
    MarkModified();
}

void CPlotView::RemoveFromPlot(CCurve* curve) {
    m_plot->RemoveCurve(curve);
    MarkModified();
}

void CPlotView::PutOnLeftAxis(CCurve* curve) {
    curve->SetAxis(CCurve::LeftAxis);
    m_plot->GetChartWnd()->UpdateSeriesAxes();
    m_plot->GetLegendWnd()->Relayout();
}

void CPlotView::PutOnRightAxis(CCurve* curve) {
    curve->SetAxis(CCurve::RightAxis);
    CChartWnd* chart = m_plot->GetChartWnd();
    chart->UpdateSeriesAxes();
    chart->AutoScaleAxis(chart::YAxis::Secondary);
    m_plot->GetLegendWnd()->Relayout();
}
