// The Trend/Watch view and frame: the plot follows the document, the
// commands on the legend's selected curve and the legend's context menu, pause, zoom and the visible time
// span, the keys, copy to the clipboard, Save Chart Properties ("Chart.cfg"
// in the program directory, also where it cannot be written), printing to a
// PDF, and the frame's toolbar.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QSlider>
#include <QToolBar>
#include <gtest/gtest.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "TrendWatchTestSupport.h"
#include "fixtures/TempDir.h"
#include "platform/chart/view/Widget.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MainFrame.h"
#include "trend/CurvePropertiesDlg.h"
#include "trend/TrendWatchFrame.h"
#include "trend/TrendWatchView.h"
#include "trend/VisibleTimeSpanDlg.h"
#include "trend/model/Value.h"
#include "trend/plot/LegendWnd.h"
#include "trend/plot/PlotWnd.h"

namespace {

namespace c = trend::cmd;
constexpr int64_t kMinute = 60;

class TrendWatchViewTest : public trendtest::DocumentOnStation, public testing::Test {
protected:
    TrendWatchViewTest() : programDir("QUILLMAR_PROGRAM_DIR", dir.path()) {
        EXPECT_TRUE(doc.AddCurve("Inlet", "TI101", "degC", 0, 1));
        EXPECT_TRUE(doc.AddCurve("Flow", "FI12", "m3/h", 1, 1));
        view = open();
    }
    ~TrendWatchViewTest() override { close(view); }

