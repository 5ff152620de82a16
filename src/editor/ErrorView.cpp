/*
 * Lists the document's transfer errors and lets the user go to, remove or download again what the
 * selected row stands for. A hint that the errors changed refills the rows and then asks the frame
 * for room if the pane is shut. The rows hold plain pointers to errors the document keeps, so they
 * must be refilled when that list changes. Going to an error and downloading its block both
 * relocate its context in the current text first, and offer to remove the error when no place is
 * found.
 */
#include "editor/ErrorView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "editor/CommandIds.h"
#include "editor/EditorFrame.h"
#include "editor/TamrelDoc.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"

QM_IMPLEMENT_CLASS(CErrorView, CEditorPane, true, 0)

namespace {

constexpr uint32_t kErrorViewContext = 0x507CD;
constexpr int kErrorRole = Qt::UserRole;

namespace textid {
// These are text ids, not column positions. The Column enumerators of the class share two of the
// names, so the textid qualifier matters wherever a text is meant.
constexpr int ErrorColumn = 1200;
constexpr int BlockColumn = 1201;
constexpr int StatementColumn = 1202;
constexpr int LineNotFound = 1212;
constexpr int UploadErrorHasNoPlace = 1219;
}  // namespace textid

std::string withoutBreak(std::string text) {
    // Takes off every trailing break character, so "A\r\n" becomes "A" and the statement fits one
    // row. A text of breaks alone ends up empty.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

std::string blockName(const CTransferError& error) { return error.GetContext().GetBlock().GetName(); }
std::string statement(const CTransferError& error) { return withoutBreak(error.GetContext().GetLine().GetText()); }

}  // namespace

CErrorView::CErrorView() : CEditorPane(kErrorViewContext) {
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { GoToSelectedError(); });

    namespace c = editor::cmd;
    for (int id : {c::DownloadBlock, c::Download}) {
        MapCommand(id, [this] { DownloadSelectedErrorBlock(); });
        MapUpdate(id, [this](ui::CCmdUI& state) {
            CTamrelDoc* doc = GetTamrelDoc();
            const CTransferError* error = GetSelectedError();
            // An upload error has no block of the text to send.
            state.Enable(doc && doc->CanDownload() && error && error->GetKind() != TransferErrorKind::Upload);
        });
    }
}

void CErrorView::OnInitialUpdate() {
    // A new tree widget has one column, so this runs on the first call only, and column widths the
    // user has changed survive a later one.
    if (columnCount() != 3) {
        setHeaderLabels({ui::text(textid::ErrorColumn), ui::text(textid::BlockColumn),
                         ui::text(textid::StatementColumn)});
        header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setColumnWidth(DescriptionColumn, 150);
        setColumnWidth(BlockColumn, 100);
        setColumnWidth(StatementColumn, 450);
    }
    ui::CView::OnInitialUpdate();
}

void CErrorView::OnUpdate(ui::CView*, int hint, rtti::Object*) {
    const auto kind = static_cast<TamrelDocHint>(hint);
    if (kind != TamrelDocHint::All && kind != TamrelDocHint::ErrorsChanged)
        return;
    Refill();
    ShowPaneWhenNeeded();
}

void CErrorView::Refill() {
    CTamrelDoc* doc = GetTamrelDoc();
    if (!doc)
        return;
    const QModelIndex current = currentIndex();
    // Remembered as a row number because clear() deletes the items. If row 2 of 5 is removed, the
    // former row 3 takes its place; if the last row was removed, the number is out of range and no
    // row is made current.
    const int selectedRow = current.isValid() ? current.row() : -1;
    const int scrolled = verticalScrollBar()->value();
    setUpdatesEnabled(false);
    clear();
    QList<QTreeWidgetItem*> items;
    const CTransferErrorList& errors = doc->GetTransferErrors();
    items.reserve(errors.GetCount());
    for (const auto& error : errors.GetErrors()) {
        auto* item = new QTreeWidgetItem(QStringList{ui::toQString(error->GetDescription()),
                                                     ui::toQString(blockName(*error)),
                                                     ui::toQString(statement(*error))});
        // Stored as void* and read back with value<void*>() in GetSelectedError; both sides must
        // name the same type, or the lookup yields null.
        item->setData(DescriptionColumn, kErrorRole, QVariant::fromValue(static_cast<void*>(error.get())));
        items.append(item);
    }
    addTopLevelItems(items);
    // The same row, which after a removal shows the next error.
    if (selectedRow >= 0 && selectedRow < topLevelItemCount())
        setCurrentItem(topLevelItem(selectedRow));
    // The scroll range follows the new rows only once they are laid out.
    executeDelayedItemsLayout();
    // Comes after setCurrentItem, which can scroll the view by itself. A value beyond the end of a
    // shorter list is clamped by the scroll bar.
    verticalScrollBar()->setValue(scrolled);
    setUpdatesEnabled(true);
}

