// The rules file made from a zoneinfo folder: a private folder compiled with
// zic from a few zones, one with an irregular year (summer time kept from
// March 2026 to November 2027), one that drops summer time, one new to the
// table, one whose changes no single record can say.
#include "astro/DaylightSavingTime.h"
#include "astro/DstFromZones.h"
#include "astro/DstRecord.h"
#include "astro/DstRuleForm.h"
#include "astro/TimeEx.h"
#include "astro/ZoneInfo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const char* const kSource = R"(
Rule Cu 2000 2025 - Mar Sun>=8 0:00 1:00 D
Rule Cu 2000 2025 - Nov Sun>=1 0:00s 0 S
Rule Cu 2026 only - Mar Sun>=8 0:00 1:00 D
Rule Cu 2027 only - Nov Sun>=1 0:00s 0 S
Rule Cu 2028 max - Mar Sun>=8 0:00 1:00 D
Rule Cu 2028 max - Nov Sun>=1 0:00s 0 S
Zone Test/Irregular -5:00 Cu C%sT
Rule EU 1981 max - Mar lastSun 1:00u 1:00 S
Rule EU 1996 max - Oct lastSun 1:00u 0 -
Zone Test/Central 1:00 EU CE%sT
Zone Test/Drifter 1:00 EU CE%sT 2026 Jan 1
                  1:00 - CET
Rule AN 2008 max - Apr Sun>=1 2:00s 0 S
Rule AN 2008 max - Oct Sun>=1 2:00s 1:00 D
Zone Test/South 10:00 AN AE%sT
Rule Tw 2026 only - Apr 1 2:00 1:00 D
Rule Tw 2026 only - May 1 2:00 0 S
Rule Tw 2026 only - Aug 1 2:00 1:00 D
Rule Tw 2026 only - Sep 1 2:00 0 S
Zone Test/Twice 3:00 Tw +03/+04
Zone Test/Plain 9:00 - JST
)";

class DstFromZones : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v zic >/dev/null 2>&1 || test -x /usr/sbin/zic") != 0) GTEST_SKIP() << "no zic";
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zoneinfo.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::ofstream(dir_ + "/test.zi") << kSource;
        std::ofstream(dir_ + "/tzdata.zi") << "# version 2099z\n";
        std::ofstream(dir_ + "/zone1970.tab")
            << "# test zones\nXX\t+0000+00000\tTest/Irregular\nXX\t+0000+00000\tTest/Central\n"
               "XX\t+0000+00000\tTest/Drifter\nXX\t+0000+00000\tTest/South\nXX\t+0000+00000\tTest/Twice\n"
               "XX\t+0000+00000\tTest/Plain\n";
        const std::string zic = "PATH=$PATH:/usr/sbin zic -d '" + dir_ + "' '" + dir_ + "/test.zi' 2>/dev/null";
        ASSERT_EQ(std::system(zic.c_str()), 0);
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    std::vector<dsttsv::Row> Registry() const
    {
        std::vector<dsttsv::Row> rows(5);
        for (int i = 0; i < 5; ++i) rows[size_t(i)].code = i;
        rows[0].fullName = rows[0].shortName = "none";
        rows[1].fullName = rows[1].shortName = "computer";
        rows[2].fullName = rows[2].shortName = "always";
        rows[2].bias = 3600;
        rows[3].fullName = rows[3].shortName = "キューバ";
        rows[3].timeDifference = -5 * 3600;
        rows[3].bias = 3600;
        dstrule::ParseDate("M3.2.0/00:00", rows[3].dstStart);
        dstrule::ParseDate("M11.1.0/00:00", rows[3].stdStart);
        rows[3].zones = {"Test/Irregular"};
        rows[4].fullName = rows[4].shortName = "central";
        rows[4].timeDifference = 3600;
        rows[4].zones = {"Test/Central", "Test/Drifter"};
        return rows;
    }

    std::string dir_;
};

