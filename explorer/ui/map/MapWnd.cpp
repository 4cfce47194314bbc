/*
 * Shows the map in two windows, the main one and a small guide map in a floating frame, and
 * handles the mouse on both. A redraw is first requested; the next paint copies centre, size and
 * settings into the window's state, brings the projection used for hit tests in line with it and
 * starts the drawing thread. The thread's images return through a locked list to CollectImages and
 * OnPresented. The main window holds the selected site and the folder's sites, fills the layers of
 * both windows and receives the guide's gestures. A drag draws through QuickRedraw, and its
 * release asks for a full pass.
 */
#include "explorer/ui/map/MapWnd.h"

#include "explorer/core/MarivaneCtrl.h"
#include "explorer/map/WorldMapData.h"
#include "explorer/resources/ResourceMap.h"
#include "explorer/ui/map/MapFonts.h"
#include "platform/Strings.h"

#include <QHelpEvent>

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

} // namespace

// ---- CMapWnd ----

CMapWnd::CMapWnd(CWorldMapData* data, QWidget* parent)
    : QWidget(parent), m_pData(data), m_thread(std::make_unique<CMapDrawThread>(&m_state, data))
{
    // Qt no longer clears the background, so paintEvent has to cover the whole window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a pressed button must arrive too: they feed the position panel and the marker
    // cursor.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    m_timer.setInterval(kTimerInterval);
    connect(&m_timer, &QTimer::timeout, this, &CMapWnd::OnTimerTick);
    // The thread hands its images over under a lock of ours: this thread
    // collects them (at once when nudged, else at the next tick while a pass
    // runs), so every handover is ordered by that lock.
    connect(m_thread.get(), &CMapDrawThread::Presented, this,
            [this](const QImage& image, const QRect& area, quint64 generation) {
                {
                    // With the direct connection this runs in the thread that emits the signal, so
                    // it touches nothing of the window but the locked list.
                    std::lock_guard<std::mutex> lock(m_handoffLock);
                    m_handoff.push_back({image, area, generation});
                }
                // A nudge, so the picture shows now rather than at the next
                // tick; the handover itself stays under the lock. (Qt drops
                // the call if the window is gone by then.)
                QMetaObject::invokeMethod(this, &CMapWnd::CollectImages, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    // This also runs in the emitting thread and merely leaves a flag. CollectImages acknowledges
    // it from the window's thread.
    connect(m_thread.get(), &CMapDrawThread::Drawn, this,
            [this](quint64) {
                std::lock_guard<std::mutex> lock(m_handoffLock);
                m_bDrawnHandedOver = true;
            },
            Qt::DirectConnection);
    // This timer runs from StartDrawing until a round of CollectImages finds the thread idle.
    m_collectTimer.setInterval(kCollectInterval);
    m_collectTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_collectTimer, &QTimer::timeout, this, &CMapWnd::CollectImages);
}

// The thread draws from m_state, so the view and the layers have to be filled in before this call.
void CMapWnd::StartDrawing()
{
    m_thread->StartDrawing();
    if (!m_collectTimer.isActive()) m_collectTimer.start();
}

void CMapWnd::CollectImages()
{
    // Idle before collecting: then nothing more can come after this round.
    const bool idle = m_thread->IsIdle();
    std::vector<Handoff> images;
    bool drawn = false;
    {
        std::lock_guard<std::mutex> lock(m_handoffLock);
        // Swapping keeps the lock short: the drawing thread can hand over its next image while
        // this one is still painting the last. The flag is taken under the same lock, so it
        // belongs to images already in this list.
        images.swap(m_handoff);
        drawn = m_bDrawnHandedOver;
        m_bDrawnHandedOver = false;
    }
    for (const Handoff& h : images) OnPresented(h.image, h.area, h.generation);
    // Acknowledged after the images have been applied, so the thread hears back when the window
    // really has them.
    if (drawn) m_thread->AcknowledgeDrawn();
    if (idle) m_collectTimer.stop();
}

CMapWnd::~CMapWnd()
{
    // The thread's handlers use this window's lock and list.
    m_thread->Stop();
}

// This only stores the centre. The state the thread reads gets it in FullRedraw or QuickRedraw, so
// a caller wanting a new picture has to ask for one.
void CMapWnd::SetCenter(double longitude, double latitude)
{
    CMapProjection::NormalizeCenter(longitude, latitude);
    m_dCenterLongitude = longitude;
    m_dCenterLatitude = latitude;
}

void CMapWnd::RequestRedraw()
{
    m_bRedrawNeeded = true;
    update();
}

// Copies the view state into the window's own projection, which turns pixels into places on this
// thread. It has to follow each change to the view; otherwise clicks would be resolved against the
// old centre or size.
void CMapWnd::UpdateProjection()
{
    const CMapViewState view = m_state.View();
    m_projection.m_dMagnify = view.m_dMagnify;
    m_projection.m_dCenterLongitude = view.m_dCenterLongitude;
    m_projection.m_dCenterLatitude = view.m_dCenterLatitude;
    m_projection.m_iQuick = view.m_iQuick;
    // The right and bottom edges are passed as left plus width and top plus height. For a width of
    // 100 at 0 that is 100, where QRect::right() would give 99.
    m_projection.SetViewRect(view.m_rect.left(), view.m_rect.top(), view.m_rect.left() + view.m_rect.width(),
                             view.m_rect.top() + view.m_rect.height());
}

// The test uses the size of the last full redraw, the one the projection was set up for. The two
// outputs hold a place when the result is true.
bool CMapWnd::OnGlobe(const QPoint& point, double* longitude, double* latitude) const
{
    return m_clientRect.contains(point) && m_projection.PixelToLonLat(point.x(), point.y(), longitude, latitude);
}

// Fails when the marker layer is off or the site has no pixel in the present view; the mouse
// handlers then treat the pointer as not over the marker.
bool CMapWnd::SelectedMarkerPixel(int* x, int* y) const
{
    const CMapLayers layers = m_state.Layers();
    if (!layers.m_iPosition) return false;
    return m_projection.LonLatToPixel(layers.m_siteSelected.m_dLongitude, layers.m_siteSelected.m_dLatitude, x, y);
}

// Gives the marker's centre, not the pointer, for a drag. With the marker at (100, 100) and the
// press at (103, 98), the hot spot is the reach plus (3, -2), so a pointer at (203, 148) drops the
// site at (200, 150).
QPoint CMapWnd::DropPoint(const QPoint& pointer) const
{
    return pointer - m_hotSpot + QPoint(kMarkerReach, kMarkerReach);
}

void CMapWnd::FullRedraw()
{
    m_bRedrawNeeded = false;
    m_clientRect = rect();
    m_state.SetQuick(false);
    m_state.SetViewRect(m_clientRect);
    UpdateProjection();
    StartDrawing();
}

// Used while dragging and scrolling. It cancels a pending full redraw, as the release of the
// button requests a new one. Centre, quick flag and rectangle go into the state with a single
// SetView, and the guide's panel then shows the new centre with its elevation.
void CMapWnd::QuickRedraw(double longitude, double latitude)
{
    m_bRedrawNeeded = false;
    SetCenter(longitude, latitude);
    CMapViewState view = m_state.View();
    view.m_dCenterLongitude = m_dCenterLongitude;
    view.m_dCenterLatitude = m_dCenterLatitude;
    view.m_iQuick = 1;
    view.m_rect = m_clientRect;
    m_state.SetView(view);
    UpdateProjection();
    StartDrawing();
    if (m_guideFrame) {
        CMapSite centre;
        centre.m_dLongitude = m_dCenterLongitude;
        centre.m_dLatitude = m_dCenterLatitude;
        centre.m_iElevation = m_pData ? m_pData->Tiles().Elevation(m_dCenterLongitude, m_dCenterLatitude) : 0;
        m_guideFrame->ShowPosition(&centre);
    }
}

void CMapWnd::OnPresented(const QImage& image, const QRect& area, quint64 generation)
{
    // An image that lies at the origin and fills its area replaces the picture unless it comes
    // from an older pass than the one shown. An older pass is still taken when there is no picture
    // yet or the sizes differ. With generation 7 on the window, an image of the same size from
    // generation 6 is dropped.
    if (area.topLeft() == QPoint(0, 0) && area.size() == image.size() &&
        (m_image.isNull() || generation >= m_imageGeneration || area.size() != m_image.size())) {
        // A whole image: one complete pass.
        m_image = image;
        m_imageGeneration = generation;
        update();
    } else if (generation == m_imageGeneration && m_image.rect().contains(area)) {
        // A strip of the elevation colours of the pass on the window.
        QPainter painter(&m_image);
        // Painting into the stored image, and not onto the window, keeps the strip for later
        // repaints.
        painter.drawImage(area.topLeft(), image);
        update(area);
    } else {
        return;
    }
    // Results that were turned down have returned above, so this signal means the stored picture
    // has changed.
    Q_EMIT imageShown(generation);
}

void CMapWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Tested before FullRedraw, so no pass starts without data. The redraw flag stays set, and the
    // first paint after loading starts the pass.
    if (m_pData && !m_pData->IsLoaded()) {
        // Nothing to draw: say why instead of showing an empty black pane.
        painter.fillRect(rect(), Qt::black);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, Text(IDS_MAP_DATA_MISSING));
        return;
    }
    // This merely starts a pass. The paint goes on with the previous image, or with black if there
    // is none, until the thread delivers.
    if (m_bRedrawNeeded) FullRedraw();
    if (m_image.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(0, 0, m_image);
    // After the window has grown, the old image no longer covers it: 400 pixels of image in a
    // window 500 wide leave a strip of 100 to fill.
    if (m_image.width() < width()) painter.fillRect(m_image.width(), 0, width() - m_image.width(), height(), Qt::black);
    if (m_image.height() < height())
        painter.fillRect(0, m_image.height(), width(), height() - m_image.height(), Qt::black);
    // The dragged marker is laid over the stored image, so following the pointer needs no new map
    // pass.
    if (m_bMarkerDrag) {
        const CMapLayers layers = m_state.Layers();
        const std::vector<QImage>& images =
            layers.m_pPositionImages ? *layers.m_pPositionImages : CWorldMap::SelectedMarkerImages();
        // An index outside the list falls back to the first image.
        const int index = layers.m_iPositionImage >= 0 && size_t(layers.m_iPositionImage) < images.size()
                              ? layers.m_iPositionImage
                              : 0;
        if (!images.empty()) painter.drawImage(m_dragImagePoint - m_hotSpot, images[size_t(index)]);
    }
}

void CMapWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RequestRedraw();
}

void CMapWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    int mx = 0, my = 0;
    // The marker is tested first, so a press on it wins over Ctrl and over dragging the map. mx
    // and my are valid only because SelectedMarkerPixel comes first in the condition. The area
    // runs from kMarkerReach before the marker's pixel up to, but not including, kMarkerReach
    // after it.
    if (SelectedMarkerPixel(&mx, &my) && p.x() >= mx - kMarkerReach && p.x() < mx + kMarkerReach &&
        p.y() >= my - kMarkerReach && p.y() < my + kMarkerReach) {
        m_state.SetQuick(true);
        UpdateProjection();
        m_bMarkerDrag = true;
        // The hot spot is measured from a corner kMarkerReach above and left of the marker's
        // pixel. paintEvent subtracts it from the pointer, so the marker does not jump when it is
        // grabbed off centre.
        m_hotSpot = QPoint(p.x() - mx + kMarkerReach, p.y() - my + kMarkerReach);
        m_dragImagePoint = p;
        m_lastPoint = p;
        update();
        return;
    }
    // With Ctrl held, a click centres the map there and no drag begins.
    if (event->modifiers() & Qt::ControlModifier) {
        double longitude = 0, latitude = 0;
        if (OnGlobe(p, &longitude, &latitude)) CenterOn(longitude, latitude);
        return;
    }
    m_lastPoint = p;
    m_state.SetQuick(true);
    UpdateProjection();
    m_bMapDrag = true;
    setCursor(Qt::ClosedHandCursor);
}

