/*
 * Takes a drag over a client view from enter to drop: the Qt event handlers pass each event to the
 * OnDrag steps and turn the answer into accept or ignore. OnDragEnter resets the state of the last
 * drag, the first OnDragOver asks the document's reader, and later moves reuse the stored count
 * and only shift the image. The drop relies on the action stored by the last OnDragOver, then runs
 * OnDragLeave to clear up.
 */
#include "clientsupport/AstroView.h"

#include "clientsupport/AstroDoc.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>

CAstroView::CAstroView(CAstroDoc* doc, QWidget* parent) : QWidget(parent), m_pDocument(doc)
{
    setAcceptDrops(true);
    if (m_pDocument) m_pDocument->AddView(this);
}

CAstroView::~CAstroView()
{
    if (m_pDocument) m_pDocument->RemoveView(this);
}

QWidget* CAstroView::DragImageOverlay() const { return m_pDragImage; }

bool CAstroView::Offers(const QMimeData* data) const
{
    // The order matters: the document must exist and have a reader before it is asked for its
    // format name.
    return m_pDocument && m_pDocument->HasReader() && data &&
           data->hasFormat(QString::fromStdString(m_pDocument->TransferFormat()));
}

Qt::DropAction CAstroView::OnDragEnter(const QMimeData* data, const QPoint& point)
{
    // A new drag: looked at afresh, whatever the last one left.
    EndDragImage();
    // Set before OnDragOver, which then sees no movement and places the image just once, when it
    // is created.
    m_lastPoint = point;
    m_iDataCount = 0;
    m_bQueried = false;
    return OnDragOver(data, point);
}

Qt::DropAction CAstroView::OnDragOver(const QMimeData* data, const QPoint& point)
{
    m_lastAction = Qt::IgnoreAction;
    if (!Offers(data)) return m_lastAction;
    if (!m_bQueried) {
        // Once per drag: the reader reads the image and counts the sites
        // (it stops counting at the second).
        m_bQueried = true;
        // The flag is already set, so a block that cannot be read is not tried again on each move;
        // the count stays 0 and the drag is refused.
        std::string png;
        long x = 0, y = 0, count = 0;
        const QString type = QString::fromStdString(m_pDocument->TransferFormat());
        if (m_pDocument->Reader().GetDragImageList(data->data(type).toStdString(), png, x, y, count)) {
            m_iDataCount = int(count);
            QPixmap pixmap;
            if (!png.empty() && pixmap.loadFromData(QByteArray::fromStdString(png), "PNG") && !pixmap.isNull()) {
                m_pDragImage = new QLabel(this);
                m_pDragImage->setObjectName(QStringLiteral("astroDragImage"));
                // The label lies under the pointer, so mouse events must pass through it to the
                // view.
                m_pDragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
                m_pDragImage->setPixmap(pixmap);
                m_pDragImage->resize(pixmap.size());
                // Needed before PlaceDragImage, which subtracts it: point (20, 20) with hot spot
                // (3, 2) puts the image at (17, 18).
                m_hotSpot = QPoint(int(x), int(y));
                PlaceDragImage(point);
                m_pDragImage->show();
                m_pDragImage->raise();
            }
        }
    }
    if (m_pDragImage && point != m_lastPoint) PlaceDragImage(point);
    m_lastPoint = point;
    // A client view takes exactly one site.
    m_lastAction = m_iDataCount == 1 ? Qt::CopyAction : Qt::IgnoreAction;
    return m_lastAction;
}

void CAstroView::OnDragLeave()
{
    EndDragImage();
    m_iDataCount = 0;
    m_bQueried = false;
    m_lastAction = Qt::IgnoreAction;
}

int CAstroView::OnDrop(const QMimeData* data, Qt::DropAction action, const QPoint& point)
{
    m_lastPoint = point;
    int result = 0;
    if (action == Qt::CopyAction && Offers(data)) {
        CAstroDoc* doc = m_pDocument;
        IMarivaneClipboard& reader = doc->Reader();
        const QString type = QString::fromStdString(doc->TransferFormat());
        // A drag: the reader deletes the transfer file when it closes.
        if (reader.Open(false, data->data(type).toStdString()))
            while (reader.ReadData()) result = doc->OnDropSite();
        reader.Close();
    }
    OnDragLeave();
    // Runs after the image is gone, and only when the last OnDropSite answered non-zero.
    if (result != 0 && m_pDocument) m_pDocument->UpdateAllViews(nullptr);
    return result;
}

void CAstroView::OnUpdate(CAstroView*) { update(); }

void CAstroView::EndDragImage()
{
    // Deleting null does nothing, so this may run with no image shown. The pointer must be cleared
    // because OnDragOver tests it.
    delete m_pDragImage;
    m_pDragImage = nullptr;
}

void CAstroView::PlaceDragImage(const QPoint& point)
{
    if (m_pDragImage) m_pDragImage->move(point - m_hotSpot);
}

void CAstroView::dragEnterEvent(QDragEnterEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (!Offers(event->mimeData())) {
        event->ignore();
        return;
    }
    // Taken even when refused, so that the image follows the pointer and
    // the leave removes it; the action says whether a drop is welcome.
    const Qt::DropAction action = OnDragEnter(event->mimeData(), point);
    event->setDropAction(action);
    event->accept();
}

void CAstroView::dragMoveEvent(QDragMoveEvent* event)
{
    const Qt::DropAction action = OnDragOver(event->mimeData(), event->position().toPoint());
    event->setDropAction(action);
    if (action == Qt::IgnoreAction)
        event->ignore();
    else
        event->accept();
}

void CAstroView::dragLeaveEvent(QDragLeaveEvent* event)
{
    OnDragLeave();
    QWidget::dragLeaveEvent(event);
}

void CAstroView::dropEvent(QDropEvent* event)
{
    // The action goes in by value, as OnDrop ends in OnDragLeave, which resets m_lastAction.
    const int result = OnDrop(event->mimeData(), m_lastAction, event->position().toPoint());
    if (result != 0) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
