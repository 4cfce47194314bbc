// Clipboard and drag transfer: the entries travel in a small site file in the
// private temporary folder, the clipboard or the drag carries the block that
// names it, and a plain-text form goes beside it for other programs.
#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/TransferBlock.h"

#include "platform/Paths.h"
#include "platform/TempFolder.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace {

QClipboard* Clipboard()
{
    // A clipboard exists only under a QGuiApplication; with a plain QCoreApplication or no
    // application at all this gives null, which callers must check.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// False when there is no data, the format is absent or the block does not decode; callers use the
// block only after true.
bool ReadBlock(const QMimeData* data, transfer::Block& block)
{
    if (!data || !data->hasFormat(CMarivaneDoc::kMimeType)) return false;
    return transfer::Decode(data->data(CMarivaneDoc::kMimeType).toStdString(), block);
}

} // namespace

// The records are copied into the transfer file first and the block is published last, so neither
// the clipboard nor the drag gets a block unless every entry was copied and the block encoded. An
// empty list is refused.
bool CMarivaneDoc::PutOnTransfer(quint32 flags, const std::vector<int>& items, const std::vector<QPoint>* points,
                                 QMimeData* dragSource, const QImage* dragImage, const QPoint* hotSpot)
{
    if (items.empty()) return false;
    const CSiteItem* first = GetItem(items.front());
    // The first entry decides which of the two files is the source. The loop refuses an entry of
    // the other kind, because record numbers are looked up in this one file.
    CLocationFile* source = first ? File(first->m_iFileType) : nullptr;
    if (!source) return false;

    CLocationFile target;
    std::string path = dragSource ? kDragFile : kClipboardFile;
    if (!(target.Open(path, first->m_iFileType, CLocationFile::modeTempByName) & CLocationFile::resultOpen)) return false;

    transfer::Block block;
    block.flags = flags;
    block.window = m_uiWindowId;
    block.path = path;
    if (hotSpot) block.hotX = hotSpot->x(), block.hotY = hotSpot->y();
    if (dragImage && !dragImage->isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        dragImage->save(&buffer, "PNG");
        block.image = png.toStdString();
    }
    bool ok = true;
    // The record number of the last copy, -1 before the first. The first entry goes in as last
    // child of record 0 and each later one right after the copy before it, so the order of items
    // is kept: for items 7, 4, 9, the copy of 4 follows that of 7, and that of 9 follows that of
    // 4.
    int previous = -1;
    for (size_t i = 0; i < items.size() && ok; ++i) {
        const CSiteItem* it = GetItem(items[i]);
        int copy = -1;
        ok = it && it->m_iFileType == first->m_iFileType &&
             (previous == -1 ? source->CopyRecord(it->m_Ptr.m_iRecord, 0, CLocationFile::posLastChild, &target, &copy)
                             : source->CopyRecord(it->m_Ptr.m_iRecord, previous, CLocationFile::posNextSibling,
                                                  &target, &copy));
        if (!ok) break;
        transfer::Entry e;
        e.item = items[i];
        if (points && i < points->size()) e.x = (*points)[i].x(), e.y = (*points)[i].y();
        // This is the record number in the transfer file, not in the source, since
        // InsertFromTransfer copies from the transfer file by it.
        e.record = copy;
        block.entries.push_back(e);
        previous = copy;
    }
    // Closed on success and failure alike, and before the block that names the file is handed out.
    target.Close(0, 0);
    const std::string bytes = ok ? transfer::Encode(block) : std::string();
    if (bytes.empty()) return false;

    if (!dragSource) {
        QClipboard* clipboard = Clipboard();
        if (!clipboard) return false;
        auto* data = new QMimeData;
        data->setData(kMimeType, QByteArray::fromStdString(bytes));
        // The clipboard takes ownership of data, so it is not deleted here.
        clipboard->setMimeData(data);
        return true;
    }
    dragSource->setData(kMimeType, QByteArray::fromStdString(bytes));
    return CopyItemsAsText(items, dragSource);
}