// Each move outside the globe stops the timer and starts it again here, so scrolling begins one
// interval after the pointer has come to rest.
void CMapWnd::StartAutoScroll(const QPoint& point)
{
    m_autoScrollPoint = point;
    m_bAutoScroll = true;
    m_timer.start();
}

void CMapWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_bMarkerDrag) {
        m_timer.stop();
        m_dragImagePoint = p;
        update();
        // The panel shows where the marker would land, which differs from the pointer by the grab
        // offset.
        const QPoint drop = DropPoint(p);
        double longitude = 0, latitude = 0;
        if (OnGlobe(drop, &longitude, &latitude)) {
            ShowPosition(drop);
        } else {
            ShowPosition(QPoint(-1, -1));
            StartAutoScroll(drop);
        }
        return;
    }
    if (m_bMapDrag) {
        m_timer.stop();
        // The timer has moved the centre since m_lastPoint was noted. Starting again from the
        // present point makes this first move a pan of zero and avoids a jump.
        if (m_bAutoScroll) {
            m_lastPoint = p;
            m_bAutoScroll = false;
        }
        double lastLongitude = 0, lastLatitude = 0, longitude = 0, latitude = 0;
        if (OnGlobe(m_lastPoint, &lastLongitude, &lastLatitude) && OnGlobe(p, &longitude, &latitude)) {
            // The centre shifts by the difference between the two places: dragging from longitude
            // 138 to 140 lowers the centre by 2, so the map follows the hand.
            QuickRedraw(lastLongitude - longitude + m_dCenterLongitude, lastLatitude - latitude + m_dCenterLatitude);
            m_lastPoint = p;
        } else {
            m_lastPoint = p;
            StartAutoScroll(p);
        }
        return;
    }
    ShowPosition(p);
    int mx = 0, my = 0;
    const bool overMarker = SelectedMarkerPixel(&mx, &my) && p.x() >= mx - kMarkerReach &&
                            p.x() < mx + kMarkerReach && p.y() >= my - kMarkerReach && p.y() < my + kMarkerReach;
    setCursor(overMarker ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CMapWnd::OnTimerTick()
{
    m_timer.stop();
    if (!m_bAutoScroll) return;
    // Starting again here keeps the scrolling going for as long as the pointer rests outside.
    m_timer.start();
    const double move = 4 * m_projection.Step();
    const int cx = (m_clientRect.left() + m_clientRect.left() + m_clientRect.width()) / 2;
    const int cy = (m_clientRect.top() + m_clientRect.top() + m_clientRect.height()) / 2;
    // A dragged marker pulls the centre towards the pointer, a dragged map pushes it away. With
    // the pointer right of the middle, the first adds to the longitude and the second subtracts.
    // Latitude grows upwards while y grows downwards, hence the y < cy test.
    const double sign = m_bMarkerDrag ? 1.0 : -1.0;
    const double longitude = m_dCenterLongitude + sign * (m_autoScrollPoint.x() > cx ? move : -move);
    const double latitude = m_dCenterLatitude + sign * (m_autoScrollPoint.y() < cy ? move : -move);
    QuickRedraw(longitude, latitude);
}

void CMapWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    bool dropped = false;
    if (m_bMapDrag || m_bMarkerDrag) {
        m_bAutoScroll = false;
        m_timer.stop();
        m_state.SetQuick(false);
        UpdateProjection();
        unsetCursor();
        if (m_bMarkerDrag) {
            double longitude = 0, latitude = 0;
            // A marker released off the globe does not count as dropped; the selected site was not
            // touched during the drag, so it appears at its old place again.
            if (OnGlobe(DropPoint(event->position().toPoint()), &longitude, &latitude)) {
                m_dropLongitude = longitude;
                m_dropLatitude = latitude;
                dropped = true;
            }
        }
        // Cleared before AfterRelease, which also runs for a left release without a drag, such as
        // after a Ctrl click.
        m_bMapDrag = m_bMarkerDrag = false;
    }
    AfterRelease(dropped);
}

