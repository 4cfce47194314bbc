/*
 * Checks how CWorldMapData loads a folder of map files and walks through their polygons, polylines
 * and place names. Whole sets come from SmallSet, are written to a new folder and read back with
 * Load. Damaged contents skip the disk: the tests build the bytes in memory, hand them over with
 * SetPolygonFile, SetPolylineFile or SetNameFile, and compare what is then reported with a fixed
 * list. The last test covers the numbering of the map's cells and the choice of detail level.
 */
#include "explorer/map/WorldMapData.h"
#include "explorer/map/tests/MapFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>

using namespace maptest;

namespace {

MapSet SmallSet()
{
    MapSet set;
    // Rings hold longitude before latitude. The square stays within 130-140 E and 30-40 N, a
    // single 10-degree cell, so filing it under the cell of one inner point is enough.
    const Ring square = {{130, 32}, {138, 32}, {138, 38}, {130, 38}};
    for (int level = 0; level < 3; ++level) set.land[level][CellOf(134, 35)] = {square};
    set.lakes[0][CellOf(134, 35)] = {{{133, 34}, {134, 34}, {134, 35}}};
    // Lines hold latitude first, the reverse of the rings: this one runs from 35 N 130 E to 36 N
    // 131 E.
    set.borders = {{{35, 130}, {36, 131}}};
    set.names = {{4, 139.7f, 35.7f, "Tokyo", "\x93\x8c\x8b\x9e"}};
    return set;
}

struct Polygon {
    std::vector<std::pair<float, float>> points;
};

std::vector<Polygon> Polygons(const CWorldMapData& data, int file, int cell)
{
    std::vector<Polygon> out;
    data.ForEachPolygon(file, cell, [&](const float* pairs, int n) {
        Polygon p;
        // n counts points, not floats: the square gives n = 4 and eight floats, with the
        // longitudes at the even places.
        for (int i = 0; i < n; ++i) p.points.push_back({pairs[2 * i], pairs[2 * i + 1]});
        out.push_back(p);
    });
    return out;
}

} // namespace

TEST(WorldMapDataTest, LoadsAWholeSet)
{
    const std::string folder = NewFolder("data-load");
    WriteMapSet(folder, SmallSet());
    WriteTile(folder, 7, 40);
    CWorldMapData data;
    ASSERT_EQ(data.Load(folder, folder, ""), 1);
    EXPECT_TRUE(data.IsLoaded());
    EXPECT_EQ(data.Tiles().AvailableTiles(), 1);
    // Files 0 to 2 are the land at the three levels. SmallSet gave each the same four-point
    // square, and its lake has three points, so a mix-up with the lakes would show.
    for (int file = 0; file < 3; ++file) {
        const auto polygons = Polygons(data, file, CellOf(134, 35));
        ASSERT_EQ(polygons.size(), 1u);
        EXPECT_EQ(polygons[0].points.size(), 4u);
        EXPECT_EQ(polygons[0].points[1], (std::pair<float, float>{138, 32}));
    }
    int lines = 0;
    data.ForEachPolyline(0, [&](double lat1, double lat2, double lon1, double lon2, const float* pairs, int n) {
        ++lines;
        EXPECT_EQ(n, 2);
        EXPECT_EQ(lat1, 35);
        EXPECT_EQ(lat2, 36);
        EXPECT_EQ(lon1, 130);
        EXPECT_EQ(lon2, 131);
        EXPECT_EQ(pairs[0], 35); // latitude first
    });
    EXPECT_EQ(lines, 1);
    ASSERT_EQ(data.NameGroups().size(), 1u);
    // The group holds an index into the one list of names. It need not be 0, because a group's
    // head record takes a place in that list too.
    const auto& name = data.PlaceNames()[size_t(data.NameGroups()[0].m_iFirst)];
    EXPECT_EQ(name.m_iMinZoom, 4);
    EXPECT_EQ(name.m_strEnglish, QString("Tokyo"));
    // The file holds Shift-JIS bytes; the loaded name must be their Unicode text.
    EXPECT_EQ(name.m_strJapanese, QString::fromUtf8("東京"));

    data.Free();
    EXPECT_FALSE(data.IsLoaded());
    EXPECT_EQ(data.Tiles().AvailableTiles(), 0);
}

TEST(WorldMapDataTest, AnyMissingMapFileFailsTheLoadButMissingTilesDoNot)
{
    for (const char* name : {"earth01.idx", "earth01.dat", "earth03.idx", "earth06.dat", "earth07.dat",
                             "earth09.dat", "earth10.dat"}) {
        const std::string folder = NewFolder(std::string("data-missing-") + name);
        WriteMapSet(folder, SmallSet());
        // Each round starts from a full set, so the removed file is the only reason for the load
        // to fail.
        std::filesystem::remove(folder + "/" + name);
        CWorldMapData data;
        EXPECT_EQ(data.Load(folder, folder, ""), 0) << name;
        EXPECT_FALSE(data.IsLoaded()) << name;
    }
    const std::string folder = NewFolder("data-no-tiles");
    WriteMapSet(folder, SmallSet());
    CWorldMapData data;
    EXPECT_EQ(data.Load(folder, folder + "/nowhere", ""), 1);
    EXPECT_EQ(data.Tiles().AvailableTiles(), 0);
}

