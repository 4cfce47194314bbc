/*
 * Presents the entries of one folder as a flat table for the list view. m_rows holds the
 * document's item numbers in the order shown, and m_folder the folder they belong to, or -1 when
 * none is shown. The document's signals drive the content: insertions append rows, removals take
 * them out, and most other notices read the folder again through Refill. Sort reorders m_rows
 * without touching the document. A rename goes to the document, and the repaint comes back as a
 * notice.
 */
#include "explorer/ui/views/SiteListModel.h"

#include "explorer/core/DisplayName.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/MarivaneDocViews.h"
#include "explorer/resources/ResourceViews.h"
#include "explorer/ui/frame/FrameIcons.h"
#include "explorer/ui/views/ViewText.h"
#include "platform/Strings.h"

#include <QApplication>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

// Sort keys of one record.
double Longitude(const CLocationData& d) { return d.m_Position.GetLongitude(); }
double Latitude(const CLocationData& d) { return d.m_Position.GetLatitude(); }
// Hours and minutes are stored without a sign, which is a separate flag: 5 h 30 min with the flag
// clear gives -5.5.
double TimeDifference(const CLocationData& d)
{
    const double v = d.m_iTimeDifferenceH + d.m_iTimeDifferenceM / 60.0;
    return d.m_iTimeDifferencePlus ? v : -v;
}
// Byte-wise comparison of the Shift-JIS names, as the C library's multibyte
// comparison does it.
int CompareBytes(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c) return c;
    // When one name is the beginning of the other, the shorter comes first: "AB" before "ABC".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

SiteListModel::SiteListModel(CMarivaneDoc* doc, QObject* parent) : QAbstractItemModel(parent), m_doc(doc)
{
    views::EnsureViewStrings();
    // Icons need a GUI application; under a plain core application they stay empty and the model
    // still works.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        m_folderIcon = FrameIcons::Folder();
        m_siteIcon = FrameIcons::Site();
    }
    if (m_doc) {
        connect(m_doc, &CMarivaneDoc::notice, this, &SiteListModel::OnNotice);
        connect(m_doc, &CMarivaneDoc::itemsInserted, this, &SiteListModel::OnItemsInserted);
        connect(m_doc, &CMarivaneDoc::itemRemoved, this, &SiteListModel::OnItemRemoved);
    }
}

void SiteListModel::OnItemsInserted(int folder, int, const QList<int>& items)
{
    // New entries of the shown folder go at the end, whatever the order shown.
    if (folder != m_folder || m_folder < 0) return;
    // AppendItem passes over entries already listed, so none appears twice.
    for (int item : items) AppendItem(item);
}

// The entry removed may be a row, the shown folder itself or a folder above it, so the shown
// folder is tested first. The parent passed with the signal is not needed.
void SiteListModel::OnItemRemoved(int, int item)
{
    if (m_folder >= 0 && m_doc && !m_doc->IsLiveItem(m_folder)) {
        // The shown folder went with it: nothing of it is left to show.
        beginResetModel();
        m_rows.clear();
        m_folder = -1;
        endResetModel();
        return;
    }
    RemoveItems({item});
}

// Linear search; -1 means the entry is not shown.
int SiteListModel::RowOf(int item) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), item);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

// Reads the current folder again in the document's order. The reset makes views drop their
// selection and persistent indexes. When either file is not open the list is left empty with
// m_folder at -1. The sort kind is set after the reset has ended, so listeners to its signal see
// the new rows.
void SiteListModel::Refill()
{
    beginResetModel();
    m_rows.clear();
    m_folder = -1;
    if (m_doc && m_doc->File(0) && m_doc->File(1)) {
        m_folder = m_doc->m_iCurrentFolder;
        m_rows = ReadChildItems(*m_doc, m_folder);
    }
    endResetModel();
    SetSortKind(kSortRegistration);
}

// Records and announces the order, without sorting; callers arrange the rows first.
void SiteListModel::SetSortKind(int kind)
{
    if (kind == m_sortKind) return;
    m_sortKind = kind;
    Q_EMIT sortKindChanged(kind);
}

