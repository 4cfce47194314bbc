// What the builder writes, the map reads back.
#include "explorer/map/WorldMapData.h"
#include "tools/mapdata/MapFileWriter.h"
#include "tools/mapdata/PlaceNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

// Writes a full set of files, many of them empty, and compares what the map's reader returns with
// what went in.
TEST(MapFileWriterTest, TheMapReadsWhatTheBuilderWrites)
{
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = std::string(base ? base : "/tmp") + "/mapwriter-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    CMapFileWriter writer(folder);
    CMapFileWriter::CellRings cells;
    // Rings are longitude, latitude pairs, and 999 marks a coordinate that stays the same as in
    // the point before: the second ring runs 131,31 to 131,35 to 133,35. The markers must come
    // back unexpanded. Cell 200 is 13 * 15 + 5, the square 130-140 E, 30-40 N.
    cells[200] = {{130, 30, 140, 30, 140, 40}, {131, 31, 999, 35, 133, 999}};
    cells[543] = {{300, -70, 310, -70, 305, -65}};
    for (int f = 0; f < 6; ++f) ASSERT_TRUE(writer.WritePolygons(f, f == 0 ? cells : CMapFileWriter::CellRings{}));
    // Polylines have latitude first, unlike the rings. The second line goes from 170 W to 179 E
    // across the date line and must still come back as one line of two points.
    ASSERT_TRUE(writer.WritePolylines(0, {{35, 135, 36, 136}, {-10, -170, -11, 179}}));
    ASSERT_TRUE(writer.WritePolylines(1, {}));
    ASSERT_TRUE(writer.WritePolylines(2, {{40, -100, 41, -101}}));
    // Zoom level, longitude, latitude, English name, then the Japanese name as Shift-JIS bytes.
    ASSERT_TRUE(writer.WriteNames({{1, 139.7f, 35.7f, "Tokyo", "\x93\x8c\x8b\x9e"},
                                   {3, 135.5f, 34.7f, "Osaka", "\x91\xe5\x8d\xe3"},
                                   {7, -0.1f, 51.5f, "London", "London"}}));

    CWorldMapData data;
    ASSERT_EQ(data.Load(folder, "", ""), 1);
    std::vector<std::vector<float>> seen;
    // The callback's n counts points, so the ring has 2 * n floats.
    data.ForEachPolygon(0, 200, [&](const float* p, int n) { seen.emplace_back(p, p + 2 * n); });
    EXPECT_EQ(seen, cells[200]);
    seen.clear();
    data.ForEachPolygon(0, 543, [&](const float* p, int n) { seen.emplace_back(p, p + 2 * n); });
    EXPECT_EQ(seen, cells[543]);

    double lat1, lat2, lon1, lon2;
    // The line was written from -100 to -101, so the box must sort its longitudes.
    ASSERT_TRUE(data.PolylineLayerBox(2, lat1, lat2, lon1, lon2));
    EXPECT_EQ(lat1, 40);
    EXPECT_EQ(lat2, 41);
    EXPECT_EQ(lon1, -101);
    EXPECT_EQ(lon2, -100);
    int lines = 0;
    data.ForEachPolyline(0, [&](double, double, double, double, const float*, int n) {
        ++lines;
        EXPECT_EQ(n, 2);
    });
    EXPECT_EQ(lines, 2);

    int names = 0;
    // Names are reached only through their groups, so a name that is lost or listed in two groups
    // changes the total of 3.
    for (const auto& group : data.NameGroups()) {
        for (int i = 0; i < group.m_iCount; ++i) {
            const auto& name = data.PlaceNames()[size_t(group.m_iFirst + i)];
            ++names;
            // Each name lies in its group's box.
            const double lon = name.m_dLongitude < 0 ? name.m_dLongitude + 360 : name.m_dLongitude;
            // Boxes are compared in longitudes from 0 to 360, so London at -0.1 is tested as
            // 359.9.
            EXPECT_GE(lon, group.m_dLon1);
            EXPECT_LE(lon, group.m_dLon2);
            EXPECT_GE(name.m_dLatitude, group.m_dLat1);
            EXPECT_LE(name.m_dLatitude, group.m_dLat2);
            if (name.m_strEnglish == "Tokyo") {
                EXPECT_EQ(name.m_strJapanese, QString::fromUtf8("東京"));
            }
        }
    }
    EXPECT_EQ(names, 3);
}

TEST(MapFileWriterTest, PlaceNameHelpers)
{
    EXPECT_EQ(placenames::MinZoomForPopulation(20000000), 1);
    EXPECT_EQ(placenames::MinZoomForPopulation(1500000), 4);
    EXPECT_EQ(placenames::MinZoomForPopulation(15000), 7);
    // Never half a two-byte character.
    EXPECT_EQ(placenames::CutCp932("\x93\x8c\x8b\x9e", 3), "\x93\x8c");
    // After "ab" the next character needs bytes 3 and 4, and 4 exceeds the limit, so only two
    // bytes remain. Text that fits the limit exactly is kept whole.
    EXPECT_EQ(placenames::CutCp932("ab\x93\x8c", 3), "ab");
    EXPECT_EQ(placenames::CutCp932("abc", 3), "abc");
}

TEST(MapFileWriterTest, AFailedWriteLeavesTheFolderAsItWasAndAReplacedFileWhole)
{
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = std::string(base ? base : "/tmp") + "/mapwriter-fail-" + std::to_string(getpid());
    // The entries are counted below, so leftovers of a run with the same process number must go
    // first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    CMapFileWriter writer(folder);
    // A folder where the national borders belong cannot be replaced by a file.
    std::filesystem::create_directory(folder + "/earth07.dat");
    EXPECT_FALSE(writer.WritePolylines(0, {{35, 135, 36, 136}}));
    EXPECT_NE(writer.Error().find("earth07.dat"), std::string::npos) << writer.Error();
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/earth07.dat"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
    // The one entry is the earth07.dat directory itself; a temporary file left by the failed write
    // would make it two.
    EXPECT_EQ(entries, 1) << "a half-written file was left behind";

    // An existing file is replaced by the whole new one.
    ASSERT_TRUE(writer.WritePolylines(1, {{35, 135, 36, 136}}));
    ASSERT_TRUE(writer.WritePolylines(1, {}));
    // An empty layer takes five 4-byte values, 20 bytes. Any remainder of the earlier line would
    // make the file longer.
    EXPECT_EQ(std::filesystem::file_size(folder + "/earth08.dat"), 5u * 4u);
    std::filesystem::remove_all(folder);
}
