#pragma once
// Fills a tree with blocks grouped by the category hierarchy of the language
// definition: the root (the title), a node per category that has blocks and
// per ancestor of one, nested and sorted by name, and one item per block in
// list order. A rebuild keeps the user's expanded nodes, the selected item and
// the first visible item, recognised again by their text (the block tree) or
// by the object they show (the block selection).

#include <QString>
#include <map>
#include <vector>

class CTamrelBlock;
class CTamrelCategory;
class QTreeWidget;
class QTreeWidgetItem;

class CContentTreeBuilder {
public:
    enum class ItemKind { Root = 0, Category = 1, Block = 2 };
    static constexpr int kTextLimit = 255;

    CContentTreeBuilder(QTreeWidget* tree, bool objectMode);

    // Rebuilds the whole tree; without blocks only the tree is emptied.
    void Build(const QString& title, const std::vector<CTamrelBlock*>* blocks);
    // One more block under its category's node.
    void AddBlock(const CTamrelBlock* block);

    static ItemKind KindOf(const QTreeWidgetItem* item);
    // The block or category the item shows; null for the root.
    static const void* ObjectOf(const QTreeWidgetItem* item);
    static const CTamrelBlock* BlockOf(const QTreeWidgetItem* item);
    static const CTamrelCategory* CategoryOf(const QTreeWidgetItem* item);

private:
    // What recognises an item again: its object or its text.
    struct Key {
        const void* object = nullptr;
        QString text;
        bool valid = false;
        bool operator<(const Key& other) const {
            return object != other.object ? object < other.object : text < other.text;
        }
    };
    Key KeyOf(const QTreeWidgetItem* item) const;
    bool Matches(const Key& key, const QTreeWidgetItem* item) const;
    void Remember();
    QTreeWidgetItem* Insert(QTreeWidgetItem* parent, const QString& text, ItemKind kind, const void* object,
                            bool sorted);
    QTreeWidgetItem* NodeOf(const CTamrelCategory* category);
    void Recognise(QTreeWidgetItem* item);

    QTreeWidget* m_tree;  // not owned
    bool m_objectMode;
    std::vector<Key> m_expanded;
    Key m_selected;
    Key m_firstVisible;
    QTreeWidgetItem* m_root = nullptr;
    QTreeWidgetItem* m_selectedItem = nullptr;
    QTreeWidgetItem* m_firstVisibleItem = nullptr;
    std::map<const CTamrelCategory*, QTreeWidgetItem*> m_nodes;  // during one build
};
