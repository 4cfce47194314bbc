/*
 * Presents the document's folders and sites to Qt's views and reads a folder's children only when
 * they are needed. An index carries the document's item number as its internal id. That number is
 * also the place in m_nodes, which holds parent, row and children, while m_byRecord leads from a
 * file record to the item that shows it. EnsureChildren, InsertItem and RemoveItem change both
 * between Qt's begin and end calls, so views never meet a half-changed tree. The document's
 * signals bring insertions and removals in; a rename goes out through setData and ToSiteName.
 */
#include "explorer/ui/frame/SiteTreeModel.h"

#include "explorer/core/MarivaneDoc.h"
#include "explorer/ui/frame/FrameIcons.h"
#include "platform/CodePage.h"
#include "platform/QtCodePage.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <unordered_set>

SiteTreeModel::SiteTreeModel(CMarivaneDoc* doc, QObject* parent)
    : QAbstractItemModel(parent), m_doc(doc), m_folderIcon(FrameIcons::Folder()), m_siteIcon(FrameIcons::Site())
{
    connect(m_doc, &CMarivaneDoc::itemsInserted, this, &SiteTreeModel::OnItemsInserted);
    connect(m_doc, &CMarivaneDoc::itemRemoved, this, &SiteTreeModel::OnItemRemoved);
    Rebuild();
}

// Adds new entries to a folder already read. For a folder not yet read it only asks for a repaint,
// since EnsureChildren will find the entries in the file.
void SiteTreeModel::OnItemsInserted(int folder, int after, const QList<int>& items)
{
    Node* p = NodeOf(folder);
    if (!p) return; // read with the rest when its parent opens
    if (!p->childrenLoaded) {
        // Read when the folder opens; it may have gained its expand button.
        const QModelIndex index = IndexOf(folder);
        if (index.isValid()) Q_EMIT dataChanged(index, index);
        return;
    }
    // Each item is the anchor for the next, which keeps their order: items 12 and 13 after 7 give
    // 7, 12, 13. One already in the tree is not added twice but still serves as anchor.
    int previous = after;
    for (int item : items) {
        if (!Contains(item)) InsertItem(item, folder, previous);
        previous = item;
    }
}

void SiteTreeModel::OnItemRemoved(int, int item) { RemoveItem(item); }

// The gate to m_nodes: negative numbers, numbers past the end and slots of items not in the tree
// all give null. The pointer goes stale as soon as m_nodes grows.
SiteTreeModel::Node* SiteTreeModel::NodeOf(int item)
{
    if (item < 0 || size_t(item) >= m_nodes.size() || !m_nodes[size_t(item)].inTree) return nullptr;
    return &m_nodes[size_t(item)];
}

const SiteTreeModel::Node* SiteTreeModel::NodeOf(int item) const
{
    if (item < 0 || size_t(item) >= m_nodes.size() || !m_nodes[size_t(item)].inTree) return nullptr;
    return &m_nodes[size_t(item)];
}

bool SiteTreeModel::Contains(int item) const { return NodeOf(item) != nullptr; }

int SiteTreeModel::ParentOf(int item) const
{
    const Node* n = NodeOf(item);
    return n ? n->parent : -1;
}

std::vector<int> SiteTreeModel::ChildrenOf(int item) const
{
    const Node* n = NodeOf(item);
    return n ? n->children : std::vector<int>{};
}

bool SiteTreeModel::IsFolder(int item) const
{
    const CSiteItem* it = m_doc->GetItem(item);
    return it && it->m_Data.IsFolder();
}

// Insertions and removals do not renumber the siblings; a stale row is found out and mended here.
// If 4 leaves the children 4, 7, 9, item 7 still stores row 1, where 9 now stands, so the search
// finds row 0 and stores it.
int SiteTreeModel::RowOf(int item) const
{
    const Node* n = NodeOf(item);
    if (!n) return -1;
    if (n->parent < 0) return item == CMarivaneDoc::kStandardRoot ? 0 : 1;
    const Node* p = NodeOf(n->parent);
    if (!p) return -1;
    // The stored row is right unless siblings were inserted or removed since.
    if (n->row < int(p->children.size()) && p->children[size_t(n->row)] == item) return n->row;
    const auto found = std::find(p->children.begin(), p->children.end(), item);
    if (found == p->children.end()) return -1;
    const int row = int(found - p->children.begin());
    const_cast<Node*>(n)->row = row;
    return row;
}

