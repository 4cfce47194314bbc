// The explorer window with a site selected, drawn from the map data the
// set-up builds (skipped when it is not built): the globe in the right pane
// at x16 with contours and at x1, the guide map beside it. The pictures are
// checked where the projection puts sea, land and the marker, and saved to
// MARIVANE_SCREENSHOT_DIR when that is set.
#include "explorer/map/MapDataFolder.h"
#include "explorer/map/WorldMapData.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/ui/frame/LeftView.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/map/MapView.h"
#include "explorer/ui/map/MapWnd.h"
#include "explorer/ui/views/tests/ViewsFixture.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::string BuiltMapFolder()
{
    const std::string folder = mapdata::DefaultDataFolder();
    return std::filesystem::exists(folder + "/" + mapdata::kSourcesFile) ? folder : std::string();
}

bool WaitDrawn(CMapWnd& wnd)
{
    return QTest::qWaitFor(
        [&] {
            if (wnd.RedrawNeeded()) wnd.repaint();
            return !wnd.RedrawNeeded() && wnd.Thread().IsIdle() && wnd.ImageGeneration() == wnd.State().Generation();
        },
        120000);
}

// The frame with the guide map painted where it floats.
QImage Screenshot(CMainFrame& frame, CGuideMapFrame* guide)
{
    QImage shot = frame.grab().toImage();
    if (guide && guide->isVisible()) {
        QPainter painter(&shot);
        painter.drawPixmap(guide->mapToGlobal(QPoint(0, 0)) - frame.mapToGlobal(QPoint(0, 0)), guide->grab());
    }
    return shot;
}

void Save(const QImage& image, const char* name)
{
    if (const char* dir = std::getenv("MARIVANE_SCREENSHOT_DIR"); dir && *dir)
        image.save(QString::fromStdString(std::string(dir) + "/" + name), "PNG");
}

} // namespace

TEST(MapScreenshot, ExplorerShowsTheSelectedSiteOnTheGlobeWithContoursAndTheGuideMap)
{
    if (BuiltMapFolder().empty()) GTEST_SKIP() << "map data not built (scripts/prepare.d/50-mapdata.sh)";
    viewstest::Sandbox sandbox("mapshot");
    ASSERT_TRUE(sandbox.Started());
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scope(prompt);
    CMarivaneDoc* doc = sandbox.Doc();
    // Mount Fuji's fifth station: on land, with elevation data around.
    const int site = sandbox.Add(CMarivaneDoc::kFavoriteRoot, {"Fuji", "", 1, 138, 44, 0, 1, 35, 23, 0, 2300, 1, 9, 0, 0});
    ASSERT_GE(site, 0);
    doc->m_ctrl.m_dMagnify = 16;
    doc->m_ctrl.m_iContour = 1;
    doc->m_ctrl.m_iLabel = 0;

    CMainFrame frame(doc, nullptr, true);
    CMapView* view = AttachMap(frame, doc);
    frame.resize(1024, 768);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.LeftView()->SelectItem(site);
    ASSERT_EQ(frame.RightPaneMode(), 5);
    CMainMapWnd& map = *view->MapWnd();
    ASSERT_TRUE(WaitDrawn(map));
    ASSERT_GT(view->Data()->Tiles().AvailableTiles(), 0) << "the set-up's tiles are found without installing";
    CGuideMapWnd& guide = *map.Guide()->MapWnd();
    ASSERT_TRUE(WaitDrawn(guide));
    EXPECT_TRUE(map.Guide()->isVisible());

    const QImage image = map.Image();
    const QRgb sea = CWorldMap::ToQColor(doc->m_ctrl.m_uiSeaColor).rgb();
    auto pixel = [&](CMapWnd& wnd, const QImage& from, double lon, double lat) {
        int x = 0, y = 0;
        EXPECT_TRUE(wnd.Projection().LonLatToPixel(lon, lat, &x, &y)) << lon << " " << lat;
        return from.pixel(x, y);
    };
    // The Pacific south of Honshu stays sea; the land north of Fuji has contour colours.
    EXPECT_EQ(pixel(map, image, 139.0, 33.5), sea);
    const QRgb land = pixel(map, image, 138.2, 36.2);
    EXPECT_NE(land, sea);
    EXPECT_NE(land, qRgb(0, 0, 0));
    EXPECT_NE(land, CWorldMap::ToQColor(doc->m_ctrl.m_uiLandColor).rgb()) << "contour colours, not the plain land colour";
    // The red marker of the selected site sits on the site.
    EXPECT_EQ(pixel(map, image, 138 + 44 / 60.0, 35 + 23 / 60.0), qRgb(255, 0, 0));
    // The guide map shows x4 with the view frame round the main map's window.
    EXPECT_EQ(guide.State().View().m_dMagnify, 4.0);
    EXPECT_EQ(guide.State().Layers().m_iViewFrame, 1);
    EXPECT_EQ(pixel(guide, guide.Image(), 142.0, 30.0), sea);
    Save(Screenshot(frame, map.Guide()), "map-x16.png");

    // x1: the whole globe on black; the guide map shows x1 without a frame.
    frame.Action(ID_MAP_MAGNIFY_1)->trigger();
    ASSERT_TRUE(WaitDrawn(map));
    ASSERT_TRUE(WaitDrawn(guide));
    const QImage globe = map.Image();
    EXPECT_EQ(globe.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(pixel(map, globe, 163.0, 23.0), sea);
    // Mongolia, between the grid lines (every 10 degrees).
    EXPECT_EQ(pixel(map, globe, 103.5, 46.5), CWorldMap::ToQColor(doc->m_ctrl.m_uiLandColor).rgb())
        << "no contour colours at x1";
    EXPECT_EQ(guide.State().View().m_dMagnify, 1.0);
    EXPECT_EQ(guide.State().Layers().m_iViewFrame, 0);
    Save(Screenshot(frame, map.Guide()), "map-x1.png");
}