void CMapWnd::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // A drag goes on outside the window, so its position stays in the panel.
    if (!IsDragging()) ShowPosition(QPoint(-1, -1));
}

// A point off the globe empties the panel. Callers pass (-1, -1) for that, as it lies outside any
// client rectangle.
void CMapWnd::ShowPosition(const QPoint& point)
{
    if (!m_guideFrame) return;
    double longitude = 0, latitude = 0;
    if (!OnGlobe(point, &longitude, &latitude)) {
        m_guideFrame->ShowPosition(nullptr);
        return;
    }
    CMapSite place;
    place.m_dLongitude = longitude;
    place.m_dLatitude = latitude;
    place.m_iElevation = m_pData ? m_pData->Tiles().Elevation(longitude, latitude) : 0;
    m_guideFrame->ShowPosition(&place);
}

// ---- CMainMapWnd ----

CMainMapWnd::CMainMapWnd(CMarivaneCtrl* ctrl, CWorldMapData* data, QWidget* parent)
    : CMapWnd(data, parent), m_pCtrl(ctrl), m_folder(100)
{
    m_guideFrame = new CGuideMapFrame(this, data);
    // The guide window reports to the same frame, so both maps share one position panel.
    m_guideFrame->MapWnd()->SetGuideFrame(m_guideFrame);
}

