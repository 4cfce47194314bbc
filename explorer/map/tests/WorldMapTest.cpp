#include "explorer/map/WorldMap.h"
#include "explorer/map/tests/MapFixture.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <random>

using namespace maptest;

namespace {

constexpr QRgb kBlack = 0xFF000000;

class WorldMapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureGuiApplication(); }

    // Loads the set from a fresh folder; tiles of the given value cover e100n40.
    void Load(const MapSet& set, int tileValue = -1)
    {
        const std::string folder = NewFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        WriteMapSet(folder, set);
        if (tileValue >= 0) WriteTile(folder, 16, (unsigned char)tileValue);
        ASSERT_EQ(data.Load(folder, folder, ""), 1);
        map.SetData(&data);
        map.m_iGrid = 0;
        map.m_iLabel = 0;
        map.m_iPosition = 0;
        map.m_iFolderMarks = 0;
    }

    QImage Render(double magnify, double lon, double lat, int width = 400, int height = 300)
    {
        map.m_dMagnify = magnify;
        map.m_dCenterLongitude = lon;
        map.m_dCenterLatitude = lat;
        map.SetViewRect(0, 0, width, height);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        map.Draw(painter);
        return image;
    }

    static QRgb Rgb(uint32_t colorRef) { return CWorldMap::ToQColor(colorRef).rgb(); }
    static int CountColor(const QImage& image, QRgb color)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == color;
        return n;
    }

    CWorldMapData data;
    CWorldMap map;
};

MapSet LandAt(double lon, double lat, int levels = 7)
{
    MapSet set;
    const Ring square = {{float(lon - 4), float(lat - 4)}, {float(lon + 4), float(lat - 4)},
                         {float(lon + 4), float(lat + 4)}, {float(lon - 4), float(lat + 4)}};
    for (int level = 0; level < 3; ++level)
        if (levels & (1 << level)) set.land[level][CellOf(lon, lat)] = {square};
    return set;
}

} // namespace

TEST_F(WorldMapTest, NothingIsDrawnBeforeTheDataIsLoaded)
{
    map.SetData(&data);
    const QImage image = Render(1, 0, 0);
    EXPECT_EQ(CountColor(image, qRgb(255, 0, 255)), 400 * 300);
}

TEST_F(WorldMapTest, BlackRoundTheDiscAndSeaInsideUntilTheGlobeFillsTheWindow)
{
    Load(MapSet{});
    const QImage image = Render(1, 0, 0);
    EXPECT_EQ(image.pixel(0, 0), kBlack);
    EXPECT_EQ(image.pixel(200, 150), Rgb(map.m_uiSeaColor));
    EXPECT_EQ(image.pixel(200 + 146, 150), Rgb(map.m_uiSeaColor));
    EXPECT_EQ(image.pixel(200 + 149, 150), kBlack);
    EXPECT_EQ(image.pixel(200, 150 - 149), kBlack);

    // x16: R = 2352, still a disc; x32: R = 4704, the window is all sea.
    EXPECT_EQ(Render(16, 0, 0, 400, 300).pixel(0, 0), Rgb(map.m_uiSeaColor));
    const QImage zoomed = Render(32, 0, 0);
    EXPECT_EQ(CountColor(zoomed, Rgb(map.m_uiSeaColor)), 400 * 300);
}

TEST_F(WorldMapTest, LevelOfDetailFollowsTheMagnification)
{
    struct Case {
        double magnify;
        int level; // the only level that holds the land
    } cases[] = {{1, 2}, {2, 1}, {4, 1}, {8, 0}, {64, 0}};
    for (const Case& c : cases) {
        for (int level = 0; level < 3; ++level) {
            data.Free();
            Load(LandAt(135, 35, 1 << level));
            const bool land = Render(c.magnify, 135, 35).pixel(200, 150) == Rgb(map.m_uiLandColor);
            EXPECT_EQ(land, level == c.level) << "x" << c.magnify << " level " << level;
        }
    }
}

