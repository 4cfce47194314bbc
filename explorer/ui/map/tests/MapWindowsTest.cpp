// The map view, the main map and the guide map on the offscreen platform,
// over a started document and a small map set written by the test: land
// around Japan, one elevation tile there.
#include "explorer/core/MarivaneDocViews.h"
#include "explorer/map/ElevationTiles.h"
#include "explorer/map/WorldMapData.h"
#include "explorer/map/tests/MapFixture.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/ui/frame/LeftView.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/map/MapFonts.h"
#include "explorer/ui/map/MapView.h"
#include "explorer/ui/map/MapWnd.h"
#include "explorer/ui/views/tests/ViewsFixture.h"

#include <QAction>
#include <QFontDatabase>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <random>

#include <gtest/gtest.h>

using namespace maptest;
using viewstest::SiteSpec;
using viewstest::Sjis;

namespace {

// Tile 16 covers 100..140 E, 40 N..10 S; east of 140 E lies tile 17, not written.
constexpr int kTileJapan = 16;

// Fixture of the window tests: a started document with one folder of three sites, plus map data
// loaded from files that SetUp writes. The view is left to ShowView, so a test can change the
// settings in doc_->m_ctrl first and have them in the very first drawing pass.
class MapWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        sandbox_ = std::make_unique<viewstest::Sandbox>("mapwin");
        ASSERT_TRUE(sandbox_->Started());
        doc_ = sandbox_->Doc();
        folder_ = NewFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        MapSet set;
        const Ring japan = {{128, 30}, {146, 30}, {146, 46}, {128, 46}};
        // lon takes 128 and 138, lat 30 and 40, so at each of the three levels the same ring is
        // filed under the cells of (129, 31), (129, 41), (139, 31) and (139, 41).
        for (int level = 0; level < 3; ++level)
            for (int lon = 128; lon < 146; lon += 10)
                for (int lat = 30; lat < 46; lat += 10) set.land[level][CellOf(lon + 1, lat + 1)] = {japan};
        WriteMapSet(folder_, set);
        // Sample 30 is 800 m; sea cells 0 of the tile hold no data.
        WriteTile(folder_, kTileJapan, 30);
        // The land and the tile must be on disk by now. A test that goes on without them would
        // check pixels of an empty map, hence the ASSERT.
        ASSERT_EQ(data_.Load(folder_, folder_, ""), 1);
        doc_->m_ctrl.m_strHeightDataPath = folder_;
        // Defaults for the tests: x16 is deep enough for contours, which stay off until a test
        // turns them on. Tests that need another scale overwrite this before ShowView.
        doc_->m_ctrl.m_dMagnify = 16;
        doc_->m_ctrl.m_iContour = 0;
        // A folder of three sites; the middle one is selected.
        const int folder = sandbox_->Add(CMarivaneDoc::kFavoriteRoot, viewstest::FolderSpec("Japan"));
        // The order of these three matters: tests pick sites by index and compare neighbour lists
        // with it. The numbers are degrees, minutes and seconds, so Tokyo lies at 139.75 E, 35 +
        // 40/60 N, with elevation 40.
        sites_.push_back(sandbox_->Add(folder, {"Tokyo", "", 1, 139, 45, 0, 1, 35, 40, 0, 40, 1, 9, 0, 0}));
        sites_.push_back(sandbox_->Add(folder, {"Nagano", "", 1, 138, 10, 0, 1, 36, 39, 0, 370, 1, 9, 0, 0}));
        sites_.push_back(sandbox_->Add(folder, {"Osaka", "", 1, 135, 30, 0, 1, 34, 41, 0, 10, 1, 9, 0, 0}));
        folderItem_ = folder;
    }
    // The view holds pointers to the document and to data_, and the document comes from the
    // sandbox, so the view has to go first.
    void TearDown() override
    {
        view_.reset();
        sandbox_.reset();
    }

    // Selects a site without going through the tree: the current folder and item are written
    // straight into the document. Both are set before the notice goes out, so that whoever handles
    // it already finds the new selection.
    void Select(int item)
    {
        doc_->m_iCurrentFolder = folderItem_;
        doc_->m_iCurrentItem = item;
        Q_EMIT doc_->notice(CMarivaneDoc::kRefresh, item);
    }

    // Builds the view, selects Nagano, shows the window and waits for its first image. The
    // selection comes before show(), so the first pass is already centred on the site. The
    // reference stays good until TearDown or another ShowView call, which replaces the view.
    CMapView& ShowView(int width = 400, int height = 300)
    {
        view_ = std::make_unique<CMapView>(doc_, &data_);
        view_->resize(width, height);
        Select(sites_[1]);
        view_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        WaitDrawn(*view_->MapWnd());
        return *view_;
    }

    // Waits until the window shows a complete pass of its current state.
    static bool WaitDrawn(CMapWnd& wnd)
    {
        // qWaitFor keeps the event loop running, which lets the window's timers collect what the
        // thread hands over.
        return QTest::qWaitFor(
            [&] {
                // A requested redraw starts with the next paint, so the wait forces one instead of
                // relying on the platform to send it.
                if (wnd.RedrawNeeded()) wnd.repaint();
                // An idle thread is not enough: its last image may still wait to be collected, or
                // belong to an earlier state. Equal generations show that the image in the window
                // was drawn from the state as it is now.
                return !wnd.RedrawNeeded() && wnd.Thread().IsIdle() &&
                       wnd.ImageGeneration() == wnd.State().Generation();
            },
            60000);
    }

    // Uses the projection of the view as it is at the call, so wait for the drawing first and ask
    // again after a zoom, a drag or a new centre. A place that cannot be projected marks the test
    // as failed, but the test goes on.
    QPoint PixelOf(CMapWnd& wnd, double longitude, double latitude)
    {
        int x = 0, y = 0;
        EXPECT_TRUE(wnd.Projection().LonLatToPixel(longitude, latitude, &x, &y));
        return QPoint(x, y);
    }

    std::unique_ptr<viewstest::Sandbox> sandbox_;
    platform::ScriptedPrompt prompt_;
    // Declared after prompt_ because it is built from it. Members are destroyed in reverse order,
    // so the scope also ends before the prompt it refers to.
    platform::ScopedPrompt scope_{prompt_};
    CMarivaneDoc* doc_ = nullptr;
    std::string folder_;
    CWorldMapData data_;
    std::vector<int> sites_;
    int folderItem_ = -1;
    std::unique_ptr<CMapView> view_;
};

} // namespace