    CTrendWatchView* open() {
        auto* opened = new CTrendWatchView;
        opened->resize(800, 600);
        doc.AddView(opened);
        opened->OnInitialUpdate();
        opened->show();
        return opened;
    }
    void close(CTrendWatchView* closing) {
        doc.RemoveView(closing);
        delete closing;
    }
    // A Trend/Watch window of the document, as the program opens one.
    CTrendWatchFrame* openFrame() {
        auto* frame = dynamic_cast<CTrendWatchFrame*>(docTemplate.CreateNewFrame(&doc));
        if (frame)
            docTemplate.InitialUpdateFrame(frame, &doc, true);
        return frame;
    }
    CPlotWnd& plot() { return *view->GetPlotWnd(); }
    CChartWnd& chart() { return *plot().GetChartWnd(); }
    CLegendWnd& legend() { return *plot().GetLegendWnd(); }
    void select(const char* name) { legend().SetSelectedItem(legend().FindItem(doc.FindCurve(name))); }
    void press(int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    // 100 minutes of values, one a minute, with 20 minutes in view.
    void hundredMinutes(TimeWindow visible) {
        for (int64_t m = 0; m <= 100; ++m)
            ASSERT_TRUE(doc.OnNewValue("TI101", CValue(1000 + m * kMinute, double(m), 0)));
        chart().ResetRange();
        chart().SetVisibleRange(1000 + visible.start * kMinute, 1000 + visible.end * kMinute);
    }
    TimeWindow visibleMinutes() {
        const TimeWindow w = chart().GetVisibleWindow();
        return {(w.start - 1000) / kMinute, (w.end - 1000) / kMinute};
    }

    fixtures::TempDir dir;
    fixtures::ScopedEnv programDir;
    CTrendWatchView* view;
    ui::CDocTemplate docTemplate{3, QM_RUNTIME_CLASS(CTrendWatchDoc), QM_RUNTIME_CLASS(CTrendWatchFrame),
                                 QM_RUNTIME_CLASS(CTrendWatchView)};
};

TEST_F(TrendWatchViewTest, ThePlotFollowsTheDocument) {
    EXPECT_TRUE(view->HasPlotWindow());
    EXPECT_EQ(chart().GetCurveCount(), 2);
    EXPECT_EQ(legend().GetItemCount(), 2);
    EXPECT_EQ(view->GetSettingsPath(), dir.path() + "Chart.cfg");
    view->OnInitialUpdate();  // the workspace may run it again
    EXPECT_EQ(chart().GetCurveCount(), 2);

    replies = {{"TI101", "21.5"}, {"FI12", "3"}};
    doc.StartAcquisition();
    pollAt(1001);
    EXPECT_EQ(chart().GetChartWidget()->model().value(0, 0), 21.5);
    EXPECT_EQ(chart().GetChartWidget()->model().seriesAxis(1), chart::YAxis::Secondary);
    EXPECT_EQ(legend().FindItem(doc.FindCurve("TI101"))->GetText(), " Inlet 21.50     degC  ");

    ASSERT_TRUE(doc.AddCurve("Outlet", "TI102", "degC", 0, 1));
    EXPECT_EQ(legend().GetSelectedItem()->GetCurve(), doc.FindCurve("TI102"));
    doc.StopAcquisition();
    doc.DiscardCurveData(doc.FindCurve("TI101"));
    EXPECT_EQ(chart().GetChartWidget()->model().value(0, 0), chart::kNoValue);
    doc.RemoveCurve(doc.FindCurve("TI101"));
    EXPECT_EQ(chart().GetCurveCount(), 2);
    EXPECT_EQ(legend().GetItemCount(), 2);
    EXPECT_FALSE(legend().FindItem(nullptr));
}

TEST_F(TrendWatchViewTest, AfterStopEveryValueTheLegendShowsIsDrawn) {
    ASSERT_TRUE(doc.AddCurve("Outlet", "TI102", "degC", 0, 1));
    replies = {{"TI101", "21.5"}, {"FI12", "3.27"}, {"TI102", "19"}};
    doc.StartAcquisition();
    pollAt(1001);
    replies = {{"TI101", "22.5"}, {"FI12", "3.1"}, {"TI102", "20"}};
    pollAt(1004);
    doc.StopAcquisition();
    const chart::Widget& widget = *chart().GetChartWidget();
    for (int s = 0; s < doc.GetCurveCount(); ++s) {
        const CCurve& curve = *doc.GetCurve(s);
        ASSERT_EQ(curve.GetLastTime(), 1004) << curve.GetName();
        int last = -1;
        for (int p = 0; p < widget.model().pointCount(); ++p)
            if (chart::hasValue(widget.model().value(chart().FindSeries(&curve), p)))
                last = p;
        ASSERT_GE(last, 0) << curve.GetName();
        const int series = chart().FindSeries(&curve);
        CValue newest;
        curve.GetValue(curve.GetValueCount() - 1, newest);
        EXPECT_EQ(widget.model().value(series, last), newest.GetValue()) << curve.GetName();
        EXPECT_EQ(chart().GetVisibleWindow().start + int64_t(widget.model().xValue(series, last)), 1004)
            << curve.GetName();
        EXPECT_TRUE(legend().FindItem(&curve)->GetText().find(newest.GetValueText(curve.GetDecimals())) != std::string::npos)
            << curve.GetName();
    }
}

TEST_F(TrendWatchViewTest, DiscardedDataLeavesNothingDrawn) {
    for (int64_t t = 1000; t < 1060; t += 4) {
        ASSERT_TRUE(doc.OnNewValue("TI101", CValue(t, 21.5, 0)));
        ASSERT_TRUE(doc.OnNewValue("FI12", CValue(t, 3.25, 0)));
    }
    doc.DiscardAllData();
    const chart::Widget& widget = *chart().GetChartWidget();
    for (int s = 0; s < widget.model().seriesCount(); ++s)
        for (int p = 0; p < widget.model().pointCount(); ++p)
            EXPECT_EQ(widget.model().value(s, p), chart::kNoValue) << s << " " << p << " of " << widget.model().pointCount();
}

TEST_F(TrendWatchViewTest, CommandsOnTheSelectedCurve) {
    uitest::MessageBoxes boxes;
    select("FI12");
    EXPECT_TRUE(view->UpdateCommand(c::RemoveCurve).enabled());
    EXPECT_TRUE(view->UpdateCommand(c::CurveProperties).enabled());
    EXPECT_FALSE(view->UpdateCommand(c::DiscardCurveData).enabled());  // no values
    ASSERT_TRUE(doc.OnNewValue("FI12", CValue(1, 1, 0)));
    EXPECT_TRUE(view->UpdateCommand(c::DiscardCurveData).enabled());

    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Cancel}) {
        boxes.script(answer);
        view->ExecuteCommand(c::RemoveCurve);
        EXPECT_TRUE(doc.FindCurve("FI12"));
    }
    EXPECT_EQ(boxes.lastText(), "Are you really sure that you want to delete the currently selected curve?");
    boxes.script(ui::Answer::Yes);
    view->ExecuteCommand(c::RemoveCurve);
    EXPECT_FALSE(doc.FindCurve("FI12"));
    EXPECT_EQ(legend().GetSelectedItem()->GetCurve(), doc.FindCurve("TI101"));

