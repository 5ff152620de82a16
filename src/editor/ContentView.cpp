#include "editor/ContentView.h"

#include <QKeyEvent>

#include "editor/CommandIds.h"
#include "editor/TamrelDoc.h"
#include "lang/TamrelBlock.h"
#include "platform/help/Help.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/WinApp.h"

QM_IMPLEMENT_CLASS(CContentView, ui::CView, true, 0)

namespace {

constexpr uint32_t kContentViewContext = 0x507CE;
constexpr size_t kKeywordLimit = 127;

}  // namespace

CContentView::CContentView() : m_builder(this, false) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    help::setContextId(this, kContentViewContext);
    if (ui::CWinApp* app = ui::CWinApp::instance())
        connect(app, &ui::CWinApp::defaultFontChanged, this, &CContentView::ApplyDefaultFont);
    ApplyDefaultFont();
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { JumpToSelectedBlock(); });

    namespace c = editor::cmd;
    for (int id : {c::DownloadBlock, c::Download}) {
        MapCommand(id, [this] {
            CTamrelDoc* doc = GetTamrelDoc();
            if (const CTamrelBlock* block = doc && doc->CanDownload() ? GetSelectedBlock() : nullptr)
                doc->DownloadBlock(*block);
        });
        MapUpdate(id, [this](ui::CCmdUI& state) {
            CTamrelDoc* doc = GetTamrelDoc();
            state.Enable(doc && doc->CanDownload() &&
                         CContentTreeBuilder::KindOf(currentItem()) == CContentTreeBuilder::ItemKind::Block);
        });
    }
    MapCommandEx(ui::cmd::Help, [this] { return OnKeywordHelp(); });
}

CTamrelDoc* CContentView::GetTamrelDoc() const { return dynamic_cast<CTamrelDoc*>(GetDocument()); }

void CContentView::OnInitialUpdate() { Rebuild(); }

void CContentView::OnUpdate(ui::CView*, int hint, rtti::Object* object) {
    switch (static_cast<TamrelDocHint>(hint)) {
    case TamrelDocHint::All:
    case TamrelDocHint::ContentBuilt: Rebuild(); break;
    case TamrelDocHint::BlockAdded: m_builder.AddBlock(dynamic_cast<const CTamrelBlock*>(object)); break;
    default: break;
    }
}

void CContentView::Rebuild() {
    CTamrelDoc* doc = GetTamrelDoc();
    if (!doc)
        return;
    std::vector<CTamrelBlock*> blocks;
    const CTamrelFileContent& content = doc->GetFileContent();
    blocks.reserve(static_cast<size_t>(content.GetCount()));
    for (auto position = content.GetHeadPosition(); position;)
        blocks.push_back(content.GetNext(position));
    m_builder.Build(doc->GetTitle(), &blocks);
    m_builtGeneration = doc->GetContentGeneration();
}

void CContentView::RebuildWhenStale() {
    CTamrelDoc* doc = GetTamrelDoc();
    if (doc && doc->GetContentGeneration() != m_builtGeneration)
        Rebuild();
}

const CTamrelBlock* CContentView::GetSelectedBlock() {
    RebuildWhenStale();
    return CContentTreeBuilder::BlockOf(currentItem());
}

bool CContentView::JumpToSelectedBlock() {
    CTamrelDoc* doc = GetTamrelDoc();
    const CTamrelBlock* block = GetSelectedBlock();
    return doc && block && doc->SelectBlock(block);
}

bool CContentView::OnKeywordHelp() {
    const CTamrelBlock* block = GetSelectedBlock();
    const std::string keyword = block ? block->GetName().substr(0, kKeywordLimit) : std::string();
    if (keyword.empty() || !ui::CWinApp::instance())
        return false;
    help::partialKey(keyword, this);
    return true;
}

void CContentView::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    // An edited text gets its tree when the user turns to it.
    if (CTamrelDoc* doc = GetTamrelDoc(); doc && !doc->IsContentValid())
        doc->BuildContent(true);
    RebuildWhenStale();
}

void CContentView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        JumpToSelectedBlock();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CContentView::ApplyDefaultFont() {
    if (ui::CWinApp* app = ui::CWinApp::instance())
        setFont(app->GetDefaultFont());
}