TEST_F(MapWindows, SelectingASiteCentresTheMapAndListsItsNeighboursNearestFirst)
{
    CMapView& view = ShowView();
    CMainMapWnd& map = *view.MapWnd();
    EXPECT_NEAR(map.CenterLongitude(), 138 + 10 / 60.0, 1e-9);
    EXPECT_NEAR(map.CenterLatitude(), 36 + 39 / 60.0, 1e-9);
    // A copy of the layers, so the second selection further down cannot change what is compared
    // here.
    const CMapLayers layers = map.State().Layers();
    EXPECT_EQ(layers.m_siteSelected.m_strName, "Nagano");
    EXPECT_EQ(layers.m_siteSelected.m_iElevation, 370);
    ASSERT_EQ(layers.m_sitesFolder.size(), 2u);
    EXPECT_EQ(layers.m_sitesFolder[0].m_strName, "Tokyo");
    EXPECT_EQ(layers.m_sitesFolder[1].m_strName, "Osaka");
    // Selecting the last site: its neighbours walk back from the nearest.
    Select(sites_[2]);
    ASSERT_TRUE(WaitDrawn(map));
    const CMapLayers last = map.State().Layers();
    ASSERT_EQ(last.m_sitesFolder.size(), 2u);
    EXPECT_EQ(last.m_sitesFolder[0].m_strName, "Nagano");
    EXPECT_EQ(last.m_sitesFolder[1].m_strName, "Tokyo");
    // Hints that are not about the map leave it where it is.
    Q_EMIT doc_->notice(CMarivaneDoc::kUpFolder, sites_[0]);
    // The current item really changes here, so a map that followed this notice would jump to Tokyo
    // at 139.75. Staying at 135.5, which is Osaka's 135 degrees 30 minutes, shows that the notice
    // was ignored.
    doc_->m_iCurrentItem = sites_[0];
    Q_EMIT doc_->notice(CMarivaneDoc::kNewSite, sites_[0]);
    EXPECT_NEAR(map.CenterLongitude(), 135.5, 1e-9);
}