    // Enter and a double click open the curve's properties.
    int opened = 0;
    auto dismiss = [&opened] {
        trendtest::whenShown<CCurvePropertiesDlg>([&opened](CCurvePropertiesDlg& dialog) {
            ++opened;
            dialog.reject();
        });
    };
    dismiss();
    press(Qt::Key_Return);
    dismiss();
    emit legend().itemDoubleClicked(doc.FindCurve("TI101"));
    EXPECT_EQ(opened, 2);

    legend().SetSelectedItem(nullptr);
    EXPECT_FALSE(view->UpdateCommand(c::CurveProperties).enabled());
    EXPECT_FALSE(view->UpdateCommand(c::RemoveCurve).enabled());
    // The document's own commands still reach it.
    EXPECT_TRUE(view->UpdateCommand(c::AddCurve).enabled());
}

TEST_F(TrendWatchViewTest, TheLegendsMenuHidesRemovesAndMovesTheCurveUnderTheMouse) {
    uitest::Program program;
    uitest::MessageBoxes boxes;
    CTrendWatchFrame* frame = openFrame();
    ASSERT_TRUE(frame);
    auto* framed = dynamic_cast<CTrendWatchView*>(frame->GetActiveView());
    ASSERT_TRUE(framed);
    CLegendWnd& framedLegend = *framed->GetPlotWnd()->GetLegendWnd();
    CChartWnd& framedChart = *framed->GetPlotWnd()->GetChartWnd();
    CCurve* inlet = doc.FindCurve("TI101");  // on the left axis, far above the right one's values
    for (int64_t t = 1000; t < 1010; ++t) {
        ASSERT_TRUE(doc.OnNewValue("TI101", CValue(t, 500.0 + double(t - 1000), 0)));
        ASSERT_TRUE(doc.OnNewValue("FI12", CValue(t, 3, 0)));
    }
    ASSERT_LT(framedChart.GetAxisValue(ChartAxisValue::SecondaryMax), 509);

    QMenu* menu = framedLegend.findChild<QMenu*>();
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text() + (action->isCheckable() ? "[x]" : "");
    EXPECT_EQ(texts, (QStringList{"&Hide Curve[x]", "&Remove Curve", "", "&Left Axis[x]", "R&ight Axis[x]"}));
    QAction* hide = menu->actions()[0];
    QAction* remove = menu->actions()[1];
    QAction* left = menu->actions()[3];
    QAction* right = menu->actions()[4];

    auto rightClick = [&](QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, framedLegend.mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&framedLegend, &press);
    };
    const QPoint onInlet = framedLegend.FindItem(inlet)->GetRect().center();
    // Hidden, left, right as the menu shows them for the inlet's entry.
    auto shownForInlet = [&] {
        menu->hide();
        rightClick(onInlet);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(framedLegend.GetSelectedItem()->GetCurve(), inlet);
        return std::vector<bool>{hide->isChecked(), left->isChecked(), right->isChecked()};
    };
    auto choose = [&](QAction* action) {
        action->trigger();
        menu->hide();
        QApplication::processEvents();  // the command is posted to the main window
    };

    EXPECT_EQ(framedLegend.GetSelectedItem()->GetCurve(), doc.FindCurve("FI12"));  // the newest
    EXPECT_EQ(shownForInlet(), (std::vector<bool>{false, true, false}));
    doc.SetModifiedFlag(false);
    choose(right);
    EXPECT_EQ(inlet->GetAxis(), CCurve::RightAxis);
    EXPECT_EQ(framedChart.GetChartWidget()->model().seriesAxis(0), chart::YAxis::Secondary);
    EXPECT_GE(framedChart.GetAxisValue(ChartAxisValue::SecondaryMax), 509);  // rescaled for it
    EXPECT_TRUE(doc.IsModified());  // the document keeps the axis
    EXPECT_EQ(shownForInlet(), (std::vector<bool>{false, false, true}));

    choose(hide);
    EXPECT_TRUE(inlet->IsHidden());
    EXPECT_EQ(shownForInlet(), (std::vector<bool>{true, false, true}));
    choose(hide);
    EXPECT_FALSE(inlet->IsHidden());
    shownForInlet();
    choose(left);
    EXPECT_EQ(inlet->GetAxis(), CCurve::LeftAxis);
    EXPECT_EQ(framedChart.GetChartWidget()->model().seriesAxis(0), chart::YAxis::Main);

    // Beside the entries there is no menu, and the selection stays.
    menu->hide();
    framedLegend.SetSelectedItem(framedLegend.FindItem(doc.FindCurve("FI12")));
    rightClick(QPoint(framedLegend.width() - 2, framedLegend.height() - 2));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(framedLegend.GetSelectedItem()->GetCurve(), doc.FindCurve("FI12"));

    // Remove is the view's: it asks, then takes the curve out of the document.
    shownForInlet();
    boxes.script(ui::Answer::Yes);
    choose(remove);
    EXPECT_EQ(boxes.lastText(), "Are you really sure that you want to delete the currently selected curve?");
    EXPECT_FALSE(doc.FindCurve("TI101"));
    frame->DestroyWindow();
    uitest::Program::flush();
}