// Starts over with just the two roots, for which no children are read yet. Stored item numbers of
// the old tree are worthless afterwards, hence the full model reset.
void SiteTreeModel::Rebuild()
{
    beginResetModel();
    m_nodes.clear();
    m_byRecord.clear();
    for (int root : {int(CMarivaneDoc::kStandardRoot), int(CMarivaneDoc::kFavoriteRoot)}) {
        const CSiteItem* it = m_doc->GetItem(root);
        if (!it) continue;
        if (m_nodes.size() <= size_t(root)) m_nodes.resize(size_t(root) + 1);
        Node& n = m_nodes[size_t(root)];
        n = Node{};
        n.inTree = true;
        n.row = root;
        m_byRecord[RecordKey(it->m_iFileType, it->m_Ptr.m_iRecord)] = root;
    }
    endResetModel();
}

QModelIndex SiteTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) {
        // At the top level the row itself becomes the item number, so this relies on the roots
        // being items 0 and 1.
        return row < rowCount() ? createIndex(row, 0, quintptr(row)) : QModelIndex();
    }
    const Node* p = NodeOf(ItemOf(parent));
    if (!p || row >= int(p->children.size())) return {};
    return createIndex(row, 0, quintptr(p->children[size_t(row)]));
}

QModelIndex SiteTreeModel::parent(const QModelIndex& child) const
{
    const Node* n = NodeOf(ItemOf(child));
    if (!n || n->parent < 0) return {};
    const int row = RowOf(n->parent);
    return row < 0 ? QModelIndex() : createIndex(row, 0, quintptr(n->parent));
}

// Counts the children read so far. For an unread folder that is 0, while hasChildren may already
// answer true.
int SiteTreeModel::rowCount(const QModelIndex& parent) const
{
    // Both roots or nothing: the document opens the two files together.
    if (!parent.isValid()) return NodeOf(CMarivaneDoc::kStandardRoot) && NodeOf(CMarivaneDoc::kFavoriteRoot) ? 2 : 0;
    if (parent.column() != 0) return 0;
    const Node* n = NodeOf(ItemOf(parent));
    return n ? int(n->children.size()) : 0;
}

int SiteTreeModel::columnCount(const QModelIndex&) const { return 1; }

// Answers for an unread folder from its link to a first child, so the expand button appears
// without reading the folder.
bool SiteTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid()) return rowCount() > 0;
    const Node* n = NodeOf(ItemOf(parent));
    if (!n) return false;
    if (!n->children.empty()) return true;
    return canFetchMore(parent);
}

bool SiteTreeModel::canFetchMore(const QModelIndex& parent) const
{
    if (!parent.isValid()) return false;
    const int item = ItemOf(parent);
    const Node* n = NodeOf(item);
    const CSiteItem* it = m_doc->GetItem(item);
    return n && it && !n->childrenLoaded && it->m_Data.IsFolder() && it->m_Ptr.m_iChild != -1;
}

void SiteTreeModel::fetchMore(const QModelIndex& parent) { EnsureChildren(ItemOf(parent)); }

// Reads all children of a folder in one go. The walk is finished before the model is touched,
// because beginInsertRows has to be told the number of rows in advance.
void SiteTreeModel::EnsureChildren(int item)
{
    Node* n = NodeOf(item);
    if (!n || n->childrenLoaded) return;
    // Set before the walk, so a folder that turns out empty or damaged is not read again and
    // canFetchMore stops offering it.
    n->childrenLoaded = true;
    const CSiteItem* it = m_doc->GetItem(item);
    if (!it || !it->m_Data.IsFolder() || it->m_Ptr.m_iChild == -1) return;
    // The wait cursor needs a GUI application; under a plain QCoreApplication it is left out.
    const bool wait = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (wait) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // A damaged file can link its records in a circle: a record met twice ends the walk.
    std::vector<int> read;
    std::unordered_set<int> seen;
    for (int c = m_doc->ReadFirstChild(item); c >= 0; c = m_doc->ReadNextSibling(c)) {
        const CSiteItem* child = m_doc->GetItem(c);
        if (!child || !seen.insert(child->m_Ptr.m_iRecord).second) break;
        read.push_back(c);
    }
    if (wait) QGuiApplication::restoreOverrideCursor();
    if (read.empty()) return;
    const QModelIndex parentIndex = IndexOf(item);
    beginInsertRows(parentIndex, 0, int(read.size()) - 1);
    const int fileType = it->m_iFileType;
    // Item numbers need not be consecutive, so the highest one sets the size. Growing may move the
    // nodes, which is why references into m_nodes are taken only afterwards.
    if (m_nodes.size() < size_t(*std::max_element(read.begin(), read.end())) + 1)
        m_nodes.resize(size_t(*std::max_element(read.begin(), read.end())) + 1);
    Node& p = m_nodes[size_t(item)];
    p.children = read;
    for (size_t row = 0; row < read.size(); ++row) {
        Node& c = m_nodes[size_t(read[row])];
        c = Node{};
        c.inTree = true;
        c.parent = item;
        c.row = int(row);
        m_byRecord[RecordKey(fileType, m_doc->GetItem(read[row])->m_Ptr.m_iRecord)] = read[row];
    }
    endInsertRows();
}

