/*
 * Rebuilds a tree of categories and blocks from scratch and then restores what the user had open,
 * selected and scrolled to. Remember saves these items as keys, because clearing the tree destroys
 * them; Insert passes each new item to Recognise, which compares it with the keys. In object mode
 * a key is the address of the block or category, otherwise it is the item's text. Items hold plain
 * addresses, so a block or category has to be alive when a caller uses the pointer from BlockOf or
 * CategoryOf.
 */
#include "editor/ContentTreeBuilder.h"

#include <QTreeWidget>
#include <algorithm>

#include "lang/TamrelBlock.h"
#include "lang/TamrelCategory.h"
#include "platform/ui/Text.h"

namespace {

constexpr int kKindRole = Qt::UserRole;
constexpr int kObjectRole = Qt::UserRole + 1;

QString cut(const std::string& text) {
    return ui::toQString(text.substr(0, CContentTreeBuilder::kTextLimit));
}

// The category or one of its ancestors is that of the block.
bool showsCategory(const CTamrelCategory* node, const std::vector<CTamrelBlock*>& blocks) {
    // A category stays while a listed block lies in it or at any depth below it. Blocks without a
    // category count for nothing.
    return std::any_of(blocks.begin(), blocks.end(), [node](const CTamrelBlock* block) {
        const CTamrelCategory* category = block ? block->GetCategory() : nullptr;
        return category && (category == node || category->IsDescendantOf(node));
    });
}

}  // namespace

CContentTreeBuilder::CContentTreeBuilder(QTreeWidget* tree, bool objectMode) : m_tree(tree), m_objectMode(objectMode) {}

CContentTreeBuilder::ItemKind CContentTreeBuilder::KindOf(const QTreeWidgetItem* item) {
    // A null item passes for the root, so BlockOf and CategoryOf return null for it.
    return item ? static_cast<ItemKind>(item->data(0, kKindRole).toInt()) : ItemKind::Root;
}

const void* CContentTreeBuilder::ObjectOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<const void*>(item->data(0, kObjectRole).value<quintptr>()) : nullptr;
}

const CTamrelBlock* CContentTreeBuilder::BlockOf(const QTreeWidgetItem* item) {
    // The stored address has no type of its own; the kind is what makes this cast right.
    return KindOf(item) == ItemKind::Block ? static_cast<const CTamrelBlock*>(ObjectOf(item)) : nullptr;
}

const CTamrelCategory* CContentTreeBuilder::CategoryOf(const QTreeWidgetItem* item) {
    return KindOf(item) == ItemKind::Category ? static_cast<const CTamrelCategory*>(ObjectOf(item)) : nullptr;
}

CContentTreeBuilder::Key CContentTreeBuilder::KeyOf(const QTreeWidgetItem* item) const {
    if (!item)
        return {};
    return m_objectMode ? Key{ObjectOf(item), QString(), true} : Key{nullptr, item->text(0), true};
}

bool CContentTreeBuilder::Matches(const Key& key, const QTreeWidgetItem* item) const {
    // The flag tells "nothing remembered" from the root, whose key in object mode holds a null
    // address but is valid.
    if (!key.valid)
        return false;
    return m_objectMode ? key.object == ObjectOf(item) : key.text == item->text(0);
}

void CContentTreeBuilder::Remember() {
    m_expanded.clear();
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->isExpanded())
            m_expanded.push_back(KeyOf(*it));
    m_selected = KeyOf(m_tree->currentItem());
    // The item in the top row of the view; an empty tree has none and gives an invalid key.
    m_firstVisible = KeyOf(m_tree->itemAt(0, 0));
}