TEST_F(DstFromZones, RecordsSayTheZonesYears)
{
    const dstzones::Window w = dstzones::YearsWindow(2026, 2);
    dstzones::BuildResult r;
    std::string error;
    ASSERT_TRUE(dstzones::Build(Registry(), dir_, w, r, error)) << error;
    EXPECT_EQ(r.tzdata, "2099z");
    // Codes appended east to west: Test/South, then Test/Twice.
    ASSERT_EQ(r.rows.size(), 7u);

    // Cuba's irregular years: one period on fixed dates, read on the standard clock.
    const auto& cuba = r.rows[3];
    EXPECT_EQ(cuba.bias, 3600);
    EXPECT_EQ(dstrule::FormatDate(cuba.dstStart), "2026-03-08T00:00");
    EXPECT_EQ(dstrule::FormatDate(cuba.stdStart), "2027-11-07T00:00");
    // The European rule stays a yearly rule; the zone that dropped it moved away.
    const auto& central = r.rows[4];
    EXPECT_EQ(dstrule::FormatDate(central.dstStart), "M3.5.0/02:00");
    EXPECT_EQ(dstrule::FormatDate(central.stdStart), "M10.5.0/02:00");
    EXPECT_EQ(central.zones, std::vector<std::string>{"Test/Central"});
    ASSERT_EQ(r.moved.size(), 1u);
    EXPECT_NE(r.moved[0].find("Test/Drifter"), std::string::npos);
    // A new southern rule, appended under the zone's name.
    const auto& south = r.rows[5];
    EXPECT_EQ(south.code, 5);
    EXPECT_EQ(south.fullName, "Test/South");
    EXPECT_EQ(south.timeDifference, 10 * 3600);
    EXPECT_EQ(dstrule::FormatDate(south.dstStart), "M10.1.0/02:00");
    EXPECT_EQ(dstrule::FormatDate(south.stdStart), "M4.1.0/02:00");
    // Two summers in one year on dates no yearly rule gives: the reading right
    // for most of the span, named in the limits.
    ASSERT_EQ(r.limitOf.count("Test/Twice"), 1u);
    EXPECT_EQ(r.rows[6].fullName, "Test/Twice");
    EXPECT_EQ(dstrule::FormatDate(r.rows[6].dstStart), "2026-08-01T02:00"); // the longer of the two summers
    EXPECT_EQ(r.limitOf.count("Test/Irregular"), 0u);

    // Written, read back through the table, and converted as the zones say.
    std::string bytes;
    ASSERT_TRUE(dstzones::EncodeRows(r.rows, bytes, error)) << error;
    const std::string rules = dir_ + "/DstData.dst";
    std::ofstream(rules, std::ios::binary) << bytes;
    std::ofstream(dstzones::ZonesFileFor(rules)) << dstzones::FormatZoneList(r, w);
    CDaylightSavingTime table;
    ASSERT_EQ(table.Create(rules, 0, 0), 1);
    ASSERT_EQ(table.m_arrayDstData.size(), 7u);
    CTimeEx::m_cpDST = &table;
    struct Case {
        int code, td;
        int y, mo, d, h; // universal time
        int localHour, dst;
    } cases[] = {
        {3, -5 * 3600, 2026, 11, 27, 12, 8, 1}, // Havana's pattern: still summer time
        {3, -5 * 3600, 2027, 7, 1, 12, 8, 1},
        {3, -5 * 3600, 2027, 11, 8, 12, 7, 0},
        {3, -5 * 3600, 2026, 3, 7, 12, 7, 0},
        {4, 3600, 2027, 7, 1, 12, 14, 1},
        {5, 10 * 3600, 2027, 1, 15, 0, 11, 1},
        {5, 10 * 3600, 2027, 6, 15, 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " " << c.y << "-" << c.mo << "-" << c.d);
        CTimeEx t(c.y, c.mo, c.d, c.h, 0, 0, CTimeEx::UTC, 0, 0, 0.0);
        t.FromUTC(CTimeEx::DST, c.td, c.code, 0.0);
        EXPECT_EQ(t.m_iHour, c.localHour);
        EXPECT_EQ(t.m_bDst, c.dst);
    }
    CTimeEx::m_cpDST = nullptr;

    // Every exactly-said zone agrees with its code over the whole span.
    dstzones::ZoneList list;
    ASSERT_TRUE(dstzones::ReadZoneList(dstzones::ZonesFileFor(rules), list));
    EXPECT_EQ(list.tzdata, "2099z");
    EXPECT_EQ(list.limits.count("Test/Twice"), 1u);
    // The start-up question: only a newer installed release asks.
    EXPECT_EQ(dstzones::NewerTzdata(rules, dir_), "");
    std::ofstream(dir_ + "/tzdata.zi") << "# version 2100a\n";
    EXPECT_EQ(dstzones::NewerTzdata(rules, dir_), "2100a");
    std::ofstream(dir_ + "/tzdata.zi") << "# version 2099a\n";
    EXPECT_EQ(dstzones::NewerTzdata(rules, dir_), "");
    for (const auto& [code, zones] : list.zones) {
        for (const auto& name : zones) {
            zoneinfo::Zone zone;
            ASSERT_TRUE(zoneinfo::LoadZone(dir_, name, zone));
            if (list.limits.count(name)) continue;
            EXPECT_EQ(dstzones::AgreeingSeconds(zone, table.m_arrayDstData[size_t(code)],
                                                table.m_arrayDstData[size_t(code)].m_iTimeDifference, w),
                      w.to - w.from)
                << name;
        }
    }

    // A new site in each zone: the listed code, the natural one, or none.
    struct ZoneCase {
        const char* zone;
        int code, td;
    } zoneCases[] = {{"Test/Irregular", 3, -5 * 3600}, {"Test/Drifter", 0, 3600}, {"Test/South", 5, 10 * 3600},
                     {"Test/Plain", 0, 9 * 3600}};
    for (const ZoneCase& c : zoneCases) {
        zoneinfo::Zone zone;
        ASSERT_TRUE(zoneinfo::LoadZone(dir_, c.zone, zone));
        const dstzones::ZoneCode code = dstzones::CodeForZone(c.zone, zone, table.m_arrayDstData, list, w);
        EXPECT_EQ(code.code, c.code) << c.zone;
        EXPECT_EQ(code.timeDifference, c.td) << c.zone;
    }
}