namespace {

// Sends one left-button event straight to the widget; the handlers have run when sendEvent
// returns, so tests can check the result on the next line. A move sent without a press before it
// still reports the left button as held, so such a move is a hover only because the window saw no
// press.
void SendMouse(QWidget* target, QEvent::Type type, const QPoint& point, Qt::KeyboardModifiers modifiers = {})
{
    // Qt's convention: button() names the button that caused the event, which a move does not
    // have, while buttons() names those still held, which after the release is none.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(point), QPointF(target->mapToGlobal(point)), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

// Presses at from, visits each point of path and releases at the last one; with an empty path it
// is a plain click. With release false the drag stays open so that its state can be checked, and
// the caller sends the release itself.
void Drag(QWidget* target, const QPoint& from, const std::vector<QPoint>& path, bool release = true)
{
    SendMouse(target, QEvent::MouseButtonPress, from);
    for (const QPoint& p : path) SendMouse(target, QEvent::MouseMove, p);
    if (release) SendMouse(target, QEvent::MouseButtonRelease, path.empty() ? from : path.back());
}

} // namespace

TEST_F(MapWindows, MapCommandsFollowTheMagnificationTilesAndThePane)
{
    CMainFrame frame(doc_, nullptr, true);
    CMapView* view = AttachMap(frame, doc_, &data_);
    frame.resize(800, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    Select(sites_[1]);
    // Pane 5 is the map. The map commands depend on what the pane shows, as the end of this test
    // checks with pane 0.
    frame.SetRightPane(5);
    // The states are worked out in UpdateActions, so it has to run before each look; otherwise the
    // answer would be that of an earlier setting.
    auto enabled = [&](unsigned id) {
        frame.UpdateActions();
        return frame.Action(id)->isEnabled();
    };
    auto checked = [&](unsigned id) {
        frame.UpdateActions();
        return frame.Action(id)->isChecked();
    };
    // Created after the selection and the pane change, so the counts below hold just the notices
    // that the commands send.
    QSignalSpy notices(doc_, &CMarivaneDoc::notice);
    // Zoom in stops at x64, zoom out at x1; the x-n items carry the mark of the current one.
    frame.Action(ID_MAP_ZOOM_IN)->trigger();
    frame.Action(ID_MAP_ZOOM_IN)->trigger();
    // Each step doubles the magnification: 16, 32, 64.
    EXPECT_EQ(doc_->m_ctrl.m_dMagnify, 64.0);
    EXPECT_FALSE(enabled(ID_MAP_ZOOM_IN));
    // The item n places after x1 stands for 2 to the power n, so 6 is x64.
    EXPECT_TRUE(checked(ID_MAP_MAGNIFY_1 + 6));
    EXPECT_EQ(notices.count(), 2);
    EXPECT_EQ(notices.at(0).at(0).toInt(), int(CMarivaneDoc::kRedrawMap));
    frame.Action(ID_MAP_MAGNIFY_1)->trigger();
    EXPECT_FALSE(enabled(ID_MAP_ZOOM_OUT));
    EXPECT_TRUE(enabled(ID_MAP_ZOOM_IN));
    // Contours: enabled from x4 when a tile is there; the mark shows whatever the magnification.
    doc_->m_ctrl.m_iContour = 1;
    // magnify is the offset from the x1 item, not the factor: 0, 1, 2 and 6 mean x1, x2, x4 and
    // x64.
    struct Case {
        unsigned magnify;
        bool contourEnabled;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{6, true}}) {
        frame.Action(ID_MAP_MAGNIFY_1 + c.magnify)->trigger();
        EXPECT_EQ(enabled(ID_MAP_CONTOURS), c.contourEnabled) << c.magnify;
        EXPECT_TRUE(checked(ID_MAP_CONTOURS)) << c.magnify;
    }
    // A switch flips its setting, redraws and shows its mark.
    const struct {
        unsigned id;
        int CMarivaneCtrl::*member;
    } switches[] = {{ID_MAP_CONTOURS, &CMarivaneCtrl::m_iContour},  {ID_MAP_BORDERS, &CMarivaneCtrl::m_iBorder},
                    {ID_MAP_PREFECTURES, &CMarivaneCtrl::m_iPrefecture}, {ID_MAP_STATES, &CMarivaneCtrl::m_iState},
                    {ID_MAP_GRID, &CMarivaneCtrl::m_iGrid},          {ID_MAP_PLACE_NAMES, &CMarivaneCtrl::m_iLabel},
                    {ID_MAP_SAME_FOLDER, &CMarivaneCtrl::m_iFolderMarks}};
    // The expected value comes from the setting as it was, so the loop works whichever way a
    // switch starts. The last case above left x64, where the contour command is enabled; that
    // matters because a disabled QAction ignores trigger().
    for (const auto& s : switches) {
        const int before = doc_->m_ctrl.*s.member;
        notices.clear();
        frame.Action(s.id)->trigger();
        EXPECT_EQ(doc_->m_ctrl.*s.member, before ? 0 : 1) << s.id;
        EXPECT_EQ(checked(s.id), before == 0) << s.id;
        ASSERT_EQ(notices.count(), 1);
        EXPECT_EQ(notices.at(0).at(0).toInt(), int(CMarivaneDoc::kRedrawMap));
    }
    // Without tiles the contour command goes.
    view->ReleaseTiles();
    EXPECT_FALSE(enabled(ID_MAP_CONTOURS));
    EXPECT_FALSE(checked(ID_MAP_CONTOURS));
    // The map with the focus: the edit commands work on the site it shows
    // (copy, cut, delete; paste only with the program's data on the clipboard).
    frame.activateWindow();
    frame.LeftView()->SelectItem(sites_[1]);
    frame.LeftView()->setFocus();
    // Focus moves through the event loop and needs an active window, so it is waited for rather
    // than assumed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.LeftView()->hasFocus(); }, 2000));
    ASSERT_TRUE(enabled(ID_EDIT_COPY)) << "the tree's site can be copied";
    view->MapWnd()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->MapWnd()->hasFocus(); }, 2000));
    for (unsigned id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_DELETE}) EXPECT_TRUE(enabled(id)) << id;
    // What the clipboard holds depends on the machine and on earlier tests, so the state is
    // compared with the document's own answer rather than with a fixed value.
    EXPECT_EQ(enabled(ID_EDIT_PASTE), CMarivaneDoc::IsTransferOnClipboard());
    EXPECT_FALSE(enabled(ID_EDIT_RENAME)); // nothing to rename in place on the map
    // The list in the pane: every map command disabled, no marks.
    frame.SetRightPane(0);
    // Walks the ids as one unbroken range. A map command added outside it is not covered, and an
    // id in between without an action would break the loop.
    for (unsigned id = ID_MAP_ZOOM_IN; id <= ID_MAP_SAME_FOLDER; ++id) {
        EXPECT_FALSE(enabled(id)) << id;
        EXPECT_FALSE(checked(id)) << id;
    }
}

