// The two map windows: the main map that fills the map view and the guide map
// in its small floating frame. Each holds its map state and its own drawing
// thread; the window only turns mouse, wheel and timer into view changes and
// paints the last complete image the thread handed over, so the interface
// never waits for a drawing pass.
#pragma once

#include "explorer/map/MapDrawThread.h"
#include "explorer/map/MapProjection.h"
#include "explorer/map/MapState.h"
#include "common/CmnLib.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <mutex>
#include <vector>

class CGuideMapFrame;
class CMainMapWnd;
class CMarivaneCtrl;
class CWorldMapData;

class CMapWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimerInterval = 200;
    static constexpr int kMarkerReach = 8;
    // How often a window collects the images of a running pass (milliseconds).
    static constexpr int kCollectInterval = 4;

    CMapWnd(CWorldMapData* data, QWidget* parent);
    ~CMapWnd() override;

    // Copies the settings into the map state (the main map's own, or with
    // guide set the guide map's); the centre is the given one.
    virtual void ApplySettings(bool guide, double longitude, double latitude) = 0;
    virtual void ApplyColors(bool guide) = 0;

    CMapState& State() { return m_state; }
    CMapDrawThread& Thread() { return *m_thread; }
    CWorldMapData* Data() const { return m_pData; }
    // The centre the user has chosen.
    double CenterLongitude() const { return m_dCenterLongitude; }
    double CenterLatitude() const { return m_dCenterLatitude; }
    void SetCenter(double longitude, double latitude);
    // Asks for a full redraw at the next paint.
    void RequestRedraw();
    bool RedrawNeeded() const { return m_bRedrawNeeded; }
    // The projection of the current view, for turning pixels into places.
    const CMapProjection& Projection() const { return m_projection; }
    // The last image painted: complete passes only.
    const QImage& Image() const { return m_image; }
    quint64 ImageGeneration() const { return m_imageGeneration; }
    bool IsDragging() const { return m_bMapDrag || m_bMarkerDrag; }
    bool IsMarkerDragging() const { return m_bMarkerDrag; }
    bool IsAutoScrolling() const { return m_bAutoScroll; }
    QTimer& Timer() { return m_timer; }
    // The guide frame whose position panel this window updates.
    CGuideMapFrame* GuideFrame() const { return m_guideFrame; }
    void SetGuideFrame(CGuideMapFrame* frame) { m_guideFrame = frame; }
    // Where the selected site's marker sits now, false when it is not shown.
    bool SelectedMarkerPixel(int* x, int* y) const;
    // A timer tick, as the window's timer gives it.
    void OnTimerTick();
    // Takes the images the thread has handed over since the last call.
    void CollectImages();

Q_SIGNALS:
    // A complete image (or strip of one) was painted; for tests and the status.
    void imageShown(quint64 generation);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // A full redraw: the settings go into the state and the thread draws it.
    virtual void FullRedraw();
    // While dragging: the state takes the new centre with the quick flag on,
    // and the thread draws it.
    void QuickRedraw(double longitude, double latitude);
    // Ctrl+click on the globe.
    virtual void CenterOn(double longitude, double latitude) = 0;
    // The button was released after a drag (the drop point for a marker, or none).
    virtual void AfterRelease(bool markerDropped) = 0;
    // The position panel shows this place, or dashes.
    void ShowPosition(const QPoint& point);
    void UpdateProjection();
    // Asks the thread for a pass and collects its images while it draws.
    void StartDrawing();
    bool OnGlobe(const QPoint& point, double* longitude, double* latitude) const;
    // The marker and the drop point's place of a marker drag.
    QPoint DropPoint(const QPoint& pointer) const;

    CWorldMapData* m_pData;
    CMapState m_state;
    std::unique_ptr<CMapDrawThread> m_thread;
    QPointer<CGuideMapFrame> m_guideFrame;
    double m_dCenterLongitude = 0.0;
    double m_dCenterLatitude = 0.0;
    bool m_bRedrawNeeded = true;
    QRect m_clientRect;
    // Where the last marker drag dropped the marker.
    double m_dropLongitude = 0.0;
    double m_dropLatitude = 0.0;

