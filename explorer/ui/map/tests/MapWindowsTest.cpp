// The map view, the main map and the guide map on the offscreen platform,
// over a started document and a small map set written by the test: land
// around Japan, one elevation tile there.
#include "explorer/core/MarivaneDocViews.h"
#include "explorer/map/ElevationTiles.h"
#include "explorer/map/WorldMapData.h"
#include "explorer/map/tests/MapFixture.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/map/MapFonts.h"
#include "explorer/ui/map/MapView.h"
#include "explorer/ui/map/MapWnd.h"
#include "explorer/ui/views/tests/ViewsFixture.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace maptest;
using viewstest::SiteSpec;

namespace {

// Tile 16 (e140n40) covers 140..180 E, -10..40 N; 139.x E lies in tile 15.
constexpr int kTileJapan = 15;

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
        for (int level = 0; level < 3; ++level)
            for (int lon = 128; lon < 146; lon += 10)
                for (int lat = 30; lat < 46; lat += 10) set.land[level][CellOf(lon + 1, lat + 1)] = {japan};
        WriteMapSet(folder_, set);
        // Sample 30 is 800 m; sea cells 0 of the tile hold no data.
        WriteTile(folder_, kTileJapan, 30);
        ASSERT_EQ(data_.Load(folder_, folder_, ""), 1);
        doc_->m_ctrl.m_strHeightDataPath = folder_;
        doc_->m_ctrl.m_dMagnify = 16;
        doc_->m_ctrl.m_iContour = 0;
        // A folder of three sites; the middle one is selected.
        const int folder = sandbox_->Add(CMarivaneDoc::kFavoriteRoot, viewstest::FolderSpec("Japan"));
        sites_.push_back(sandbox_->Add(folder, {"Tokyo", "", 1, 139, 45, 0, 1, 35, 40, 0, 40, 1, 9, 0, 0}));
        sites_.push_back(sandbox_->Add(folder, {"Nagano", "", 1, 138, 10, 0, 1, 36, 39, 0, 370, 1, 9, 0, 0}));
        sites_.push_back(sandbox_->Add(folder, {"Osaka", "", 1, 135, 30, 0, 1, 34, 41, 0, 10, 1, 9, 0, 0}));
        folderItem_ = folder;
    }
    void TearDown() override
    {
        view_.reset();
        sandbox_.reset();
    }

    void Select(int item)
    {
        doc_->m_iCurrentFolder = folderItem_;
        doc_->m_iCurrentItem = item;
        Q_EMIT doc_->notice(CMarivaneDoc::kRefresh, item);
    }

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
        return QTest::qWaitFor(
            [&] {
                if (wnd.RedrawNeeded()) wnd.repaint();
                return !wnd.RedrawNeeded() && wnd.Thread().IsIdle() &&
                       wnd.ImageGeneration() == wnd.State().Generation();
            },
            60000);
    }

    QPoint PixelOf(CMapWnd& wnd, double longitude, double latitude)
    {
        int x = 0, y = 0;
        EXPECT_TRUE(wnd.Projection().LonLatToPixel(longitude, latitude, &x, &y));
        return QPoint(x, y);
    }

    std::unique_ptr<viewstest::Sandbox> sandbox_;
    platform::ScriptedPrompt prompt_;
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
    doc_->m_iCurrentItem = sites_[0];
    Q_EMIT doc_->notice(CMarivaneDoc::kNewSite, sites_[0]);
    EXPECT_NEAR(map.CenterLongitude(), 135.5, 1e-9);
}