TEST_F(WorldMapTest, LakesAreDrawnInTheSeaColourOverTheLand)
{
    MapSet set = LandAt(135, 35);
    const Ring lake = {{134.5f, 34.5f}, {135.5f, 34.5f}, {135.5f, 35.5f}, {134.5f, 35.5f}};
    for (int level = 0; level < 3; ++level) set.lakes[level][CellOf(135, 35)] = {lake};
    Load(set);
    const QImage image = Render(8, 135, 35);
    EXPECT_EQ(image.pixel(200, 150), Rgb(map.m_uiSeaColor));
    EXPECT_EQ(image.pixel(200 + 40, 150), Rgb(map.m_uiLandColor));
}

TEST_F(WorldMapTest, ThinAndLargeFiguresDrawTheSameInAnyOrder)
{
    // The slivers are drawn with the outline, the square without it.
    const Ring west = {{131, 33}, {131, 37}, {131, 33.5f}};
    const Ring east = {{139, 33}, {139, 37}, {139, 33.5f}};
    const Ring square = {{133.5f, 33.5f}, {136.5f, 33.5f}, {136.5f, 36.5f}, {133.5f, 36.5f}};
    const std::vector<Ring> orders[] = {{west, square, east}, {square, west, east}, {west, east, square}};
    QImage first;
    for (const std::vector<Ring>& rings : orders) {
        MapSet set;
        set.land[0][CellOf(135, 35)] = rings;
        data.Free();
        Load(set);
        const QImage image = Render(8, 135, 35);
        const QRgb land = Rgb(map.m_uiLandColor);
        int left = 0, right = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                if (image.pixel(x, y) != land) continue;
                left += x < 160;
                right += x > 240;
            }
        EXPECT_GT(left, 8);
        EXPECT_GT(right, 8);
        EXPECT_EQ(image.pixel(200, 150), land);
        if (first.isNull()) first = image;
        EXPECT_EQ(image, first);
    }
}

// The map leaves the fill out on figures two pixels across or less, trusting
// the painter to set no pixel inside them that their one-pixel outline misses.
TEST(WorldMapFigureTest, OutlineCoversTheFillOfFiguresTwoPixelsAcross)
{
    EnsureGuiApplication();
    std::mt19937 random(5);
    std::uniform_int_distribution<int> across(0, 1), along(0, 24), corners(3, 12);
    for (int figure = 0; figure < 400; ++figure) {
        std::vector<QPoint> points(size_t(corners(random)));
        for (QPoint& p : points) {
            const int a = across(random), b = along(random);
            p = figure % 2 ? QPoint(4 + a, 4 + b) : QPoint(4 + b, 4 + a);
        }
        QImage images[2];
        for (int k = 0; k < 2; ++k) {
            images[k] = QImage(40, 40, QImage::Format_RGB32);
            images[k].fill(Qt::black);
            QPainter painter(&images[k]);
            painter.setPen(QPen(Qt::green, 1));
            painter.setBrush(k == 0 ? QBrush(Qt::green) : QBrush());
            painter.drawPolygon(points.data(), int(points.size()), Qt::OddEvenFill);
        }
        ASSERT_EQ(images[0], images[1]) << "figure " << figure;
    }
}

TEST_F(WorldMapTest, MeridianAndParallelMarkersTakeThePreviousCoordinate)
{
    // Seen from above 120 E the meridian is a straight line, so the marked
    // polygon must draw exactly like the one with the coordinates written out.
    const Ring marked = {{120, 40}, {999, 45}, {124, 999}, {999, 40}};
    const Ring plain = {{120, 40}, {120, 45}, {124, 45}, {124, 40}};
    QImage images[2];
    for (int i = 0; i < 2; ++i) {
        MapSet set;
        for (int level = 0; level < 3; ++level) set.land[level][CellOf(121, 41)] = {i == 0 ? marked : plain};
        data.Free();
        Load(set);
        images[i] = Render(4, 120, 42);
    }
    EXPECT_GT(CountColor(images[0], Rgb(map.m_uiLandColor)), 1000);
    // The parallel edge is densified along the arc, the plain one is a chord: allow that sliver.
    int differing = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) differing += images[0].pixel(x, y) != images[1].pixel(x, y);
    EXPECT_LT(differing, 200);
}