TEST_F(MapWindows, WheelZoomsOneStepPerNotch)
{
    CMapView& view = ShowView();
    // A delta of 120 is one notch in Qt's unit of eighths of a degree.
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(200, 150), QPointF(view.mapToGlobal(QPoint(200, 150))), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.MapWnd(), &event);
    };
    wheel(120);
    EXPECT_EQ(doc_->m_ctrl.m_dMagnify, 32.0);
    wheel(60); // half a notch waits for the other half
    EXPECT_EQ(doc_->m_ctrl.m_dMagnify, 32.0);
    wheel(60);
    EXPECT_EQ(doc_->m_ctrl.m_dMagnify, 64.0);
    // Three notches in one event are three steps, not one: 64, 32, 16, 8.
    wheel(-360);
    EXPECT_EQ(doc_->m_ctrl.m_dMagnify, 8.0);
    // The setting changes at once, but the map state takes it over with the next full redraw,
    // hence the wait before looking at the state.
    ASSERT_TRUE(WaitDrawn(*view.MapWnd()));
    EXPECT_EQ(view.MapWnd()->State().View().m_dMagnify, 8.0);
}

TEST_F(MapWindows, DraggingTheGlobeMovesTheCentreByThePlacesUnderThePointer)
{
    CMapView& view = ShowView();
    CMainMapWnd& map = *view.MapWnd();
    const double lon0 = map.CenterLongitude(), lat0 = map.CenterLatitude();
    // From the place at 139 E to the one at 140 E: the centre goes 1 degree west.
    const QPoint from = PixelOf(map, 139.0, lat0);
    const QPoint to = PixelOf(map, 140.0, lat0);
    Drag(&map, from, {to}, false);
    EXPECT_TRUE(map.IsDragging());
    // The quick flag is on while the button is held. The release clears it through a full redraw,
    // which is checked below.
    EXPECT_EQ(map.State().View().m_iQuick, 1);
    EXPECT_NEAR(map.CenterLongitude(), lon0 - 1.0, 0.05);
    EXPECT_NEAR(map.CenterLatitude(), lat0, 0.05);
    SendMouse(&map, QEvent::MouseButtonRelease, to);
    EXPECT_FALSE(map.IsDragging());
    EXPECT_TRUE(map.RedrawNeeded()) << "every release ends in a full redraw";
    ASSERT_TRUE(WaitDrawn(map));
    EXPECT_EQ(map.State().View().m_iQuick, 0);
    EXPECT_NEAR(map.State().View().m_dCenterLongitude, lon0 - 1.0, 0.05);
    // The guide map follows the full redraw.
    ASSERT_TRUE(WaitDrawn(*map.Guide()->MapWnd()));
    EXPECT_NEAR(map.Guide()->MapWnd()->CenterLongitude(), lon0 - 1.0, 0.05);
}

TEST_F(MapWindows, LeavingTheGlobeWhileDraggingAutoScrollsUntilThePointerComesBack)
{
    doc_->m_ctrl.m_dMagnify = 1;
    CMapView& view = ShowView(400, 300);
    CMainMapWnd& map = *view.MapWnd();
    const double lon0 = map.CenterLongitude(), lat0 = map.CenterLatitude();
    // At x1 the press lies 40 pixels right of the middle of the 400 by 300 window, on the globe,
    // while (5, 5) is in the black corner off it.
    Drag(&map, QPoint(240, 150), {QPoint(5, 5)}, false);
    EXPECT_TRUE(map.IsAutoScrolling());
    EXPECT_TRUE(map.Timer().isActive());
    EXPECT_EQ(map.Timer().interval(), 200);
    // Up and left of the centre while dragging the map: east and south by 4 steps of the quick flag.
    const double move = 4 * 200.0 / (300 * 0.49);
    // The tick is called by hand. No event loop runs between the press and the checks, so the real
    // timer cannot add a step of its own and the exact comparison holds.
    map.OnTimerTick();
    EXPECT_NEAR(map.CenterLongitude(), lon0 + move, 1e-9);
    EXPECT_NEAR(map.CenterLatitude(), lat0 - move, 1e-9);
    EXPECT_TRUE(map.Timer().isActive());
    // Back on the globe: plain dragging from there.
    SendMouse(&map, QEvent::MouseMove, QPoint(200, 150));
    EXPECT_FALSE(map.IsAutoScrolling());
    EXPECT_FALSE(map.Timer().isActive());
    SendMouse(&map, QEvent::MouseButtonRelease, QPoint(200, 150));
    EXPECT_FALSE(map.IsDragging());
}

