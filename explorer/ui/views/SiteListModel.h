// The entries of the document's current folder as a flat table of seven
// columns, a thin adapter over the document's item table: a row holds only
// the item index (the index's internalId); every text is asked of the
// document when a view paints it.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>

#include <vector>

class CMarivaneDoc;

class SiteListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 7;
    // Sort kinds: a column's kind is its number; 7 is the file order.
    enum SortKind {
        kSortName1 = 0,
        kSortName2,
        kSortLongitude,
        kSortLatitude,
        kSortElevation,
        kSortTimeDifference,
        kSortDst,
        kSortRegistration,
    };
    enum Roles { ItemRole = Qt::UserRole + 1 };

    explicit SiteListModel(CMarivaneDoc* doc, QObject* parent = nullptr);

    CMarivaneDoc* Document() const { return m_doc; }
    // The folder shown (the document's current folder at the last refill).
    int Folder() const { return m_folder; }
    int ItemAt(int row) const { return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)] : -1; }
    int RowOf(int item) const;
    const std::vector<int>& Items() const { return m_rows; }

    // Rebuilds the rows from the document's current folder, in file order.
    void Refill();
    // Sorts ascending by a kind; kind 7 refills.
    void Sort(int kind);
    // The order the rows are in: the kind of the last sort, file order after
    // a refill.
    int SortKind() const { return m_sortKind; }
    // Appends an item of the shown folder (a new entry or a pasted one).
    QModelIndex AppendItem(int item);
    // Drops the rows of items (deleted entries).
    void RemoveItems(const std::vector<int>& items);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

Q_SIGNALS:
    // The order of the rows changed to kind (Sort, or file order on a refill).
    void sortKindChanged(int kind);

public Q_SLOTS:
    // The document's notices and announcements.
    void OnNotice(int code, int item);
    void OnItemsInserted(int folder, int after, const QList<int>& items);
    void OnItemRemoved(int folder, int item);

private:
    CMarivaneDoc* m_doc;
    int m_folder = -1;
    std::vector<int> m_rows;
    int m_sortKind = kSortRegistration;
    void SetSortKind(int kind);
    QIcon m_folderIcon, m_siteIcon;
};
