#include "explorer/map/MapDrawThread.h"

#include "explorer/map/WorldMap.h"

#include <QPainter>

CMapDrawThread::CMapDrawThread(QObject* parent) : QThread(parent) {}

CMapDrawThread::~CMapDrawThread() { Stop(); }

void CMapDrawThread::StartDrawing(CWorldMap* map, QImage* bitmap, const QRect& rect)
{
    if (!isRunning()) {
        wait();
        m_start.Reset();
        m_exited.Reset();
        m_quit.Reset();
        m_idle.Set();
        // Handed over before the thread exists, so it sees them at start.
        m_pMap = map;
        m_pBitmap = bitmap;
        m_rect = rect;
        start();
    } else {
        // A running thread is idle here: the window stops it before changing
        // anything, and a finished run waits for its next start signal.
        m_idle.Wait();
        m_pMap = map;
        m_pBitmap = bitmap;
        m_rect = rect;
        m_quit.Reset();
    }
    m_start.Set();
}

void CMapDrawThread::Stop()
{
    if (!isRunning()) {
        wait();
        return;
    }
    m_quit.Set();
    m_start.Set();
    m_exited.Wait();
    wait();
}

void CMapDrawThread::run()
{
    for (;;) {
        m_start.Wait();
        if (m_quit.TryWait()) break;
        m_idle.Reset();
        CWorldMap* map = m_pMap;
        QImage* bitmap = m_pBitmap;
        bool unfinished = false;
        {
            QPainter painter(bitmap);
            const int contour = map->m_iContour;
            map->m_iContour = 0;
            map->Draw(painter);
            map->m_iContour = contour;
        }
        const QRect whole = bitmap->rect();
        Q_EMIT Presented(bitmap->copy(), whole);
        if (m_quit.TryWait()) {
            unfinished = true;
        } else if (map->WantsElevationPass()) {
            const int result = map->DrawElevation(
                *bitmap, [this] { return m_quit.TryWait(); },
                [&](const QRect& strip) { Q_EMIT Presented(bitmap->copy(strip), strip); });
            if (result < 0) {
                unfinished = true;
                Q_EMIT Presented(bitmap->copy(), whole);
            } else {
                if (result == 0) Q_EMIT ElevationFailed(QString::fromStdString(map->ErrorText()));
                QPainter painter(bitmap);
                map->Draw(painter, true);
                painter.end();
                Q_EMIT Presented(bitmap->copy(), whole);
            }
        }
        m_idle.Set();
        if (unfinished) break;
        Q_EMIT Drawn();
    }
    m_exited.Set();
}