TEST_F(TrendWatchViewTest, PauseZoomAndTheLookOfTheChart) {
    // Without acquisition pause is off and zoom on offer.
    EXPECT_FALSE(view->UpdateCommand(c::Pause).enabled());
    EXPECT_TRUE(view->UpdateCommand(c::Zoom).enabled());
    view->ExecuteCommand(c::Zoom);
    EXPECT_TRUE(chart().IsZoomMode());
    EXPECT_EQ(view->UpdateCommand(c::Zoom).check(), 1);

    replies = {{"TI101", "1"}, {"FI12", "2"}};
    doc.StartAcquisition();  // leaves zoom mode
    EXPECT_FALSE(chart().IsZoomMode());
    EXPECT_FALSE(view->UpdateCommand(c::Zoom).enabled());
    EXPECT_TRUE(view->UpdateCommand(c::Pause).enabled());
    pollAt(1001);
    view->ExecuteCommand(c::Pause);
    EXPECT_EQ(view->UpdateCommand(c::Pause).check(), 1);
    EXPECT_TRUE(view->UpdateCommand(c::Zoom).enabled());
    replies = {{"TI101", "5"}, {"FI12", "2"}};
    pollAt(1002);
    pollAt(1003);
    ASSERT_EQ(doc.FindCurve("TI101")->GetValueCount(), 2);
    EXPECT_EQ(chart().GetChartWidget()->model().pointCount(), 1);  // held
    view->ExecuteCommand(c::Pause);  // resumed: the chart catches up
    EXPECT_EQ(chart().GetChartWidget()->model().pointCount(), 2);
    EXPECT_EQ(chart().GetChartWidget()->model().value(0, 1), 5.0);
    view->ExecuteCommand(c::Pause);
    doc.StopAcquisition();  // a paused display resumes
    EXPECT_FALSE(plot().IsPaused());

    // 3D twice: the type word as before, the document marked each time.
    const int32_t type = chart().GetTypeWord();
    for (int i = 0; i < 2; ++i) {
        doc.SetModifiedFlag(false);
        view->ExecuteCommand(c::ThreeD);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(view->UpdateCommand(c::ThreeD).check(), i == 0 ? 1 : 0);
    }
    EXPECT_EQ(chart().GetTypeWord(), type);
    view->ExecuteCommand(c::StepLines);
    EXPECT_EQ(chart().GetFlags() & 1, 1);
    view->ExecuteCommand(c::CurveLabels);
    EXPECT_TRUE(chart().AreCurveLabelsShown());
    view->ExecuteCommand(c::Legend);
    EXPECT_FALSE(plot().IsLegendShown());
    EXPECT_EQ(view->UpdateCommand(c::Legend).check(), 0);
    // Zoom and copy leave the document as it is.
    doc.SetModifiedFlag(false);
    view->ExecuteCommand(c::Zoom);
    view->ExecuteCommand(ui::cmd::EditCopy);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(TrendWatchViewTest, VisibleTimeSpanAndPagingThroughTheData) {
    EXPECT_FALSE(view->UpdateCommand(c::VisibleTimeSpan).enabled());  // no data
    hundredMinutes({40, 60});
    EXPECT_TRUE(view->UpdateCommand(c::VisibleTimeSpan).enabled());
    auto choose = [](const char* minutes, QString* shown) {
        trendtest::whenShown<CVisibleTimeSpanDlg>([minutes, shown](CVisibleTimeSpanDlg& dialog) {
            *shown = dialog.minutesEdit()->text() + "/" + QString::number(dialog.slider()->maximum());
            dialog.minutesEdit()->setText(QString::fromLatin1(minutes));
            dialog.accept();
        });
    };
    QString shown;
    choose("40", &shown);
    view->ExecuteCommand(c::VisibleTimeSpan);
    EXPECT_EQ(shown, "20/100");
    EXPECT_EQ(visibleMinutes().start, 30);
    EXPECT_EQ(visibleMinutes().end, 70);

    chart().SetVisibleRange(1000 + 80 * kMinute, 1000 + 100 * kMinute);
    choose("40", &shown);
    view->ExecuteCommand(c::VisibleTimeSpan);
    EXPECT_EQ(visibleMinutes().start, 60);  // all to the left at the data's end
    EXPECT_EQ(visibleMinutes().end, 100);

    press(Qt::Key_Home);
    EXPECT_EQ(visibleMinutes().start, 0);
    EXPECT_EQ(visibleMinutes().end, 40);
    press(Qt::Key_PageDown);
    EXPECT_EQ(visibleMinutes().start, 40);
    press(Qt::Key_End);
    EXPECT_EQ(visibleMinutes().end, 100);
    press(Qt::Key_PageDown);  // stays at the end
    EXPECT_EQ(visibleMinutes().start, 60);
    EXPECT_EQ(visibleMinutes().end, 100);
    press(Qt::Key_PageUp);
    EXPECT_EQ(visibleMinutes().start, 20);
    EXPECT_FALSE(view->ScrollTimeAxis(4));

    // The arrows move the legend's selection.
    select("TI101");
    press(Qt::Key_Right);
    EXPECT_EQ(legend().GetSelectedItem()->GetCurve(), doc.FindCurve("FI12"));
    press(Qt::Key_Left);
    EXPECT_EQ(legend().GetSelectedItem()->GetCurve(), doc.FindCurve("TI101"));
}

TEST_F(TrendWatchViewTest, CopyPutsTheTextExportAndAPictureOnTheClipboard) {
    ASSERT_TRUE(doc.OnNewValue("TI101", CValue(1000, 21.5, 0)));
    ASSERT_TRUE(doc.OnNewValue("FI12", CValue(1000, 3, 0)));
    chart().ResetRange();
    ASSERT_TRUE(view->UpdateCommand(ui::cmd::EditCopy).enabled());
    view->ExecuteCommand(ui::cmd::EditCopy);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    const QStringList lines = copied->text().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "Inlet\t\t\tFlow\t\t\t");
    EXPECT_EQ(lines[1], "TI101\t\t\tFI12\t\t\t");
    EXPECT_EQ(lines[2], "Date/Time\tdegC\t QA\tDate/Time\tm3/h\t QA\t");
    EXPECT_TRUE(lines[3].contains(QStringLiteral("\t21.50\t\t")));
    EXPECT_EQ(QString::fromStdString(chart().ExportText()), copied->text());
    ASSERT_TRUE(copied->hasImage());
    const QImage picture = qvariant_cast<QImage>(copied->imageData());
    EXPECT_EQ(picture.size(), chart().size() * chart().devicePixelRatio());
}