CMainMapWnd::~CMainMapWnd()
{
    // The guide frame is deleted while this object is still complete, because the guide window
    // calls its owner. The base destructor stops the thread once more.
    m_thread->Stop();
    delete m_guideFrame.data();
}

QFont CMainMapWnd::FontFromSettings(const LOGFONT& font) { return mapfonts::FontFromLogfont(font); }

void CMainMapWnd::ApplySettings(bool guide, double longitude, double latitude)
{
    // With guide set, this fills the guide window's layers; otherwise it fills this window's own.
    // The guide shows borders and the selected marker, but no labels or folder sites, so it needs
    // no fonts. Its view frame is left to UpdateGuide.
    const CMarivaneCtrl& c = *m_pCtrl;
    if (guide) {
        CGuideMapWnd* map = m_guideFrame ? m_guideFrame->MapWnd() : nullptr;
        if (!map) return;
        map->State().EditLayers([&](CMapLayers& l) {
            l.m_iContour = 0;
            l.m_iState = 0;
            l.m_iPrefecture = 0;
            l.m_iGrid = 0;
            l.m_iLabel = 0;
            l.m_iBorder = c.m_iBorder;
            l.m_iPosition = c.m_iPosition;
            l.m_iPositionLabel = 0;
            l.m_iFolderMarks = 0;
            l.m_iFolderLabels = 0;
            l.m_pPositionImages = &CWorldMap::SelectedMarkerImages();
            l.m_iPositionImage = c.m_iPositionImage;
            l.m_siteSelected = m_selected;
            l.m_sitesFolder.clear();
        });
        CMapViewState view = map->State().View();
        view.m_dMagnify = CWorldMap::GuideMagnification(c.m_dMagnify);
        view.m_dCenterLongitude = longitude;
        view.m_dCenterLatitude = latitude;
        map->State().SetView(view);
        return;
    }
    m_state.EditLayers([&](CMapLayers& l) {
        l.m_iContour = c.m_iContour;
        l.m_iState = c.m_iState;
        l.m_iBorder = c.m_iBorder;
        l.m_iPrefecture = c.m_iPrefecture;
        l.m_iGrid = c.m_iGrid;
        l.m_iViewFrame = 0;
        l.m_iLabel = c.m_iLabel;
        l.m_iLabelJapanese = c.m_iLabelJapanese;
        l.m_iPosition = c.m_iPosition;
        l.m_iPositionLabel = c.m_iPositionLabel;
        l.m_iFolderMarks = c.m_iFolderMarks;
        l.m_iFolderLabels = c.m_iFolderLabels;
        l.m_pPositionImages = &CWorldMap::SelectedMarkerImages();
        l.m_iPositionImage = c.m_iPositionImage;
        l.m_pFolderImages = &CWorldMap::FolderMarkerImages();
        l.m_iFolderImage = c.m_iFolderImage;
        l.m_fontLabel = FontFromSettings(c.m_fontLabel);
        l.m_fontPositionLabel = FontFromSettings(c.m_fontPositionLabel);
        l.m_fontFolderLabel = FontFromSettings(c.m_fontFolderLabel);
        l.m_siteSelected = m_selected;
        l.m_sitesFolder = m_folder;
    });
    // The state is read first, so the rectangle and quick flag already in it survive the change of
    // magnification and centre.
    CMapViewState view = m_state.View();
    // The setting may hold a value that did not come through the zoom commands, so it is held to
    // the range here too.
    view.m_dMagnify = std::clamp(c.m_dMagnify, CMapProjection::kMinMagnify, CMapProjection::kMaxMagnify);
    view.m_dCenterLongitude = longitude;
    view.m_dCenterLatitude = latitude;
    m_state.SetView(view);
}