void CErrorView::ShowPaneWhenNeeded() {
    CTamrelDoc* doc = GetTamrelDoc();
    auto* frame = dynamic_cast<CEditorFrame*>(GetParentFrame());
    // Only a height of 0 counts as shut, so a pane the user has made small keeps its size.
    if (doc && frame && doc->GetTransferErrors().GetCount() > 0 && frame->GetErrorPaneHeight() == 0)
        frame->OnErrorViewMessage(0);
}

CTransferError* CErrorView::GetSelectedError() const {
    const QTreeWidgetItem* item = currentItem();
    return item ? static_cast<CTransferError*>(item->data(DescriptionColumn, kErrorRole).value<void*>()) : nullptr;
}

// Only the LineNotFound text takes the error's description, block and statement; other ids are
// shown as they are. After a Yes the error may no longer exist, so callers must not use it
// afterwards: each call here is the last thing its caller does.
void CErrorView::OfferRemoval(CTransferError* error, int question) {
    const QString text =
        question == textid::LineNotFound
            ? ui::format(textid::LineNotFound, error->GetDescription() + ", " + blockName(*error) + ", " + statement(*error))
            : ui::text(question);
    if (ui::messageBox(text, ui::Buttons::YesNo, ui::Icon::Question, this) == ui::Answer::Yes)
        if (CTamrelDoc* doc = GetTamrelDoc())
            doc->RemoveTransferError(error);
}

void CErrorView::GoToSelectedError() {
    CTamrelDoc* doc = GetTamrelDoc();
    CTransferError* error = GetSelectedError();
    if (!doc || !error)
        return;
    if (error->GetKind() == TransferErrorKind::Upload) {
        OfferRemoval(error, textid::UploadErrorHasNoPlace);
        return;
    }
    CTamrelContext& context = error->GetContext();
    // The context is passed by pointer and its line is read only after success, so the line
    // selected is the one the relocation leaves in the error.
    if (doc->RelocateErrorContext(&context))
        doc->SelectLine(&context.GetLine());
    else
        OfferRemoval(error, textid::LineNotFound);
}

bool CErrorView::RemoveSelectedError() {
    CTamrelDoc* doc = GetTamrelDoc();
    CTransferError* error = GetSelectedError();
    if (!doc || !error || doc->IsDownloadRunning() || doc->IsUploadRunning())
        return false;
    return doc->RemoveTransferError(error);
}

void CErrorView::DownloadSelectedErrorBlock() {
    CTamrelDoc* doc = GetTamrelDoc();
    CTransferError* error = GetSelectedError();
    if (!doc || !error || error->GetKind() == TransferErrorKind::Upload || !doc->CanDownload())
        return;
    CTamrelContext& context = error->GetContext();
    bool placed = doc->RelocateErrorContext(&context);
    CTamrelBlock& block = context.GetBlock();
    // The fallback by name is for download errors only and needs a valid block with a name.
    // Exactly one match is required, since with two blocks of the same name there is no telling
    // which one the error belongs to.
    if (!placed && error->GetKind() == TransferErrorKind::Download && block.IsValid() && !block.GetName().empty()) {
        // The line went, but its block is still there under its name.
        std::vector<CTamrelBlock*> named;
        if (doc->GetFileContent().FindBlocksByName(block, named) && named.size() == 1) {
            block.GetBeginLine().SetIndex(named.front()->GetBeginIndex());
            block.GetEndLine().SetIndex(named.front()->GetEndIndex());
            context.GetLine().SetIndex(named.front()->GetBeginIndex());
            placed = true;
        }
    }
    if (placed)
        doc->DownloadBlock(block);
    else
        OfferRemoval(error, textid::LineNotFound);
}

std::string CErrorView::GetHelpKeyword() {
    const CTransferError* error = GetSelectedError();
    return error ? error->GetDescription() : std::string();
}

void CErrorView::keyPressEvent(QKeyEvent* event) {
    // The handled keys return without reaching the tree widget, so its own reaction to them does
    // not follow.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: GoToSelectedError(); return;
    case Qt::Key_Delete: RemoveSelectedError(); return;
    default: QTreeWidget::keyPressEvent(event);
    }
}
