/*
 * Hosts the main map window over a site document and carries changes both ways between them.
 * Document notices arrive in OnUpdate and lead either to a plain redraw or to Recenter, which
 * turns the current site and its folder neighbours into map sites. A dropped marker comes back
 * through OnSiteMoved, which asks first and then writes the entry. The zoom and switch commands
 * change the settings the map window also reads and announce it with a kRedrawMap notice, so the
 * new picture follows from the notice. The drawing threads read the map data, so they are stopped
 * before the data is loaded or the tiles are opened or closed.
 */
#include "explorer/ui/map/MapView.h"

#include "explorer/core/DisplayName.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/MarivaneDocViews.h"
#include "explorer/map/ElevationTiles.h"
#include "explorer/map/MapDataFolder.h"
#include "explorer/map/WorldMapData.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/ResourceMap.h"
#include "explorer/resources/StringTableMap.h"
#include "explorer/ui/checks/SiteWorld.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/map/MapWnd.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWheelEvent>

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

// The result is a snapshot: the name is picked for the language current at the call, so a renamed
// entry or a changed language reaches the map when Recenter builds the sites again.
CMapSite SiteOf(const CSiteItem& item)
{
    CMapSite site;
    int elevation = 0;
    item.m_Data.m_Position.Get(&site.m_dLongitude, &site.m_dLatitude, &elevation);
    site.m_iElevation = elevation;
    site.m_strName = displayname::ShownName(item.m_Data.m_strName1, item.m_Data.m_strName2, platform::CurrentLanguage());
    return site;
}

// The member of the settings each map switch flips.
int CMarivaneCtrl::*SwitchMember(unsigned id)
{
    // An id without a case gives nullptr, which ToggleSwitch takes as nothing to do and SwitchOn
    // as off. AttachMap registers a whole range of ids, so a switch added to that range needs its
    // case here too.
    switch (id) {
    case ID_MAP_CONTOURS: return &CMarivaneCtrl::m_iContour;
    case ID_MAP_BORDERS: return &CMarivaneCtrl::m_iBorder;
    case ID_MAP_PREFECTURES: return &CMarivaneCtrl::m_iPrefecture;
    case ID_MAP_STATES: return &CMarivaneCtrl::m_iState;
    case ID_MAP_GRID: return &CMarivaneCtrl::m_iGrid;
    case ID_MAP_PLACE_NAMES: return &CMarivaneCtrl::m_iLabel;
    case ID_MAP_SAME_FOLDER: return &CMarivaneCtrl::m_iFolderMarks;
    default: return nullptr;
    }
}

} // namespace

// The view keeps the document's pointer, and the map window keeps one to the settings inside it,
// so the document has to outlive both.
CMapView::CMapView(CMarivaneDoc* doc, CWorldMapData* data, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    RegisterMapStrings();
    if (!data) {
        m_ownData = std::make_unique<CWorldMapData>();
        data = m_ownData.get();
    }
    // m_pData points at the data in use, whoever owns it. Data passed in stays the caller's and
    // must last as long as the map window's threads.
    m_pData = data;
    m_map = new CMainMapWnd(&doc->m_ctrl, data, this);
    // A child hidden explicitly does not appear with its parent, so resizeEvent and showEvent call
    // show() once the map has its size.
    m_map->hide();
    connect(doc, &CMarivaneDoc::notice, this, &CMapView::OnUpdate);
    connect(m_map, &CMainMapWnd::siteMoved, this, &CMapView::OnSiteMoved);
    connect(m_map, &CMainMapWnd::wheelTurned, this, &CMapView::OnWheel);
    setFocusProxy(m_map);
}

// m_map is a child widget, and QWidget would delete it after this class's members, m_ownData among
// them, are gone. Deleting it here reverses that order.
CMapView::~CMapView()
{
    // The windows' threads read the data: they end before it goes.
    delete m_map;
}

std::string CMapView::FallbackElevationFolder()
{
    const std::string cdrom = CElevationTiles::FindCdRomDataFolder();
    return cdrom.empty() ? mapdata::DefaultDataFolder() : cdrom;
}

// The order matters: a thread still in a pass could be reading a tile while CloseTiles takes it
// away.
void CMapView::ReleaseTiles()
{
    m_map->Thread().Stop();
    if (m_map->Guide()) m_map->Guide()->MapWnd()->Thread().Stop();
    m_pData->Tiles().CloseTiles();
}