void CMainMapWnd::ApplyColors(bool guide)
{
    const CMarivaneCtrl& c = *m_pCtrl;
    if (guide) {
        CGuideMapWnd* map = m_guideFrame ? m_guideFrame->MapWnd() : nullptr;
        if (!map) return;
        map->State().EditLayers([&](CMapLayers& l) {
            l.m_uiLandColor = c.m_uiLandColor;
            // The guide gets the frame colour, which this window does not need as it draws no view
            // frame.
            l.m_uiSeaColor = c.m_uiSeaColor;
            l.m_uiBorderColor = c.m_uiBorderColor;
            l.m_uiFrameColor = c.m_uiFrameColor;
        });
        return;
    }
    m_state.EditLayers([&](CMapLayers& l) {
        l.m_uiLandColor = c.m_uiLandColor;
        l.m_uiSeaColor = c.m_uiSeaColor;
        l.m_uiBorderColor = c.m_uiBorderColor;
        l.m_uiPrefectureColor = c.m_uiPrefectureColor;
        l.m_uiStateColor = c.m_uiStateColor;
        l.m_uiGridColor = c.m_uiGridColor;
        // The layer's array sets the count, so the settings must hold at least as many contour
        // colours.
        for (size_t i = 0; i < l.m_auiContour.size(); ++i) l.m_auiContour[i] = c.m_auiContour[i];
        l.m_uiLabelColor = c.m_uiLabelColor;
        l.m_uiPositionLabelColor = c.m_uiPositionLabelColor;
        l.m_uiFolderLabelColor = c.m_uiFolderLabelColor;
    });
}

// The sites are kept here and reach the drawing state at the next full redraw.
void CMainMapWnd::SetSites(const CMapSite& selected, const std::vector<CMapSite>& folder)
{
    m_selected = selected;
    m_folder = folder;
    RequestRedraw();
}

// Unlike SetSites, this writes to the drawing state at once, and it keeps the site's name. It
// requests no redraw, so the callers do.
void CMainMapWnd::SetSelectedPosition(double longitude, double latitude, int elevation)
{
    m_selected.m_dLongitude = longitude;
    m_selected.m_dLatitude = latitude;
    m_selected.m_iElevation = elevation;
    m_state.SetSelectedSite(m_selected);
}

void CMainMapWnd::FullRedraw()
{
    m_bRedrawNeeded = false;
    m_clientRect = rect();
    ApplyColors(false);
    ApplySettings(false, m_dCenterLongitude, m_dCenterLatitude);
    m_state.SetQuick(false);
    m_state.SetViewRect(m_clientRect);
    UpdateProjection();
    // The guide's view frame is worked out from this window's projection, so UpdateProjection has
    // to come first.
    UpdateGuide();
    StartDrawing();
}

void CMainMapWnd::UpdateGuide()
{
    if (!m_guideFrame) return;
    CGuideMapWnd* map = m_guideFrame->MapWnd();
    ApplyColors(true);
    ApplySettings(true, m_dCenterLongitude, m_dCenterLatitude);
    map->SetCenter(m_dCenterLongitude, m_dCenterLatitude);
    // The view frame only when the whole window lies on the globe.
    double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
    // right() and bottom() are the last pixels inside: at a width of 400 from 0, the corner is at
    // 399. If either corner misses the globe, the old frame corners stay in the state but the
    // frame is switched off below.
    const bool frame = !m_clientRect.isEmpty() &&
                       Projection().PixelToLonLat(m_clientRect.left(), m_clientRect.top(), &lon1, &lat1) &&
                       Projection().PixelToLonLat(m_clientRect.right(), m_clientRect.bottom(), &lon2, &lat2);
    if (frame) map->State().SetFrameCorners(lon1, lat1, lon2, lat2);
    map->State().EditLayers([frame](CMapLayers& l) { l.m_iViewFrame = frame ? 1 : 0; });
    map->RequestRedraw();
    // The guide first appears here, after a redraw of a visible map, and is placed before it is
    // shown.
    if (isVisible() && !m_guideFrame->isVisible()) {
        PlaceGuide();
        m_guideFrame->show();
    }
}

// The guide is a window of its own, so its place is given in screen coordinates: the map's upper
// right corner, five pixels in from both edges.
void CMainMapWnd::PlaceGuide()
{
    if (!m_guideFrame) return;
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    m_guideFrame->setGeometry(topLeft.x() + width() - CGuideMapFrame::kWidth - 5, topLeft.y() + 5,
                              CGuideMapFrame::kWidth, CGuideMapFrame::kHeight);
}

void CMainMapWnd::CenterOn(double longitude, double latitude)
{
    SetCenter(longitude, latitude);
    RequestRedraw();
}

