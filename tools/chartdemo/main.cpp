// chartdemo [--history SECONDS] [--tick MILLISECONDS] [--step SECONDS]
//
// Three curves on both Y axes, filled with a made-up history and then one
// new value per curve every tick, a step of time apart. The toolbar switches
// zoom mode (while paused), step lines, the 3D view and curve labels, pauses,
// and opens the chart's options dialog.

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/chart/view/Widget.h"
#include "trend/model/Curve.h"
#include "trend/plot/ChartWnd.h"

namespace {

struct Options {
    int64_t history = 4 * 3600;
    int tickMs = 500;
    int64_t step = 10;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--history") && more)
            options.history = std::atoll(argv[++i]);
        else if (!std::strcmp(argv[i], "--tick") && more)
            options.tickMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--step") && more)
            options.step = std::atoll(argv[++i]);
        else
            return false;
    }
    return options.history >= 0 && options.tickMs > 0 && options.step > 0;
}

// A made-up reading of curve c at time t; every so often a failed request.
CValue reading(int c, int64_t t) {
    const double x = double(t) / 600.0;
    double v = 0;
    switch (c) {
    case 0: v = 60 + 25 * std::sin(x) + 5 * std::sin(7.3 * x); break;
    case 1: v = 20 + 10 * std::cos(0.6 * x) + (t / 1800 % 2 ? 8 : 0); break;
    default: v = 1.5 + std::sin(0.3 * x) * std::cos(2.1 * x); break;
    }
    const bool failed = c == 0 && t % 5400 < 300;
    return CValue(t, v, failed ? ValueStatus::CommError : ValueStatus::Good);
}

QAction* toggle(QToolBar* bar, const char* text, bool checked = false) {
    QAction* action = bar->addAction(QString::fromLatin1(text));
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: chartdemo [--history SECONDS] [--tick MILLISECONDS] [--step SECONDS]\n");
        return 2;
    }
    int64_t now = static_cast<int64_t>(std::time(nullptr)) - options.history;
    std::vector<std::unique_ptr<CCurve>> curves;
    const struct {
        const char* name;
        const char* description;
        const char* unit;
        int32_t axis;
        uint32_t colour;
    } kinds[] = {{"TI101", "Inlet temperature", "degC", CCurve::LeftAxis, 0x00FFFF00},
                 {"FI102", "Flow", "m3/h", CCurve::LeftAxis, 0x0000FFFF},
                 {"PI103", "Pressure", "bar", CCurve::RightAxis, 0x00FFFFFF}};
    for (const auto& k : kinds) {
        curves.push_back(std::make_unique<CCurve>(k.name, k.description, k.unit, k.axis));
        curves.back()->SetColor(k.colour);
    }
    for (int64_t t = now; t < now + options.history; t += options.step)
        for (size_t c = 0; c < curves.size(); ++c)
            curves[c]->AddValue(reading(int(c), t));
    now += options.history;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Chart"));
    auto* host = new QWidget;
    window.setCentralWidget(host);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* chartWindow = new CChartWnd([&now] { return now; });
    CChartWnd& chart = *chartWindow;
    chart.Create(host, CChartWnd::kPlotGallery, CChartWnd::kPlotTypeBits, true);
    layout->addWidget(chartWindow);
    for (const auto& curve : curves)
        chart.AddCurve(curve.get());
    chart.SetSeriesColors();

    QToolBar* bar = window.addToolBar(QStringLiteral("Chart"));
    // As in a Trend/Watch window, zooming needs the display paused, and running again leaves zoom mode.
    QAction* zoom = toggle(bar, "Zoom");
    zoom->setEnabled(false);
    QObject::connect(zoom, &QAction::toggled, [&](bool on) { chart.SetZoomMode(on); });
    QObject::connect(toggle(bar, "Step Lines"), &QAction::toggled, [&](bool on) {
        chart::IChartSurface& surface = *chart.GetChart();
        surface.setFlags(on ? surface.flags() | chart::flags::StepLines : surface.flags() & ~chart::flags::StepLines);
        chart.RefreshData();
    });
    QObject::connect(toggle(bar, "3D"), &QAction::toggled, [&](bool on) {
        if (on)
            chart.GetChart()->addTypeBits(chart::type::ThreeD);
        else
            chart.GetChart()->removeTypeBits(chart::type::ThreeD);
    });
    QObject::connect(toggle(bar, "Curve Labels"), &QAction::toggled, [&](bool on) { chart.ShowCurveLabels(on); });
    QObject::connect(toggle(bar, "Pause"), &QAction::toggled, [&, zoom](bool on) {
        if (!on)
            zoom->setChecked(false);
        zoom->setEnabled(on);
        chart.SetPaused(on);
    });
    QObject::connect(bar->addAction(QStringLiteral("Chart Properties ...")), &QAction::triggered, [&] {
        chart.GetChart()->openOptionsDialog();
        chart.RefreshData();
    });

    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] {
        now += options.step;
        for (size_t c = 0; c < curves.size(); ++c) {
            curves[c]->AddValue(reading(int(c), now));
            chart.OnNewValue(curves[c].get());
        }
    });
    feed.start(options.tickMs);
    window.resize(1200, 700);
    window.show();
    return app.exec();
}