// A pipe, a folder or a device where a map file or a tile belongs is not a
// map file: the load fails (or the tile is missing) at once, never waiting
// for a writer on the pipe.
TEST(WorldMapDataTest, PipesFoldersAndDevicesInPlaceOfMapFilesAreRefusedWithoutWaiting)
{
    enum Kind { kPipe, kFolder, kDevice };
    // The old file goes first because mkfifo and create_symlink fail on a path that exists. The
    // lambda must return void, as ASSERT_EQ leaves it with a plain return.
    auto replace = [](const std::string& path, Kind kind) {
        std::filesystem::remove(path);
        if (kind == kPipe) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
        }
        if (kind == kFolder) std::filesystem::create_directory(path);
        // /dev/zero never reports an end of file, so a loader reading until the end would not
        // finish.
        if (kind == kDevice) std::filesystem::create_symlink("/dev/zero", path);
    };
    for (Kind kind : {kPipe, kFolder, kDevice}) {
        for (const char* name : {"earth01.idx", "earth02.dat", "earth08.dat", "earth10.dat"}) {
            const std::string folder = NewFolder("data-special-" + std::to_string(kind) + name);
            WriteMapSet(folder, SmallSet());
            replace(folder + "/" + name, kind);
            CWorldMapData data;
            EXPECT_EQ(data.Load(folder, folder, ""), 0) << kind << " " << name;
        }
        for (const char* name : {"e100n40.idx", "e100n40.dat"}) {
            const std::string folder = NewFolder("tiles-special-" + std::to_string(kind) + name);
            WriteMapSet(folder, SmallSet());
            WriteTile(folder, 16, 40);
            // Tile 17 stays intact and shows that one bad tile does not take the others with it.
            WriteTile(folder, 17, 40);
            replace(folder + "/" + name, kind);
            CWorldMapData data;
            ASSERT_EQ(data.Load(folder, folder, ""), 1) << kind << " " << name;
            EXPECT_FALSE(data.Tiles().IsTileAvailable(16)) << kind << " " << name;
            EXPECT_TRUE(data.Tiles().IsTileAvailable(17)) << kind << " " << name;
        }
    }
}

TEST(WorldMapDataTest, DamagedPolygonFilesAreWalkedOnlyWithinTheirData)
{
    // Data: one good polygon (3 points) at position 0.
    Bytes good;
    // The leading 6 counts floats, not points: three points of two floats each.
    good.F32(6).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6);
    struct Case {
        const char* what;
        // The index entry of one cell: the position of its first polygon in the data, and how many
        // polygons follow from there.
        int32_t first, count;
        // Two zero floats are readable after these bytes and show up in the results. With a count
        // of 1e9 and only 1 and 2 behind it, four floats are left, hence 2 points. A NaN or
        // negative count gives 0 points, and after the NaN the walk goes on to the next polygon.
        Bytes data;
        std::vector<size_t> expected; // point counts of the polygons seen
    } cases[] = {
        {"count 0 is not looked at", 1 << 30, 0, good, {}},
        {"first position beyond the data", 1000, 1, good, {}},
        {"negative first position", -5, 1, good, {}},
        {"more polygons than the data", 0, 1000, good, {3, 0, 0}}, // then the two spare zero floats
        {"point count beyond the data", 0, 1, Bytes{}.F32(1e9f).F32(1).F32(2), {2}},
        {"NaN point count", 0, 2, Bytes{}.F32(std::nanf("")).F32(6).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6),
         {0, 3}},
        {"negative point count", 0, 1, Bytes{}.F32(-8).F32(1), {0}},
    };
    for (const Case& c : cases) {
        Bytes index;
        index.I32(c.first).I32(c.count);
        CWorldMapData data;
        data.SetPolygonFile(0, reinterpret_cast<const unsigned char*>(index.data.data()), index.Size(),
                            reinterpret_cast<const unsigned char*>(c.data.data.data()), c.data.Size());
        std::vector<size_t> seen;
        data.ForEachPolygon(0, 0, [&](const float*, int n) { seen.push_back(size_t(n)); });
        EXPECT_EQ(seen, c.expected) << c.what;
        // The short index leaves every other cell empty.
        seen.clear();
        data.ForEachPolygon(0, 1, [&](const float*, int n) { seen.push_back(size_t(n)); });
        EXPECT_TRUE(seen.empty()) << c.what;
    }
}