// Registration order is not a comparison but a fresh read of the folder. For the other kinds the
// rows are rearranged as a layout change, so selected entries stay selected at their new rows.
void SiteListModel::Sort(int kind)
{
    if (kind == kSortRegistration) {
        Refill();
        return;
    }
    if (kind < 0 || kind > kSortDst || !m_doc) return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal above, because views and selection models may take persistent indexes
    // in answer to it. They are remembered by item, as their row numbers are about to change.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> beforeItems;
    beforeItems.reserve(size_t(before.size()));
    for (const QModelIndex& i : before) beforeItems.push_back(ItemAt(i.row()));

    // Record pointers by item number, so the comparison needs no lookup. They point into the
    // document's table, which must not change until the sort is done.
    std::vector<const CLocationData*> data(size_t(m_doc->ItemCount()), nullptr);
    for (int item : m_rows) {
        const CSiteItem* it = m_doc->GetItem(item);
        if (!it) {
            // The table was rebuilt under the list: show it afresh instead.
            Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
            // The layout change was closed first, as a model reset must not run inside it.
            Refill();
            return;
        }
        data[size_t(item)] = &it->m_Data;
    }
    // The name columns sort by what they show (DisplayName.h).
    const std::string language = platform::CurrentLanguage();
    auto name = [&](const CLocationData& d) -> const std::string& {
        return kind == kSortName1 ? displayname::ShownName(d.m_strName1, d.m_strName2, language)
                                  : displayname::OtherName(d.m_strName1, d.m_strName2, language);
    };
    auto less = [&](int a, int b) -> bool {
        const CLocationData& x = *data[size_t(a)];
        const CLocationData& y = *data[size_t(b)];
        switch (kind) {
        case kSortName1:
        case kSortName2: return CompareBytes(name(x), name(y)) < 0;
        case kSortLongitude: return Longitude(x) < Longitude(y);
        case kSortLatitude: return Latitude(x) < Latitude(y);
        case kSortElevation: return x.m_Position.m_iLandHeight < y.m_Position.m_iLandHeight;
        case kSortTimeDifference: return TimeDifference(x) < TimeDifference(y);
        default: return x.m_iDstCode < y.m_iDstCode;
        }
    };
    // Stable, so equal entries keep their present order: sorting by name and then by elevation
    // leaves sites of the same elevation in name order.
    std::stable_sort(m_rows.begin(), m_rows.end(), less);

    if (!before.isEmpty()) {
        // Turns the row order round once instead of searching for each index: rows 7, 3 give row 0
        // for item 7 and row 1 for item 3.
        std::vector<int> rowOfItem(size_t(m_doc->ItemCount()), -1);
        for (size_t r = 0; r < m_rows.size(); ++r) rowOfItem[size_t(m_rows[r])] = int(r);
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            const int item = beforeItems[size_t(i)];
            // Both lists must match pair by pair, so an index without an item gets an invalid
            // index rather than being left out.
            after.push_back(item >= 0 ? index(rowOfItem[size_t(item)], before[i].column()) : QModelIndex());
        }
        changePersistentIndexList(before, after);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    SetSortKind(kind);
}

// The column number is used as the sort kind, so the two numberings must agree. The requested
// order is ignored; the comparisons sort upwards.
void SiteListModel::sort(int column, Qt::SortOrder) { Sort(column); }

// Returns the index of the new row, or of the existing one if the entry is already listed; an
// unknown item gives an invalid index.
QModelIndex SiteListModel::AppendItem(int item)
{
    if (!m_doc || !m_doc->GetItem(item)) return {};
    const int existing = RowOf(item);
    if (existing >= 0) return index(existing, 0);
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.push_back(item);
    endInsertRows();
    return index(row, 0);
}

void SiteListModel::RemoveItems(const std::vector<int>& items)
{
    for (int item : items) {
        // Looked up anew for each item, since every removal shifts the rows below it.
        const int row = RowOf(item);
        if (row < 0) continue;
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
    }
}

