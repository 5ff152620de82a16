// The terminal engine's throughput on a VT220 session stream (text, SGR,
// cursor addressing, scrolling in and out of margins), written one byte per
// call as the communication server hands it over and in 4 KiB chunks, with
// libvterm (screen layer, 8-bit input) on the same stream in the same run;
// the host's column switches; and a full repaint of a 132 x 50 terminal
// window offscreen.

#include <QApplication>
#include <benchmark/benchmark.h>
#include <random>
#include <string>

#include <vterm.h>

#include "fixtures/ui/UiTesting.h"
#include "platform/vt/core/Core.h"
#include "platform/vt/view/View.h"

namespace {

constexpr size_t kStreamBytes = 8u << 20;
constexpr size_t kChunk = 4096;

// A station session as a VT220 host writes it: listings that scroll, status
// lines written with saved cursors, highlighted fields, screen redraws with
// cursor addressing and a scroll region.
const std::string& session() {
    static const std::string stream = [] {
        std::mt19937 random(220);
        std::uniform_int_distribution<int> row(1, 24), column(1, 70), word(3, 12), pick(0, 9);
        std::string s = "\x1b[?7h\x1b[2J\x1b[H";
        int line = 0;
        while (s.size() < kStreamBytes) {
            switch (pick(random)) {
            case 0:
                s += "\x1b" "7\x1b[24;1H\x1b[7m STATUS " + std::to_string(line) + " \x1b[m\x1b[K\x1b" "8";
                break;
            case 1:
                s += "\x1b[" + std::to_string(row(random)) + ";" + std::to_string(column(random)) + "H\x1b[1m" +
                     std::string(size_t(word(random)), 'X') + "\x1b[0m";
                break;
            case 2:
                s += "\x1b[3;22r\x1b[22;1H\r\n\x1b[4mSCROLLED " + std::to_string(line) + "\x1b[24m\x1b[r";
                break;
            case 3:
                s += "\x1b[H\x1b[J";
                break;
            default: {
                s += "BLOCK" + std::to_string(line % 997) + "  ";
                for (int w = 0; w < 6; ++w)
                    s += std::string(size_t(word(random)), char('a' + (line + w) % 26)) + ' ';
                s += "\x1b[1mOK\x1b[m\r\n";
            }
            }
            ++line;
        }
        return s;
    }();
    return stream;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(session().size()));
}

void BM_EngineOneBytePerCall(benchmark::State& state) {
    const std::string& stream = session();
    for (auto _ : state) {
        vt::Core core(24, 80, 460);
        core.setProperty(vt::prop::Vt220_7Bit, 1);
        core.setProperty(vt::prop::LineCallback, 1);
        for (char c : stream)
            core.write(reinterpret_cast<const uint8_t*>(&c), 1);
        benchmark::DoNotOptimize(core.getProperty(vt::prop::CursorRow));
    }
    setBytes(state);
}
BENCHMARK(BM_EngineOneBytePerCall)->Unit(benchmark::kMillisecond);

void BM_EngineChunks(benchmark::State& state) {
    const std::string& stream = session();
    for (auto _ : state) {
        vt::Core core(24, 80, 460);
        core.setProperty(vt::prop::Vt220_7Bit, 1);
        core.setProperty(vt::prop::LineCallback, 1);
        for (size_t at = 0; at < stream.size(); at += kChunk)
            core.write(reinterpret_cast<const uint8_t*>(stream.data() + at), std::min(kChunk, stream.size() - at));
        benchmark::DoNotOptimize(core.getProperty(vt::prop::CursorRow));
    }
    setBytes(state);
}
BENCHMARK(BM_EngineChunks)->Unit(benchmark::kMillisecond);

// The host's switches between 80 and 132 columns on a screen of 1000 rows,
// without history and with the longest history: the history must not make
// them dearer.
void BM_EngineColumnSwitches(benchmark::State& state) {
    vt::Core core(1000, 80, int(state.range(0)));
    core.setProperty(vt::prop::Vt220_7Bit, 1);
    const std::string switches = "\x1b[?3h\x1b[?3l";
    for (auto _ : state)
        core.write(switches);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(switches.size()));
}
BENCHMARK(BM_EngineColumnSwitches)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

void runLibvterm(benchmark::State& state, size_t piece) {
    const std::string& stream = session();
    for (auto _ : state) {
        VTerm* vt = vterm_new(24, 80);
        vterm_set_utf8(vt, 0);
        VTermScreen* screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
        for (size_t at = 0; at < stream.size(); at += piece)
            vterm_input_write(vt, stream.data() + at, std::min(piece, stream.size() - at));
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
        benchmark::DoNotOptimize(pos.row);
        vterm_free(vt);
    }
    setBytes(state);
}

void BM_LibvtermOneBytePerCall(benchmark::State& state) { runLibvterm(state, 1); }
BENCHMARK(BM_LibvtermOneBytePerCall)->Unit(benchmark::kMillisecond);

void BM_LibvtermChunks(benchmark::State& state) { runLibvterm(state, kChunk); }
BENCHMARK(BM_LibvtermChunks)->Unit(benchmark::kMillisecond);

// Every cell of a 132 x 50 screen drawn again: text in every rendition and
// special graphics.
void BM_ViewFullRepaint132x50(benchmark::State& state) {
    uitest::ensureApplication();
    vt::View view;
    view.SetProperty(vt::prop::Columns, 132);
    view.SetProperty(vt::prop::Rows, 50);
    view.resize(132 * view.GetCellSize().width() + 40, 50 * view.GetCellSize().height() + 40);
    view.show();
    std::string fill;
    for (int r = 0; r < 50; ++r) {
        fill += "\x1b[" + std::to_string(r + 1) + ";1H";
        for (int c = 0; c < 132; c += 12)
            fill += "\x1b[" + std::to_string(r % 8) + "mBLOCK" + std::to_string(c) + "\x1b(0qqx\x1b(B\x1b[m ";
    }
    view.Write(fill);
    QApplication::processEvents();
    for (auto _ : state)
        view.viewport()->repaint();
}
BENCHMARK(BM_ViewFullRepaint132x50)->Unit(benchmark::kMillisecond);

}  // namespace
