// The map in the right pane: the view over the site document that hosts the
// main map window, follows the document's notices (recentring on the current
// site, redrawing after a settings change), runs the map commands and asks
// before a dragged marker's new place is written into the site.
#pragma once

#include "explorer/ui/frame/EditTarget.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class CMainFrame;
class CMainMapWnd;
class CMarivaneDoc;
class CWorldMapData;
class QAction;

class CMapView : public QWidget, public IEditTarget {
    Q_OBJECT
public:
    // data: the loaded map data, or nullptr for the view's own, loaded from
    // the program's map folder the first time the map is shown.
    CMapView(CMarivaneDoc* doc, CWorldMapData* data = nullptr, QWidget* parent = nullptr);
    ~CMapView() override;

    CMainMapWnd* MapWnd() const { return m_map; }
    CWorldMapData* Data() const { return m_pData; }
    CMarivaneDoc* Document() const { return m_doc; }

    // A notice of the document (its update hint).
    void OnUpdate(int hint, int item);
    // Centres the map on the document's current site and lists its folder.
    void Recenter();
    // Asks whether the selected site's marker may stay at its new place and
    // writes the position with the tiles' elevation there, or puts it back.
    void OnSiteMoved();

    // --- the edit commands while the map is the active view: they work on
    // the site it shows (the document's current entry) ---
    bool CanRename() const override { return false; }
    bool CanCut() const override { return CanCopy(); }
    bool CanCopy() const override;
    bool CanPaste() const override;
    bool CanDelete() const override { return CanCopy(); }
    void Rename() override {}
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void Delete() override;

    // --- the map commands ---
    double Magnify() const;
    void SetMagnify(double magnify);
    void ZoomIn();
    void ZoomOut();
    // A map switch command (ID_MAP_CONTOURS .. ID_MAP_SAME_FOLDER): flips its
    // setting and redraws.
    void ToggleSwitch(unsigned id);
    bool SwitchOn(unsigned id) const;
    bool TilesAvailable() const;
    bool ContourCommandEnabled() const;
    // Context menu items, for the point in the map window's coordinates.
    void CenterAt(const QPoint& point);
    void MoveSiteTo(const QPoint& point);
    bool PointOnGlobe(const QPoint& point) const;

    // Stops both drawing threads and closes the elevation tiles (before the
    // tiles' files are changed); they open again when the map is shown.
    void ReleaseTiles();
    // Opens the map data when needed and the elevation tiles again.
    void OpenData();

    // The frame's actions for the context menu; none: left out.
    std::function<QAction*(unsigned)> m_actionFor;
    // The elevation folder's fall-back when a tile is not installed: the CD-ROM
    // data folder, else the tiles that come with the program.
    static std::string FallbackElevationFolder();

Q_SIGNALS:
    // A command's state changed outside the command table (the wheel).
    void commandStateChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Redraw();
    void OnWheel(int delta);

    CMarivaneDoc* m_doc;
    std::unique_ptr<CWorldMapData> m_ownData;
    CWorldMapData* m_pData;
    CMainMapWnd* m_map;
    bool m_bDataTried = false;
    int m_iWheelRemainder = 0;
};

// Puts the map view into the frame's right pane and hooks the map commands.
CMapView* AttachMap(CMainFrame& frame, CMarivaneDoc* doc, CWorldMapData* data = nullptr);