private:
    struct Handoff {
        QImage image;
        QRect area;
        quint64 generation;
    };
    void OnPresented(const QImage& image, const QRect& area, quint64 generation);
    void StartAutoScroll(const QPoint& point);

    CMapProjection m_projection;
    QImage m_image;
    quint64 m_imageGeneration = 0;
    QTimer m_timer;
    QTimer m_collectTimer;
    std::mutex m_handoffLock;
    std::vector<Handoff> m_handoff;   // under m_handoffLock
    bool m_bDrawnHandedOver = false; // under m_handoffLock
    bool m_bMapDrag = false;
    bool m_bMarkerDrag = false;
    bool m_bAutoScroll = false;
    QPoint m_lastPoint;
    QPoint m_autoScrollPoint;
    QPoint m_hotSpot;
    QPoint m_dragImagePoint;
};

// The map of the right pane. It owns the guide frame and the list of the
// selected site's folder neighbours its map shows.
class CMainMapWnd : public CMapWnd {
    Q_OBJECT
public:
    CMainMapWnd(CMarivaneCtrl* ctrl, CWorldMapData* data, QWidget* parent);
    ~CMainMapWnd() override;

    void ApplySettings(bool guide, double longitude, double latitude) override;
    void ApplyColors(bool guide) override;
    CGuideMapFrame* Guide() const { return m_guideFrame; }
    // Moves the guide frame to the top right corner of this window.
    void PlaceGuide();
    // The selected site and its folder neighbours.
    void SetSites(const CMapSite& selected, const std::vector<CMapSite>& folder);
    const CMapSite& SelectedSite() const { return m_selected; }
    void SetSelectedPosition(double longitude, double latitude, int elevation);
    // The marker the tooltip last showed.
    int LastMarker() const { return m_iLastMarker; }
    // The tooltip text for a point of this window: empty off every marker.
    QString TooltipText(const QPoint& point);
    // Fonts the map draws with, from the settings' font texts.
    static QFont FontFromSettings(const LOGFONT& font);
    CMarivaneCtrl* Ctrl() const { return m_pCtrl; }

Q_SIGNALS:
    // The selected site's marker was dropped at a new place.
    void siteMoved();
    // The wheel turned by delta eighths of a degree.
    void wheelTurned(int delta);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void FullRedraw() override;
    void CenterOn(double longitude, double latitude) override;
    void AfterRelease(bool markerDropped) override;

private:
    friend class CGuideMapWnd;
    void UpdateGuide();

    CMarivaneCtrl* m_pCtrl;
    CMapSite m_selected;
    std::vector<CMapSite> m_folder;
    int m_iLastMarker = -2;
    QPointer<QWidget> m_frameWatched;
};

// The guide map: the main map's surroundings at a quarter of its
// magnification, with the main map's view frame.
class CGuideMapWnd : public CMapWnd {
    Q_OBJECT
public:
    CGuideMapWnd(CMainMapWnd* owner, CWorldMapData* data, QWidget* parent);
    void ApplySettings(bool guide, double longitude, double latitude) override;
    void ApplyColors(bool guide) override;
    CMainMapWnd* Owner() const { return m_owner; }

protected:
    void FullRedraw() override;
    void CenterOn(double longitude, double latitude) override;
    void AfterRelease(bool markerDropped) override;

private:
    CMainMapWnd* m_owner;
};

// The small frame of the guide map: the map above, the position panel below.
class CGuideMapFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 220;

    CGuideMapFrame(CMainMapWnd* owner, CWorldMapData* data);
    CGuideMapWnd* MapWnd() const { return m_map; }
    // The three position lines, or dashes without a place.
    void ShowPosition(const CMapSite* place);
    const QString& PanelText() const { return m_panelText; }
    QRect PanelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CMainMapWnd* m_owner;
    CGuideMapWnd* m_map;
    QString m_panelText;
    QFont m_panelFont;
    int m_iFirstLineWidth = -1;
    QPoint m_dragOffset;
    bool m_bMoving = false;
};
