// The folder tree as a model: a thin adapter over the document's item table.
// Each index's internalId is the document's item index; the model keeps only
// the shape of the tree shown (parent and child order), never the records.
// Children are read from the document when a folder is first expanded.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>

#include <string>
#include <unordered_map>
#include <vector>

class CMarivaneDoc;

class SiteTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Longest name 1 the tree edits, in Shift-JIS bytes.
    static constexpr int kMaxNameBytes = 59;

    explicit SiteTreeModel(CMarivaneDoc* doc, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;

    // --- the tree's own operations, in document item indices ---
    // Forgets everything and shows the two roots of the document.
    void Rebuild();
    QModelIndex IndexOf(int item) const;
    int ItemOf(const QModelIndex& index) const;
    bool Contains(int item) const;
    int ParentOf(int item) const;
    std::vector<int> ChildrenOf(int item) const;
    bool IsFolder(int item) const;
    // Reads the children of item from the document when not yet read.
    void EnsureChildren(int item);
    // Shows item as a child of parent right after `after` (first when -1).
    void InsertItem(int item, int parent, int after);
    // Removes item and its subtree from the tree (not from the file).
    void RemoveItem(int item);
    // The tree item that shows the same record as item (a list or a search
    // may have read it under another index), or -1.
    int TreeItemForRecord(int item) const;
    int TreeItemFor(int fileType, int record) const;
    void ItemChanged(int item);

    // Name 1 as it would be written: Shift-JIS, at most kMaxNameBytes bytes
    // (cut on a character boundary). False when the text cannot be written
    // in Shift-JIS at all.
    enum class NameCheck { Ok, Cut, NotRepresentable };
    static NameCheck ToSiteName(const QString& text, std::string& sjis);

Q_SIGNALS:
    // A rename was cut or refused; the view tells the user.
    void renameProblem(NameCheck problem);

private:
    // The document's announcements.
    void OnItemsInserted(int folder, int after, const QList<int>& items);
    void OnItemRemoved(int folder, int item);

    struct Node {
        int parent = -1;
        int row = 0;
        bool inTree = false;
        bool childrenLoaded = false;
        std::vector<int> children;
    };
    Node* NodeOf(int item);
    const Node* NodeOf(int item) const;
    int RowOf(int item) const;
    void Forget(int item);
    static long long RecordKey(int fileType, int record) { return (static_cast<long long>(fileType) << 32) | unsigned(record); }

    CMarivaneDoc* m_doc;
    std::vector<Node> m_nodes; // by item index
    std::unordered_map<long long, int> m_byRecord;
    QIcon m_folderIcon, m_siteIcon;
};
