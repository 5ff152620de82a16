// Curves at their limit: appending to ten curves that keep trimming their
// oldest values, and finding the value at a time in a full curve.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "trend/model/Curve.h"

namespace {

constexpr int64_t kStart = 1700000000;
constexpr int kCurves = 10;

void CurveAppendTenAtTheirMaximum(benchmark::State& state) {
    std::array<std::unique_ptr<CCurve>, kCurves> curves;
    int64_t time = kStart;
    for (auto& curve : curves) {
        curve = std::make_unique<CCurve>();
        for (int i = 0; i <= CCurve::kTrimAbove; ++i)
            curve->AddValue(CValue(kStart + i, i, ValueStatus::Good));
    }
    time += CCurve::kTrimAbove + 1;
    size_t next = 0;
    for (auto _ : state) {
        // Every curve takes one value per second, as acquisition delivers them.
        benchmark::DoNotOptimize(curves[next]->AddValue(CValue(time, 1.5, ValueStatus::Good)));
        if (++next == kCurves) {
            next = 0;
            ++time;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void CurveFindValueIndex(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CCurve curve;
    for (int i = 0; i < count; ++i)
        curve.AddValue(CValue(kStart + 2 * i, i, ValueStatus::Good));
    uint64_t probe = 0x9E3779B97F4A7C15ull;
    for (auto _ : state) {
        probe = probe * 6364136223846793005ull + 1442695040888963407ull;
        benchmark::DoNotOptimize(curve.FindValueIndex(kStart + static_cast<int64_t>(probe % (2ull * count))));
    }
    state.SetComplexityN(count);
}

}  // namespace

BENCHMARK(CurveAppendTenAtTheirMaximum);
BENCHMARK(CurveFindValueIndex)->RangeMultiplier(4)->Range(16, 10501)->Complexity(benchmark::oLogN);
