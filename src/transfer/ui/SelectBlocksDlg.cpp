/*
 * Lets the user move blocks between a tree of available blocks and a list of chosen ones. Only
 * pointers move, between m_available and the caller's chosen vector, which changes with each move
 * and not just on OK. Buttons, double clicks and the Insert and Delete keys all end in AddSelected
 * or RemoveSelected. These change the vectors first and then call Rebuild, which fills both views
 * again from them, so the widgets never hold the only copy of the state.
 */
#include "transfer/ui/SelectBlocksDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <iterator>

#include "editor/ContentTreeBuilder.h"
#include "lang/TamrelBlock.h"
#include "lang/TamrelCategory.h"
#include "platform/ui/Text.h"
#include "platform/ui/WinApp.h"

namespace {

constexpr int kBlockRole = Qt::UserRole;

CTamrelBlock* blockOf(const QListWidgetItem* item) {
    // The pointer travels through the item as an integer, so it must be read back with the type
    // FillList stored. A missing item gives null.
    return item ? reinterpret_cast<CTamrelBlock*>(item->data(kBlockRole).value<quintptr>()) : nullptr;
}

bool contains(const std::vector<CTamrelBlock*>& blocks, const CTamrelBlock* block) {
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

}  // namespace

CSelectBlocksDlg::CSelectBlocksDlg(const QString& title, const std::vector<CTamrelBlock*>* available,
                                   std::vector<CTamrelBlock*>* chosen, QWidget* parent)
    : QDialog(parent), m_title(title), m_chosen(chosen), m_tree(new QTreeWidget), m_list(new QListWidget) {
    setWindowTitle(QStringLiteral("Select blocks to transfer"));
    setObjectName(QStringLiteral("1007"));
    // A block without definition has no place in the tree and nothing to
    // transfer it by.
    if (available)
        std::copy_if(available->begin(), available->end(), std::back_inserter(m_available),
                     [](const CTamrelBlock* block) { return block && block->GetDefinition(); });
    m_tree->setObjectName(QString::number(kTreeId));
    m_tree->setHeaderHidden(true);
    m_list->setObjectName(QString::number(kListId));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Without an application object the widgets keep their own fonts.
    if (ui::CWinApp* app = ui::CWinApp::instance()) {
        m_tree->setFont(app->GetDefaultFont());
        m_list->setFont(app->GetDefaultFont());
    }
    auto* treeLabel = new QLabel(QStringLiteral("&Available blocks"));
    treeLabel->setBuddy(m_tree);
    auto* listLabel = new QLabel(QStringLiteral("&Selected blocks"));
    listLabel->setBuddy(m_list);
    auto* add = new QPushButton(QStringLiteral(">>"));
    add->setObjectName(QStringLiteral("1135"));
    auto* remove = new QPushButton(QStringLiteral("<<"));
    remove->setObjectName(QStringLiteral("1136"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &CSelectBlocksDlg::AddSelected);
    connect(remove, &QPushButton::clicked, this, &CSelectBlocksDlg::RemoveSelected);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Limited to blocks, because AddSelected on a category or the root would move the whole
        // branch, while a double click there normally just opens or closes it.
        if (CContentTreeBuilder::BlockOf(item))
            AddSelected();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CSelectBlocksDlg::RemoveSelected);
    m_tree->installEventFilter(this);
    m_list->installEventFilter(this);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(add);
    middle->addWidget(remove);
    middle->addStretch();
    // The tree, the list and the buttons were created without a parent; placing them in the
    // dialog's layout makes the dialog their owner.
    auto* layout = new QGridLayout(this);
    layout->addWidget(treeLabel, 0, 0);
    layout->addWidget(listLabel, 0, 2);
    layout->addWidget(m_tree, 1, 0);
    layout->addLayout(middle, 1, 1);
    layout->addWidget(m_list, 1, 2);
    layout->addWidget(buttons, 2, 0, 1, 3);

    m_builder = std::make_unique<CContentTreeBuilder>(m_tree, true);
    Rebuild();
}

CSelectBlocksDlg::~CSelectBlocksDlg() = default;

bool CSelectBlocksDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_tree && key == Qt::Key_Insert) {
            AddSelected();
            // Returning true keeps the key from the widget, which would otherwise handle it as
            // well.
            return true;
        }
        if (watched == m_list && key == Qt::Key_Delete) {
            RemoveSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CSelectBlocksDlg::Rebuild() {
    m_builder->Build(m_title, &m_available);
    FillList();
}

// Moves what the current tree item stands for: a block alone, a category with the blocks of its
// subcategories, or everything for the root. A block without a category moves only by itself or
// with the root.
void CSelectBlocksDlg::AddSelected() {
    if (!m_chosen)
        return;
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    const CTamrelBlock* block = CContentTreeBuilder::BlockOf(item);
    const CTamrelCategory* category = CContentTreeBuilder::CategoryOf(item);
    const bool all = CContentTreeBuilder::KindOf(item) == CContentTreeBuilder::ItemKind::Root;
    std::vector<CTamrelBlock*> staying;
    for (CTamrelBlock* candidate : m_available) {
        const CTamrelCategory* own = candidate->GetCategory();
        // The constructor keeps null out of m_available, so a null block for a category item
        // matches no candidate here.
        const bool moves = all || candidate == block ||
                           (category && own && (own == category || own->IsDescendantOf(category)));
        (moves ? *m_chosen : staying).push_back(candidate);
    }
    m_available = std::move(staying);
    Rebuild();
}

void CSelectBlocksDlg::RemoveSelected() {
    if (!m_chosen)
        return;
    // The items are not touched until Rebuild, so the pointers in this list stay good while the
    // vectors change.
    for (QListWidgetItem* item : m_list->selectedItems()) {
        CTamrelBlock* block = blockOf(item);
        auto it = std::find(m_chosen->begin(), m_chosen->end(), block);
        if (it == m_chosen->end())
            continue;
        m_chosen->erase(it);
        // A returned block goes to the end of m_available, not back to its former place.
        m_available.push_back(block);
    }
    Rebuild();
}

// Refills the list while keeping selection and focus. Both are noted as blocks rather than items,
// because clear() deletes the items.
void CSelectBlocksDlg::FillList() {
    std::vector<CTamrelBlock*> noted;
    for (QListWidgetItem* item : m_list->selectedItems())
        noted.push_back(blockOf(item));
    CTamrelBlock* focus = noted.empty() ? nullptr : blockOf(m_list->currentItem());
    // The focus has to be one of the selected blocks; if the current row is not selected, the
    // first selected block takes over.
    if (focus && !contains(noted, focus))
        focus = noted.front();
    const int oldFocusRow = m_list->currentRow();
    // Blocks that have just left the chosen vector are forgotten, and the focus falls to the first
    // one that remains, if any.
    std::erase_if(noted, [this](const CTamrelBlock* block) { return !m_chosen || !contains(*m_chosen, block); });
    if (focus && !contains(noted, focus))
        focus = noted.empty() ? nullptr : noted.front();

    m_list->setUpdatesEnabled(false);
    m_list->clear();
    const std::vector<CTamrelBlock*> chosen = m_chosen ? *m_chosen : std::vector<CTamrelBlock*>();
    for (CTamrelBlock* block : chosen) {
        auto* item = new QListWidgetItem(ui::toQString(block->GetBeginLineText().substr(0, 255)), m_list);
        item->setData(kBlockRole, QVariant::fromValue(reinterpret_cast<quintptr>(block)));
    }
    int focusRow = -1;
    // Rows match the indexes of chosen. With A, B, C and B removed, the old row 1 is still below
    // the new size of 2, so C is selected. With C removed, row 2 is out of range and nothing is
    // selected.
    if (noted.empty() && oldFocusRow >= 0 && oldFocusRow < static_cast<int>(chosen.size())) {
        // The item that followed the old focus now stands in its place.
        focusRow = oldFocusRow;
        noted.push_back(chosen[static_cast<size_t>(focusRow)]);
    }
    for (int row = 0; row < m_list->count(); ++row) {
        CTamrelBlock* block = blockOf(m_list->item(row));
        if (block == focus || (!focus && focusRow == row))
            m_list->setCurrentRow(row, QItemSelectionModel::NoUpdate);
        m_list->item(row)->setSelected(contains(noted, block));
    }
    m_list->setUpdatesEnabled(true);
    if (QListWidgetItem* current = m_list->currentItem())
        m_list->scrollToItem(current);
}
