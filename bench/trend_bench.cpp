// Curves at their limit: appending to ten curves that keep trimming their
// oldest values, and finding the value at a time in a full curve. Then value
// requests per second against the station simulator over loopback TCP, with a
// clock that keeps every name due, beside comm_bench's statements of the
// transaction server alone: the same statement ("SHOW FREE", whose reply
// begins with a number) and the same reply.

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <array>
#include <memory>

#include "comm/CommunicationServer.h"
#include "comm/SinglePortManager.h"
#include "comm/TCPIPSettings.h"
#include "fixtures/TempDir.h"
#include "fixtures/station/StationProcess.h"
#include "fixtures/ui/UiTesting.h"
#include "lang/TamrelParser.h"
#include "trend/acquisition/AcquisitionClient.h"
#include "trend/acquisition/AcquisitionServer.h"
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

// Ends the event loop at each value.
class CountingClient : public CAcquisitionClient {
public:
    using CAcquisitionClient::CAcquisitionClient;
    bool OnValue(const std::string&, int64_t, double, int32_t s) override {
        status = s;
        ++values;
        m_loop.quit();
        return true;
    }
    void waitForOne() { m_loop.exec(); }
    int values = 0;
    int32_t status = -1;

private:
    QEventLoop m_loop;
};

void AcquisitionStatements(benchmark::State& state) {
    uitest::ensureApplication();
    fixtures::StationProcess station;
    if (!station.started()) {
        state.SkipWithError(station.error().c_str());
        return;
    }
    fixtures::TempDir dir;
    CommServerSetup setup;
    setup.runTimer = false;
    setup.conversionDirectory = dir.path();
    CCommunicationServer server(std::move(setup));
    server.GetPortManager()->GetTCPIPSettings()->SetPort(station.port());
    server.GetPortManager()->GetTCPIPSettings()->Apply();
    CTamrelParser parser;
    parser.Load(std::string(QM_SOURCE_DIR) + "/src/app/data/tamrel.def");
    int64_t now = 0;
    CAcquisitionServer acquisition(server.GetAcquisitionTransactionServer(), &parser, [&now] { return ++now; });
    CountingClient client(&acquisition);
    client.Subscribe("SHOW FREE", 1);
    client.waitForOne();  // the first offer of the port, once connected
    for (auto _ : state) {
        client.waitForOne();
        if (client.status != 0) {
            state.SkipWithError("the station gave no value");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
    client.UnsubscribeAll();
}

}  // namespace

BENCHMARK(CurveAppendTenAtTheirMaximum);
BENCHMARK(CurveFindValueIndex)->RangeMultiplier(4)->Range(16, 10501)->Complexity(benchmark::oLogN);
BENCHMARK(AcquisitionStatements)->Unit(benchmark::kMicrosecond)->UseRealTime();
