// The language model on a large document: classifying lines one by one, and
// the full build of the block structure. The build reports its throughput as
// items (lines) per second, and the memory the finished structure holds per
// line: "retained" as the heap holds it after the build, "peak" the most the
// heap held above the start during the build (sampled every 1024 lines).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lang/TamrelFileContent.h"
#include "lang/TamrelLine.h"
#include "lang/TamrelParser.h"

namespace {

constexpr int kDocumentLines = 200000;

std::string definitionPath() {
    const std::string built = std::string(QM_PROGRAM_DIR) + "/tamrel.def";
    std::error_code error;
    return std::filesystem::exists(built, error) ? built : std::string(QM_SOURCE_DIR) + "/src/app/data/tamrel.def";
}

const CTamrelParser& shippedParser() {
    static const CTamrelParser* parser = [] {
        auto* p = new CTamrelParser;
        if (!p->Load(definitionPath()))
            std::abort();
        return p;
    }();
    return *parser;
}

// A program text in the shipped language: programs, sequences, data areas
// and parameter blocks, with comments, empty lines and lines outside blocks.
std::vector<std::string> generateDocument(int lineCount) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(lineCount) + 64);
    for (int unit = 1; static_cast<int>(lines.size()) < lineCount; ++unit) {
        const std::string n = std::to_string(unit);
        switch (unit % 5) {
        case 0:
            lines.push_back("; conveyor control, program " + n + "\r");
            lines.push_back("PROGRAM " + n + "\r");
            for (int i = 1; i <= 20; ++i)
                lines.push_back("  " + std::to_string(i * 10) + " LOAD X" + std::to_string(i) + "\r");
            lines.push_back("  ; end of the cycle\r");
            lines.push_back("END\r");
            lines.push_back("\r");
            break;
        case 1:
            lines.push_back("SEQUENCE " + n + "\r");
            for (int i = 1; i <= 8; ++i)
                lines.push_back("  STEP " + std::to_string(i) + " CALL PROGRAM " + n + "\r");
            lines.push_back("END\r");
            lines.push_back("\r");
            break;
        case 2:
            lines.push_back("DATA " + n + "\r");
            for (int i = 0; i < 10; ++i)
                lines.push_back("  DW " + std::to_string(i) + " = " + std::to_string(i * 37) + "\r");
            lines.push_back("END\r");
            break;
        case 3:
            for (const char* key : {"GAIN=12", "LIMIT=100", "RAMP=5"})
                lines.push_back("PARAM P" + n + " " + key + "\r");
            break;
        default:
            lines.push_back("SET Q" + n + " = 0\r");
            lines.push_back("ERROR 21 BLOCK NOT FOUND\r");
            break;
        }
    }
    lines.resize(static_cast<size_t>(lineCount));
    return lines;
}

const std::vector<std::string>& document() {
    static const auto* lines = new std::vector<std::string>(generateDocument(kDocumentLines));
    return *lines;
}

size_t heapInUse() { return mallinfo2().uordblks; }

// Hands the lines on and samples the heap while the build runs.
class SamplingSource : public lang::LineSource {
public:
    explicit SamplingSource(const std::vector<std::string>& lines) : m_lines(lines) {}
    int GetLineCount() const override { return m_lines.GetLineCount(); }
    void GetLine(int index, std::string& text) const override {
        if (index % 1024 == 0)
            m_peak = std::max(m_peak, heapInUse());
        m_lines.GetLine(index, text);
    }
    size_t peak() const { return m_peak; }

private:
    lang::StringListSource m_lines;
    mutable size_t m_peak = 0;
};

void BM_ClassifyLine(benchmark::State& state) {
    const CTamrelParser& parser = shippedParser();
    const std::vector<std::string>& lines = document();
    CTamrelLine line(&parser, 0, std::string());
    for (auto _ : state) {
        for (size_t i = 0; i < lines.size(); ++i) {
            line.SetLine(static_cast<int>(i), lines[i]);
            parser.ClassifyLine(line, nullptr);
            benchmark::DoNotOptimize(line.GetSyntax());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_ClassifyLine)->Unit(benchmark::kMillisecond);

void BM_BuildBlockStructure(benchmark::State& state) {
    const CTamrelParser& parser = shippedParser();
    const std::vector<std::string>& lines = document();
    const lang::StringListSource source(lines);
    CTamrelFileContent content;
    for (auto _ : state) {
        content.Build(parser, source);
        benchmark::DoNotOptimize(content.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));

    // One more build into a fresh structure, measured.
    content.RemoveAll();
    malloc_trim(0);
    const double perLine = 1.0 / static_cast<double>(lines.size());
    auto measured = std::make_unique<CTamrelFileContent>();
    const SamplingSource sampling(lines);
    const size_t before = heapInUse();
    measured->Build(parser, sampling);
    const size_t after = heapInUse();
    state.counters["blocks"] = measured->GetCount();
    state.counters["retained_bytes_per_line"] = static_cast<double>(after - before) * perLine;
    state.counters["peak_bytes_per_line"] = static_cast<double>(std::max(sampling.peak(), after) - before) * perLine;
}
BENCHMARK(BM_BuildBlockStructure)->Unit(benchmark::kMillisecond);

}  // namespace
