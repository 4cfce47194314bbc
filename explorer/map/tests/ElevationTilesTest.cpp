#include "explorer/map/ContourColorTable.h"
#include "explorer/map/ElevationTiles.h"
#include "explorer/map/tests/MapFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace maptest;

namespace {

// A block whose byte at (c, r) is distinct enough to show a wrong offset.
std::vector<unsigned char> PatternBlock()
{
    constexpr int side = mapformat::kBlockSide;
    std::vector<unsigned char> block(mapformat::kBlockBytes);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) block[size_t(side * r + c)] = (unsigned char)((r * 7 + c) % 250);
    return block;
}

// The tile layout as the files hold it.
static_assert(mapformat::TileIndexEntries(0) * mapformat::kTileIndexEntryBytes == 8000);
static_assert(mapformat::TileIndexEntries(26) * mapformat::kTileIndexEntryBytes == 8000);
static_assert(mapformat::TileIndexEntries(27) * mapformat::kTileIndexEntryBytes == 4800);
static_assert(mapformat::kBlockBytes == 14400);
static_assert(mapformat::TileOf(319, 54) == 16 && mapformat::TileIndexEntry(39, 4) == 199);
static_assert(mapformat::TileOf(359, 179) == 35);

} // namespace

TEST(ElevationTilesTest, FindsTheTileCellAndSampleOfAPosition)
{
    const std::string folder = NewFolder("tiles-lookup");
    // 139 45' E, 35 40' N: u = 319, v = 54, so tile 7 + 9 * 1 (e100n40), cell 39 + 40 * 4.
    WriteTile(folder, 16, 100, {}, {{mapformat::TileIndexEntry(39, 4), PatternBlock()}});
    // w020n40 (column 4, row 1): 0 degrees east given as 360 falls at u = 180.
    WriteTile(folder, 13, 0, {}, {{mapformat::TileIndexEntry(20, 35), PatternBlock()}});
    // w180s60 (row 3): the south pole is looked up as 89.999 S, v = 179 -> 29 in the row.
    WriteTile(folder, 27, 0, {}, {{mapformat::TileIndexEntry(0, 29), PatternBlock()}});

    CElevationTiles tiles;
    EXPECT_EQ(tiles.OpenTiles(folder, ""), 1);
    EXPECT_EQ(tiles.AvailableTiles(), 3);

    struct Case {
        double lon, lat;
        int c, r; // expected position in the pattern block
    } cases[] = {
        {139.75, 35 + 40.0 / 60, 90, 40}, // 139 45' E, 35 40' N
        {360.0, 5.0, 0, 0},               // 0 degrees as the map gives it, at 5 N: r = 0
        {0.0, 4.5, 0, 60},
        {-180.0, -90.0, 0, 119},
    };
    for (const Case& c : cases) {
        unsigned char sample = 0;
        ASSERT_EQ(tiles.Sample(c.lon, c.lat, &sample), 1);
        EXPECT_EQ(sample, PatternBlock()[size_t(mapformat::kBlockSide * c.r + c.c)]) << c.lon << " " << c.lat;
        CElevationCache cache;
        ASSERT_EQ(tiles.Sample(c.lon, c.lat, &sample, &cache, 0.01), 1);
        EXPECT_EQ(sample, PatternBlock()[size_t(mapformat::kBlockSide * c.r + c.c)]) << "cached " << c.lon << " " << c.lat;
    }
}

TEST(ElevationTilesTest, NoDataCases)
{
    const std::string folder = NewFolder("tiles-nodata");
    WriteTile(folder, 16, 50, {mapformat::TileIndexEntry(39, 4)});
    CElevationTiles tiles;
    tiles.OpenTiles(folder, "");
    unsigned char sample = 0;
    struct Case {
        const char* what;
        double lon, lat;
    } cases[] = {
        {"open-sea cell", 139.75, 35.5},
        {"north of 84 N", 120.0, 84.5},
        {"tile not installed", 10.0, 10.0},
    };
    for (const Case& c : cases) {
        CElevationCache cache;
        cache.m_iValid = 1;
        EXPECT_EQ(tiles.Sample(c.lon, c.lat, &sample, &cache, 0.01), 1) << c.what;
        EXPECT_EQ(sample, 255) << c.what;
        EXPECT_EQ(tiles.Elevation(c.lon, c.lat), 0) << c.what;
    }
    EXPECT_EQ(tiles.Elevation(125.0, 35.0), 40 * 50 - 400);
    EXPECT_EQ(CElevationTiles::SampleToMetres(10), 0);
    EXPECT_EQ(CElevationTiles::SampleToMetres(0), -400);
    EXPECT_EQ(CElevationTiles::SampleToMetres(254), 9760);
}

