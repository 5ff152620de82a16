#pragma once
// "Select blocks to transfer" (dialog 1007): the available blocks in a tree
// by category, the chosen ones in a list in the order chosen. ">>" (or
// Insert in the tree, or a double click on a block) moves the tree's selection
// into the list: a block, every block of a category and its sub-categories,
// or all of them from the root; "<<" (or Delete in the list, or a double
// click there) moves the list's selected blocks back. The caller's list of
// chosen blocks is changed in place; the caller acts on it only after OK.

#include <QDialog>
#include <memory>
#include <vector>

class CContentTreeBuilder;
class CTamrelBlock;
class QListWidget;
class QPushButton;
class QTreeWidget;

class CSelectBlocksDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTreeId = 1133;
    static constexpr int kListId = 1134;

    // Null available blocks: nothing is available; blocks without definition
    // are left out.
    CSelectBlocksDlg(const QString& title, const std::vector<CTamrelBlock*>* available,
                     std::vector<CTamrelBlock*>* chosen, QWidget* parent = nullptr);
    ~CSelectBlocksDlg() override;

    void AddSelected();
    void RemoveSelected();
    QTreeWidget* tree() const { return m_tree; }
    QListWidget* list() const { return m_list; }
    const std::vector<CTamrelBlock*>& available() const { return m_available; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rebuild();
    void FillList();

    QString m_title;
    std::vector<CTamrelBlock*> m_available;  // not owned
    std::vector<CTamrelBlock*>* m_chosen;    // the caller's
    QTreeWidget* m_tree;
    QListWidget* m_list;
    std::unique_ptr<CContentTreeBuilder> m_builder;
};
