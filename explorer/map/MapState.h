// The map object a map window holds: the view and the layers it shows,
// shared with the window's drawing thread. The window changes them only
// through the setters, which take the lock, count the change and then say so
// through a signal; the drawing thread copies all of it under the same lock
// when a pass starts (Snapshot), so a pass always draws one view. The markers
// come back the same way: the thread publishes where one whole pass placed
// them, and the marker search answers from that.
#pragma once

#include "explorer/map/WorldMap.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class CMapState : public QObject {
    Q_OBJECT
public:
    explicit CMapState(QObject* parent = nullptr);

    // What one pass draws, copied at once.
    CMapSnapshot Snapshot() const;
    CMapViewState View() const;
    CMapLayers Layers() const;
    // Raised by every change; starts at 1.
    uint64_t Generation() const { return m_generation.load(std::memory_order_acquire); }

    // View. A value equal to the current one changes nothing and says nothing.
    void SetView(const CMapViewState& view);
    void SetMagnify(double magnify);
    // The centre, normalised (longitude into [0, 360), latitude into [-90, 90]).
    void SetCenter(double longitude, double latitude);
    void SetQuick(bool quick);
    void SetViewRect(const QRect& rect);
    // Layers: all of them, or the parts that change while the map is shown.
    void SetLayers(const CMapLayers& layers);
    // Changes some layers in place under the lock, for instance the switches
    // when the settings are applied: edit gets the current layers.
    void EditLayers(const std::function<void(CMapLayers&)>& edit);
    void SetSelectedSite(const CMapSite& site);
    void SetFolderSites(const std::vector<CMapSite>& sites);
    void SetFrameCorners(double longitude1, double latitude1, double longitude2, double latitude2);

    // Called by the drawing thread once a pass has placed its markers; the
    // sites carry their drawn flags and pixels.
    void PublishMarkers(uint64_t generation, const CMapLayers& placed);
    // Generation of the pass whose markers the search uses; 0 before any.
    uint64_t MarkersGeneration() const;
    // Nearest marker of the last published pass within radius pixels
    // (CWorldMap::kSelectedMarker, an index into its same-folder sites, or
    // CWorldMap::kNoMarker).
    int FindMarker(int x, int y, int radius) const;
    // The site behind a marker of the last published pass.
    bool Marker(int marker, CMapSite& site) const;
    // Its position lines, or the tooltip text (CWorldMap::SiteText).
    QString SiteText(int marker, bool tooltip) const;

Q_SIGNALS:
    // Emitted on the thread that made the change, after the lock is released.
    void viewChanged();
    void layersChanged();
    // A pass has placed its markers (emitted on the drawing thread).
    void markersPlaced();

private:
    // Runs change under the lock; when it reports a change the generation
    // rises and signal is emitted after unlocking.
    template <class Change> void Update(Change&& change, void (CMapState::*signal)());

    mutable std::mutex m_mutex;
    CMapViewState m_view;
    CMapLayers m_layers;
    std::atomic<uint64_t> m_generation{1};
    // Markers of the last pass that placed them.
    uint64_t m_markersGeneration = 0;
    CMapSite m_placedSelected;
    std::vector<CMapSite> m_placedFolder;
    bool m_bPlacedPosition = false;
    bool m_bPlacedFolderMarks = false;
};
