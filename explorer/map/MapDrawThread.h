// The background drawing of one map window: the vector map first, shown at
// once, then the elevation colours strip by strip, then the overlay again.
//
// The thread draws its own copy of the map state: when a pass starts it takes
// a snapshot of the view and the layers under the state's lock, and draws it
// into a bitmap of its own with a map object of its own. The window goes on
// changing the state meanwhile and asks for a new pass with StartDrawing,
// which never waits: a running pass gives way at its next check (after the
// vector pass, after every pixel of the elevation pass) and the thread starts
// over on the newest snapshot. The window sees the bitmap only through the
// copies handed out by Presented; every whole image is one complete vector
// pass (or a complete pass with its elevation colours) of one view.
#pragma once

#include "explorer/map/MapState.h"
#include "explorer/map/WorldMap.h"

#include <QImage>
#include <QRect>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

class CWorldMapData;

class CMapDrawThread : public QThread {
    Q_OBJECT
public:
    // The four states of a map window's drawing.
    enum class DrawState {
        Idle,         // the last pass is finished and shown; nothing changed since
        RedrawNeeded, // the state changed since the last pass started, or a pass was asked for
        Drawing,      // a pass of the current state runs
        Done,         // a pass of the current state finished (Drawn); the window has not taken it yet
    };

    // state is read (and its markers published) by the thread; data is the
    // loaded map data, which the thread only reads. Both must outlive the
    // thread, and the thread must be stopped (Stop) before the data is
    // loaded again, freed, or its elevation tiles reopened or closed.
    CMapDrawThread(CMapState* state, CWorldMapData* data, QObject* parent = nullptr);
    ~CMapDrawThread() override;

    // Asks for a pass of the state as it is now, starting the thread when none
    // runs. Never waits for a pass.
    void StartDrawing();
    // Ends the thread and waits for it: the running pass stops within one
    // pixel of the elevation pass, or at the end of its vector pass.
    void Stop();
    DrawState State() const;
    // The window has shown the finished pass: Done becomes Idle.
    void AcknowledgeDrawn();
    // No pass runs and none is waiting to run.
    bool IsIdle() const;

Q_SIGNALS:
    // A copy of the part of the bitmap that changed, where it goes, and the
    // generation of the state it was drawn from: the whole bitmap after the
    // vector pass and the overlay, one strip at a time during the elevation
    // colours (copying the whole bitmap per strip would cost more than the
    // strip).
    void Presented(const QImage& image, const QRect& area, quint64 generation);
    // The pass of that generation is complete (the drawing-done message of the window).
    void Drawn(quint64 generation);
    // Reading the elevation tiles failed; the elevation colours end there.
    void ElevationFailed(const QString& message);

protected:
    void run() override;

private:
    // Asked after the vector pass and every pixel of the elevation pass.
    bool ShouldStop() const
    {
        return m_bQuit.load(std::memory_order_relaxed) || m_bRestart.load(std::memory_order_relaxed);
    }

    CMapState* const m_pState;
    // Used by the thread only.
    CWorldMap m_map;
    // The pass draws into m_bitmap. A whole image is handed over as it is
    // (shared, not copied); the next pass takes m_spare instead when the window
    // still holds m_bitmap, so a pass neither copies nor allocates its picture.
    QImage m_bitmap;
    QImage m_spare;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_bRestart{false};
    std::atomic<bool> m_bQuit{false};
    // Under m_mutex.
    bool m_bRunning = false;      // a pass runs
    bool m_bDone = false;         // the last pass finished and was not acknowledged
    uint64_t m_passGeneration = 0; // generation of the running or last pass
};
