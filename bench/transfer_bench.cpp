// A whole-document download of 10,000 lines over loopback TCP to the station
// simulator, each character sent after its echo: through the program (the
// downloader, the transaction server, the port's threads) and by a plain
// socket client doing the same exchange with the same simulator in the same
// run. The resident memory is read after the first thousand lines and at the
// end, to show whether it grows with the lines sent.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <arpa/inet.h>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "comm/CommunicationServer.h"
#include "comm/FlowControlSettings.h"
#include "comm/PartnerDevice.h"
#include "comm/SinglePortManager.h"
#include "comm/TCPIPSettings.h"
#include "fixtures/TempDir.h"
#include "fixtures/station/StationProcess.h"
#include "fixtures/ui/UiTesting.h"
#include "lang/TamrelFileContent.h"
#include "lang/TamrelParser.h"
#include "transfer/DownloadParts.h"
#include "transfer/TamrelDownloader.h"
#include "transfer/TransferError.h"
#include "transfer/TransferTarget.h"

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

class Document : public CDownloadTarget {
public:
    Document(const CTamrelParser& parser, std::vector<std::string> lines) : m_lines(std::move(lines)) {
        m_content.Build(parser, lang::StringListSource(m_lines));
    }
    std::string GetDocumentTitle() const override { return "bench.tml"; }
    bool AddTransferError(CTransferError* error) override { return errors.Add(error); }
    const CTransferErrorList& GetTransferErrors() const override { return errors; }
    void ShowMessage(const std::string&) override {}
    const CTamrelFileContent& GetFileContent() const override { return m_content; }
    std::string GetLine(int& index) const override {
        if (index == kSampleLine)
            residentAtSample = residentKilobytes();
        if (index < 0 || index >= static_cast<int>(m_lines.size())) {
            index = -1;
            return {};
        }
        return m_lines[static_cast<size_t>(index)];
    }
    void OnDownloadFinished() override { loop.quit(); }
    CDownloadProgress* CreateDownloadProgress(CTamrelDownloader&) override { return nullptr; }

    QEventLoop loop;
    CTransferErrorList errors;
    mutable int64_t residentAtSample = 0;

private:
    std::vector<std::string> m_lines;
    CTamrelFileContent m_content;
};

void DownloadThroughTheProgram(benchmark::State& state) {
    uitest::ensureApplication();
    if (!station().started()) {
        state.SkipWithError(station().error().c_str());
        return;
    }
    CTamrelParser parser;
    parser.Load(std::string(QM_SOURCE_DIR) + "/src/app/data/tamrel.def");
    fixtures::TempDir dir;
    CommServerSetup setup;
    setup.runTimer = false;
    setup.conversionDirectory = dir.path();
    CCommunicationServer server(std::move(setup));
    server.GetFlowControlSettings()->SetTransmitControl(TransmitControl::CharacterEcho);
    auto device = std::make_unique<CPartnerDevice>(std::string(QM_SOURCE_DIR) + "/src/app/data/", "Demo.dev");
    device->LoadAll();
    CPartnerDevice* partner = device.get();
    server.AddPartnerDevice(std::move(device));
    server.SetCurrentPartner(partner);
    server.GetPortManager()->GetTCPIPSettings()->SetPort(station().port());
    server.GetPortManager()->GetTCPIPSettings()->Apply();

    Document doc(parser, programText());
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
        doc.loop.exec();
        residentAtEnd = residentKilobytes();
    }
    if (doc.errors.GetCount() != 0)
        state.SkipWithError(doc.errors.GetErrors().front()->GetDescription().c_str());
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["rss_kb_after_1000_lines"] = static_cast<double>(doc.residentAtSample);
    state.counters["rss_kb_at_the_end"] = static_cast<double>(residentAtEnd);
}

// The same exchange without the program: each character and its echo, the
// carriage return, the reply up to ETX.
class PlainClient {
public:
    explicit PlainClient(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~PlainClient() { ::close(m_fd); }

    bool connected() const { return m_connected; }

    bool exchange(const std::string& statement) {
        for (char c : statement) {
            if (!sendAll(std::string(1, c)) || !readUntil([&] { return !m_received.empty() && m_received.back() == c; }))
                return false;
            m_received.clear();
        }
        if (!sendAll("\r") || !readUntil([&] { return !m_received.empty() && m_received.back() == '\x03'; }))
            return false;
        m_received.clear();
        return true;
    }

private:
    bool sendAll(const std::string& bytes) {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    template <class Done>
    bool readUntil(Done done) {
        char buffer[256];
        while (!done()) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            m_received.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    int m_fd = -1;
    bool m_connected = false;
    std::string m_received;
};

void DownloadByAPlainSocketClient(benchmark::State& state) {
    if (!station().started()) {
        state.SkipWithError(station().error().c_str());
        return;
    }
    const std::vector<std::string> all = statements(programText());
    for (auto _ : state) {
        state.PauseTiming();
        PlainClient client(station().port());
        if (!client.connected()) {
            state.SkipWithError("cannot connect");
            return;
        }
        state.ResumeTiming();
        for (const std::string& statement : all)
            if (!client.exchange(statement)) {
                state.SkipWithError("exchange failed");
                return;
            }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

}  // namespace

BENCHMARK(DownloadThroughTheProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(DownloadByAPlainSocketClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
