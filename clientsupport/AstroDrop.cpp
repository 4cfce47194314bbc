/*
 * Turns the drag data into the byte block that the clipboard reader works on, and runs one shared
 * reader over it. DataCount and DragImage only query the block, while Drop opens the transfer,
 * reads until ReadData is false and closes it again.
 */
#include "clientsupport/AstroDrop.h"

#include <QMimeData>

namespace {

std::string Block(const QMimeData* data)
{
    const QString type = QString::fromLatin1(MarivaneClipboard::kMimeType);
    // Null data and an absent type both give an empty string.
    return data && data->hasFormat(type) ? data->data(type).toStdString() : std::string();
}

} // namespace

CAstroDrop::CAstroDrop() { m_reader.Create(); }

int CAstroDrop::DataCount(const QMimeData* data)
{
    const std::string block = Block(data);
    if (block.empty()) return 0;
    std::string png;
    long x = 0, y = 0, count = 0;
    return m_reader.GetDragImageList(block, png, x, y, count) ? int(count) : 0;
}

QPixmap CAstroDrop::DragImage(const QMimeData* data, QPoint& hotSpot)
{
    std::string png;
    long x = 0, y = 0, count = 0;
    QPixmap pixmap;
    // hotSpot is written only when image bytes came; otherwise the caller's value stays.
    if (m_reader.GetDragImageList(Block(data), png, x, y, count) && !png.empty()) {
        pixmap.loadFromData(QByteArray::fromStdString(png), "PNG");
        hotSpot = QPoint(int(x), int(y));
    }
    return pixmap;
}

int CAstroDrop::Drop(const QMimeData* data, const std::function<int(MarivaneClipboard& reader)>& onDropSite)
{
    int result = 0;
    if (!m_reader.Open(false, Block(data))) return 0;
    while (m_reader.ReadData()) result = onDropSite ? onDropSite(m_reader) : 0;
    m_reader.Close();
    return result;
}
