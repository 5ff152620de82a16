// The chart window at its limits: ten curves of 10,000 values each, in a
// 1600 x 900 chart offscreen. A full redraw fills the chart from the curves
// (thinned to 800 points a curve) and paints it with the time labels; a zoom
// step narrows the visible window to half and paints again. The fill and the
// paint are also measured alone, and the thinning of one curve of 10,500
// values to 800 points.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

#include "fixtures/ui/UiTesting.h"
#include "platform/chart/view/Widget.h"
#include "trend/model/ChartData.h"
#include "trend/model/Curve.h"
#include "trend/plot/ChartWnd.h"

namespace {

constexpr int64_t kStart = 1700000000;
constexpr int kCurves = 10;
constexpr int kValues = 10000;

void fill(CCurve& curve, int index, int values) {
    for (int i = 0; i < values; ++i) {
        const double v = 50 + 30 * std::sin(i / (40.0 + index)) + 10 * std::sin(i * 0.37 + index) + index;
        curve.AddValue(CValue(kStart + i, v, i % 997 == 0 ? ValueStatus::CommError : ValueStatus::Good));
    }
}

struct Plot : uitest::WithApplication {
    Plot() : chart([] { return kStart + kValues; }) {
        parent.resize(1600, 900 + 40);
        chart.Create(&parent, CChartWnd::kPlotGallery, CChartWnd::kPlotTypeBits, true);
        for (int c = 0; c < kCurves; ++c) {
            curves.push_back(std::make_unique<CCurve>("N" + std::to_string(c), "Curve " + std::to_string(c), "u",
                                                      c % 2 ? CCurve::RightAxis : CCurve::LeftAxis));
            fill(*curves.back(), c, kValues);
            chart.AddCurve(curves.back().get());
        }
        chart.GetChartWidget()->resize(1600, 900);
        image = QImage(1600, 900, QImage::Format_RGB32);
    }
    void paint() {
        QPainter painter(&image);
        chart.GetChartWidget()->paint(painter, image.rect());
    }

    QWidget parent;
    std::vector<std::unique_ptr<CCurve>> curves;
    CChartWnd chart;
    QImage image;
};

Plot& plot() {
    static Plot p;
    return p;
}

void ChartFullRedraw(benchmark::State& state) {
    Plot& p = plot();
    p.chart.SetVisibleRange(kStart, kStart + kValues - 1);
    for (auto _ : state) {
        p.chart.RefreshData();
        p.paint();
    }
    state.SetItemsProcessed(state.iterations() * kCurves * kValues);
}

void ChartFillOnly(benchmark::State& state) {
    Plot& p = plot();
    p.chart.SetVisibleRange(kStart, kStart + kValues - 1);
    for (auto _ : state)
        p.chart.RefreshData();
}

void ChartPaintOnly(benchmark::State& state) {
    Plot& p = plot();
    p.chart.SetVisibleRange(kStart, kStart + kValues - 1);
    for (auto _ : state)
        p.paint();
}

// One zoom step in and one out, each a new visible window and a paint.
void ChartZoomStep(benchmark::State& state) {
    Plot& p = plot();
    for (auto _ : state) {
        p.chart.SetVisibleRange(kStart + kValues / 4, kStart + 3 * kValues / 4);
        p.paint();
        p.chart.SetVisibleRange(kStart, kStart + kValues - 1);
        p.paint();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void ThinOneCurve(benchmark::State& state) {
    CCurve curve;
    fill(curve, 0, CCurve::kTrimAbove);
    const TimeWindow window{kStart, kStart + CCurve::kTrimAbove - 1};
    for (auto _ : state)
        benchmark::DoNotOptimize(chartdata::FillSeries(curve, chartdata::kMaxPoints, window, false, 0));
}

}  // namespace

BENCHMARK(ChartFullRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(ChartFillOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(ChartPaintOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(ChartZoomStep)->Unit(benchmark::kMillisecond)->Name("ChartZoomStep/in_and_out");
BENCHMARK(ThinOneCurve)->Unit(benchmark::kMicrosecond);
