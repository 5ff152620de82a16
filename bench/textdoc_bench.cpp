// Opening a 100,000-line text document and walking it with the line access
// the Tamrel document and the downloader use; opening a 50 MB file into a
// window until it is painted and usable.

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "fixtures/TempDir.h"
#include "platform/ini/AppProfile.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/WinApp.h"
#include "textdoc/BasicTextDocument.h"
#include "textdoc/BasicTextViewer.h"
#include "fixtures/ui/UiTesting.h"

namespace {

constexpr int kLines = 100000;
constexpr size_t kLargeBytes = 50u << 20;

const std::string& largeFile(fixtures::TempDir& dir) {
    static std::string path = [&dir] {
        std::string bytes;
        for (int i = 0; i < kLines; ++i)
            bytes += "  LIST BLOCK" + std::to_string(i) + " ; \xE4\xF6\xFC comment of a program line\r\n";
        return dir.write("large.tml", bytes);
    }();
    return path;
}

const std::string& fiftyMegabyteFile(fixtures::TempDir& dir) {
    static std::string path = [&dir] {
        std::string bytes;
        bytes.reserve(kLargeBytes + 100);
        for (int i = 0; bytes.size() < kLargeBytes; ++i)
            bytes += "  LIST BLOCK" + std::to_string(i) + " ; \xE4\xF6\xFC comment of a program line\r\n";
        return dir.write("fifty.tml", bytes);
    }();
    return path;
}

fixtures::TempDir& benchDir() {
    static fixtures::TempDir dir;
    return dir;
}

void BM_TextDocumentOpen(benchmark::State& state) {
    uitest::ensureApplication();
    const std::string& path = largeFile(benchDir());
    for (auto _ : state) {
        CBasicTextDocument doc;
        benchmark::DoNotOptimize(doc.OnOpenDocument(path));
    }
}
BENCHMARK(BM_TextDocumentOpen)->Unit(benchmark::kMillisecond);

// Until the window has shown the document's first page.
void openInWindow(benchmark::State& state, const std::string& path) {
    ini::AppProfile profile(benchDir().file("Quillmar.ini"));
    ui::CWinApp app;
    app.SetProfile(&profile);
    ui::CMDIFrameWnd frame;
    app.SetMainWnd(&frame);
    frame.resize(1000, 700);
    frame.show();
    app.AddDocTemplate(std::make_unique<ui::CDocTemplate>(2, QM_RUNTIME_CLASS(CBasicTextDocument),
                                                          QM_RUNTIME_CLASS(ui::CMDIChildWnd),
                                                          QM_RUNTIME_CLASS(CBasicTextViewer)));
    for (auto _ : state) {
        ui::CDocument* doc = app.OpenDocumentFile(path);
        QApplication::processEvents();  // the window's first layout and paint
        state.PauseTiming();
        doc->OnCloseDocument();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_TextDocumentOpenInWindow(benchmark::State& state) {
    uitest::ensureApplication();
    openInWindow(state, largeFile(benchDir()));
}
BENCHMARK(BM_TextDocumentOpenInWindow)->Unit(benchmark::kMillisecond);

void BM_TextDocumentOpen50MBInWindow(benchmark::State& state) {
    uitest::ensureApplication();
    openInWindow(state, fiftyMegabyteFile(benchDir()));
}
BENCHMARK(BM_TextDocumentOpen50MBInWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TextDocumentWalkLines(benchmark::State& state) {
    uitest::ensureApplication();
    CBasicTextDocument doc;
    doc.OnOpenDocument(largeFile(benchDir()));
    for (auto _ : state) {
        size_t bytes = 0;
        int index = 0;
        for (std::string line = doc.GetFirstLine(index); index != -1; line = doc.GetLine(++index))
            bytes += line.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_TextDocumentWalkLines)->Unit(benchmark::kMillisecond);

}  // namespace