void SiteListModel::OnNotice(int code, int item)
{
    switch (code) {
    case CMarivaneDoc::kItemChanged: {
        const int row = RowOf(item);
        // Repaints the whole row, as any column may have changed. The row keeps its place even if
        // the list is sorted by the changed value.
        if (row >= 0) Q_EMIT dataChanged(index(row, 0), index(row, kColumnCount - 1));
        break;
    }
    case CMarivaneDoc::kReopened:
        // The item table was rebuilt: the rows name entries that are gone.
        Refill();
        break;
    case CMarivaneDoc::kUpFolder:
    case CMarivaneDoc::kNewSite:
    case CMarivaneDoc::kNewFolder:
    case CMarivaneDoc::kSearchStart:
    // These notices leave the rows as they are.
    case CMarivaneDoc::kSearchStop: break;
    default:
        // A code not named above re-reads the folder and so loses the sort order; a new notice
        // that should not do this needs its own case. While a file is closed the old rows stay,
        // unlike after kReopened.
        if (m_doc && m_doc->File(0) && m_doc->File(1)) Refill();
        break;
    }
}

QModelIndex SiteListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || size_t(row) >= m_rows.size() || column < 0 || column >= kColumnCount)
        return {};
    // The index carries the item number, which data, setData and flags use instead of the row.
    // Sort therefore has to replace persistent indexes rather than just move them.
    return createIndex(row, column, quintptr(m_rows[size_t(row)]));
}

QModelIndex SiteListModel::parent(const QModelIndex&) const { return {}; }

// Rows have no children, so any valid parent has none to report.
int SiteListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int SiteListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

// Display and edit roles give the same text, so the editor opens with the name as shown. An index
// whose item is gone yields an empty value.
QVariant SiteListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_doc || index.row() >= rowCount()) return {};
    const int item = int(index.internalId());
    const CSiteItem* it = m_doc->GetItem(item);
    if (!it) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return m_doc->FormatItemText(item, index.column());
    case Qt::DecorationRole:
        if (index.column() == 0) return it->m_Data.IsFolder() ? m_folderIcon : m_siteIcon;
        return {};
    case ItemRole: return item;
    }
    return {};
}

// Renames through the first column alone. False means refused: a deleted or root entry, a text
// that cannot be converted, or one that is too long.
bool SiteListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != 0 || !m_doc) return false;
    const int item = int(index.internalId());
    const CSiteItem* it = m_doc->GetItem(item);
    if (!it || it->m_bDeleted || m_doc->IsRootItem(item)) return false;
    bool ok = false;
    std::string name = views::ToSjis(value.toString(), &ok);
    // The limit counts Shift-JIS bytes, not characters, so a kanji takes two.
    if (!ok || int(name.size()) > views::kNameMaxBytes) return false;
    // The name shown is the one renamed (name 2 where the reader sees it).
    const bool second = m_doc->ShownNameField(item) == 1;
    // An unchanged name counts as success without writing the record.
    if (name == (second ? it->m_Data.m_strName2 : it->m_Data.m_strName1)) return true;
    // Works on a copy, so the document's record stays untouched if the write is refused.
    CLocationData data = it->m_Data;
    (second ? data.m_strName2 : data.m_strName1) = name;
    // Refused, the library has told the user and the record keeps its name;
    // written, the item-changed notice repaints the row.
    return m_doc->SetItemData(item, data);
}

QVariant SiteListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount) return {};
    // The string ids must run on from IDS_COLUMN_NAME1 in column order: column 2 reads that id
    // plus 2.
    return views::Text(IDS_COLUMN_NAME1 + unsigned(section));
}

// A root entry can be selected but neither dragged nor renamed, matching the check in setData.
Qt::ItemFlags SiteListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Entries can be dragged out (the views only start a drag from entries that say so).
    if (m_doc && !m_doc->IsRootItem(int(index.internalId()))) {
        f |= Qt::ItemIsDragEnabled;
        if (index.column() == 0) f |= Qt::ItemIsEditable;
    }
    return f;
}