void CMapView::OpenData()
{
    m_map->Thread().Stop();
    if (m_map->Guide()) m_map->Guide()->MapWnd()->Thread().Stop();
    const std::string fallback = FallbackElevationFolder();
    // Loading is tried once. m_bDataTried stays set after a failure, so later calls go on to open
    // the tiles and leave the load alone. Load is handed the elevation folders as well, which is
    // why this branch returns without OpenTiles.
    if (!m_pData->IsLoaded() && !m_bDataTried) {
        m_bDataTried = true;
        // A missing or damaged map set still shows what could be read.
        m_pData->Load(mapdata::DefaultDataFolder(), m_doc->m_ctrl.m_strHeightDataPath, fallback);
        return;
    }
    m_pData->Tiles().OpenTiles(m_doc->m_ctrl.m_strHeightDataPath, fallback);
}

void CMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_map->setGeometry(0, 0, width(), height());
    // While the view itself is hidden this merely marks the map to appear together with it.
    m_map->show();
}

// The data is opened before the map is shown and recentred, because the map's paint looks at
// IsLoaded and shows a message in place of the map when nothing is loaded.
void CMapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    OpenData();
    m_map->setGeometry(0, 0, width(), height());
    m_map->show();
    Recenter();
}

// Hiding the map window runs its own hideEvent, which takes the floating guide map off the screen
// too.
void CMapView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_map->hide();
}

void CMapView::OnUpdate(int hint, int)
{
    // Hints 1 and 3 to 8 leave the map alone. kRedrawMap keeps the centre, so zooming or flipping
    // a switch does not lose a place the user has dragged to. Every other hint goes back to the
    // current site.
    switch (hint) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: return;
    case CMarivaneDoc::kRedrawMap: Redraw(); return;
    default: Recenter(); return;
    }
}

// RequestRedraw marks a window and schedules a paint; the settings are read in that paint. Several
// notices in a row therefore cost one pass.
void CMapView::Redraw()
{
    m_map->RequestRedraw();
    if (m_map->Guide()) m_map->Guide()->MapWnd()->RequestRedraw();
}

void CMapView::Recenter()
{
    const int current = m_doc->m_iCurrentItem;
    const CSiteItem* item = m_doc->GetItem(current);
    // With a folder, the root or no entry as the current item, the map keeps the centre and sites
    // it had.
    if (!item || item->m_Data.IsFolder() || m_doc->IsRootItem(current)) return;
    const CMapSite selected = SiteOf(*item);
    m_map->SetCenter(selected.m_dLongitude, selected.m_dLatitude);
    // The neighbours nearest first: back to the folder's first entry, then on to its last.
    std::vector<CMapSite> folder;
    const CSiteItem* parent = m_doc->GetItem(m_doc->m_iCurrentFolder);
    if (parent) {
        const std::vector<int> children = ReadChildItems(*m_doc, m_doc->m_iCurrentFolder);
        const auto at = std::find(children.begin(), children.end(), current);
        // If the current item is not listed under the current folder, the neighbour list stays
        // empty and the site is shown alone.
        if (at != children.end()) {
            // With children 10, 11, 12, 13 and 12 current, this loop adds 11 and 10 and the next
            // one adds 13. The current site is not in the list, as it goes to the map separately
            // as the selected one. Stepping back before reading lets the loop end exactly at
            // begin().
            for (auto it = at; it != children.begin();) {
                --it;
                if (const CSiteItem* s = m_doc->GetItem(*it)) folder.push_back(SiteOf(*s));
            }
            for (auto it = at + 1; it != children.end(); ++it)
                if (const CSiteItem* s = m_doc->GetItem(*it)) folder.push_back(SiteOf(*s));
        }
    }
    // SetSites requests the redraw, which SetCenter does not, so the new centre and sites show up
    // in the same pass.
    m_map->SetSites(selected, folder);
}

// ---- edit commands on the shown site ----

bool CMapView::CanCopy() const
{
    // IsLiveItem has to stand before the last test, which uses the result of GetItem without a
    // null check. Cut, Delete and Paste rely on this same condition.
    const int item = m_doc->m_iCurrentItem;
    return isVisible() && m_doc->IsLiveItem(item) && !m_doc->IsRootItem(item) &&
           !m_doc->GetItem(item)->m_Data.IsFolder();
}

