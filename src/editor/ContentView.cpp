/*
 * Shows the document's blocks as a tree and lets the user jump to the selected one or download it.
 * Document hints drive it: a full change or newly built content refills the tree, while an added
 * block is inserted alone. The items point to blocks the document holds, so the content generation
 * of the last full build is kept. GetSelectedBlock compares it with the document's and rebuilds if
 * they differ before it reads the current item.
 */
#include "editor/ContentView.h"

#include <QKeyEvent>

#include "editor/CommandIds.h"
#include "editor/TamrelDoc.h"
#include "lang/TamrelBlock.h"

QM_IMPLEMENT_CLASS(CContentView, CEditorPane, true, 0)

namespace {

constexpr uint32_t kContentViewContext = 0x507CE;

}  // namespace

CContentView::CContentView() : CEditorPane(kContentViewContext), m_builder(this, false) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { JumpToSelectedBlock(); });

    namespace c = editor::cmd;
    for (int id : {c::DownloadBlock, c::Download}) {
        MapCommand(id, [this] {
            CTamrelDoc* doc = GetTamrelDoc();
            if (const CTamrelBlock* block = doc && doc->CanDownload() ? GetSelectedBlock() : nullptr)
                doc->DownloadBlock(*block);
        });
        // Looks only at the kind of the current item and does not go through GetSelectedBlock, so
        // asking for the state does not rebuild the tree.
        MapUpdate(id, [this](ui::CCmdUI& state) {
            CTamrelDoc* doc = GetTamrelDoc();
            state.Enable(doc && doc->CanDownload() &&
                         CContentTreeBuilder::KindOf(currentItem()) == CContentTreeBuilder::ItemKind::Block);
        });
    }
}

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
    // Recorded with each full build, so a later mismatch means the items belong to older content.
    // Adding a single block leaves this number alone.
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

std::string CContentView::GetHelpKeyword() {
    const CTamrelBlock* block = GetSelectedBlock();
    return block ? block->GetName() : std::string();
}

void CContentView::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    // An edited text gets its tree when the user turns to it.
    if (CTamrelDoc* doc = GetTamrelDoc(); doc && !doc->IsContentValid())
        doc->BuildContent(true);
    // If BuildContent has already led to a rebuild through the ContentBuilt hint, the generations
    // match and this does nothing; otherwise the tree catches up here.
    RebuildWhenStale();
}

void CContentView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        JumpToSelectedBlock();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