TEST_F(MapWindows, DroppingTheMarkerAsksAndWritesThePlaceWithTheTilesElevation)
{
    CMapView& view = ShowView();
    CMainMapWnd& map = *view.MapWnd();
    const int site = sites_[1];
    // Copied by value: the second and third case rewrite the record, and the first one needs the
    // old position to compare with.
    const CLocationData original = doc_->GetItem(site)->m_Data;
    struct Case {
        const char* what;
        platform::Answer answer;
        double lon, lat;
        bool changed;
        int elevation;
    };
    // The cases build on each other. The refusal runs first because it expects the untouched 370;
    // the third starts from the place the second one stored. Its 140.5 E lies beyond the tile's
    // edge at 140 E, so no elevation is found there.
    const Case cases[] = {
        {"No keeps the record", platform::Answer::No, 138.5, 36.5, false, 370},
        {"Yes on the tile takes its elevation", platform::Answer::Yes, 138.5, 36.5, true, 800},
        {"Yes where no tile lies gives 0 m", platform::Answer::Yes, 140.5, 36.0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(site);
        ASSERT_TRUE(WaitDrawn(map));
        int mx = 0, my = 0;
        ASSERT_TRUE(map.SelectedMarkerPixel(&mx, &my));
        // The marker is gripped a little beside its point, within reach, to check that the grip is
        // not mistaken for the place.
        const QPoint grab(mx + 3, my - 2);
        const QPoint target = PixelOf(map, c.lon, c.lat);
        // The answer is queued before the drag, because the question may come up as soon as the
        // button is released.
        prompt_.answers.push_back(c.answer);
        const size_t asked = prompt_.messages.size();
        // The pointer ends as far from the target as it was from the marker at the press, (3, -2),
        // so the marker's own point lands on the target. Without this offset the stored place
        // would be off by those pixels.
        Drag(&map, grab, {target + QPoint(3, -2)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompt_.messages.size() == asked + 1; }, 5000));
        EXPECT_EQ(prompt_.messages.back().icon, platform::Icon::Question);
        EXPECT_EQ(prompt_.messages.back().buttons, platform::Buttons::YesNo);
        const CLocationData& now = doc_->GetItem(site)->m_Data;
        double lon = 0, lat = 0;
        int elevation = 0;
        now.m_Position.Get(&lon, &lat, &elevation);
        EXPECT_EQ(elevation, c.elevation);
        // The file holds what the entry shows.
        CLocationData stored(CLocationFile::GetNoteSize());
        CLocationDataPtr ptr;
        ASSERT_TRUE(doc_->File(doc_->GetItem(site)->m_iFileType)->ReadRecord(doc_->GetItem(site)->m_Ptr.m_iRecord, &ptr, &stored));
        int storedElevation = 0;
        stored.m_Position.Get(nullptr, nullptr, &storedElevation);
        EXPECT_EQ(storedElevation, c.elevation);
        if (c.changed) {
            EXPECT_NEAR(lon, c.lon, 0.05);
            EXPECT_NEAR(lat, c.lat, 0.05);
        } else {
            EXPECT_EQ(now.m_Position.m_uiLongitudeD, original.m_Position.m_uiLongitudeD);
            EXPECT_EQ(now.m_Position.m_uiLatitudeM, original.m_Position.m_uiLatitudeM);
        }
        // Either way the map centres on the record again.
        EXPECT_NEAR(map.CenterLongitude(), lon, 1e-6);
        EXPECT_NEAR(map.SelectedSite().m_dLongitude, lon, 1e-6);
    }
}