// Puts one item behind its sibling "after". A negative value means first place, and a sibling that
// is not found means last: with children 4, 7, 9, after 7 gives row 2.
void SiteTreeModel::InsertItem(int item, int parent, int after)
{
    Node* p = NodeOf(parent);
    const CSiteItem* it = m_doc->GetItem(item);
    if (!p || !it || Contains(item)) return;
    // A folder whose children were never read shows the new entry with the rest when it opens.
    if (!p->childrenLoaded) {
        // Reading the folder may already bring the new item in, and then nothing is left to
        // insert. It may also have moved m_nodes, so p is fetched again.
        EnsureChildren(parent);
        if (Contains(item)) return;
        p = NodeOf(parent);
    }
    int row = 0;
    if (after >= 0) {
        const auto found = std::find(p->children.begin(), p->children.end(), after);
        row = found == p->children.end() ? int(p->children.size()) : int(found - p->children.begin()) + 1;
    }
    beginInsertRows(IndexOf(parent), row, row);
    if (m_nodes.size() <= size_t(item)) m_nodes.resize(size_t(item) + 1);
    // Fetched after the resize, which would have left p pointing at the old storage.
    Node& pn = m_nodes[size_t(parent)];
    pn.children.insert(pn.children.begin() + row, item);
    Node& c = m_nodes[size_t(item)];
    c = Node{};
    c.inTree = true;
    c.parent = parent;
    c.row = row;
    m_byRecord[RecordKey(it->m_iFileType, it->m_Ptr.m_iRecord)] = item;
    endInsertRows();
}

// Takes an item and everything below it out of both tables. The slot is blanked and not erased,
// because the places of the other nodes are their item numbers.
void SiteTreeModel::Forget(int item)
{
    Node* n = NodeOf(item);
    if (!n) return;
    // Copied because the node is blanked before its children are visited.
    const std::vector<int> children = n->children;
    if (const CSiteItem* it = m_doc->GetItem(item)) {
        const auto found = m_byRecord.find(RecordKey(it->m_iFileType, it->m_Ptr.m_iRecord));
        // The record may by now belong to another item, whose entry has to stay.
        if (found != m_byRecord.end() && found->second == item) m_byRecord.erase(found);
    }
    *n = Node{};
    for (int c : children) Forget(c);
}

// Takes an entry and its subtree out of the view; the roots, having no parent, are left alone. The
// row has to be found while the item is still among its parent's children.
void SiteTreeModel::RemoveItem(int item)
{
    const Node* n = NodeOf(item);
    if (!n || n->parent < 0) return;
    const int parent = n->parent;
    const int row = RowOf(item);
    if (row < 0) return;
    beginRemoveRows(IndexOf(parent), row, row);
    Node& p = m_nodes[size_t(parent)];
    p.children.erase(p.children.begin() + row);
    Forget(item);
    endRemoveRows();
}

QModelIndex SiteTreeModel::IndexOf(int item) const
{
    const int row = RowOf(item);
    return row < 0 ? QModelIndex() : createIndex(row, 0, quintptr(item));
}

// The way back from an index to an item number. An index of another model gives -1, as its
// internal id would mean something else.
int SiteTreeModel::ItemOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this) return -1;
    return int(index.internalId());
}

// One file record can be loaded under several item numbers. If this one is not in the tree, the
// item that shows the same record is returned, or -1 if its folder has not been read.
int SiteTreeModel::TreeItemForRecord(int item) const
{
    if (Contains(item)) return item;
    const CSiteItem* it = m_doc->GetItem(item);
    if (!it) return -1;
    const auto found = m_byRecord.find(RecordKey(it->m_iFileType, it->m_Ptr.m_iRecord));
    return found == m_byRecord.end() ? -1 : found->second;
}