bool CMapView::CanPaste() const { return CanCopy() && CMarivaneDoc::IsTransferOnClipboard(); }

void CMapView::Copy()
{
    if (CanCopy()) m_doc->PutOnTransfer(0, {m_doc->m_iCurrentItem}, nullptr, nullptr, nullptr, nullptr);
}

void CMapView::Cut()
{
    if (!CanCopy()) return;
    const int item = m_doc->m_iCurrentItem;
    // The entry is deleted after the transfer has succeeded; if that fails, it stays where it is.
    if (m_doc->PutOnTransfer(0, {item}, nullptr, nullptr, nullptr, nullptr)) m_doc->DeleteEntry(item);
}

void CMapView::Delete()
{
    if (!CanCopy()) return;
    const int item = m_doc->m_iCurrentItem;
    const QString text = QString::fromStdString(platform::LoadString(IDS_MAP_CONFIRM_DELETE))
                             .arg(m_doc->FormatItemText(item, 0));
    if (platform::MessageBox(text.toStdString(), platform::Icon::Question, platform::Buttons::YesNo) ==
        platform::Answer::Yes)
        m_doc->DeleteEntry(item);
}

void CMapView::Paste()
{
    if (!CanPaste()) return;
    // After the shown site, as the tree pastes on a site.
    const int item = m_doc->m_iCurrentItem;
    const int folder = m_doc->ParentItem(item);
    std::vector<int> added;
    // A negative parent means there is no folder to insert into, and nothing is pasted.
    if (folder >= 0) m_doc->InsertTransferInto(folder, item, QApplication::clipboard()->mimeData(), true, added);
}

// Runs after a drop, when the marker already stands at its new place on the map but the document
// still holds the old one. A No, an entry that is no longer live or a write that fails leads to
// the end of the method, where the marker goes back to the position on record.
void CMapView::OnSiteMoved()
{
    const int current = m_doc->m_iCurrentItem;
    const CSiteItem* item = m_doc->GetItem(current);
    if (!item || item->m_bDeleted || item->m_Data.IsFolder()) return;
    const CMapSite moved = m_map->SelectedSite();
    const platform::Answer answer = platform::MessageBox(platform::LoadString(IDS_MAP_CONFIRM_MOVE),
                                                         platform::Icon::Question, platform::Buttons::YesNo);
    if (answer == platform::Answer::Yes) {
        // Without loaded map data the new place is given elevation 0.
        const int elevation = m_pData->IsLoaded() ? m_pData->Tiles().Elevation(moved.m_dLongitude, moved.m_dLatitude) : 0;
        // The zone there may keep another clock: a question of its own, and
        // the answer written with the position in one update.
        CLocationData zoned = m_doc->IsLiveItem(current) ? m_doc->GetItem(current)->m_Data : item->m_Data;
        // zoned is a scratch copy at the new place. AskTakeZone works on it, and its time
        // difference and DST code are read from it below if the answer is yes; the copy itself is
        // not written.
        zoned.m_Position.Set(moved.m_dLongitude, moved.m_dLatitude, elevation);
        const bool takeZone = AskTakeZone(zoned);
        // The entry is read again after the questions: the document may have changed meanwhile.
        const CSiteItem* now = m_doc->IsLiveItem(current) ? m_doc->GetItem(current) : nullptr;
        if (now) {
            // Starting from the entry as it is now, and not from zoned, keeps edits made while the
            // questions were open. The position and, if accepted, the zone are the fields
            // replaced.
            CLocationData data = now->m_Data;
            data.m_Position.Set(moved.m_dLongitude, moved.m_dLatitude, elevation);
            if (takeZone) {
                sitecheck::SetSiteTimeDifference(data, sitecheck::SiteTimeDifference(zoned));
                data.m_iDstCode = zoned.m_iDstCode;
            }
            // The update's notice recentres the map on the new place; not
            // written, the entry keeps what its file holds.
            if (m_doc->SetItemData(current, data)) return;
        }
    }
    const CSiteItem* record = m_doc->GetItem(current);
    if (!record) return;
    const CMapSite site = SiteOf(*record);
    // Setting the position alone leaves the selected site's name and the folder neighbours as they
    // are.
    m_map->SetSelectedPosition(site.m_dLongitude, site.m_dLatitude, site.m_iElevation);
    m_map->SetCenter(site.m_dLongitude, site.m_dLatitude);
    m_map->RequestRedraw();
}

