// Reads from a 200-key settings file: every read checks the file on disk again.

#include <benchmark/benchmark.h>

#include "config/ConfigStorage.h"
#include "fixtures/TempDir.h"
#include "platform/ini/IniFile.h"

namespace {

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
        k = (k + 37) % 200;
    }
}
BENCHMARK(BM_IniReadRevalidated);

void BM_StorageReadString(benchmark::State& state) {
    fixtures::TempDir dir;
    makeFile(dir);
    CConfigStorage storage(dir.path(), "Quillmar.ini");
    for (auto _ : state)
        benchmark::DoNotOptimize(storage.ReadString("Terminal", "Key199", ""));
}
BENCHMARK(BM_StorageReadString);

}  // namespace
