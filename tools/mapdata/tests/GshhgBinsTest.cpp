#include "tools/mapdata/GshhgBins.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <filesystem>
#include <map>
#include <unistd.h>

namespace {

constexpr float M = 999.0f; // the map files' meridian / parallel marker

struct Segment {
    int bin, level, entry, exit;
    std::vector<std::pair<double, double>> points; // fractions of the bin, x east, y north
};

// A binned shoreline file with 10-degree bins, written with the netCDF library.
std::string WriteBins(const std::string& name, const std::map<int, int>& nodeLevels, const std::vector<Segment>& segments)
{
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = std::string(base ? base : "/tmp") + "/gshhg-test-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name + ".nc";
    int id;
    EXPECT_EQ(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &id), NC_NOERR);
    const size_t bins = 648;
    std::vector<int> first(bins, 0);
    std::vector<short> count(bins, 0), nodes(bins, 0);
    for (auto [bin, levels] : nodeLevels) nodes[size_t(bin)] = short(levels);
    std::vector<int> info, firstPoint;
    std::vector<short> dx, dy;
    std::vector<Segment> sorted = segments;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Segment& a, const Segment& b) { return a.bin < b.bin; });
    for (const Segment& s : sorted) {
        if (count[size_t(s.bin)] == 0) first[size_t(s.bin)] = int(info.size());
        ++count[size_t(s.bin)];
        info.push_back(int(s.points.size()) << 9 | s.level << 6 | s.entry << 3 | s.exit);
        firstPoint.push_back(int(dx.size()));
        for (auto [x, y] : s.points) {
            dx.push_back(short(uint16_t(x * 65535 + 0.5)));
            dy.push_back(short(uint16_t(y * 65535 + 0.5)));
        }
    }
    int scalar, binDim, segDim, pointDim;
    nc_def_dim(id, "Dimension_of_scalar", 1, &scalar);
    nc_def_dim(id, "Dimension_of_bin_arrays", bins, &binDim);
    nc_def_dim(id, "Dimension_of_segment_arrays", std::max<size_t>(1, info.size()), &segDim);
    nc_def_dim(id, "Dimension_of_point_arrays", std::max<size_t>(1, dx.size()), &pointDim);
    int vSize, vBinsX, vFirst, vCount, vNodes, vInfo, vFirstPoint, vDx, vDy;
    nc_def_var(id, "Bin_size_in_minutes", NC_INT, 1, &scalar, &vSize);
    nc_def_var(id, "N_bins_in_360_longitude_range", NC_INT, 1, &scalar, &vBinsX);
    nc_def_var(id, "Id_of_first_segment_in_a_bin", NC_INT, 1, &binDim, &vFirst);
    nc_def_var(id, "N_segments_in_a_bin", NC_SHORT, 1, &binDim, &vCount);
    nc_def_var(id, "Embedded_node_levels_in_a_bin", NC_SHORT, 1, &binDim, &vNodes);
    nc_def_var(id, "Embedded_npts_levels_exit_entry_for_a_segment", NC_INT, 1, &segDim, &vInfo);
    nc_def_var(id, "Id_of_first_point_in_a_segment", NC_INT, 1, &segDim, &vFirstPoint);
    nc_def_var(id, "Relative_longitude_from_SW_corner_of_bin", NC_SHORT, 1, &pointDim, &vDx);
    nc_def_var(id, "Relative_latitude_from_SW_corner_of_bin", NC_SHORT, 1, &pointDim, &vDy);
    nc_enddef(id);
    const int size = 600, binsX = 36;
    nc_put_var_int(id, vSize, &size);
    nc_put_var_int(id, vBinsX, &binsX);
    nc_put_var_int(id, vFirst, first.data());
    nc_put_var_short(id, vCount, count.data());
    nc_put_var_short(id, vNodes, nodes.data());
    info.resize(std::max<size_t>(1, info.size()));
    firstPoint.resize(info.size());
    dx.resize(std::max<size_t>(1, dx.size()));
    dy.resize(dx.size());
    nc_put_var_int(id, vInfo, info.data());
    nc_put_var_int(id, vFirstPoint, firstPoint.data());
    nc_put_var_short(id, vDx, dx.data());
    nc_put_var_short(id, vDy, dy.data());
    nc_close(id);
    return path;
}

// Bin of the 10-degree square whose south-west corner is (lon, lat): rows run from the north.
int Bin(int lon, int lat) { return (90 - lat - 10) / 10 * 36 + lon / 10; }
short Corners(int sw, int se, int ne, int nw) { return short(sw << 9 | se << 6 | ne << 3 | nw); }