TEST_F(WorldMapTest, PolylineLayersByZoomLevelAndLayerBox)
{
    MapSet set;
    const Line across = {{35, 130}, {35, 140}};
    set.prefectures = {across};
    set.states = {across};
    set.stateBox[0] = 20; // the state layer's box is moved onto Japan for the test
    set.stateBox[1] = 46;
    set.stateBox[2] = 122;
    set.stateBox[3] = 154;
    Load(set);
    map.m_uiPrefectureColor = 0x0000FF; // red
    map.m_uiStateColor = 0xFF0000;      // blue
    struct Case {
        double magnify;
        bool prefectures, states;
    } cases[] = {{1, false, false}, {2, false, true}, {4, true, true}};
    for (const Case& c : cases) {
        map.m_iBorder = 0;
        map.m_iPrefecture = 1;
        map.m_iState = 0;
        EXPECT_EQ(CountColor(Render(c.magnify, 135, 35), qRgb(255, 0, 0)) > 0, c.prefectures) << c.magnify;
        map.m_iPrefecture = 0;
        map.m_iState = 1;
        EXPECT_EQ(CountColor(Render(c.magnify, 135, 35), qRgb(0, 0, 255)) > 0, c.states) << c.magnify;
    }
    map.m_iState = 0;
    map.m_iPrefecture = 1;

    // A layer whose box lies behind the globe is skipped without looking at its lines.
    MapSet behind;
    behind.prefectures = {across};
    behind.prefectureBox[2] = -60; // lon -60..-40, the far side when looking at Japan
    behind.prefectureBox[3] = -40;
    data.Free();
    Load(behind);
    map.m_uiPrefectureColor = 0x0000FF;
    EXPECT_EQ(CountColor(Render(4, 135, 35), qRgb(255, 0, 0)), 0);
}

TEST_F(WorldMapTest, PlaceNamesFromTheirMinimumZoomLevel)
{
    MapSet set;
    set.names = {{4, 135, 35, "WWWW", "WWWW"}};
    Load(set);
    map.m_iLabel = 1;
    map.m_uiLabelColor = 0x0000FF;
    map.m_fontLabel.setPixelSize(16);
    for (auto [magnify, shown] : {std::pair{4.0, false}, {8.0, true}, {64.0, true}}) {
        const QImage image = Render(magnify, 135, 35);
        EXPECT_EQ(CountColor(image, qRgb(255, 0, 0)) > 0, shown) << magnify;
    }
}

// The bounding box of the pixels of one colour.
QRect Extent(const QImage& image, QRgb color)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(WorldMapTest, PlaceNamesNeverOverlapAndTheLargerPlaceOrTheSelectedSiteWins)
{
    MapSet set;
    // Two names on one spot: the one shown from the wider view (the larger
    // place) wins, whatever the file's order; a third name elsewhere stays.
    set.names = {{3, 135, 35, "WWWWWWWW", "WWWWWWWW"}, {1, 135.02, 35, "I", "I"}, {1, 135, 34.5, "II", "II"}};
    Load(set);
    map.m_iLabel = 1;
    map.m_iLabelJapanese = 0;
    map.m_uiLabelColor = 0x0000FF; // red
    map.m_fontLabel.setPixelSize(16);
    const QFontMetrics metrics(map.m_fontLabel);
    QImage image = Render(64, 135, 35);
    const QRect red = Extent(image, qRgb(255, 0, 0));
    ASSERT_FALSE(red.isEmpty());
    EXPECT_LT(red.width(), metrics.horizontalAdvance(QStringLiteral("WWWWWWWW")) / 2) << red.width();
    EXPECT_GT(red.height(), metrics.height()) << "the name further south is drawn too";
    // A halo in the contrasting colour (white round red, black round cyan) surrounds the text.
    EXPECT_EQ(Extent(image, qRgb(255, 255, 255)), red.adjusted(-1, -1, 1, 1));
    map.m_uiLabelColor = 0xFFFF00; // cyan
    image = Render(64, 135, 35);
    const QRect cyan = Extent(image, qRgb(0, 255, 255));
    ASSERT_FALSE(cyan.isEmpty());
    EXPECT_EQ(Extent(image, qRgb(0, 0, 0)), cyan.adjusted(-1, -1, 1, 1));

    // The selected site's marker and label come first: a name under them goes.
    map.m_iPosition = 1;
    map.m_iPositionLabel = 1;
    map.m_fontPositionLabel.setPixelSize(16);
    map.m_siteSelected = {134.98, 35, 0, "Selected site", 0, 0, 0};
    map.m_uiLabelColor = 0xFF0000; // blue: the marker is red
    image = Render(64, 135, 35);
    const QRect blue = Extent(image, qRgb(0, 0, 255));
    ASSERT_FALSE(blue.isEmpty());
    EXPECT_GT(blue.top(), 150 + metrics.height() / 2) << "only the name further south is left";
}