void CMainMapWnd::AfterRelease(bool markerDropped)
{
    if (markerDropped) {
        // The old elevation stays with the marker for now, as the new place has not been
        // confirmed.
        SetSelectedPosition(m_dropLongitude, m_dropLatitude, m_selected.m_iElevation);
        // Asked once this release is over, as a posted message would be.
        QMetaObject::invokeMethod(this, &CMainMapWnd::siteMoved, Qt::QueuedConnection);
    }
    // Dragging left a quick picture on the window; this replaces it with a full pass.
    RequestRedraw();
}

QString CMainMapWnd::TooltipText(const QPoint& point)
{
    if (!rect().contains(point)) return {};
    const int marker = m_state.FindMarker(point.x(), point.y(), kMarkerReach);
    // Remembered so that mouseMoveEvent can take the tip away once the pointer reaches another
    // marker.
    m_iLastMarker = marker;
    if (marker == CWorldMap::kNoMarker) return {};
    return m_state.SiteText(marker, true);
}

bool CMainMapWnd::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = IsDragging() ? QString() : TooltipText(help->pos());
        // The tip belongs to a square of 16 pixels around the pointer and closes when the pointer
        // leaves it. During a drag the text is empty, which hides any tip.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this, QRect(help->pos() - QPoint(8, 8), QSize(16, 16)),
                               32767);
        return true;
    }
    return CMapWnd::event(event);
}

// moveEvent is not enough for this: when the top-level window moves, the map's position inside its
// parent stays the same and the map gets no event.
bool CMainMapWnd::eventFilter(QObject* watched, QEvent* event)
{
    // The main frame moved: the guide map goes back beside the map.
    if (watched == m_frameWatched && event->type() == QEvent::Move) PlaceGuide();
    return CMapWnd::eventFilter(watched, event);
}

void CMainMapWnd::mouseMoveEvent(QMouseEvent* event)
{
    CMapWnd::mouseMoveEvent(event);
    if (IsDragging()) return;
    const QPoint p = event->position().toPoint();
    const int marker = m_state.FindMarker(p.x(), p.y(), kMarkerReach);
    if (marker == CWorldMap::kNoMarker || marker != m_iLastMarker) QToolTip::hideText();
    m_iLastMarker = marker;
}

void CMainMapWnd::moveEvent(QMoveEvent* event)
{
    CMapWnd::moveEvent(event);
    PlaceGuide();
}

void CMainMapWnd::resizeEvent(QResizeEvent* event)
{
    CMapWnd::resizeEvent(event);
    PlaceGuide();
}

void CMainMapWnd::showEvent(QShowEvent* event)
{
    CMapWnd::showEvent(event);
    // The map may have been placed in another top-level window since it was last shown, so the
    // event filter moves from the old window to the new one.
    if (window() != m_frameWatched) {
        if (m_frameWatched) m_frameWatched->removeEventFilter(this);
        m_frameWatched = window();
        m_frameWatched->installEventFilter(this);
    }
    RequestRedraw();
}

void CMainMapWnd::hideEvent(QHideEvent* event)
{
    CMapWnd::hideEvent(event);
    if (m_guideFrame) m_guideFrame->hide();
}

void CMainMapWnd::wheelEvent(QWheelEvent* event)
{
    // The owner of this window decides what the wheel does. Accepting the event keeps it from
    // being passed on to the parent.
    Q_EMIT wheelTurned(event->angleDelta().y());
    event->accept();
}

// ---- CGuideMapWnd ----

CGuideMapWnd::CGuideMapWnd(CMainMapWnd* owner, CWorldMapData* data, QWidget* parent)
    : CMapWnd(data, parent), m_owner(owner)
{
}

void CGuideMapWnd::ApplySettings(bool, double longitude, double latitude)
{
    // The main window holds the settings, so it fills in the guide's layers, whatever flag was
    // passed.
    m_owner->ApplySettings(true, longitude, latitude);
}

void CGuideMapWnd::ApplyColors(bool) { m_owner->ApplyColors(true); }

void CGuideMapWnd::FullRedraw()
{
    m_bRedrawNeeded = false;
    m_clientRect = rect();
    // The main map applied the settings and the view frame; only the window's own part here.
    CMapViewState view = m_state.View();
    // The view was read from the state first, so the magnification set by the main map stays;
    // centre, quick flag and size are replaced.
    view.m_dCenterLongitude = m_dCenterLongitude;
    view.m_dCenterLatitude = m_dCenterLatitude;
    view.m_iQuick = 0;
    view.m_rect = m_clientRect;
    m_state.SetView(view);
    UpdateProjection();
    StartDrawing();
}

