// The editor frame on a document of 100,000 lines in 10,000 blocks: a
// rebuild of the block tree (with every category open), a refill of the
// error list with an error in every block, and one keystroke in the editor,
// which must leave the block structure and the tree alone.

#include <QApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <memory>

#include "editor/ContentView.h"
#include "editor/EditorFrame.h"
#include "editor/EditorView.h"
#include "editor/ErrorView.h"
#include "editor/TamrelDoc.h"
#include "editor/TamrelDocServices.h"
#include "fixtures/TempDir.h"
#include "fixtures/ui/UiTesting.h"
#include "lang/TamrelParser.h"
#include "platform/ui/DocTemplate.h"

namespace {

constexpr int kBlocks = 10000;
constexpr int kLinesPerBlock = 10;

class Services : public CTamrelDocServices {
public:
    Services() { m_parser.Load(std::string(QM_SOURCE_DIR) + "/src/app/data/tamrel.def"); }
    CCommunicationServer* GetCommunicationServer() const override { return nullptr; }
    const CTamrelParser* GetTamrelParser() const override { return &m_parser; }
    CTerminalDisplay* GetTerminalDisplay() const override { return nullptr; }

private:
    CTamrelParser m_parser;
};

// Programs, sequences and data areas in turn, ten lines each.
std::string largeText() {
    std::string text;
    for (int block = 0; block < kBlocks; ++block) {
        const std::string n = std::to_string(block);
        switch (block % 3) {
        case 0:
            text += "PROGRAM " + n + "\r\n";
            for (int i = 1; i < kLinesPerBlock - 1; ++i)
                text += std::to_string(i * 10) + " LOAD X" + std::to_string(i) + "\r\n";
            break;
        case 1:
            text += "SEQUENCE " + n + "\r\n";
            for (int i = 1; i < kLinesPerBlock - 1; ++i)
                text += "STEP " + std::to_string(i) + " WAIT 10\r\n";
            break;
        default:
            text += "DATA " + n + "\r\n";
            for (int i = 1; i < kLinesPerBlock - 1; ++i)
                text += "DW " + std::to_string(i) + " = 100\r\n";
            break;
        }
        text += "END\r\n";
    }
    return text;
}

// One editor window on the large document, made once for all benchmarks.
struct Window : uitest::WithApplication {
    Window() {
        app.SetMainWnd(&mainFrame);
        mainFrame.resize(1200, 800);
        mainFrame.show();
        doc = new CTamrelDoc(&services);
        frame = dynamic_cast<CEditorFrame*>(docTemplate.CreateNewFrame(doc));
        doc->OnOpenDocument(dir.write("large.tml", largeText()));
        docTemplate.InitialUpdateFrame(frame, doc, true);
        QApplication::processEvents();
    }

    fixtures::TempDir dir;
    Services services;
    ui::CWinApp app;
    ui::CMDIFrameWnd mainFrame;
    ui::CDocTemplate docTemplate{2, QM_RUNTIME_CLASS(CTamrelDoc), QM_RUNTIME_CLASS(CEditorFrame),
                                 QM_RUNTIME_CLASS(CEditorView)};
    CTamrelDoc* doc = nullptr;  // owned by its frame
    CEditorFrame* frame = nullptr;
};

Window& window() {
    static Window* instance = new Window;  // lives until the process ends
    return *instance;
}

void BM_BlockTreeRebuild(benchmark::State& state) {
    Window& w = window();
    CContentView& tree = *w.frame->GetContentView();
    tree.expandAll();
    tree.setCurrentItem(tree.topLevelItem(0)->child(0));
    for (auto _ : state)
        tree.OnUpdate(nullptr, static_cast<int>(TamrelDocHint::ContentBuilt), nullptr);
    state.counters["blocks"] = w.doc->GetFileContent().GetCount();
}
BENCHMARK(BM_BlockTreeRebuild)->Unit(benchmark::kMillisecond);

void BM_ErrorListRefill(benchmark::State& state) {
    Window& w = window();
    if (w.doc->GetTransferErrors().GetCount() == 0) {
        const CTamrelFileContent& content = w.doc->GetFileContent();
        for (auto position = content.GetHeadPosition(); position;) {
            const CTamrelBlock* block = content.GetNext(position);
            CTamrelLine line(w.services.GetTamrelParser(), block->GetBeginIndex() + 1,
                             w.doc->GetLineText(block->GetBeginIndex() + 1));
            line.Classify(block);
            w.doc->AddTransferError(new CCommTransferError(TransferErrorKind::Download,
                                                           new CTamrelContext(*block, line),
                                                           TransactionResult::EchoTimeout));
        }
    }
    CErrorView& errors = *w.frame->GetErrorView();
    errors.setCurrentItem(errors.topLevelItem(kBlocks / 2));
    for (auto _ : state)
        errors.OnUpdate(nullptr, static_cast<int>(TamrelDocHint::ErrorsChanged), nullptr);
    state.counters["errors"] = w.doc->GetTransferErrors().GetCount();
}
BENCHMARK(BM_ErrorListRefill)->Unit(benchmark::kMillisecond);

// A letter typed in the middle of the text, or taken back again with
// Backspace (every other keystroke, so the line keeps its length), until the
// editor has laid it out and painted it (argument 1) or as handled by the
// editor alone (0).
void BM_Keystroke(benchmark::State& state) {
    Window& w = window();
    CEditorView& editor = *w.frame->GetEditorView();
    editor.setFocus();
    const int middle = w.doc->GetTextStore().positionOfLine(50000) + 3;
    editor.setSelection(middle, middle);
    editor.centerCursor();
    QApplication::processEvents();
    w.doc->BuildContent(true);
    const int generation = w.doc->GetContentGeneration();
    bool typed = false;
    for (auto _ : state) {
        const Qt::Key key = typed ? Qt::Key_Backspace : Qt::Key_A;
        const QString text = typed ? QStringLiteral("\b") : QStringLiteral("a");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&editor, &press);
        QApplication::sendEvent(&editor, &release);
        if (state.range(0))
            QApplication::processEvents();
        typed = !typed;
    }
    if (w.doc->GetContentGeneration() != generation || w.doc->IsContentValid())
        state.SkipWithError("a keystroke rebuilt the block structure");
}
BENCHMARK(BM_Keystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
