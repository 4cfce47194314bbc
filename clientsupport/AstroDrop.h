// Dropping a site dragged from an explorer on a client's window: a client
// view takes exactly one site. The helper reads the drop through the
// clipboard reader; the client reads the site from the reader.
#pragma once

#include "components/manager/MarivaneClipboard.h"

#include <QPixmap>
#include <QPoint>

#include <functional>

class QMimeData;

class CAstroDrop {
public:
    CAstroDrop();
    // 0 not a site transfer, 1 one site, 2 several sites (refused).
    int DataCount(const QMimeData* data);
    bool CanAccept(const QMimeData* data) { return DataCount(data) == 1; }
    // The drag image and its hot spot; a null pixmap when the block has none.
    QPixmap DragImage(const QMimeData* data, QPoint& hotSpot);
    // Opens the dropped transfer (a drag: its file goes when the reader
    // closes) and calls onDropSite for each site it offers; the last result.
    int Drop(const QMimeData* data, const std::function<int(MarivaneClipboard& reader)>& onDropSite);
    MarivaneClipboard& Reader() { return m_reader; }

private:
    MarivaneClipboard m_reader;
};
