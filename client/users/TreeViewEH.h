#pragma once
// A tree with check boxes whose checks follow each other: checking a node checks its
// ancestors, unchecking the last checked child unchecks its parent, and a parent's check
// reaches its children. itembit holds one decimal mask per top-level node (bit i: child i).
#include <QStringList>
#include <QTreeWidget>

namespace folioman::client {

class TTreeViewEH : public QTreeWidget
{
    Q_OBJECT
    Q_PROPERTY(bool canClear MEMBER canClear)
public:
    explicit TTreeViewEH(QWidget *parent = nullptr);

    QStringList itembit;
    // Whether unchecking a parent with checked children unchecks them (else it stays checked).
    bool canClear = false;
    // Set by every check the user makes, cleared by loading.
    bool Modified = false;

    void SetStrings(const QStringList &lines) { itembit = lines; }
    // Applies itembit to the check boxes and clears Modified.
    void setItemCheck();
    // Rebuilds itembit from the check boxes.
    void GetItemCheck();

    // Every node in tree order (node i of the masks).
    QList<QTreeWidgetItem *> nodes() const;
    // The bit a node stands for in the masks: its own (setNodeBit) or else its position.
    static constexpr int BitRole = Qt::UserRole + 1;
    static void setNodeBit(QTreeWidgetItem *item, int bit) { item->setData(0, BitRole, bit); }
    // A node is checked when its bit of mask is set; clears Modified.
    void setCheckedMask(int mask);
    // The OR of the bits of the checked nodes.
    int checkedMask() const;
    // Adds a top-level node (with a check box) or a child of parent.
    QTreeWidgetItem *addNode(const QString &text, QTreeWidgetItem *parent = nullptr);
    void clearNodes();

    static bool isChecked(const QTreeWidgetItem *item) { return item->checkState(0) == Qt::Checked; }

signals:
    // A check the user made (after the rules ran).
    void checkChanged(QTreeWidgetItem *item);

private:
    void userChecked(QTreeWidgetItem *item);
    void setChecked(QTreeWidgetItem *item, bool on);
    static bool hasCheckedChild(const QTreeWidgetItem *item);

    bool m_updating = false;
};

} // namespace folioman::client