TEST_F(MapWindows, DroppingTheMarkerOffTheGlobeChangesNothing)
{
    doc_->m_ctrl.m_dMagnify = 1;
    CMapView& view = ShowView(400, 300);
    CMainMapWnd& map = *view.MapWnd();
    int mx = 0, my = 0;
    ASSERT_TRUE(map.SelectedMarkerPixel(&mx, &my));
    const double before = map.SelectedSite().m_dLongitude;
    Drag(&map, QPoint(mx, my), {QPoint(2, 2)}, false);
    EXPECT_TRUE(map.IsMarkerDragging());
    EXPECT_TRUE(map.IsAutoScrolling()) << "a drop point off the globe scrolls";
    SendMouse(&map, QEvent::MouseButtonRelease, QPoint(2, 2));
    EXPECT_TRUE(map.RedrawNeeded());
    // The question can arrive through the event loop after the release, so the test gives it time
    // to show up before saying that none did.
    QTest::qWait(50);
    EXPECT_TRUE(prompt_.messages.empty());
    EXPECT_EQ(map.SelectedSite().m_dLongitude, before);
}

TEST_F(MapWindows, CtrlClickCentresTheMainMapOrFromTheGuideBothMaps)
{
    CMapView& view = ShowView();
    CMainMapWnd& map = *view.MapWnd();
    const QPoint point = PixelOf(map, 137.0, 35.0);
    SendMouse(&map, QEvent::MouseButtonPress, point, Qt::ControlModifier);
    SendMouse(&map, QEvent::MouseButtonRelease, point, Qt::ControlModifier);
    EXPECT_NEAR(map.CenterLongitude(), 137.0, 0.05);
    EXPECT_NEAR(map.CenterLatitude(), 35.0, 0.05);
    ASSERT_TRUE(WaitDrawn(map));
    CGuideMapWnd& guide = *map.Guide()->MapWnd();
    ASSERT_TRUE(WaitDrawn(guide));
    // The guide map shows a quarter of the main map's magnification, so one pixel covers four
    // times as many degrees. That is why its click is checked to 0.2 degrees where the main map's
    // is checked to 0.05.
    const QPoint there = PixelOf(guide, 130.0, 33.0);
    SendMouse(&guide, QEvent::MouseButtonPress, there, Qt::ControlModifier);
    SendMouse(&guide, QEvent::MouseButtonRelease, there, Qt::ControlModifier);
    EXPECT_NEAR(guide.CenterLongitude(), 130.0, 0.2);
    // The main map takes the guide's centre itself instead of working it out from the pixel again,
    // so the two agree almost exactly.
    EXPECT_NEAR(map.CenterLongitude(), guide.CenterLongitude(), 1e-9);
    EXPECT_NEAR(map.CenterLatitude(), guide.CenterLatitude(), 1e-9);
    // A Ctrl-click off the globe does nothing.
    doc_->m_ctrl.m_dMagnify = 1;
    // The setting was written directly and no notice was sent, so the redraw has to be asked for
    // by hand.
    map.RequestRedraw();
    ASSERT_TRUE(WaitDrawn(map));
    const double lon = map.CenterLongitude();
    SendMouse(&map, QEvent::MouseButtonPress, QPoint(1, 1), Qt::ControlModifier);
    EXPECT_EQ(map.CenterLongitude(), lon);
}

TEST_F(MapWindows, GuideMapFollowsAtAQuarterWithItsFramePanelAndPlace)
{
    CMapView& view = ShowView(600, 400);
    CMainMapWnd& map = *view.MapWnd();
    CGuideMapFrame* frame = map.Guide();
    ASSERT_TRUE(frame->isVisible());
    const QPoint corner = map.mapToGlobal(QPoint(0, 0));
    // The frame is 200 wide and stays 5 pixels off the right and top edges: 600 - 205 = 395 from
    // the left of the map.
    EXPECT_EQ(frame->geometry(), QRect(corner.x() + 600 - 205, corner.y() + 5, 200, 220));
    // The two-point QRect includes both corners, so the map is 196 by 168 pixels, 2 in from the
    // left, top and right; the rest of the 220 below it is for the panel.
    EXPECT_EQ(frame->MapWnd()->geometry(), QRect(QPoint(2, 2), QPoint(197, 169)));
    // It follows when the window around the map moves.
    view.move(view.pos() + QPoint(40, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return map.mapToGlobal(QPoint(0, 0)) != corner; }, 5000));
    const QPoint moved = map.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(frame->geometry().topLeft(), QPoint(moved.x() + 600 - 205, moved.y() + 5));
    struct Case {
        double main, guide;
        int viewFrame;
    };
    // A quarter of the main magnification, but not below 1: 16 gives 4 and 64 gives 16, while 2
    // and 1 both give 1. With both maps at x1 there is no view frame.
    for (const Case& c : {Case{16, 4, 1}, Case{2, 1, 1}, Case{1, 1, 0}, Case{64, 16, 1}}) {
        doc_->m_ctrl.m_dMagnify = c.main;
        Q_EMIT doc_->notice(CMarivaneDoc::kRedrawMap, -1);
        ASSERT_TRUE(WaitDrawn(map));
        ASSERT_TRUE(WaitDrawn(*frame->MapWnd()));
        EXPECT_EQ(frame->MapWnd()->State().View().m_dMagnify, c.guide) << c.main;
        EXPECT_EQ(frame->MapWnd()->State().Layers().m_iViewFrame, c.viewFrame) << c.main;
    }
    // The panel shows the place under the pointer with the tiles' elevation, dashes off the map.
    const QString dashes = frame->PanelText();
    SendMouse(&map, QEvent::MouseMove, PixelOf(map, 138.5, 36.5));
    EXPECT_NE(frame->PanelText(), dashes);
    EXPECT_TRUE(frame->PanelText().contains(QStringLiteral("+000800ｍ"))) << frame->PanelText().toStdString();
    // The leave event is sent by hand, because the synthetic moves do not move a real pointer out
    // of the window.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&map, &leave);
    EXPECT_EQ(frame->PanelText(), dashes);
    // Hiding the map (the list takes the pane) hides the guide map.
    view.hide();
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(MapWindows, TooltipNamesTheMarkerUnderThePointer)
{
    doc_->m_ctrl.m_dMagnify = 4;
    CMapView& view = ShowView();
    CMainMapWnd& map = *view.MapWnd();
    const QPoint tokyo = PixelOf(map, 139.75, 35.0 + 40 / 60.0);
    const QString text = map.TooltipText(tokyo + QPoint(2, 1));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Tokyo\n"))) << text.toStdString();
    // Three line breaks, so the text has four lines, the name being the first.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 3);
    EXPECT_TRUE(map.TooltipText(QPoint(5, 5)).isEmpty());
    // A point outside the window must also give no text.
    EXPECT_TRUE(map.TooltipText(QPoint(-5, 5)).isEmpty());
}

