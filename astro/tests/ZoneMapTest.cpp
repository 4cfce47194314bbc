// The zone of a position from the lookup file the set-up builds, with the
// time difference and rule code of the rules file built beside it.
#include "astro/DaylightSavingTime.h"
#include "astro/DstFromZones.h"
#include "astro/SiteZone.h"
#include "astro/TimeEx.h"
#include "astro/ZoneInfo.h"
#include "astro/ZoneMap.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// The path points into the build tree, so the tests read the freshly built data and not an
// installed copy.
std::string DataFile(const char* name) { return std::string(MARIVANE_BUILD_DIR_PATH) + "/share/marivane/" + name; }

TEST(ZoneMap, TheTestTable)
{
    zonemap::ZoneMap map;
    std::string error;
    // Without a lookup file the test is skipped. Once that file opens, a missing rules table or
    // zone list is a failure.
    if (!map.Open(DataFile(zonemap::kFileName), &error)) GTEST_SKIP() << "no zone lookup file: " << error;
    CDaylightSavingTime table;
    ASSERT_EQ(table.Create(DataFile("DstData.dst"), 0, 0), 1);
    dstzones::ZoneList list;
    ASSERT_TRUE(dstzones::ReadZoneList(DataFile("DstData.zones"), list));
    // The window depends on the machine's clock, and only the Havana part at the end uses it.
    const dstzones::Window w = dstzones::YearsWindow(dstzones::CurrentYear(), 2);
    sitezone::SiteZones sites;
    ASSERT_TRUE(sites.Open(DataFile(zonemap::kFileName), table.m_arrayDstData, list, zoneinfo::Folder(), &error))
        << error;

    // Differences are seconds east of Greenwich, so Kathmandu's 5 h 45 min is 20700 and zones to
    // the west are negative. The pairs on both sides of 180 degrees check that one zone holds
    // across the edge of the grid.
    struct Case {
        const char* what;
        double lon, lat;
        const char* zone;
        int td;         // seconds east
        int dstBias;    // of the code the site takes, 0 without daylight-saving time
    } cases[] = {
        {"Kitt Peak: Arizona keeps no summer time", -111.5967, 31.9583, "America/Phoenix", -7 * 3600, 0},
        {"Window Rock, Navajo Nation: keeps it", -109.0526, 35.6803, "America/Denver", -7 * 3600, 3600},
        {"Kashgar", 75.9898, 39.4704, "Asia/Urumqi", 6 * 3600, 0},
        {"Kathmandu", 85.32, 27.70, "Asia/Kathmandu", 5 * 3600 + 45 * 60, 0},
        {"Chatham Islands", -176.56, -43.95, "Pacific/Chatham", 12 * 3600 + 45 * 60, 3600},
        {"Lord Howe Island: a 30-minute bias", 159.08, -31.55, "Australia/Lord_Howe", 10 * 3600 + 30 * 60, 1800},
        {"the middle of the Atlantic", -30.0, 0.0, "Etc/GMT+2", -2 * 3600, 0},
        {"Chukotka west of 180", 179.5, 65.5, "Asia/Anadyr", 12 * 3600, 0},
        {"Chukotka east of 180", -179.5, 66.0, "Asia/Anadyr", 12 * 3600, 0},
        {"Fiji west of 180", 179.95, -16.85, "Pacific/Fiji", 12 * 3600, 0},
        {"Fiji east of 180", -179.95, -16.75, "Pacific/Fiji", 12 * 3600, 0},
        {"Havana", -82.38, 23.13, "America/Havana", -5 * 3600, 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is looked up twice, once straight from the map and once through SiteZones. Both
        // opened the same file and must agree.
        const std::string zoneName(map.Zone(c.lon, c.lat));
        EXPECT_EQ(zoneName, c.zone);
        const std::optional<sitezone::Answer> a = sites.Find(c.lon, c.lat);
        ASSERT_TRUE(a && a->known);
        EXPECT_EQ(a->zone, zoneName);
        EXPECT_EQ(a->timeDifference, c.td);
        // This must stay ahead of the next line, which turns the code into an index.
        ASSERT_GE(a->code, 0);
        // Codes 0 to 2 count as having no daylight-saving rule. From 3 on the code is the index of
        // a record in the table, whose bias is compared.
        const int bias = a->code >= 3 ? table.m_arrayDstData[size_t(a->code)].m_iDstBias : 0;
        EXPECT_EQ(bias, c.dstBias);
        // A position counts as sea exactly when its zone name starts with "Etc/". Those names
        // carry the reversed sign: Etc/GMT+2 is two hours west.
        EXPECT_EQ(a->sea, std::string(c.zone).rfind("Etc/", 0) == 0);
    }

    // Havana across November 2026: summer time goes on past the first Sunday.
    zoneinfo::Zone havana;
    ASSERT_TRUE(zoneinfo::LoadZone(zoneinfo::Folder(), "America/Havana", havana));
    const int64_t nov27 = zoneinfo::UnixTime(2026, 11, 27, 12);
    // The block runs only if the zone data on this machine still has Havana at four hours west on
    // 27 November 2026 and the window begins in that year. Other data or another year leaves
    // nothing to check here.
    if (havana.OffsetAt(nov27) == -4 * 3600 && w.firstYear == 2026) {
        const dstzones::ZoneCode code = dstzones::CodeForZone("America/Havana", havana, table.m_arrayDstData, list, w);
        // FromUTC with the DST kind finds its rules through this static pointer. It points at a
        // local table, so it is cleared before the table goes out of scope.
        CTimeEx::m_cpDST = &table;
        for (int day : {1, 8, 27}) {
            CTimeEx t(2026, 11, day, 12, 0, 0, CTimeEx::UTC, 0, 0, 0.0);
            t.FromUTC(CTimeEx::DST, code.timeDifference, code.code, 0.0);
            EXPECT_EQ(t.m_bDst, 1) << "2026-11-" << day;
            // 12:00 UTC less five hours plus one hour of summer time is 08:00. The days are the
            // first Sunday itself, the Sunday after it and the late November day tested above.
            EXPECT_EQ(t.m_iHour, 8);
        }
        CTimeEx::m_cpDST = nullptr;
    }

    // Out of range: no zone.
    EXPECT_TRUE(map.Zone(180.5, 0).empty());
    EXPECT_TRUE(map.Zone(0, -90.5).empty());
    // NaN compares false with everything, so a check of the form "below the minimum or above the
    // maximum" would let it through.
    EXPECT_TRUE(map.Zone(std::nan(""), 0).empty());
    // The pole lies on the edge of the range and still has a zone.
    EXPECT_EQ(map.Zone(0, 90), "Etc/GMT");
}

TEST(ZoneMap, DamagedFilesAreRefused)
{
    zonemap::ZoneMap map;
    std::string error;
    // An empty stream, a directory and 5000 bytes without the expected head must each fail with
    // false.
    EXPECT_FALSE(map.Open("/dev/null", &error));
    EXPECT_FALSE(map.Open(MARIVANE_BUILD_DIR_PATH, &error));
    EXPECT_FALSE(map.Load(std::string(5000, 'M'), &error));

    // A minimal file: every top cell zone 0, one node; then a node that
    // points at itself, which would never end a walk.
    auto make = [](uint16_t topEntry, uint16_t nodeEntry) {
        // The layout is 8 bytes of mark, three 32-bit numbers, 48 * 24 top entries and one node of
        // four entries at 16 bits each, then the zero-ended name: 8 + 12 + 2304 + 8 + 4 = 2336
        // bytes.
        std::string f = "MVTZGRD1";
        auto put32 = [&](uint32_t v) {
            // Bytes are written low first by shifting, so the file is the same on any host.
            for (int i = 0; i < 4; ++i) f += char((v >> (8 * i)) & 0xFF);
        };
        put32(1);
        put32(1);
        put32(4);
        for (int i = 0; i < 48 * 24; ++i) f += char(topEntry & 0xFF), f += char(topEntry >> 8);
        for (int i = 0; i < 4; ++i) f += char(nodeEntry & 0xFF), f += char(nodeEntry >> 8);
        f += std::string("A/B") + '\0';
        return f;
    };
    // An entry with the top bit set names a zone by its low bits, and one without it names a node.
    // Top entry 0 therefore leads to node 0, whose four entries 0x8000 all give zone 0, "A/B".
    ASSERT_TRUE(map.Load(make(0, 0x8000), &error)) << error;
    EXPECT_EQ(map.Zone(10, 10), "A/B");
    EXPECT_FALSE(map.Load(make(0, 0), &error));      // node 0 naming itself
    EXPECT_FALSE(map.Load(make(0x8001, 0x8000), &error)); // a zone beyond the list
    std::string cut = make(0, 0x8000);
    // The byte cut off is the zero that ends the last name.
    EXPECT_FALSE(map.Load(cut.substr(0, cut.size() - 1), &error));
    // The first Load succeeded, so this shows that a failed one also drops the map held before.
    EXPECT_FALSE(map.IsOpen());
}

} // namespace
