// The view base of a client program that takes a site dragged from an
// explorer: it accepts a drag of exactly one site, shows the drag image that
// the transfer carries near the pointer while the drag hovers, and on the
// drop hands the site to its document's OnDropSite. Painting stays the
// client's (paintEvent).
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

class CAstroDoc;
class QLabel;
class QMimeData;

class CAstroView : public QWidget {
    Q_OBJECT
public:
    // The view takes drops from creation on; it belongs to document doc.
    explicit CAstroView(CAstroDoc* doc, QWidget* parent = nullptr);
    ~CAstroView() override;

    // Null once the document has gone.
    CAstroDoc* GetDocument() const { return m_pDocument; }

    // The drag-and-drop steps, in window coordinates of the view. Each answers
    // the drop action: Qt::CopyAction for one site, Qt::IgnoreAction else.
    virtual Qt::DropAction OnDragEnter(const QMimeData* data, const QPoint& point);
    virtual Qt::DropAction OnDragOver(const QMimeData* data, const QPoint& point);
    virtual void OnDragLeave();
    // action: the answer of the last OnDragOver. The last OnDropSite result
    // (0: nothing was taken).
    virtual int OnDrop(const QMimeData* data, Qt::DropAction action, const QPoint& point);

    // The document's views are asked to show it again; the default repaints.
    virtual void OnUpdate(CAstroView* sender);

    // 0 before the current drag was looked at, 1 one site, 2 several.
    int DataCount() const { return m_iDataCount; }
    // The drag image shown over the view, or null while none is shown.
    QWidget* DragImageOverlay() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class CAstroDoc;
    void EndDragImage();
    void PlaceDragImage(const QPoint& point);
    bool Offers(const QMimeData* data) const;

    CAstroDoc* m_pDocument;
    QLabel* m_pDragImage = nullptr;
    QPoint m_hotSpot;
    QPoint m_lastPoint;
    int m_iDataCount = 0;
    bool m_bQueried = false;
    Qt::DropAction m_lastAction = Qt::IgnoreAction;
};
