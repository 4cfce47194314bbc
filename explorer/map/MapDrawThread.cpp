#include "explorer/map/MapDrawThread.h"

#include <utility>

CMapDrawThread::CMapDrawThread(CMapState* state, CWorldMapData* data, QObject* parent)
    : QThread(parent), m_pState(state), m_map(data)
{
}

CMapDrawThread::~CMapDrawThread() { Stop(); }

void CMapDrawThread::StartDrawing()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRestart.store(true, std::memory_order_relaxed);
    if (!isRunning()) {
        wait(); // a thread that has just left run() is finished before it starts again
        m_bQuit.store(false, std::memory_order_relaxed);
        start();
    }
    m_wake.notify_one();
}

void CMapDrawThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bQuit.store(true, std::memory_order_relaxed);
        m_wake.notify_one();
    }
    wait();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRunning = false;
    m_bRestart.store(false, std::memory_order_relaxed);
}

CMapDrawThread::DrawState CMapDrawThread::State() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bRestart.load(std::memory_order_relaxed) || m_pState->Generation() != m_passGeneration)
        return DrawState::RedrawNeeded;
    if (m_bRunning) return DrawState::Drawing;
    return m_bDone ? DrawState::Done : DrawState::Idle;
}

void CMapDrawThread::AcknowledgeDrawn()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bDone = false;
}

bool CMapDrawThread::IsIdle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_bRunning && !m_bRestart.load(std::memory_order_relaxed);
}

void CMapDrawThread::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] {
                return m_bQuit.load(std::memory_order_relaxed) || m_bRestart.load(std::memory_order_relaxed);
            });
            if (m_bQuit.load(std::memory_order_relaxed)) break;
            m_bRestart.store(false, std::memory_order_relaxed);
            m_bRunning = true;
            m_bDone = false;
        }
        // Every input of the pass in one copy: changes made from here on wait for the next pass.
        const CMapSnapshot snapshot = m_pState->Snapshot();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_passGeneration = snapshot.generation;
        }
        m_map.ApplySnapshot(snapshot);
        const QSize size = snapshot.view.m_rect.size().expandedTo(QSize(0, 0));
        // The window lets go of the image it showed once it has the next one:
        // then that one is free to draw into again.
        if (!m_bitmap.isDetached()) std::swap(m_bitmap, m_spare);
        if (m_bitmap.size() != size || !m_bitmap.isDetached()) m_bitmap = QImage(size, QImage::Format_RGB32);
        const quint64 generation = snapshot.generation;

        CWorldMap::RenderResult result = CWorldMap::kRenderDone;
        if (!m_bitmap.isNull()) {
            bool vectorPass = true;
            result = m_map.Render(m_bitmap, [this] { return ShouldStop(); }, [&](const QRect& area) {
                if (vectorPass) {
                    // The markers of this pass, for the marker search, once they are all placed.
                    m_pState->PublishMarkers(generation, m_map);
                    vectorPass = false;
                }
                // A whole image goes as it is: if the elevation colours are
                // drawn on, the painting makes this thread its own copy then.
                Q_EMIT Presented(area == m_bitmap.rect() ? m_bitmap : m_bitmap.copy(area), area, generation);
            });
        }
        const bool quit = m_bQuit.load(std::memory_order_relaxed);
        if (result == CWorldMap::kRenderStopped) {
            if (quit) {
                // The part done stays on the window, but the pass is not
                // finished: the next one must draw it all again.
                Q_EMIT Presented(m_bitmap.copy(), m_bitmap.rect(), generation);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_passGeneration = 0;
                break;
            }
            // A newer state is waiting: start over on it.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bRunning = false;
            continue;
        }
        if (result == CWorldMap::kRenderElevationFailed)
            Q_EMIT ElevationFailed(QString::fromStdString(m_map.ErrorText()));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bRunning = false;
            m_bDone = true;
        }
        Q_EMIT Drawn(generation);
    }
    // What this thread laid out goes with it (its font caches end here).
    m_map.ReleaseThreadText();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRunning = false;
}