TEST(ElevationTilesTest, CacheHoldsOneBlockAndForgetsItAtSea)
{
    const std::string folder = NewFolder("tiles-cache");
    // e100n40: cells (0, 0) and (1, 0) hold 20 and 30, cell (2, 0) is open sea.
    WriteTile(folder, 16, 0, {2}, {{0, std::vector<unsigned char>(mapformat::kBlockBytes, 20)}, {1, std::vector<unsigned char>(mapformat::kBlockBytes, 30)}});
    CElevationTiles tiles;
    tiles.OpenTiles(folder, "");
    CElevationCache cache;
    unsigned char sample = 0;
    ASSERT_EQ(tiles.Sample(100.5, 39.5, &sample, &cache, 0.01), 1);
    EXPECT_EQ(sample, 20);
    EXPECT_EQ(cache.m_iValid, 1);
    EXPECT_EQ(cache.m_iU, 280);
    EXPECT_EQ(cache.m_iV, 50);
    ASSERT_EQ(tiles.Sample(101.5, 39.5, &sample, &cache, 0.01), 1);
    EXPECT_EQ(sample, 30);
    EXPECT_EQ(cache.m_iU, 281);
    ASSERT_EQ(tiles.Sample(102.5, 39.5, &sample, &cache, 0.01), 1);
    EXPECT_EQ(sample, 255);
    EXPECT_EQ(cache.m_iValid, 0);
    // Above a step of 0.05 the cache is not used.
    ASSERT_EQ(tiles.Sample(100.5, 39.5, &sample, &cache, 0.06), 1);
    EXPECT_EQ(sample, 20);
    EXPECT_EQ(cache.m_iValid, 0);
}

TEST(ElevationTilesTest, TileNeedsBothFilesAndFallsBackToTheCdRom)
{
    const std::string disk = NewFolder("tiles-disk");
    const std::string cd = NewFolder("tiles-cd");
    WriteTile(disk, 0, 11);
    WriteTile(disk, 1, 12);
    std::filesystem::remove(disk + "/w140n90.dat"); // index without data: not available on the disk
    WriteTile(cd, 1, 13);
    WriteTile(cd, 2, 14);

    CElevationTiles tiles;
    tiles.OpenTiles(disk, cd);
    EXPECT_EQ(tiles.AvailableTiles(), 3);
    unsigned char sample = 0;
    tiles.Sample(-170, 60, &sample);
    EXPECT_EQ(sample, 11);
    tiles.Sample(-130, 60, &sample);
    EXPECT_EQ(sample, 13);
    tiles.Sample(-90, 60, &sample);
    EXPECT_EQ(sample, 14);

    tiles.CloseTiles();
    EXPECT_EQ(tiles.AvailableTiles(), 0);
    tiles.Sample(-170, 60, &sample);
    EXPECT_EQ(sample, 255);
}

TEST(ElevationTilesTest, ReadErrorIsReportedAndShortDataIsNoData)
{
    const std::string folder = NewFolder("tiles-error");
    WriteTile(folder, 7, 60);
    // Index entries that point past the end of the data file read as no data.
    {
        maptest::Bytes index;
        for (int e = 0; e < 2000; ++e) index.I32(1000000);
        WriteFile(folder + "/e100n90.idx", index.data);
    }
    CElevationTiles tiles;
    tiles.OpenTiles(folder, "");
    unsigned char sample = 0;
    EXPECT_EQ(tiles.Sample(120, 60, &sample), 1);
    EXPECT_EQ(sample, 255);
    CElevationCache cache;
    EXPECT_EQ(tiles.Sample(120, 60, &sample, &cache, 0.01), 1);
    EXPECT_EQ(sample, 255);

    // A data file that opens but cannot be read (the process's own memory,
    // unmapped at the offsets the index gives) is a file error.
    const std::string broken = NewFolder("tiles-error-2");
    WriteTile(broken, 7, 60);
    std::filesystem::remove(broken + "/e100n90.dat");
    std::filesystem::create_symlink("/proc/self/mem", broken + "/e100n90.dat");
    CElevationTiles bad;
    bad.OpenTiles(broken, "");
    ASSERT_EQ(bad.AvailableTiles(), 1);
    EXPECT_EQ(bad.Sample(120, 60, &sample), 0);
    EXPECT_FALSE(bad.ErrorText().empty());
    EXPECT_EQ(bad.Elevation(120, 60), 0);
    CElevationCache cache2;
    EXPECT_EQ(bad.Sample(120, 60, &sample, &cache2, 0.01), 0);
}

TEST(ElevationTilesTest, CdRomDataFolderIsOnTheFirstDiscWithTheMarker)
{
    const std::string a = NewFolder("cd-a"), b = NewFolder("cd-b"), c = NewFolder("cd-c");
    WriteFile(b + "/Marivane.id", "");
    WriteFile(c + "/Marivane.id", "");
    EXPECT_EQ(CElevationTiles::FindCdRomDataFolder({a, b, c}), b + "/data");
    EXPECT_EQ(CElevationTiles::FindCdRomDataFolder({a}), "");
}

TEST(ContourColorTableTest, BlendsBetweenTheStops)
{
    const std::array<uint32_t, 9> stops = {0x008000, 0x40FF00, 0x68FDBE, 0x78EDDE, 0x277BD8,
                                           0x1C5596, 0x143F6E, 0x11355E, 0xFFFFFF};
    CContourColorTable table;
    table.Build(stops);
    for (int j = 0; j < 9; ++j) EXPECT_EQ(table.Table()[size_t(CContourColorTable::kStopSamples[size_t(j)])], stops[size_t(j)]);
    // Sample 12: 2/5 of the way from the 0 m colour (0, 255, 64) to the 200 m colour (190, 253, 104).
    const uint32_t c = table.Color(12);
    EXPECT_EQ(c & 0xFF, 76u);
    EXPECT_EQ((c >> 8) & 0xFF, 254u); // 255 - 0.8, truncated
    EXPECT_EQ((c >> 16) & 0xFF, 80u);
    EXPECT_EQ(table.Color(240), stops[8]);
}