TEST_F(MapWindows, FontsOfMissingFacesFallBackToAnInstalledJapaneseFace)
{
    LOGFONT font;
    // The first field, -16, is a LOGFONT height and gives 16 pixels; the fifth, 700, is the bold
    // weight. The text goes through Sjis because the settings hold the face name in that encoding.
    CCmnLib().StringToLogfont(Sjis("-16:0:0:0:700:0:0:0:128:3:2:1:18:ＭＳ Ｐ明朝"), font);
    const QFont qfont = mapfonts::FontFromLogfont(font);
    EXPECT_EQ(qfont.pixelSize(), 16);
    EXPECT_EQ(qfont.weight(), QFont::Bold);
    // A machine without any Japanese font has nothing to fall back to, so the family is checked
    // just where one is installed.
    if (!QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) {
        EXPECT_TRUE(QFontDatabase::families(QFontDatabase::Japanese).contains(qfont.family()))
            << qfont.family().toStdString();
    }
    // The stored text is kept as it is.
    EXPECT_EQ(mapfonts::FaceName(font), QStringLiteral("ＭＳ Ｐ明朝"));
}

// Zooms, drags and resizes while the threads draw, without ever waiting for
// a pass, then checks that both windows end on complete images of their last
// views. Run under ThreadSanitizer in a build of its own (see the README):
//   TSAN_OPTIONS=suppressions=explorer/ui/map/tests/tsan.supp build-tsan/tests/ui_map_test --gtest_filter='MapWindows.*'
TEST_F(MapWindows, ZoomDragAndResizeWhileDrawingEndOnCompleteImagesOfTheLastView)
{
    doc_->m_ctrl.m_iContour = 1;
    doc_->m_ctrl.m_dMagnify = 4;
    CMapView& view = ShowView();
    CMainMapWnd& map = *view.MapWnd();
    // The fixed seed gives the same random numbers on each run.
    std::mt19937 random(12);
    for (int round = 0; round < 60; ++round) {
        switch (round % 4) {
        // The shift by 0 to 6 gives x1 to x64, the whole range of the zoom.
        case 0: view.SetMagnify(double(1 << (random() % 7))); break;
        case 1: {
            const QPoint from(view.width() / 2 + 20, view.height() / 2);
            Drag(&map, from, {from + QPoint(int(random() % 30) - 15, int(random() % 20) - 10), from + QPoint(5, 5)});
            break;
        }
        case 2: view.resize(260 + int(random() % 200), 180 + int(random() % 150)); break;
        default: Q_EMIT doc_->notice(CMarivaneDoc::kRedrawMap, -1); break;
        }
        // Paints and takes whatever the threads handed over, never waiting for them.
        QCoreApplication::processEvents();
        // The repaint lets a redraw that has been asked for start while an earlier pass may still
        // be running, which is the overlap this test is after.
        map.repaint();
    }
    for (CMapWnd* wnd : {static_cast<CMapWnd*>(&map), static_cast<CMapWnd*>(map.Guide()->MapWnd())}) {
        ASSERT_TRUE(WaitDrawn(*wnd));
        // Drawing has ended, so this snapshot belongs to the image in the window. The last of the
        // 60 rounds, number 59, is a redraw notice, so quick drawing left over from a drag must be
        // gone.
        const CMapSnapshot last = wnd->State().Snapshot();
        EXPECT_EQ(last.view.m_rect, wnd->rect());
        EXPECT_EQ(last.view.m_iQuick, 0);
        // The same state drawn afresh gives the very same picture.
        CWorldMap reference(&data_);
        reference.ApplySnapshot(last);
        // QImage counts images of different size or format as unequal, so the reference needs the
        // window's size and the same format as its image.
        QImage expected(last.view.m_rect.size(), QImage::Format_RGB32);
        ASSERT_EQ(reference.Render(expected), CWorldMap::kRenderDone);
        EXPECT_TRUE(wnd->Image() == expected) << (wnd == &map ? "main map" : "guide map");
    }
    EXPECT_EQ(map.State().View().m_dMagnify, doc_->m_ctrl.m_dMagnify);
}