double CMapView::Magnify() const { return m_doc->m_ctrl.m_dMagnify; }

// The value is clamped before the comparison, so a step beyond a limit already reached ends here
// without a notice or a redraw. Otherwise the notice redraws the map through OnUpdate, and
// commandStateChanged lets the frame refresh its zoom commands.
void CMapView::SetMagnify(double magnify)
{
    magnify = std::clamp(magnify, CMapProjection::kMinMagnify, CMapProjection::kMaxMagnify);
    if (magnify == m_doc->m_ctrl.m_dMagnify) return;
    m_doc->m_ctrl.m_dMagnify = magnify;
    Q_EMIT m_doc->notice(CMarivaneDoc::kRedrawMap, -1);
    Q_EMIT commandStateChanged();
}

void CMapView::ZoomIn() { SetMagnify(CMapProjection::ZoomIn(Magnify())); }
void CMapView::ZoomOut() { SetMagnify(CMapProjection::ZoomOut(Magnify())); }

void CMapView::ToggleSwitch(unsigned id)
{
    int CMarivaneCtrl::*member = SwitchMember(id);
    if (!member) return;
    // Any nonzero value counts as on: a stored 2 becomes 0, and the next flip makes it 1.
    m_doc->m_ctrl.*member = m_doc->m_ctrl.*member ? 0 : 1;
    Q_EMIT m_doc->notice(CMarivaneDoc::kRedrawMap, -1);
}

bool CMapView::SwitchOn(unsigned id) const
{
    int CMarivaneCtrl::*member = SwitchMember(id);
    return member && m_doc->m_ctrl.*member != 0;
}

bool CMapView::TilesAvailable() const { return m_pData->Tiles().AvailableTiles() > 0; }

// Of the fixed steps 1, 2, 4 up to 64 set up in AttachMap, the first two leave this command
// disabled. The contour setting itself is not changed by that.
bool CMapView::ContourCommandEnabled() const { return TilesAvailable() && Magnify() > 2; }

bool CMapView::PointOnGlobe(const QPoint& point) const
{
    double longitude = 0, latitude = 0;
    return m_map->rect().contains(point) && m_map->Projection().PixelToLonLat(point.x(), point.y(), &longitude, &latitude);
}

// The point is resolved with the projection at the moment of the choice, not of the menu's
// opening. If it is off the globe by then, nothing happens.
void CMapView::CenterAt(const QPoint& point)
{
    double longitude = 0, latitude = 0;
    if (!m_map->rect().contains(point) || !m_map->Projection().PixelToLonLat(point.x(), point.y(), &longitude, &latitude))
        return;
    m_map->SetCenter(longitude, latitude);
    m_map->RequestRedraw();
}

// The marker moves at once and keeps its old elevation until OnSiteMoved looks up the new one.
// That call is queued, so this method returns before the question opens.
void CMapView::MoveSiteTo(const QPoint& point)
{
    double longitude = 0, latitude = 0;
    if (!m_map->rect().contains(point) || !m_map->Projection().PixelToLonLat(point.x(), point.y(), &longitude, &latitude))
        return;
    m_map->SetSelectedPosition(longitude, latitude, m_map->SelectedSite().m_iElevation);
    m_map->RequestRedraw();
    QMetaObject::invokeMethod(this, &CMapView::OnSiteMoved, Qt::QueuedConnection);
}