TEST(WorldMapDataTest, DamagedPolylineFilesAreWalkedOnlyWithinTheirData)
{
    // A file starts with five floats, the polyline count and a box; each polyline then has its
    // float count, its own box and its points. In the third case 5, 6 and the two spare zeros make
    // 2 points. A count of 3e38 fits a float but no integer type, so converting it unchecked would
    // be undefined; the walk ends after the one real line because two spare floats cannot hold
    // another five-float header.
    struct Case {
        const char* what;
        Bytes data;
        std::vector<int> expected;
    } cases[] = {
        {"empty file", Bytes{}, {}},
        {"header only, count beyond the data", Bytes{}.F32(50).F32(0).F32(1).F32(0).F32(1), {}},
        {"point count beyond the data",
         Bytes{}.F32(1).F32(0).F32(1).F32(0).F32(1).F32(1000).F32(0).F32(1).F32(0).F32(1).F32(5).F32(6), {2}},
        {"huge polyline count", Bytes{}.F32(3e38f).F32(0).F32(1).F32(0).F32(1).F32(2).F32(0).F32(1).F32(0).F32(1).F32(5).F32(6),
         {1}},
    };
    for (const Case& c : cases) {
        CWorldMapData data;
        data.SetPolylineFile(0, reinterpret_cast<const unsigned char*>(c.data.data.data()), c.data.Size());
        std::vector<int> seen;
        data.ForEachPolyline(0, [&](double, double, double, double, const float*, int n) { seen.push_back(n); });
        EXPECT_EQ(seen, c.expected) << c.what;
    }
}

TEST(WorldMapDataTest, DamagedNameFiles)
{
    struct Case {
        const char* what;
        // Records are 96 bytes long: two integers and 88 more bytes, or the end mark -1 and 92
        // more.
        Bytes data;
        size_t groups;
        // The expected counts fit two zero records after the file's own. Without an end record
        // they read as two empty groups, giving 2, 0, 0. A count of 1000 with one record left is
        // cut to 1 + 2 = 3, and an end mark cuts a group short.
        std::vector<int> counts;
    } cases[] = {
        {"no end record", NameFile({{1, 1, 1, "A", ""}, {2, 2, 2, "B", ""}}, 0, 0, 10, 10, false), 3, {2, 0, 0}},
        {"count beyond the file", Bytes{}.I32(0).I32(1000).Raw("", 88).I32(0).I32(1).Raw("", 88), 1, {3}},
        {"end mark inside a group", Bytes{}.I32(0).I32(5).Raw("", 88).I32(0).I32(1).Raw("", 88).I32(-1).Raw("", 92),
         1, {1}},
        {"negative count", Bytes{}.I32(0).I32(-7).Raw("", 88).I32(-1).Raw("", 92), 1, {0}},
        {"end record first", Bytes{}.I32(-1).Raw("", 92), 0, {}},
    };
    for (const Case& c : cases) {
        CWorldMapData data;
        data.SetNameFile(reinterpret_cast<const unsigned char*>(c.data.data.data()), c.data.Size());
        // Must stop the test on a mismatch, since the loop below indexes the groups up to the
        // expected number.
        ASSERT_EQ(data.NameGroups().size(), c.groups) << c.what;
        for (size_t g = 0; g < c.groups; ++g) EXPECT_EQ(data.NameGroups()[g].m_iCount, c.counts[g]) << c.what;
    }
    // A name that fills its 40 bytes without a 0 byte stops at the field's end.
    CWorldMapData data;
    // Different letters in the two fields make a name that runs on into its neighbour visible.
    const Bytes full = NameFile({{1, 1, 1, std::string(40, 'x'), std::string(40, 'y')}}, 0, 0, 1, 1);
    data.SetNameFile(reinterpret_cast<const unsigned char*>(full.data.data()), full.Size());
    // Index 1, because record 0 is the head of the group.
    EXPECT_EQ(data.PlaceNames()[1].m_strEnglish, QString(40, 'x'));
    EXPECT_EQ(data.PlaceNames()[1].m_strJapanese, QString(40, 'y'));
}

TEST(WorldMapDataTest, CellBoxes)
{
    // Cells 0 to 539 run from north to south in columns of 15, each 10 degrees square: 539 = 35 *
    // 15 + 14 is column 35, row 14, so 350-360 E and 60-50 S. The last four, 540 to 543, are 90
    // degrees wide and reach from 60 S to 89 S.
    struct Case {
        int n;
        double lon1, lon2, lat1, lat2;
    } cases[] = {
        {0, 0, 10, 80, 90}, {14, 0, 10, -60, -50}, {15, 10, 20, 80, 90}, {539, 350, 360, -60, -50},
        {540, 0, 90, -89, -60}, {543, 270, 360, -89, -60},
    };
    for (const Case& c : cases) {
        double lon1, lon2, lat1, lat2;
        mapformat::CellBox(c.n, lon1, lon2, lat1, lat2);
        EXPECT_EQ(lon1, c.lon1) << c.n;
        EXPECT_EQ(lon2, c.lon2) << c.n;
        EXPECT_EQ(lat1, c.lat1) << c.n;
        EXPECT_EQ(lat2, c.lat2) << c.n;
    }
    // Level 2 serves the whole globe and level 0 the closest views; x2 and x4 share level 1.
    EXPECT_EQ(CWorldMapData::LevelForMagnification(1), 2);
    EXPECT_EQ(CWorldMapData::LevelForMagnification(2), 1);
    EXPECT_EQ(CWorldMapData::LevelForMagnification(4), 1);
    EXPECT_EQ(CWorldMapData::LevelForMagnification(8), 0);
}