TEST_F(TrendWatchViewTest, ChartPropertiesAreSavedAndComeBack) {
    uitest::MessageBoxes boxes;
    EXPECT_TRUE(view->UpdateCommand(c::SaveChartProperties).enabled());
    view->ExecuteCommand(c::ThreeD);
    view->ExecuteCommand(c::StepLines);
    view->ExecuteCommand(c::SaveChartProperties);
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_TRUE(dir.exists("Chart.cfg"));
    const std::string saved = dir.read("Chart.cfg");
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    close(view);
    view = open();
    EXPECT_NE(chart().GetTypeWord() & chart::type::ThreeD, 0);
    EXPECT_EQ(chart().GetFlags() & 1, 1);
    ASSERT_TRUE(view->SaveSettingsFile());
    EXPECT_EQ(dir.read("Chart.cfg"), saved);

    // Bad contents: the message, and the view goes on.
    dir.write("Chart.cfg", saved.substr(0, 10));
    close(view);
    view = open();
    EXPECT_EQ(boxes.lastText(), "Could not open file");
    EXPECT_EQ(chart().GetCurveCount(), 2);
}

TEST_F(TrendWatchViewTest, SaveChartPropertiesReportsAFolderItCannotWriteTo) {
    uitest::MessageBoxes boxes;
    fixtures::TempDir locked;
    // Root writes anywhere but into the process file system.
    const std::string folder = ::geteuid() == 0 ? std::string("/proc/self/") : locked.path();
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(locked.path().c_str(), 0500), 0);
    }
    view->LoadSettingsFile(folder + "Chart.cfg");
    EXPECT_TRUE(boxes.shown().empty());  // a missing file loads nothing, silently
    EXPECT_FALSE(view->SaveSettingsFile());
    EXPECT_EQ(boxes.lastText(), "Could not open file");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "Chart.cfg")));
    ::chmod(locked.path().c_str(), 0700);
}

