#include "trend/TrendWatchFrame.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/chart/core/Codes.h"
#include "platform/ui/BarState.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "trend/CommandIds.h"
#include "trend/plot/LegendWnd.h"
#include "trend/plot/PlotWnd.h"

QM_IMPLEMENT_CLASS(CTrendWatchFrame, CFWChildFrame, true, 0)

namespace {

namespace t = trend::cmd;

constexpr QSize kButtonSize(16, 15);

// A button face of a few letters where the style has no picture.
QIcon letterIcon(const QString& letters) {
    QPixmap pixmap(kButtonSize * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont face = QApplication::font();
    face.setBold(true);
    face.setPixelSize(letters.size() > 1 ? 16 : 24);
    painter.setFont(face);
    painter.setPen(QApplication::palette().color(QPalette::ButtonText));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, letters);
    return QIcon(pixmap);
}

QIcon buttonIcon(int id) {
    QStyle* style = QApplication::style();
    switch (id) {
    case t::StartAcquisition: return style->standardIcon(QStyle::SP_MediaPlay);
    case t::Pause: return style->standardIcon(QStyle::SP_MediaPause);
    case t::StopAcquisition: return style->standardIcon(QStyle::SP_MediaStop);
    case t::AddCurve: return letterIcon(QStringLiteral("+"));
    case t::CurveProperties: return letterIcon(QStringLiteral("P"));
    case t::RemoveCurve: return letterIcon(QStringLiteral("\u2212"));
    case t::Legend: return letterIcon(QStringLiteral("L"));
    case t::ThreeD: return letterIcon(QStringLiteral("3D"));
    case t::StepLines: return letterIcon(QStringLiteral("S"));
    case t::CurveLabels: return letterIcon(QStringLiteral("A"));
    case t::Zoom: return letterIcon(QStringLiteral("Z"));
    case t::ChartProperties: return letterIcon(QStringLiteral("C"));
    default: return {};
    }
}

}  // namespace

const std::vector<int>& CTrendWatchFrame::ToolbarButtons() {
    static const std::vector<int> buttons = {
        t::StartAcquisition, t::Pause,  t::StopAcquisition, 0,         t::AddCurve,    t::CurveProperties,
        t::RemoveCurve,      0,         t::Legend,          t::ThreeD, t::StepLines,   t::CurveLabels,
        t::Zoom,             0,         t::ChartProperties};
    return buttons;
}

bool CTrendWatchFrame::OnCreateClient(const ui::CCreateContext& context) {
    if (!context.docTemplate)
        return false;
    m_content = new QMainWindow(this);
    m_content->setWindowFlags(Qt::Widget);
    ui::CView* view = CreateView(context, context.docTemplate->GetViewClass(), m_content);
    if (!view)
        return false;
    m_content->setCentralWidget(view->widget());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    SetActiveView(view);
    return true;
}

bool CTrendWatchFrame::OnCreate(const ui::CCreateContext& context) {
    if (!CFWChildFrame::OnCreate(context) || !GetMDIFrame())
        return false;
    m_toolBar = new QToolBar(ui::text(kToolbarTitle), m_content);
    m_toolBar->setObjectName(QString::fromLatin1(kToolbarName));
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_toolBar->setIconSize(kButtonSize);
    for (int id : ToolbarButtons()) {
        if (id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = GetMDIFrame()->commandAction(id);
        if (action->icon().isNull())
            action->setIcon(buttonIcon(id));
        m_toolBar->addAction(action);
    }
    m_content->addToolBar(Qt::LeftToolBarArea, m_toolBar);
    if (const ui::CWinApp* app = ui::CWinApp::instance())
        ui::LoadBarState(*m_content, app->GetProfile(), kBarStateName);
    return true;
}

QSize CTrendWatchFrame::GetWholeContentsSize() const {
    // The chart is drawn no smaller than this, so a smaller window cuts off its time bar;
    // below it a row of the legend.
    QSize whole(chart::kMinimumSize, chart::kMinimumSize + CPlotWnd::kSplitterHeight);
    if (const CLegendWnd* legend = m_content ? m_content->findChild<CLegendWnd*>() : nullptr)
        whole.rheight() += legend->GetOneRowHeight();
    if (m_content && m_toolBar && m_toolBar->isVisibleTo(m_content) && !m_toolBar->isFloating()) {
        const QSize bar = m_toolBar->sizeHint();
        const Qt::ToolBarArea side = m_content->toolBarArea(m_toolBar);
        if (side == Qt::LeftToolBarArea || side == Qt::RightToolBarArea)
            whole.rwidth() += bar.width();
        else
            whole.rheight() += bar.height();
    }
    return whole;
}

void CTrendWatchFrame::DestroyWindow() {
    if (const ui::CWinApp* app = ui::CWinApp::instance(); app && m_content && m_toolBar)
        ui::SaveBarState(*m_content, app->GetProfile(), kBarStateName);
    CFWChildFrame::DestroyWindow();
}
