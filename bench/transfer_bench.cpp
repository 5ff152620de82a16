// A whole-document download of 10,000 lines over loopback TCP to the station
// simulator, each character sent after its echo: through the program (the
// downloader, the transaction server, the port's threads) and by a plain
// socket client doing the same exchange with the same simulator in the same
// run. The resident memory is read after the first thousand lines and at the
// end, to show whether it grows with the lines sent.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "PlainClient.h"
#include "StationLink.h"
#include "comm/FlowControlSettings.h"
#include "fixtures/scripted/LinesDocument.h"
#include "fixtures/station/StationProcess.h"
#include "fixtures/ui/UiTesting.h"
#include "transfer/DownloadParts.h"
#include "transfer/TamrelDownloader.h"

namespace {

constexpr int kLines = 10000;
constexpr int kSampleLine = 1000;

// Blocks of ten lines: PROGRAM n, eight statements, END.
std::vector<std::string> programText() {
    std::vector<std::string> lines;
    for (int block = 0; lines.size() < kLines; ++block) {
        lines.push_back("PROGRAM " + std::to_string(block) + "\r");
        for (int i = 1; i <= 8; ++i)
            lines.push_back(std::to_string(i * 10) + " LOAD X" + std::to_string(i) + "\r");
        lines.push_back("END\r");
    }
    return lines;
}

// What the downloader sends for the whole text with the demo device.
std::vector<std::string> statements(const std::vector<std::string>& lines) {
    std::vector<std::string> all = {"", "END", "SHOW FREE", "PROG ON"};
    for (const std::string& line : lines)
        all.push_back(line.substr(0, line.size() - 1));
    all.insert(all.end(), {"PROG OFF", "SHOW FREE"});
    return all;
}

int64_t residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

fixtures::StationProcess& station() {
    static fixtures::StationProcess simulator;
    return simulator;
}

void DownloadThroughTheProgram(benchmark::State& state) {
    uitest::ensureApplication();
    if (!station().started()) {
        state.SkipWithError(station().error().c_str());
        return;
    }
    bench::StationLink link(station().port());
    CCommunicationServer& server = link.server();
    const CTamrelParser& parser = link.parser();
    server.GetFlowControlSettings()->SetTransmitControl(TransmitControl::CharacterEcho);

    fixtures::LinesDocument doc(parser, programText());
    QEventLoop finished;
    int64_t residentAtSample = 0;
    doc.onFinished = [&finished] { finished.quit(); };
    doc.onLine = [&residentAtSample](int index) {
        if (index == kSampleLine)
            residentAtSample = residentKilobytes();
    };
    CTamrelDownloader downloader(server.GetTransferTransactionServer(), &parser, nullptr, &doc);
    int64_t residentAtEnd = 0;
    for (auto _ : state) {
        CDownloadParts parts(&doc.GetFileContent());
        parts.Add(new CDownloadRange(0, kLines - 1));
        // Connected and given the port at a receive time-out, which is not
        // part of the download.
        state.PauseTiming();
        while (server.GetConnectionStatus() != ConnectionStatus::Connected)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!downloader.Start(&parts, true, false)) {
            state.SkipWithError("the download did not start");
            return;
        }
        while (!downloader.HasPort())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.ResumeTiming();
        finished.exec();
        residentAtEnd = residentKilobytes();
    }
    if (doc.errors.GetCount() != 0)
        state.SkipWithError(doc.errors.GetErrors().front()->GetDescription().c_str());
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["rss_kb_after_1000_lines"] = static_cast<double>(residentAtSample);
    state.counters["rss_kb_at_the_end"] = static_cast<double>(residentAtEnd);
}

void DownloadByAPlainSocketClient(benchmark::State& state) {
    if (!station().started()) {
        state.SkipWithError(station().error().c_str());
        return;
    }
    const std::vector<std::string> all = statements(programText());
    for (auto _ : state) {
        state.PauseTiming();
        bench::PlainClient client(station().port());
        if (!client.connected()) {
            state.SkipWithError("cannot connect");
            return;
        }
        state.ResumeTiming();
        for (const std::string& statement : all)
            if (!client.exchangeByCharacter(statement)) {
                state.SkipWithError("exchange failed");
                return;
            }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

}  // namespace

BENCHMARK(DownloadThroughTheProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(DownloadByAPlainSocketClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
