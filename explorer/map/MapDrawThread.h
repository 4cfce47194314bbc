// The background drawing of one map window: the vector map first, shown at
// once, then the elevation colours strip by strip, then the overlay again.
// The window must stop the thread before it changes the map object or the
// bitmap; it sees the bitmap only through the copies the thread hands out.
#pragma once

#include "explorer/map/MapEvent.h"

#include <QImage>
#include <QRect>
#include <QThread>

class CWorldMap;

class CMapDrawThread : public QThread {
    Q_OBJECT
public:
    explicit CMapDrawThread(QObject* parent = nullptr);
    ~CMapDrawThread() override;

    // Gives the thread a run on map and bitmap (an RGB32 image of rect's size),
    // starting the thread when none runs.
    void StartDrawing(CWorldMap* map, QImage* bitmap, const QRect& rect);
    // Asks the thread to end and waits for it, however long the current pixel takes.
    void Stop();
    bool IsIdle() const { return m_idle.IsSet(); }

Q_SIGNALS:
    // A copy of the part of the bitmap that changed, and where it goes: the
    // whole bitmap after the vector pass and the overlay, one strip at a time
    // during the elevation colours (copying the whole bitmap per strip would
    // cost more than the strip).
    void Presented(const QImage& image, const QRect& area);
    // The run is complete (the drawing-done message of the window).
    void Drawn();
    // Reading the elevation tiles failed; the elevation colours end there.
    void ElevationFailed(const QString& message);

protected:
    void run() override;

private:
    CMapEvent m_start{false, false};
    CMapEvent m_idle{true, true};
    CMapEvent m_exited{false, false};
    CMapEvent m_quit{false, false};
    CWorldMap* m_pMap = nullptr;
    QImage* m_pBitmap = nullptr;
    QRect m_rect;
};