void CMapView::contextMenuEvent(QContextMenuEvent* event)
{
    // The event may be placed relative to this view, while the projection works in the map
    // window's coordinates, so the point goes by way of the screen position.
    const QPoint point = m_map->mapFromGlobal(event->globalPos());
    const bool onGlobe = PointOnGlobe(point);
    QMenu menu(this);
    QAction* centre = menu.addAction(Text(IDS_MAP_CENTER_HERE), this, [this, point] { CenterAt(point); });
    QAction* move = menu.addAction(Text(IDS_MAP_MOVE_SITE_HERE), this, [this, point] { MoveSiteTo(point); });
    centre->setEnabled(onGlobe);
    move->setEnabled(onGlobe);
    // Ids for which the frame has no action are skipped. Separators left next to each other are
    // collapsed by QMenu.
    auto add = [&](std::initializer_list<unsigned> ids) {
        menu.addSeparator();
        for (unsigned id : ids)
            if (QAction* action = m_actionFor ? m_actionFor(id) : nullptr) menu.addAction(action);
    };
    add({ID_MAP_ZOOM_IN, ID_MAP_ZOOM_OUT});
    if (m_actionFor) {
        QMenu* magnify = menu.addMenu(Text(IDS_MENU_MAGNIFY + 0));
        // The seven ids must stay consecutive and match the levels registered in AttachMap.
        for (unsigned id = ID_MAP_MAGNIFY_1; id < ID_MAP_MAGNIFY_1 + 7; ++id)
            if (QAction* action = m_actionFor(id)) magnify->addAction(action);
    }
    add({ID_MAP_CONTOURS, ID_MAP_PLACE_NAMES, ID_MAP_SAME_FOLDER});
    add({ID_SETTINGS});
    add({ID_EDIT_SEARCH});
    add({ID_EDIT_HYPERLINK});
    add({ID_VIEW_PROPERTY_BAR});
    menu.exec(event->globalPos());
}

void CMapView::OnWheel(int delta)
{
    // One magnification step per notch of the wheel.
    m_iWheelRemainder += delta;
    // Qt reports 120 for one notch, and finer wheels send less. The remainder carries over between
    // events: three turns of 50 make 150, which zooms in once and leaves 30. A single turn of 240
    // gives two steps.
    while (m_iWheelRemainder >= 120) {
        m_iWheelRemainder -= 120;
        ZoomIn();
    }
    while (m_iWheelRemainder <= -120) {
        m_iWheelRemainder += 120;
        ZoomOut();
    }
}

CMapView* AttachMap(CMainFrame& frame, CMarivaneDoc* doc, CWorldMapData* data)
{
    auto* view = new CMapView(doc, data);
    frame.SetMapWidget(view);
    view->m_actionFor = [&frame](unsigned id) { return frame.Action(id); };
    QObject::connect(view, &CMapView::commandStateChanged, &frame, &CMainFrame::UpdateActions);
    // The enabled tests below all go through this, so the map commands are available while the
    // right pane is in mode 5. The handlers keep the view pointer and the frame reference, so both
    // must exist as long as a command can run.
    auto shown = [&frame] { return frame.RightPaneMode() == 5; };
    frame.SetCommandHandler(ID_MAP_ZOOM_IN, [view] { view->ZoomIn(); },
                            [view, shown] { return shown() && CMapProjection::CanZoomIn(view->Magnify()); });
    frame.SetCommandHandler(ID_MAP_ZOOM_OUT, [view] { view->ZoomOut(); },
                            [view, shown] { return shown() && CMapProjection::CanZoomOut(view->Magnify()); });
    // Levels 0 to 6 stand for 1, 2, 4, 8, 16, 32 and 64. These powers of two are exact as doubles,
    // so the == in the checked test is reliable; at a magnification in between, none of the seven
    // is checked.
    for (int level = 0; level < 7; ++level) {
        const double magnify = double(1 << level);
        frame.SetCommandHandler(
            ID_MAP_MAGNIFY_1 + unsigned(level), [view, magnify] { view->SetMagnify(magnify); }, shown,
            [view, magnify, shown] { return shown() && view->Magnify() == magnify; });
    }
    // Contours are registered apart from the loop below because they also depend on the tiles and
    // the magnification. The check mark ignores the magnification, so at 2 the command can be
    // checked and disabled together.
    frame.SetCommandHandler(
        ID_MAP_CONTOURS, [view] { view->ToggleSwitch(ID_MAP_CONTOURS); },
        [view, shown] { return shown() && view->ContourCommandEnabled(); },
        [view, shown] { return shown() && view->TilesAvailable() && view->SwitchOn(ID_MAP_CONTOURS); });
    // The loop relies on the switch ids from ID_MAP_BORDERS to ID_MAP_SAME_FOLDER being
    // consecutive.
    for (unsigned id = ID_MAP_BORDERS; id <= ID_MAP_SAME_FOLDER; ++id)
        frame.SetCommandHandler(
            id, [view, id] { view->ToggleSwitch(id); }, shown, [view, id, shown] { return shown() && view->SwitchOn(id); });
    // The edit commands work on the shown site while the map is the active
    // view (the frame asks the view itself).
    return view;
}
