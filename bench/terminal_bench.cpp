// Recording a 50 MB station stream through the terminal: the stream handed
// to the terminal one character per call, as the communication server hands
// it over, once without recording and once recording every completed line to
// a log file; the engine alone on the same stream, and the recording alone on
// the lines the engine completes from it, so the two can be set side by side.

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include <QApplication>

#include "fixtures/TempDir.h"
#include "fixtures/ui/UiTesting.h"
#include "platform/vt/core/Core.h"
#include "terminal/FWTerminalEmulator.h"

namespace {

constexpr size_t kStreamBytes = 50u << 20;

// What a station prints: program listings and reply lines of varying length.
const std::string& stationStream() {
    static const std::string stream = [] {
        std::string s;
        s.reserve(kStreamBytes + 128);
        for (int line = 0; s.size() < kStreamBytes; ++line) {
            switch (line % 4) {
            case 0: s += "BLOCK " + std::to_string(line % 997) + " ; LISTING OF THE STATION PROGRAM\r\n"; break;
            case 1: s += "  LOOP " + std::to_string(line) + " = VALUE(" + std::to_string(line % 61) + ") + OFFSET\r\n"; break;
            case 2: s += "  IF LEVEL > 75 THEN ALARM " + std::to_string(line % 13) + " ; HIGH LEVEL IN TANK\r\n"; break;
            default: s += "12> \r\n"; break;
            }
        }
        return s;
    }();
    return stream;
}

int64_t lineCount() {
    int64_t lines = 0;
    for (char c : stationStream())
        lines += c == '\n';
    return lines;
}

void report(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stationStream().size()));
    state.counters["lines_per_s"] =
        benchmark::Counter(double(lineCount()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void runTerminal(benchmark::State& state, bool recording) {
    uitest::ensureApplication();
    fixtures::TempDir dir;
    QWidget parent;
    auto* terminal = new CFWTerminalEmulator(nullptr);
    terminal->Create(&parent);
    terminal->resize(800, 500);
    const std::string& stream = stationStream();
    for (auto _ : state) {
        if (recording) {
            state.PauseTiming();
            terminal->SetLogFileName(dir.file("record.log"));
            if (!terminal->StartRecording(false))
                state.SkipWithError("cannot record");
            state.ResumeTiming();
        }
        for (char c : stream)
            terminal->Display(std::string(1, c));
        if (recording) {
            state.PauseTiming();
            terminal->StopRecording();
            state.ResumeTiming();
        }
    }
    report(state);
}

void BM_TerminalStationStream(benchmark::State& state) { runTerminal(state, false); }
BENCHMARK(BM_TerminalStationStream)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TerminalStationStreamRecorded(benchmark::State& state) { runTerminal(state, true); }
BENCHMARK(BM_TerminalStationStreamRecorded)->Unit(benchmark::kMillisecond)->Iterations(3);

// The lines the engine completes from the stream, as the terminal records them.
const std::vector<std::string>& completedLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        vt::Core core(24, 80, 460);
        vt::CoreCallbacks callbacks;
        callbacks.user = &out;
        callbacks.line = [](void* user, const std::string& text) {
            static_cast<std::vector<std::string>*>(user)->push_back(text);
        };
        core.setCallbacks(callbacks);
        core.setProperty(vt::prop::LineCallback, 1);
        core.write(stationStream());
        return out;
    }();
    return lines;
}

void BM_RecordingAlone(benchmark::State& state) {
    uitest::ensureApplication();
    fixtures::TempDir dir;
    QWidget parent;
    auto* terminal = new CFWTerminalEmulator(nullptr);
    terminal->Create(&parent);
    const std::vector<std::string>& lines = completedLines();
    for (auto _ : state) {
        terminal->SetLogFileName(dir.file("record.log"));
        if (!terminal->StartRecording(false))
            state.SkipWithError("cannot record");
        for (const std::string& line : lines)
            terminal->Record(line);
        terminal->StopRecording();
    }
    report(state);
}
BENCHMARK(BM_RecordingAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EngineStationStream(benchmark::State& state) {
    const std::string& stream = stationStream();
    for (auto _ : state) {
        vt::Core core(24, 80, 460);
        core.setProperty(vt::prop::LineCallback, 1);
        for (char c : stream)
            core.write(reinterpret_cast<const uint8_t*>(&c), 1);
        benchmark::DoNotOptimize(core.getProperty(vt::prop::CursorRow));
    }
    report(state);
}
BENCHMARK(BM_EngineStationStream)->Unit(benchmark::kMillisecond)->Iterations(3);

// A screen full of station output in every rendition the terminal shows,
// drawn again as a whole, as after a resize or a scroll.
void BM_TerminalFullRepaint(benchmark::State& state) {
    uitest::ensureApplication();
    QWidget parent;
    auto* terminal = new CFWTerminalEmulator(nullptr);
    terminal->Create(&parent);
    const QSize window = terminal->GetWindowSize();
    terminal->resize(window.width() + 40, window.height() + 40);
    parent.show();
    std::string screen = "\x1b[H";
    for (int row = 0; row < terminal->GetRows(); ++row) {
        screen += "\x1b[" + std::to_string(row + 1) + ";1H";
        for (int column = 0; column < terminal->GetColumns(); column += 20)
            screen += "\x1b[" + std::to_string(row % 8) + "m  LOOP " + std::to_string(column) + " = 12\x1b(0qx\x1b(B\x1b[m ";
    }
    terminal->Display(screen);
    QApplication::processEvents();
    for (auto _ : state)
        terminal->viewport()->repaint();
}
BENCHMARK(BM_TerminalFullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