// Both windows take the new centre, so the guide and the main map keep showing the same place.
void CGuideMapWnd::CenterOn(double longitude, double latitude)
{
    SetCenter(longitude, latitude);
    m_owner->SetCenter(longitude, latitude);
    m_owner->RequestRedraw();
    RequestRedraw();
}

void CGuideMapWnd::AfterRelease(bool markerDropped)
{
    if (markerDropped) {
        // The selected site belongs to the main map, so a drop on the guide is recorded there and
        // announced by the main map's signal.
        m_owner->SetSelectedPosition(m_dropLongitude, m_dropLatitude, m_owner->SelectedSite().m_iElevation);
        QMetaObject::invokeMethod(m_owner, &CMainMapWnd::siteMoved, Qt::QueuedConnection);
    }
    // A drag on the guide moves the guide alone; the main map follows here, at the release. Its
    // full redraw then refreshes the guide through UpdateGuide.
    m_owner->SetCenter(m_dCenterLongitude, m_dCenterLatitude);
    m_owner->RequestRedraw();
    m_owner->setFocus();
}

// ---- CGuideMapFrame ----

CGuideMapFrame::CGuideMapFrame(CMainMapWnd* owner, CWorldMapData* data)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_owner(owner)
{
    setWindowTitle(Text(IDS_MAP_GUIDE_TITLE));
    // Without this, showing the guide would take the keyboard focus from the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    m_map = new CGuideMapWnd(owner, data, this);
    m_panelFont = mapfonts::FontFromText(platform::LoadString(IDS_MAP_PANEL_FONT));
    // The panel starts with the text for no place, so a first ShowPosition(nullptr) finds nothing
    // changed.
    m_panelText = CWorldMap::SiteText(static_cast<const CMapSite*>(nullptr), false);
    resize(kWidth, kHeight);
}

// Both corners are inside the rectangle. At a height of 200 the panel covers rows 152 to 197 and
// the map above it rows 2 to 149, which leaves two rows between them.
QRect CGuideMapFrame::PanelRect() const { return QRect(QPoint(2, height() - 48), QPoint(width() - 3, height() - 3)); }

void CGuideMapFrame::ShowPosition(const CMapSite* place)
{
    const QString text = CWorldMap::SiteText(place, false);
    // Many pointer moves give the same text; returning here saves repainting the panel.
    if (text == m_panelText) return;
    m_panelText = text;
    update(PanelRect());
}

void CGuideMapFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_map->setGeometry(QRect(QPoint(2, 2), QPoint(width() - 3, height() - 51)));
}

void CGuideMapFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect panel = PanelRect();
    painter.fillRect(panel, Qt::black);
    painter.setFont(m_panelFont);
    painter.setPen(QColor(0, 255, 0));
    const QStringList lines = m_panelText.split(QLatin1Char('\n'));
    // The width is measured once, with the panel font already set, and then kept. The text thus
    // starts at the same x for each later position and does not shift as the digits change.
    if (m_iFirstLineWidth < 0 && !lines.isEmpty())
        m_iFirstLineWidth = painter.fontMetrics().horizontalAdvance(lines.front());
    const int x = panel.left() + (panel.width() - m_iFirstLineWidth) / 2;
    // The panel is 46 pixels high, so the lines follow each other at 15 pixels.
    const int lineStep = panel.height() / 3;
    const int ascent = painter.fontMetrics().ascent();
    for (int i = 0; i < lines.size(); ++i) painter.drawText(x, panel.top() + i * lineStep + ascent, lines[i]);
}

void CGuideMapFrame::mousePressEvent(QMouseEvent* event)
{
    // The frame is moved by dragging it outside its map.
    if (event->button() != Qt::LeftButton) return;
    m_bMoving = true;
    // Keeping the distance from the frame's corner stops it from jumping to the pointer: a press
    // at (510, 320) on a frame at (500, 300) keeps (10, 20) throughout the move.
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CGuideMapFrame::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bMoving) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    // Here the pointer is on the frame but off its map, so the panel has no place to show.
    ShowPosition(nullptr);
}

void CGuideMapFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    m_bMoving = false;
    // The keyboard goes back to the main map after the frame has been clicked or moved.
    m_owner->setFocus();
}