TEST_F(TrendWatchViewTest, PrintsOnePageToPdf) {
    hundredMinutes({40, 60});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = dir.path() + "chart.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf));
    view->PrintPage(printer);
    const std::string bytes = dir.read("chart.pdf");
    ASSERT_EQ(bytes.substr(0, 5), "%PDF-");
    size_t pages = 0;
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        if (bytes.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    EXPECT_EQ(pages, 1u);
    EXPECT_EQ(chart().GetChartWidget()->typeWord() & chart::type::Printing, 0);
}

TEST_F(TrendWatchViewTest, TheFrameCarriesTheToolbarAndKeepsItsPlace) {
    uitest::Program program;
    // The settings file's colour of the time labels stays under the program's font.
    program.profile().WriteProfileString("XAxis", "TextColor", "255");
    CTrendWatchFrame* frame = openFrame();
    ASSERT_TRUE(frame);
    auto* framed = dynamic_cast<CTrendWatchView*>(frame->GetActiveView());
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->GetPlotWnd()->GetChartWnd()->GetCurveCount(), 2);
    CChartWnd& framedChart = *framed->GetPlotWnd()->GetChartWnd();
    EXPECT_EQ(framed->GetPlotWnd()->GetLegendWnd()->font().family(), program.app().GetDefaultFont().family());
    EXPECT_EQ(framedChart.GetChartWidget()->elementColour(chart::Element::XAxis), 0x0000FFu);
    QFont bigger = program.app().GetDefaultFont();
    bigger.setPixelSize(30);
    program.app().SetDefaultFont(bigger);
    EXPECT_EQ(framed->GetPlotWnd()->GetLegendWnd()->font().pixelSize(), 30);
    EXPECT_EQ(framedChart.GetChartWidget()->elementFont(chart::Element::XAxis).pixelSize(), 30);
    EXPECT_EQ(framedChart.GetChartWidget()->elementColour(chart::Element::XAxis), 0x0000FFu);
    QToolBar* bar = frame->GetToolBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->windowTitle(), "Trend/Watch View");
    EXPECT_EQ(frame->GetContent()->toolBarArea(bar), Qt::LeftToolBarArea);
    std::vector<int> buttons;
    for (QAction* action : bar->actions())
        buttons.push_back(action->isSeparator() ? 0 : action->data().toInt());
    EXPECT_EQ(buttons, (std::vector<int>{32808, 33020, 32809, 0, 33014, 32822, 33016, 0, 33008, 33006, 33011, 33013,
                                         33012, 0, 33001}));
    // A button runs its command on the window's view.
    program.mainFrame().UpdateCommandUI(program.mainFrame().commandAction(c::ThreeD));
    program.mainFrame().commandAction(c::ThreeD)->trigger();
    EXPECT_NE(framed->GetPlotWnd()->GetChartWnd()->GetTypeWord() & chart::type::ThreeD, 0);

    frame->GetContent()->addToolBar(Qt::TopToolBarArea, bar);
    frame->DestroyWindow();
    uitest::Program::flush();
    EXPECT_FALSE(program.profile().GetProfileString("TrendWatch-Summary", "State", "").empty());
}

}  // namespace