void CContentTreeBuilder::Build(const QString& title, const std::vector<CTamrelBlock*>* blocks) {
    if (!m_tree)
        return;
    Remember();
    // Only addresses tell whether an old item will come back. In text mode, a remembered text that
    // no new item has simply matches nothing.
    if (m_objectMode && blocks) {
        auto shown = [blocks](const QTreeWidgetItem* item) {
            switch (KindOf(item)) {
            case ItemKind::Root: return true;
            // The old block's address is looked up in the list but not followed, so the block may
            // already be gone.
            case ItemKind::Block:
                return std::find(blocks->begin(), blocks->end(), BlockOf(item)) != blocks->end();
            case ItemKind::Category: return showsCategory(CategoryOf(item), *blocks);
            }
            return false;
        };
        // A selection that goes moves to the item that followed it.
        if (QTreeWidgetItem* current = m_tree->currentItem(); current && !shown(current)) {
            // itemBelow follows the rows on display, so children of a collapsed item are passed
            // over. Below the last row there is none, and the selection is dropped.
            QTreeWidgetItem* below = m_tree->itemBelow(current);
            m_selected = below ? KeyOf(below) : Key{};
        }
        // The scroll position is not restored when there is no selection to restore.
        if (!m_selected.valid)
            m_firstVisible = {};
        else if (QTreeWidgetItem* first = m_tree->itemAt(0, 0); first && !shown(first))
            m_firstVisible = {};
    }
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    // The map points to items that clear has just deleted; NodeOf would hand them out as parents.
    m_nodes.clear();
    // Reset before the first Insert, because Recognise sets the last two while the tree grows.
    m_root = m_selectedItem = m_firstVisibleItem = nullptr;
    // A null list leaves the tree empty, while an empty list still shows the root with its title.
    if (blocks) {
        m_root = Insert(nullptr, title.left(kTextLimit), ItemKind::Root, nullptr, false);
        m_root->setExpanded(true);
        for (const CTamrelBlock* block : *blocks)
            AddBlock(block);
    }
    m_tree->setUpdatesEnabled(true);
    // Selecting can scroll the tree, so it comes before the remembered top row is put back.
    if (m_selectedItem)
        m_tree->setCurrentItem(m_selectedItem);
    if (m_firstVisibleItem) {
        // Scrolling needs the rows laid out.
        m_tree->doItemsLayout();
        m_tree->scrollToItem(m_firstVisibleItem, QAbstractItemView::PositionAtTop);
    }
}

void CContentTreeBuilder::AddBlock(const CTamrelBlock* block) {
    // Blocks without a definition or a category get no item.
    if (!m_tree || !block || !block->GetDefinition() || !block->GetCategory())
        return;
    // Lets a block be added without a Build before it, under a root without text.
    if (!m_root) {
        m_root = Insert(nullptr, QString(), ItemKind::Root, nullptr, false);
        m_root->setExpanded(true);
    }
    // Blocks keep the order in which they are added; sorting applies to categories.
    Insert(NodeOf(block->GetCategory()), cut(block->GetBeginLineText()), ItemKind::Block, block, false);
}

QTreeWidgetItem* CContentTreeBuilder::NodeOf(const CTamrelCategory* category) {
    if (auto found = m_nodes.find(category); found != m_nodes.end())
        return found->second;
    // Ancestors are created first: for a category B inside A, the call for A puts its node under
    // the root, and B then goes below it. The root has to exist by now, which AddBlock ensures.
    QTreeWidgetItem* parent = category->GetParent() ? NodeOf(category->GetParent()) : m_root;
    for (int i = 0; i < parent->childCount(); ++i)
        if (CategoryOf(parent->child(i)) == category)
            return m_nodes[category] = parent->child(i);
    return m_nodes[category] = Insert(parent, cut(category->GetName()), ItemKind::Category, category, true);
}

QTreeWidgetItem* CContentTreeBuilder::Insert(QTreeWidgetItem* parent, const QString& text, ItemKind kind,
                                             const void* object, bool sorted) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kKindRole, static_cast<int>(kind));
    // Stored as an integer wide enough for a pointer; ObjectOf turns it back.
    item->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    if (!parent) {
        m_tree->addTopLevelItem(item);
    } else if (!sorted) {
        parent->addChild(item);
    } else {
        // Before the first sibling whose text sorts after it, letter case aside.
        int at = 0;
        // With siblings "Axis" and "motion", "Logic" goes between them. Equal texts go after those
        // already there.
        while (at < parent->childCount() &&
               QString::compare(parent->child(at)->text(0), text, Qt::CaseInsensitive) <= 0)
            ++at;
        parent->insertChild(at, item);
    }
    // Comes last, because Recognise reads the data set above and an item can be expanded only once
    // it is in a tree.
    Recognise(item);
    return item;
}

void CContentTreeBuilder::Recognise(QTreeWidgetItem* item) {
    // Only categories are reopened here; the root is expanded where it is created. In text mode, a
    // category opens if any expanded item had the same text, whatever its parent.
    if (KindOf(item) == ItemKind::Category &&
        std::any_of(m_expanded.begin(), m_expanded.end(), [&](const Key& key) { return Matches(key, item); }))
        item->setExpanded(true);
    // Of several items with the remembered text, the last one wins.
    if (Matches(m_selected, item))
        m_selectedItem = item;
    if (Matches(m_firstVisible, item))
        m_firstVisibleItem = item;
}