std::map<int, std::vector<std::vector<float>>> Polygons(const CGshhgBins& bins, int level, double minExtent = 0)
{
    std::map<int, std::vector<std::vector<float>>> out;
    bins.Polygons(level, minExtent, [&](int cell, const std::vector<float>& ring) { out[cell].push_back(ring); });
    return out;
}

} // namespace

TEST(GshhgBinsTest, ShorelinePiecesAreClosedRoundTheBinEdge)
{
    // 130-140 E, 30-40 N: a coast running north through the middle, land to its west.
    const std::vector<Segment> segments = {{Bin(130, 30), 1, 0, 2, {{0.5, 0}, {0.5, 1}}}};
    const std::string path = WriteBins("coast", {{Bin(130, 30), Corners(1, 0, 0, 1)}}, segments);
    CGshhgBins bins;
    ASSERT_TRUE(bins.Load(path)) << bins.Error();
    const auto land = Polygons(bins, 1);
    ASSERT_EQ(land.size(), 1u);
    const int cell = 13 * 15 + 5;
    ASSERT_EQ(land.count(cell), 1u);
    // Up the coast, west along the north side to the NW corner, down the west
    // side to the SW corner, east along the south side back to the start.
    const std::vector<float> want = {135, 30, 135, 40, 130, M, M, 30, 135, M};
    ASSERT_EQ(land.at(cell).size(), 1u);
    const auto& ring = land.at(cell)[0];
    ASSERT_EQ(ring.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(ring[i], want[i], 1e-3) << i;
    EXPECT_TRUE(Polygons(bins, 2).empty());
}

TEST(GshhgBinsTest, WholeBinsIslandsAndLakes)
{
    const std::vector<Segment> segments = {
        // An island inside 120-130 E, 30-40 N, and a tiny one that the coarse levels leave out.
        {Bin(120, 30), 1, 4, 4, {{0.1, 0.1}, {0.5, 0.1}, {0.3, 0.6}}},
        {Bin(120, 30), 1, 4, 4, {{0.8, 0.8}, {0.801, 0.8}, {0.8, 0.801}}},
        // A lake crossing 140-150 E, 30-40 N from west to east; the lake lies south of it.
        {Bin(140, 30), 2, 3, 1, {{0, 0.5}, {1, 0.5}}},
    };
    const std::string path =
        WriteBins("mixed", {{Bin(140, 30), Corners(2, 2, 1, 1)}, {Bin(140, 20), Corners(1, 1, 1, 1)}}, segments);
    CGshhgBins bins;
    ASSERT_TRUE(bins.Load(path));
    const auto land = Polygons(bins, 1);
    // The island, the bin with the lake (all land at level 1) and the all-land bin south of it.
    const int island = 12 * 15 + 5, lakeBin = 14 * 15 + 5, south = 14 * 15 + 6;
    ASSERT_EQ(land.count(island), 1u);
    EXPECT_EQ(land.at(island).size(), 2u);
    EXPECT_EQ(Polygons(bins, 1, 0.05).at(island).size(), 1u);
    ASSERT_EQ(land.count(lakeBin), 1u);
    const std::vector<float> square = {140, 20, 150, M, M, 30, 140, M, M, 20};
    ASSERT_EQ(land.count(south), 1u);
    EXPECT_EQ(land.at(south)[0], square);

    // The lake: along its shore eastward, then clockwise round the bin's edge
    // through the SE and SW corners, back to where it began.
    const auto lakes = Polygons(bins, 2);
    ASSERT_EQ(lakes.size(), 1u);
    const auto& ring = lakes.at(lakeBin)[0];
    const std::vector<float> want = {140, 35, 150, 35, M, 30, 140, M, M, 35};
    ASSERT_EQ(ring.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(ring[i], want[i], 1e-3) << i;
}

TEST(GshhgBinsTest, CellsOfBins)
{
    EXPECT_EQ(CGshhgBins::CellOfBin(0, 80), 0);
    EXPECT_EQ(CGshhgBins::CellOfBin(132, 34), 13 * 15 + 5); // a 2-degree bin
    EXPECT_EQ(CGshhgBins::CellOfBin(130, 30), 13 * 15 + 5);
    EXPECT_EQ(CGshhgBins::CellOfBin(10, 88), 15);
    EXPECT_EQ(CGshhgBins::CellOfBin(358, -60), 35 * 15 + 14);
    EXPECT_EQ(CGshhgBins::CellOfBin(0, -70), 540);
    EXPECT_EQ(CGshhgBins::CellOfBin(350, -90), 543);
}