TEST_F(WorldMapTest, LabelHasAOnePixelShadow)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(20);
    painter.setFont(font);
    CWorldMap::DrawLabel(painter, "H", 100, 100, CWorldMap::kRight, QColor(255, 0, 0));
    painter.end();
    QRect red, black;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            if (image.pixel(x, y) == qRgb(255, 0, 0)) red |= QRect(x, y, 1, 1);
            if (image.pixel(x, y) == kBlack) black |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(red.isEmpty());
    EXPECT_GE(red.left(), 110);
    EXPECT_LT(red.left(), 116);
    EXPECT_EQ(black.bottomRight(), red.bottomRight() + QPoint(1, 1));
    const int height = QFontMetrics(font).height();
    EXPECT_GE(red.top(), 100 - height / 2);
    EXPECT_LE(red.bottom(), 100 - height / 2 + height);
}

TEST_F(WorldMapTest, MarkersAreDrawnAndFound)
{
    Load(MapSet{});
    map.m_iPosition = 1;
    map.m_iFolderMarks = 1;
    map.m_siteSelected = {135, 35, 10, "A", 0, 0, 0};
    map.m_sitesFolder = {{135.5, 35, 0, "B", 0, 0, 0}, {300, 0, 0, "behind", 0, 0, 0}};
    const QImage image = Render(8, 135, 35);
    EXPECT_EQ(map.m_siteSelected.m_iDrawn, 1);
    EXPECT_EQ(QPoint(map.m_siteSelected.m_iX, map.m_siteSelected.m_iY), QPoint(200, 150));
    EXPECT_EQ(map.m_sitesFolder[1].m_iDrawn, 0);
    EXPECT_EQ(image.pixel(200, 150), qRgb(255, 0, 0)); // the red selected-site marker
    EXPECT_EQ(map.FindMarker(203, 152, 8), CWorldMap::kSelectedMarker);
    EXPECT_EQ(map.FindMarker(map.m_sitesFolder[0].m_iX + 2, map.m_sitesFolder[0].m_iY, 8), 0);
    EXPECT_EQ(map.FindMarker(200, 170, 8), CWorldMap::kNoMarker);
    for (const QImage& marker : CWorldMap::SelectedMarkerImages()) {
        EXPECT_EQ(marker.size(), QSize(16, 16));
        EXPECT_EQ(qAlpha(marker.pixel(0, 0)), 0); // the green corner became transparent
    }
}

TEST_F(WorldMapTest, SiteText)
{
    CMapSite east{139.75, 35.5 + 1.0 / 120, 3776, "\x95\x78\x8e\x6d", 0, 0, 0}; // 富士 in Shift-JIS
    CMapSite west{-70.5, -30.25, -12, "X", 0, 0, 0};
    EXPECT_EQ(CWorldMap::SiteText(&east, false),
              QString::fromUtf8("経度     東経 139°45’00” \n緯度     北緯 035°30’30” \n標高                +003776ｍ "));
    EXPECT_EQ(CWorldMap::SiteText(&west, false),
              QString::fromUtf8("経度     西経 070°30’00” \n緯度     南緯 030°15’00” \n標高                -000012ｍ "));
    EXPECT_TRUE(CWorldMap::SiteText(&east, true).startsWith(QString::fromUtf8("富士\n経度")));
    EXPECT_EQ(CWorldMap::SiteText(nullptr, false),
              QString::fromUtf8("経度            ---°--’--” \n緯度            ---°--’--” \n標高                 ------ｍ "));
}