TEST_F(MapWindows, MissingMapDataSaysSoAndDrawsNothing)
{
    const std::string empty = NewFolder("no-map-data");
    // Set before the view is built, so that a search for map data ends in the empty folder. The
    // variable counts for the whole process, so it is removed again below for the tests that
    // follow.
    setenv("MARIVANE_MAP_DATA", empty.c_str(), 1);
    CWorldMapData none;
    // Declared after none, so it is destroyed before the data it points to.
    CMapView view(doc_, &none);
    view.resize(300, 200);
    Select(sites_[1]);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage shot = view.grab().toImage();
    unsetenv("MARIVANE_MAP_DATA");
    EXPECT_FALSE(none.IsLoaded());
    EXPECT_TRUE(view.MapWnd()->Thread().IsIdle());
    EXPECT_FALSE(view.MapWnd()->Guide()->isVisible());
    bool text = false;
    // Looks for one bright pixel on the dark pane and stops at the first. It shows that something
    // is written there, not what the words are.
    for (int y = 0; y < shot.height() && !text; ++y)
        for (int x = 0; x < shot.width() && !text; ++x) text = qGray(shot.pixel(x, y)) > 128;
    EXPECT_TRUE(text) << "the pane says the map data is missing";
    // Dragging and zooming an empty map does nothing harmful.
    Drag(view.MapWnd(), QPoint(150, 100), {QPoint(160, 110)});
    view.ZoomIn();
    EXPECT_FALSE(none.IsLoaded());
}

TEST_F(MapWindows, GuideMapDropsAndTheContextCommandMoveTheSiteThroughTheSameQuestion)
{
    CMapView& view = ShowView(600, 400);
    CMainMapWnd& map = *view.MapWnd();
    CGuideMapWnd& guide = *map.Guide()->MapWnd();
    ASSERT_TRUE(WaitDrawn(guide));
    const int site = sites_[1];
    // The marker dragged in the guide map: answered Yes, the site takes the drop point.
    int mx = 0, my = 0;
    // The guide map draws the marker at its own scale, so its pixel has to come from the guide
    // window and not from the main map.
    ASSERT_TRUE(guide.SelectedMarkerPixel(&mx, &my));
    const QPoint target = PixelOf(guide, 137.0, 35.5);
    prompt_.answers = {platform::Answer::Yes};
    Drag(&guide, QPoint(mx, my), {target});
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt_.messages.size() == 1; }, 5000));
    double lon = 0, lat = 0;
    doc_->GetItem(site)->m_Data.m_Position.Get(&lon, &lat, nullptr);
    // The target is a whole pixel at the guide's smaller scale, hence the wide tolerance.
    EXPECT_NEAR(lon, 137.0, 0.3);
    EXPECT_NEAR(lat, 35.5, 0.3);
    // "Move the selected site here" off the globe does nothing; on it, asks the same way.
    doc_->m_ctrl.m_dMagnify = 1;
    Q_EMIT doc_->notice(CMarivaneDoc::kRedrawMap, -1);
    ASSERT_TRUE(WaitDrawn(map));
    EXPECT_FALSE(view.PointOnGlobe(QPoint(1, 1)));
    view.MoveSiteTo(QPoint(1, 1));
    QTest::qWait(20);
    EXPECT_EQ(prompt_.messages.size(), 1u);
    // The middle of the 600 by 400 view, which is on the globe at x1.
    ASSERT_TRUE(view.PointOnGlobe(QPoint(300, 200)));
    prompt_.answers = {platform::Answer::No};
    view.MoveSiteTo(QPoint(300, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt_.messages.size() == 2; }, 5000));
    double after = 0;
    doc_->GetItem(site)->m_Data.m_Position.Get(&after, nullptr, nullptr);
    // Compared exactly: after a No the record must not even be written back with rounded values.
    EXPECT_EQ(after, lon) << "No keeps the record";
    EXPECT_NEAR(map.SelectedSite().m_dLongitude, lon, 1e-9);
}