TEST_F(DstFromZones, ZoneReaderFollowsTheFileAndItsRule)
{
    zoneinfo::Zone zone;
    ASSERT_TRUE(zoneinfo::LoadZone(dir_, "Test/Irregular", zone));
    const int64_t from = zoneinfo::UnixTime(2026, 1, 1), to = zoneinfo::UnixTime(2029, 1, 1);
    const auto changes = zone.Changes(from, to);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].at, zoneinfo::UnixTime(2026, 3, 8, 5));
    EXPECT_EQ(changes[1].at, zoneinfo::UnixTime(2027, 11, 7, 5));
    EXPECT_EQ(changes[2].at, zoneinfo::UnixTime(2028, 3, 12, 5));
    EXPECT_EQ(changes[3].offset, -5 * 3600);
    // Far beyond the file's own transitions the footer rule answers.
    EXPECT_EQ(zone.OffsetAt(zoneinfo::UnixTime(2100, 7, 1)), -4 * 3600);
    EXPECT_EQ(zone.OffsetAt(zoneinfo::UnixTime(2100, 12, 1)), -5 * 3600);

    // Damaged data is refused, never read past its end.
    std::ifstream in(dir_ + "/Test/Irregular", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t cut : {size_t(0), size_t(10), size_t(44), size_t(60), bytes.size() / 2}) {
        zoneinfo::Zone z;
        EXPECT_FALSE(z.Load(bytes.substr(0, cut))) << cut;
    }
    EXPECT_FALSE(zoneinfo::LoadZone(dir_, "../etc/passwd", zone));
}

} // namespace
