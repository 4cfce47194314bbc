/*
 * Checks the scale from metres to elevation samples and the reading of GTOPO30 tiles. The tile
 * test writes its own small header and data file into a folder named after the process, then asks
 * for heights at sample centres.
 */
#include "tools/mapdata/ElevationBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

TEST(ElevationBuilderTest, SamplesFromMetres)
{
    // The expected values follow 10 + metres / 40, rounded: 3776 / 40 = 94.4 gives 104. The result
    // stops at 254, and 255 is kept for heights below zero.
    struct Case {
        double metres;
        int sample;
    } cases[] = {{-1, 255}, {0, 10}, {19, 10}, {21, 11}, {3776, 104}, {9760, 254}, {12000, 254}};
    for (const Case& c : cases) EXPECT_EQ(CElevationBuilder::SampleForMetres(c.metres), c.sample) << c.metres;
}

TEST(ElevationBuilderTest, ReadsGtopo30Tiles)
{
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = std::string(base ? base : "/tmp") + "/gtopo30-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    // Three columns, two rows of 30-second samples starting at 140 E, 36 N (sample centres).
    const double step = 1.0 / 120;
    std::ofstream(folder + "/E140N40.HDR") << "BYTEORDER      M\nLAYOUT       BIL\nNROWS         2\nNCOLS         3\n"
                                              "NBANDS        1\nNBITS         16\nNODATA        -9999\n"
                                              "ULXMAP        " << 140 + step / 2 << "\nULYMAP        " << 36 - step / 2
                                           << "\nXDIM          " << step << "\nYDIM          " << step << "\n";
    // Northern row first, each row from west to east.
    const int16_t values[6] = {100, 200, 300, -9999, 3776, -5};
    std::ofstream dem(folder + "/E140N40.DEM", std::ios::binary);
    // High byte first, as BYTEORDER M declares: 3776 goes out as 0E C0.
    for (int16_t v : values) dem.put(char((v >> 8) & 0xFF)).put(char(v & 0xFF));
    // Flushes the samples to disk before the builder reads them.
    dem.close();

    CElevationBuilder builder;
    ASSERT_EQ(builder.LoadGtopo30(folder), 1);
    double metres = 0;
    bool noData = false;
    ASSERT_TRUE(builder.Metres(140 + 1.5 * step, 36 - 0.5 * step, metres, noData));
    EXPECT_EQ(metres, 200);
    // Column 0 of row 1 holds -9999. The point still counts as covered, so the call returns true
    // and reports the gap through noData.
    ASSERT_TRUE(builder.Metres(140 + 0.5 * step, 36 - 1.5 * step, metres, noData));
    EXPECT_TRUE(noData);
    ASSERT_TRUE(builder.Metres(140 + 1.5 * step, 36 - 1.5 * step, metres, noData));
    EXPECT_EQ(metres, 3776);
    // The flag was true after the previous query, so this shows that Metres resets it.
    EXPECT_FALSE(noData);
    // Outside the tile and with no ETOPO5 loaded: nothing covers it.
    EXPECT_FALSE(builder.Metres(10, 10, metres, noData));
}
