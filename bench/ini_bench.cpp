// Reads from a 200-key settings file: every read checks the file on disk again;
// a save in one batch that asks before each of its 256 writes (the conversion
// table's save).

#include <benchmark/benchmark.h>

#include "config/ConfigStorage.h"
#include "fixtures/TempDir.h"
#include "platform/ini/IniFile.h"

namespace {

// Writes Key0 to Key199 under one section and returns what dir.write gives, which the callers use
// as the file's path.
std::string makeFile(const fixtures::TempDir& dir) {
    std::string text = "[Terminal]\r\n";
    for (int k = 0; k < 200; ++k)
        text += "Key" + std::to_string(k) + "=value number " + std::to_string(k) + "\r\n";
    return dir.write("Quillmar.ini", text);
}

void BM_IniReadRevalidated(benchmark::State& state) {
    fixtures::TempDir dir;
    ini::File file(makeFile(dir));
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(file.read("terminal", "Key" + std::to_string(k)));
        // 37 shares no factor with 200, so the walk (0, 37, ... 185, 22) reaches every key once
        // before it repeats, and neighbouring reads ask for keys far apart.
        k = (k + 37) % 200;
    }
}
BENCHMARK(BM_IniReadRevalidated);

void BM_StorageReadString(benchmark::State& state) {
    fixtures::TempDir dir;
    // The returned path is not needed: the storage is given the directory and the same file name.
    // Key199 is the last line of that file.
    makeFile(dir);
    CConfigStorage storage(dir.path(), "Quillmar.ini");
    for (auto _ : state)
        benchmark::DoNotOptimize(storage.ReadString("Terminal", "Key199", ""));
}
BENCHMARK(BM_StorageReadString);

void BM_BatchAsksBeforeEachWrite(benchmark::State& state) {
    fixtures::TempDir dir;
    const std::string path = makeFile(dir);
    for (auto _ : state) {
        ini::Batch batch(path);
        ini::File file(path);
        // Code 0 is written as 255 and code 255 as 0, the same values in each iteration.
        for (int code = 0; code < 256; ++code) {
            const std::string key = "Char" + std::to_string(code);
            benchmark::DoNotOptimize(file.read("CommToAnsi", key));
            file.write("CommToAnsi", key, std::to_string(255 - code));
        }
        // The commit stays out of the measured time, which covers opening the batch and the 256
        // pairs of read and write.
        state.PauseTiming();
        batch.commit();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BatchAsksBeforeEachWrite)->Unit(benchmark::kMillisecond);

}  // namespace