int SiteTreeModel::TreeItemFor(int fileType, int record) const
{
    const auto found = m_byRecord.find(RecordKey(fileType, record));
    return found == m_byRecord.end() ? -1 : found->second;
}

// Repaints an entry after a change made anywhere in the program, and does nothing when the tree
// does not show it.
void SiteTreeModel::ItemChanged(int item)
{
    const int shown = TreeItemForRecord(item);
    if (shown < 0) return;
    if (shown != item) {
        // Another view changed its copy of the entry: take over its contents.
        CSiteItem* mine = m_doc->GetItem(shown);
        const CSiteItem* theirs = m_doc->GetItem(item);
        if (mine && theirs) mine->m_Data = theirs->m_Data;
    }
    const QModelIndex index = IndexOf(shown);
    if (index.isValid()) Q_EMIT dataChanged(index, index);
}

QVariant SiteTreeModel::data(const QModelIndex& index, int role) const
{
    const int item = ItemOf(index);
    const CSiteItem* it = m_doc->GetItem(item);
    if (!it || !Contains(item)) return {};
    switch (role) {
    case Qt::DisplayRole:
    // The editor starts with the text on display, which is also the name that setData replaces.
    case Qt::EditRole: return m_doc->DisplayName(item);
    case Qt::DecorationRole: return it->m_Data.IsFolder() ? m_folderIcon : m_siteIcon;
    default: return {};
    }
}

// Converts a typed name to the file's encoding. A name that cannot be converted leaves sjis
// untouched; one that is too long is shortened and reported as Cut.
SiteTreeModel::NameCheck SiteTreeModel::ToSiteName(const QString& text, std::string& sjis)
{
    std::string bytes;
    if (!platform::Utf8ToCp932(text.toStdString(), bytes)) return NameCheck::NotRepresentable;
    if (int(bytes.size()) <= kMaxNameBytes) {
        sjis = bytes;
        return NameCheck::Ok;
    }
    // Cut before the character that would cross the limit.
    size_t end = 0;
    while (end < bytes.size()) {
        // A lead byte takes the next byte with it. With one byte left below the limit, a two-byte
        // character is dropped whole, so the name never ends in half a character.
        const size_t width = platform::IsCp932LeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
        if (end + width > size_t(kMaxNameBytes)) break;
        end += width;
    }
    sjis = bytes.substr(0, end);
    return NameCheck::Cut;
}

// Stores a rename. A name that cannot be represented is refused with a signal; a shortened one is
// stored, and the signal follows only when the document has accepted it.
bool SiteTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int item = ItemOf(index);
    const CSiteItem* it = m_doc->GetItem(item);
    if (role != Qt::EditRole || !it || !Contains(item) || m_doc->IsRootItem(item)) return false;
    std::string name;
    const NameCheck check = ToSiteName(value.toString(), name);
    if (check == NameCheck::NotRepresentable) {
        Q_EMIT renameProblem(check);
        return false;
    }
    // Edited as a copy, so the entry keeps its old name if the document refuses the change.
    CLocationData data = it->m_Data;
    // The name shown is the one renamed (name 2 where the reader sees it).
    (m_doc->ShownNameField(item) ? data.m_strName2 : data.m_strName1) = name;
    if (!m_doc->SetItemData(item, data)) return false;
    if (check == NameCheck::Cut) Q_EMIT renameProblem(check);
    return true;
}

Qt::ItemFlags SiteTreeModel::flags(const QModelIndex& index) const
{
    const int item = ItemOf(index);
    if (!Contains(item)) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The roots can be neither renamed nor dragged; setData refuses them as well.
    if (!m_doc->IsRootItem(item)) f |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    // Folders take drops into themselves; a site only before or after it.
    if (IsFolder(item))
        f |= Qt::ItemIsDropEnabled;
    else
        f |= Qt::ItemNeverHasChildren;
    return f;
}

QStringList SiteTreeModel::mimeTypes() const { return {QString::fromLatin1(CMarivaneDoc::kMimeType)}; }

Qt::DropActions SiteTreeModel::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }

Qt::DropActions SiteTreeModel::supportedDragActions() const { return Qt::CopyAction | Qt::MoveAction; }

// An invalid parent stands for the top level, where the roots are. Row, column and action play no
// part in the answer.
bool SiteTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const
{
    // Only the program's own data, and never beside the two roots.
    return data && data->hasFormat(QString::fromLatin1(CMarivaneDoc::kMimeType)) && parent.isValid();
}