// Copies the block's entries next to targetItem: the first as its first child or next sibling,
// each later one after the entry just inserted. On false, newItems may still hold the entries that
// went in before the failure.
bool CMarivaneDoc::InsertFromTransfer(int targetItem, int nextItem, bool asFirstChild, const QMimeData* data,
                                      bool keepFile, std::vector<int>& newItems, quint32* flags,
                                      std::vector<QPoint>* points)
{
    // Cleared before any check, so an early return leaves no results of an earlier call.
    newItems.clear();
    if (points) points->clear();
    transfer::Block block;
    if (!ReadBlock(data, block)) return false;
    if (flags) *flags = block.flags;
    // Only our own private folder's transfer files are ever opened or deleted.
    std::string folder, name;
    platform::SplitPath(block.path, folder, name);
    if (!platform::IsInTempFolder(block.path) || (name != kClipboardFile && name != kDragFile)) return false;
    const CSiteItem* targetIt = GetItem(targetItem);
    CLocationFile* destination = targetIt ? File(targetIt->m_iFileType) : nullptr;
    if (!destination) return false;
    const int type = targetIt->m_iFileType;

    CLocationFile source;
    std::string path = block.path;
    if (!(source.Open(path, type, CLocationFile::modeRead) & CLocationFile::resultOpen)) return false;
    bool ok = true;
    int target = targetItem;
    bool first = asFirstChild;
    for (const transfer::Entry& e : block.entries) {
        if (points && (block.flags & transfer::kFlagPointsRelative)) points->push_back(QPoint(e.x, e.y));
        const CSiteItem* at = GetItem(target);
        int copy = -1;
        ok = at && source.CopyRecord(e.record, at->m_Ptr.m_iRecord,
                                     first ? CLocationFile::posFirstChild : CLocationFile::posNextSibling,
                                     destination, &copy);
        if (!ok) break;
        // The copy changed links in the destination file, so the items on both sides of it are
        // read again. Without this the read below would follow the target's old link and miss the
        // new record.
        RereadLinks(target);
        if (nextItem >= 0) RereadLinks(nextItem);
        const int item = first ? ReadFirstChild(target) : ReadNextSibling(target);
        if (item < 0) {
            ok = false;
            break;
        }
        newItems.push_back(item);
        // The new item becomes the next target. With asFirstChild and entries A and B, A becomes
        // the folder's first child and B the next sibling of A, not another first child.
        target = item;
        first = false;
    }
    source.Close(0, 0);
    // The file goes even when a copy failed, so a caller that means to insert the same block again
    // must set keepFile.
    if (!keepFile) CLocationFile::DeleteClipbordFile(name);
    return ok && !block.entries.empty();
}

// Turns folder and after into the target and neighbour InsertFromTransfer needs, then announces
// the result. The folder must be a live folder entry.
bool CMarivaneDoc::InsertTransferInto(int folder, int after, const QMimeData* data, bool keepFile,
                                      std::vector<int>& newItems, quint32* flags, std::vector<QPoint>* points)
{
    newItems.clear();
    const CSiteItem* parent = GetItem(folder);
    if (!parent || parent->m_bDeleted || !parent->m_Data.IsFolder()) return false;
    // The end means after the last child; an empty folder has none, so -1 becomes -2 and the
    // entries go in first.
    if (after == -1) {
        const std::vector<int> children = ChildItems(folder);
        after = children.empty() ? -2 : children.back();
    }
    bool ok;
    if (after == -2) {
        // Read before the insertion, because afterwards the folder's first child is the new entry
        // and the old neighbour could not be found this way.
        const int next = ReadFirstChild(folder);
        ok = InsertFromTransfer(folder, next, true, data, keepFile, newItems, flags, points);
        // itemsInserted uses -1 for "as first entries", where this method's callers pass -2.
        after = -1;
    } else {
        const int next = ReadNextSibling(after);
        ok = InsertFromTransfer(after, next, false, data, keepFile, newItems, flags, points);
    }
    // Whatever reached the file is shown, even when a later entry failed.
    if (!newItems.empty()) Q_EMIT itemsInserted(folder, after, QList<int>(newItems.begin(), newItems.end()));
    return ok;
}

bool CMarivaneDoc::GetDragImage(const QMimeData* data, QImage& image, QPoint& hotSpot)
{
    transfer::Block block;
    if (!ReadBlock(data, block) || block.image.empty()) return false;
    image.loadFromData(QByteArray::fromStdString(block.image), "PNG");
    hotSpot = QPoint(block.hotX, block.hotY);
    // Data that does not load as PNG leaves a null image, so the result is checked here.
    return !image.isNull();
}

bool CMarivaneDoc::CopyItemsAsText(const std::vector<int>& items, QMimeData* dragSource)
{
    QString text;
    // Every entry, the last included, ends with CR LF; 255 is none of the special field numbers
    // and so selects the full line.
    for (int item : items) text += FormatItemText(item, 255) + QStringLiteral("\r\n");
    if (dragSource) {
        dragSource->setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
        return true;
    }
    QClipboard* clipboard = Clipboard();
    if (!clipboard) return false;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
    // The clipboard also gets Qt's own text form, while a drag carries only the UTF-8 type.
    data->setText(text);
    clipboard->setMimeData(data);
    return true;
}

bool CMarivaneDoc::IsTransferOnClipboard()
{
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(kMimeType);
}

void CMarivaneDoc::ClearTransferClipboard()
{
    // Content without our format is left alone, and a true answer also proves that Clipboard() is
    // not null for the next call.
    if (!IsTransferOnClipboard()) return;
    Clipboard()->clear();
    CLocationFile::DeleteClipbordFile(kClipboardFile);
}
