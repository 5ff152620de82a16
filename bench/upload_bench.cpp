// A listing of 1,000 and of 10,000 lines uploaded from the station simulator
// over loopback TCP into a Tamrel document with its text view: through the
// program (the uploader, the transaction server, the port's threads, the
// document's append step) and by a plain socket client reading the same
// listing in the same run. The peak of the resident memory during the upload
// is read after the kernel's high-water mark was reset.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "PlainClient.h"
#include "StationLink.h"
#include "editor/TamrelDoc.h"
#include "editor/TamrelDocServices.h"
#include "fixtures/TempDir.h"
#include "fixtures/station/StationProcess.h"
#include "fixtures/ui/UiTesting.h"
#include "textdoc/BasicTextViewer.h"
#include "transfer/TamrelUploader.h"
#include "transfer/UploadVariants.h"

namespace {

// Blocks of ten lines: PROGRAM n, eight statements, END.
std::string programText(int lines) {
    std::string text;
    for (int block = 0, count = 0; count < lines; ++block) {
        text += "PROGRAM " + std::to_string(block) + "\n";
        for (int i = 1; i <= 8; ++i)
            text += std::to_string(i * 10) + " LOAD X" + std::to_string(i) + "\n";
        text += "END\n";
        count += 10;
    }
    return text;
}

// A station whose store holds a program of that many lines.
fixtures::StationProcess& station(int lines) {
    static fixtures::TempDir files;
    static std::map<int, std::unique_ptr<fixtures::StationProcess>> stations;
    auto& running = stations[lines];
    if (!running) {
        const std::string program = files.write("program" + std::to_string(lines) + ".tml", programText(lines));
        running = std::make_unique<fixtures::StationProcess>(std::vector<std::string>{"--program", program});
    }
    return *running;
}

// "VmHWM" of /proc/self/status after "5" went to /proc/self/clear_refs.
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

int64_t peakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6));
    return 0;
}

int64_t residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class Services : public CTamrelDocServices {
public:
    Services(CCommunicationServer* server, const CTamrelParser* parser) : m_server(server), m_parser(parser) {}
    CCommunicationServer* GetCommunicationServer() const override { return m_server; }
    const CTamrelParser* GetTamrelParser() const override { return m_parser; }
    CTerminalDisplay* GetTerminalDisplay() const override { return nullptr; }

private:
    CCommunicationServer* m_server;
    const CTamrelParser* m_parser;
};

class UploadedDocument : public CTamrelDoc {
public:
    using CTamrelDoc::CTamrelDoc;
    void OnUploadFinished() override {
        CTamrelDoc::OnUploadFinished();
        finished.quit();
    }
    QEventLoop finished;
};

void UploadThroughTheProgram(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    uitest::ensureApplication();
    fixtures::StationProcess& simulator = station(lines);
    if (!simulator.started()) {
        state.SkipWithError(simulator.error().c_str());
        return;
    }
    bench::StationLink link(simulator.port());
    CCommunicationServer& server = link.server();
    fixtures::TempDir& dir = link.dir();

    Services services(&server, &link.parser());
    int64_t residentBefore = 0, peak = 0, documentLines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        UploadedDocument doc(&services);
        doc.setAutoDelete(false);
        auto* view = new CBasicTextViewer;
        doc.AddView(view);
        doc.OnOpenDocument(dir.write("upload.tml", ""));
        view->resize(800, 600);
        view->show();
        doc.GetUploadStatements().Add(std::make_unique<CUploadStatement>(0, "LIST ALL", 0));
        while (server.GetConnectionStatus() != ConnectionStatus::Connected)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!doc.StartUpload(false)) {
            state.SkipWithError("the upload did not start");
            delete view;
            return;
        }
        // Given the port at a receive time-out, which is not part of the upload.
        while (!doc.GetUploader().HasPort())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        residentBefore = residentKilobytes();
        resetPeakResident();
        state.ResumeTiming();
        doc.finished.exec();
        state.PauseTiming();
        peak = peakResidentKilobytes();
        documentLines = doc.GetLineCount();
        if (doc.GetTransferErrors().GetCount() != 0)
            state.SkipWithError(doc.GetTransferErrors().GetErrors().front()->GetDescription().c_str());
        delete view;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["rss_kb_before"] = static_cast<double>(residentBefore);
    state.counters["rss_kb_peak"] = static_cast<double>(peak);
    state.counters["document_lines"] = static_cast<double>(documentLines);
}

void UploadByAPlainSocketClient(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    fixtures::StationProcess& simulator = station(lines);
    if (!simulator.started()) {
        state.SkipWithError(simulator.error().c_str());
        return;
    }
    int64_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::PlainClient client(simulator.port());
        if (!client.connected()) {
            state.SkipWithError("cannot connect");
            return;
        }
        state.ResumeTiming();
        std::string reply;
        for (const char* statement : {"", "END"})
            if (!client.exchange(statement)) {
                state.SkipWithError("exchange failed");
                return;
            }
        if (!client.exchange("LIST ALL", &reply)) {
            state.SkipWithError("exchange failed");
            return;
        }
        // The lines as the program gets them: the text between STX and ETB.
        listed = 0;
        for (size_t stx = reply.find('\x02'); stx != std::string::npos; stx = reply.find('\x02', stx + 1)) {
            const size_t etb = reply.find('\x17', stx);
            benchmark::DoNotOptimize(reply.substr(stx + 1, etb - stx - 1));
            ++listed;
        }
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["lines_read"] = static_cast<double>(listed);
}

}  // namespace

BENCHMARK(UploadThroughTheProgram)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(UploadByAPlainSocketClient)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
