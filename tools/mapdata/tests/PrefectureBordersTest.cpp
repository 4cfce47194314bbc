/*
 * Writes three small map files by hand, a line file, a region file and a name table, and checks
 * which lines prefectures::Load returns as borders. Region 1 belongs to one prefecture and regions
 * 2 and 3 to another, so of the three lines just the first has different prefectures on its two
 * sides. The test then damages the files and expects Load to report failure.
 */
#include "tools/mapdata/PrefectureBorders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Appends values as they lie in memory, so the files take the byte order of the machine that runs
// the test. Each call returns the object, which lets a record be written as one chain.
struct Bytes {
    std::string data;
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& U16(uint16_t v) { return Raw(&v, 2); }
    Bytes& F32(float v) { return Raw(&v, 4); }
    Bytes& Raw(const void* p, size_t n)
    {
        data.append(static_cast<const char*>(p), n);
        return *this;
    }
};

constexpr float kRad = 0.017453292519943295f;

} // namespace

TEST(PrefectureBordersTest, OnlyLinesBetweenTwoPrefecturesAreBorders)
{
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = std::string(base ? base : "/tmp") + "/japan-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);

    // Three lines: 1 between regions of A and B, 2 round A only, 3 between two regions of B.
    const std::vector<std::vector<std::pair<float, float>>> points = {
        {{135, 35}, {135, 36}}, {{134, 35}, {134, 36}, {133, 36}}, {{136, 35}, {136, 36}}};
    Bytes lines;
    lines.I32(2).I32(3);
    // Point data starts after the 8-byte header and three records of 28 bytes (4 + 4 * 2 + 4 * 4).
    // The offsets are therefore 92, 108 and 132, as the lines hold 2, 3 and 2 points of 8 bytes.
    int32_t offset = 8 + 3 * 28;
    for (const auto& line : points) {
        lines.I32(offset).U16(uint16_t(line.size())).U16(1).U16(2).U16(0).F32(0).F32(0).F32(0).F32(0);
        offset += int32_t(line.size() * 8);
    }
    for (const auto& line : points)
        for (auto [lon, lat] : line) lines.F32(lon * kRad).F32(lat * kRad);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Load opens it.
    std::ofstream(folder + "/japan.L", std::ios::binary) << lines.data;

    // Regions 1 (A), 2 (B), 3 (B) and their lines (negative: walked backwards).
    const std::vector<std::vector<int32_t>> regions = {{1, 2}, {-1, 3}, {-3}};
    Bytes gons;
    const uint16_t count = 3;
    gons.U16(count);
    // The same scheme for regions: 2 bytes of count and three 24-byte records put the line lists
    // at 74, 82 and 90.
    int32_t at = 2 + 3 * 24;
    for (const auto& r : regions) {
        gons.I32(at).I32(int32_t(r.size())).F32(0).F32(0).F32(0).F32(0);
        at += int32_t(r.size() * 4);
    }
    for (const auto& r : regions)
        for (int32_t line : r) gons.I32(line);
    std::ofstream(folder + "/japan.G", std::ios::binary) << gons.data;
    std::ofstream(folder + "/japan.N") << "Aomori\t1\nIwate:\t2\nIwate:\t3\n";

    std::vector<std::vector<float>> borders;
    std::string error;
    ASSERT_TRUE(prefectures::Load(folder, borders, error)) << error;
    ASSERT_EQ(borders.size(), 1u);
    ASSERT_EQ(borders[0].size(), 4u);
    EXPECT_NEAR(borders[0][0], 35, 1e-4); // latitude first
    EXPECT_NEAR(borders[0][1], 135, 1e-4);
    EXPECT_NEAR(borders[0][2], 36, 1e-4);

    // Damaged files give an error, not a crash.
    std::ofstream(folder + "/japan.G", std::ios::binary | std::ios::trunc) << std::string("\xff\x7f", 2);
    borders.clear();
    EXPECT_FALSE(prefectures::Load(folder, borders, error));
    std::filesystem::remove(folder + "/japan.N");
    EXPECT_FALSE(prefectures::Load(folder, borders, error));
}