TEST_F(WorldMapTest, ElevationColoursFromX4AndOnlyOnData)
{
    Load(LandAt(125, 20), 30);
    map.m_iContour = 1;
    for (auto [magnify, wanted] : {std::pair{1.0, false}, {2.0, false}, {4.0, true}}) {
        map.m_dMagnify = magnify;
        EXPECT_EQ(map.WantsElevationPass(), wanted) << magnify;
    }
    // Drawn directly in one pass: the tile's land takes the contour colour of its sample.
    const QImage image = Render(4, 120, 20);
    EXPECT_EQ(image.pixel(200, 150), Rgb(map.ColorTable().Color(30)));
    map.m_iQuick = 1;
    EXPECT_NE(Render(4, 120, 20).pixel(200, 150), Rgb(map.ColorTable().Color(30)));
    map.m_iQuick = 0;
    EXPECT_EQ(map.Palette().size(), 255);
    EXPECT_EQ(map.Palette()[CWorldMap::kPaletteContour + 30], Rgb(map.ColorTable().Color(30)));
    EXPECT_EQ(map.Palette()[CWorldMap::kPaletteFrame + 1], Rgb(map.m_uiLandColor));
}

TEST(WorldMapGuideTest, GuideMapMagnification)
{
    for (auto [main, guide] : {std::pair{64.0, 16.0}, {16.0, 4.0}, {8.0, 2.0}, {4.0, 1.0}, {2.0, 1.0}, {1.0, 1.0}})
        EXPECT_EQ(CWorldMap::GuideMagnification(main), guide) << main;
}

TEST_F(WorldMapTest, ViewFrameOfTheGuideMap)
{
    Load(MapSet{});
    map.m_iViewFrame = 1;
    map.m_uiFrameColor = 0x0000FF; // red
    map.m_dFrameLongitude1 = 130;
    map.m_dFrameLatitude1 = 40;
    map.m_dFrameLongitude2 = 140;
    map.m_dFrameLatitude2 = 30;
    const QImage image = Render(2, 135, 35);
    EXPECT_FALSE(map.m_rectFrame.isEmpty());
    EXPECT_EQ(image.pixel(map.m_rectFrame.topLeft()), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(map.m_rectFrame.bottomRight()), qRgb(255, 0, 0));
    EXPECT_NE(image.pixel(map.m_rectFrame.center()), qRgb(255, 0, 0));

    // In quick mode the last rectangle is drawn again without projecting the corners.
    const QRect last = map.m_rectFrame;
    map.m_dFrameLongitude1 = 300; // behind the globe
    map.m_iQuick = 1;
    Render(2, 135, 35);
    EXPECT_EQ(map.m_rectFrame, last);
    // A corner that cannot be seen empties the frame.
    map.m_iQuick = 0;
    EXPECT_EQ(CountColor(Render(2, 135, 35), qRgb(255, 0, 0)), 0);
    EXPECT_TRUE(map.m_rectFrame.isEmpty());
}

// The grid's pictures stay what they were when it was drawn a cell at a time:
// the same pixels (FNV-1a of each picture, recorded then) at each
// magnification, on the globe's rim, across the date line and at the poles.
TEST_F(WorldMapTest, TheGridDrawsTheSamePixelsAsBefore)
{
    Load(LandAt(135, 35));
    map.m_iGrid = 1;
    struct View {
        double magnify, lon, lat;
        uint64_t fnv;
    } views[] = {
        {1, 135, 35, 8467136098013429170ull},
        {1, 0, -60, 12946499296108520354ull},
        {1, 180, 89.9, 8752330841968385490ull},
        {2.5, 250, -10, 7608378456834748225ull},
        {8, 135, 35, 9058521113725388621ull},
        {8, 179.5, 0, 13250197917240611629ull},
        {64, 135, 35, 10688443724317071653ull},
        {64, 0, 80, 5826246328170326132ull},
    };
    for (const View& v : views) {
        const QImage image = Render(v.magnify, v.lon, v.lat);
        uint64_t fnv = 14695981039346656037ull;
        for (int y = 0; y < image.height(); ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < image.width() * 4; ++x) fnv = (fnv ^ line[x]) * 1099511628211ull;
        }
        EXPECT_EQ(fnv, v.fnv) << "x" << v.magnify << " at " << v.lon << ", " << v.lat;
    }
}
