/*
 * Holds the shared view and layers of the map under a mutex and counts their changes. The setters
 * go through Update, which applies a change under the lock, raises the generation and emits a
 * signal once unlocked. Snapshot hands a drawing pass copies together with the generation they
 * belong to, and PublishMarkers brings that number back with the placed markers. The marker
 * queries read this published set, which is kept apart from the layers, so a layer change does not
 * disturb them.
 */
#include "explorer/map/MapState.h"

namespace {

bool SameSite(const CMapSite& a, const CMapSite& b)
{
    // Compares only what describes the site. m_iDrawn, m_iX and m_iY are results of drawing, and
    // including them would make a reselected site look changed.
    return a.m_dLongitude == b.m_dLongitude && a.m_dLatitude == b.m_dLatitude && a.m_iElevation == b.m_iElevation &&
           a.m_strName == b.m_strName;
}

} // namespace

CMapState::CMapState(QObject* parent) : QObject(parent) {}

template <class Change> void CMapState::Update(Change&& change, void (CMapState::*signal)())
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A change that reports false leaves the generation alone and sends no signal. The count
        // rises while the lock is held, so Snapshot cannot pair new data with an old number.
        if (!change()) return;
        m_generation.fetch_add(1, std::memory_order_acq_rel);
    }
    // A slot run directly by the signal may call the getters or setters here; std::mutex is not
    // recursive, so with the lock still held that would deadlock.
    Q_EMIT(this->*signal)();
}

CMapSnapshot CMapState::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return CMapSnapshot{m_view, m_layers, m_generation.load(std::memory_order_acquire)};
}

CMapViewState CMapState::View() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_view;
}

CMapLayers CMapState::Layers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_layers;
}

void CMapState::SetView(const CMapViewState& view)
{
    CMapViewState normal = view;
    // Done before the comparison, so that a longitude of 370 equals a stored 10 and counts as no
    // change.
    CMapProjection::NormalizeCenter(normal.m_dCenterLongitude, normal.m_dCenterLatitude);
    Update(
        [&] {
            if (m_view == normal) return false;
            m_view = normal;
            return true;
        },
        &CMapState::viewChanged);
}

void CMapState::SetMagnify(double magnify)
{
    Update(
        [&] {
            if (m_view.m_dMagnify == magnify) return false;
            m_view.m_dMagnify = magnify;
            return true;
        },
        &CMapState::viewChanged);
}

void CMapState::SetCenter(double longitude, double latitude)
{
    CMapProjection::NormalizeCenter(longitude, latitude);
    Update(
        [&] {
            if (m_view.m_dCenterLongitude == longitude && m_view.m_dCenterLatitude == latitude) return false;
            m_view.m_dCenterLongitude = longitude;
            m_view.m_dCenterLatitude = latitude;
            return true;
        },
        &CMapState::viewChanged);
}

void CMapState::SetQuick(bool quick)
{
    Update(
        [&] {
            if ((m_view.m_iQuick != 0) == quick) return false;
            m_view.m_iQuick = quick ? 1 : 0;
            return true;
        },
        &CMapState::viewChanged);
}

void CMapState::SetViewRect(const QRect& rect)
{
    Update(
        [&] {
            if (m_view.m_rect == rect) return false;
            m_view.m_rect = rect;
            return true;
        },
        &CMapState::viewChanged);
}

void CMapState::SetLayers(const CMapLayers& layers)
{
    // Layers hold fonts and pictures that have no cheap equality: any call is a change.
    Update(
        [&] {
            m_layers = layers;
            return true;
        },
        &CMapState::layersChanged);
}

void CMapState::EditLayers(const std::function<void(CMapLayers&)>& edit)
{
    Update(
        [&] {
            // edit runs with the lock held, so it must not call methods of this object that take
            // the lock. The call counts as a change even when edit alters nothing; if edit throws,
            // the lock is released and the generation stays.
            edit(m_layers);
            return true;
        },
        &CMapState::layersChanged);
}

void CMapState::SetSelectedSite(const CMapSite& site)
{
    Update(
        [&] {
            if (SameSite(m_layers.m_siteSelected, site)) return false;
            m_layers.m_siteSelected = site;
            return true;
        },
        &CMapState::layersChanged);
}

void CMapState::SetFolderSites(const std::vector<CMapSite>& sites)
{
    Update(
        [&] {
            m_layers.m_sitesFolder = sites;
            return true;
        },
        &CMapState::layersChanged);
}

void CMapState::SetFrameCorners(double longitude1, double latitude1, double longitude2, double latitude2)
{
    Update(
        [&] {
            if (m_layers.m_dFrameLongitude1 == longitude1 && m_layers.m_dFrameLatitude1 == latitude1 &&
                m_layers.m_dFrameLongitude2 == longitude2 && m_layers.m_dFrameLatitude2 == latitude2)
                return false;
            m_layers.m_dFrameLongitude1 = longitude1;
            m_layers.m_dFrameLatitude1 = latitude1;
            m_layers.m_dFrameLongitude2 = longitude2;
            m_layers.m_dFrameLatitude2 = latitude2;
            return true;
        },
        &CMapState::layersChanged);
}

void CMapState::PublishMarkers(uint64_t generation, const CMapLayers& placed)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A slower pass of an older view never replaces a newer one's markers.
        if (generation < m_markersGeneration) return;
        // A pass with the generation already stored is accepted again, so redrawing the same view
        // refreshes the markers. The map's own generation is not raised, since nothing that is to
        // be drawn has changed.
        m_markersGeneration = generation;
        m_placedSelected = placed.m_siteSelected;
        m_placedFolder = placed.m_sitesFolder;
        m_bPlacedPosition = placed.m_iPosition != 0;
        m_bPlacedFolderMarks = placed.m_iFolderMarks != 0;
    }
    Q_EMIT markersPlaced();
}

uint64_t CMapState::MarkersGeneration() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_markersGeneration;
}

int CMapState::FindMarker(int x, int y, int radius) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return CWorldMap::FindMarkerIn(m_placedSelected, m_bPlacedPosition, m_placedFolder, m_bPlacedFolderMarks, x, y,
                                   radius);
}

bool CMapState::Marker(int marker, CMapSite& site) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The stored generation is 0 until the first publish, and before that the selected site is
    // only a default one. The site is copied out under the lock because a later publish replaces
    // the stored ones.
    if (marker == CWorldMap::kSelectedMarker && m_markersGeneration != 0) {
        site = m_placedSelected;
        return true;
    }
    if (marker >= 0 && size_t(marker) < m_placedFolder.size()) {
        site = m_placedFolder[size_t(marker)];
        return true;
    }
    return false;
}

QString CMapState::SiteText(int marker, bool tooltip) const
{
    CMapSite site;
    // Marker has released the lock by now, so the text is composed from the local copy; without a
    // marker the null pointer asks for the placeholder text.
    return CWorldMap::SiteText(Marker(marker, site) ? &site : nullptr, tooltip);
}
