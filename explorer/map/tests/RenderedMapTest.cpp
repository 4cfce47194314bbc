// Draws the map data built by the set-up (skipped when it is not built).
#include "explorer/map/MapDataFolder.h"
#include "explorer/map/WorldMap.h"
#include "explorer/map/tests/MapFixture.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <filesystem>

namespace {

// The presence of the sources file stands for a finished build. Without it the result is empty,
// which the tests take as the signal to skip.
std::string BuiltMapFolder()
{
    const std::string folder = mapdata::DefaultDataFolder();
    return std::filesystem::exists(folder + "/" + mapdata::kSourcesFile) ? folder : std::string();
}

} // namespace

TEST(RenderedMapTest, JapanAtX1ShowsOceanLandTheBlackBackgroundAndTheSiteMarker)
{
    const std::string folder = BuiltMapFolder();
    if (folder.empty()) GTEST_SKIP() << "map data not built (scripts/prepare.d/50-mapdata.sh)";
    maptest::EnsureGuiApplication();
    CWorldMapData data;
    ASSERT_EQ(data.Load(folder, folder, ""), 1);
    CWorldMap map(&data);
    // Grid, borders, labels and folder marks are switched off so that the sampled pixels show
    // plain fill colours, which are compared exactly.
    map.m_iGrid = 0;
    map.m_iBorder = 0;
    map.m_iLabel = 0;
    map.m_iFolderMarks = 0;
    map.m_siteSelected = {139.69, 35.69, 40, "Tokyo", 0, 0, 0};
    map.m_dMagnify = 1;
    map.m_dCenterLongitude = 135;
    map.m_dCenterLatitude = 35;
    map.SetViewRect(0, 0, 640, 480);
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    map.Draw(painter);
    // The painter is ended before any pixel is read, so that all drawing has reached the image.
    painter.end();

    // A position that is not visible fails the test here, but the lambda still goes on to return a
    // pixel.
    auto colorAt = [&](double lon, double lat) {
        int x = 0, y = 0;
        EXPECT_TRUE(map.LonLatToPixel(lon, lat, &x, &y)) << lon << " " << lat;
        return image.pixel(x, y);
    };
    const QRgb sea = CWorldMap::ToQColor(map.m_uiSeaColor).rgb();
    const QRgb land = CWorldMap::ToQColor(map.m_uiLandColor).rgb();
    // Opposite corners of the window, about 400 pixels from its centre and therefore outside the
    // disc, keep the black background.
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(637, 477), qRgb(0, 0, 0));
    EXPECT_EQ(colorAt(155, 25), sea);     // the Pacific south-east of Japan
    EXPECT_EQ(colorAt(100, 45), land);    // Mongolia
    EXPECT_EQ(colorAt(135, -25), land);   // central Australia
    EXPECT_EQ(colorAt(87.5, 43.8), land); // far inland
    // Draw fills in m_iDrawn and the marker's pixel position, so these are read only after
    // drawing. The pixel at that position has to be pure red.
    EXPECT_EQ(map.m_siteSelected.m_iDrawn, 1);
    EXPECT_EQ(image.pixel(map.m_siteSelected.m_iX, map.m_siteSelected.m_iY), qRgb(255, 0, 0));
}

TEST(RenderedMapTest, ElevationOfMountFujiAndTheOpenSea)
{
    const std::string folder = BuiltMapFolder();
    if (folder.empty()) GTEST_SKIP() << "map data not built (scripts/prepare.d/50-mapdata.sh)";
    CElevationTiles tiles;
    tiles.OpenTiles(folder, "");
    // Map data can be present without elevation tiles, so this is a separate reason to skip.
    if (tiles.AvailableTiles() == 0) GTEST_SKIP() << "no elevation tiles built";
    // Longitude comes first. The limits for the two mountains are deliberately loose lower bounds,
    // while the sea point must be exactly 0.
    EXPECT_GT(tiles.Elevation(138.73, 35.36), 800);    // coarse source data smooths the summit
    EXPECT_EQ(tiles.Elevation(150.0, 30.0), 0);        // open sea: no data
    EXPECT_GT(tiles.Elevation(86.9, 27.9), 4000);      // Himalaya
}
