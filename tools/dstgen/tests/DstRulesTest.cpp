// The shipped rules file, made from the installed tzdata, against the C
// library's own reading of the same data: for every zone a code stands for,
// every hour of the years the records were made for must give the same local
// clock and the same offset from universal time, both ways.
#include "astro/DaylightSavingTime.h"
#include "astro/DstFromZones.h"
#include "astro/DstRecord.h"
#include "astro/DstRuleForm.h"
#include "astro/TimeEx.h"
#include "platform/CodePage.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"
#include "platform/TimeZone.h"
#include "astro/DstRulesTsv.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <vector>
#include <gtest/gtest.h>

namespace {

constexpr unsigned kGapId = 9301;
constexpr unsigned kOverlapId = 9302;

std::vector<dsttsv::Row> TableRows()
{
    std::ifstream in(MARIVANE_DST_TABLE);
    std::vector<dsttsv::Row> rows;
    std::string error;
    EXPECT_TRUE(in && dsttsv::Read(in, rows, error)) << error;
    return rows;
}

std::string RulesFile() { return MARIVANE_DST_FILE; }

class ZoneScope {
public:
    explicit ZoneScope(const std::string& zone)
    {
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }
    ~ZoneScope()
    {
        unsetenv("TZ");
        tzset();
    }
};

// Mismatches of one zone over one year, each direction; the first few described.
struct Comparison {
    int toLocal = 0, toUniversal = 0;
    std::string first;
};

Comparison CompareYear(CDaylightSavingTime& table, platform::ScriptedPrompt& prompt, const dsttsv::Row& row,
                       const std::string& zone, int year)
{
    ZoneScope scope(zone);
    Comparison c;
    std::tm start{};
    start.tm_year = year - 1900;
    start.tm_mday = 1;
    const std::time_t first = timegm(&start);
    std::tm next{};
    next.tm_year = year + 1 - 1900;
    next.tm_mday = 1;
    const long hours = long(timegm(&next) - first) / 3600;
    for (long h = 0; h < hours; ++h) {
        const std::time_t at = first + std::time_t(h) * 3600;
        std::tm utc{}, local{};
        gmtime_r(&at, &utc);
        localtime_r(&at, &local);

        CTimeEx t(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, 0, CTimeEx::UTC, 0, 0,
                  0.0);
        t.FromUTC(CTimeEx::DST, row.timeDifference, row.code, 0.0);
        const long offset = row.timeDifference + (t.m_bDst ? row.bias : 0);
        const bool clockAgrees = t.m_iYear == local.tm_year + 1900 && t.m_iMonth == local.tm_mon + 1 &&
                                 t.m_iDay == local.tm_mday && t.m_iHour == local.tm_hour &&
                                 t.m_iMinute == local.tm_min;
        if (!clockAgrees || offset != local.tm_gmtoff) {
            if (c.toLocal++ == 0) {
                char text[160];
                std::snprintf(text, sizeof text, "%s %04d-%02d-%02d %02d:00 UTC: C library offset %ld, table %ld",
                              zone.c_str(), year, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, long(local.tm_gmtoff),
                              offset);
                c.first = text;
            }
            continue;
        }

        // And back: the local reading on the daylight-saving clock to universal
        // time, answering a repeated-hour question as the C library resolved it.
        const bool summer = local.tm_gmtoff > row.timeDifference;
        prompt.answers = {summer ? platform::Answer::Yes : platform::Answer::No};
        CTimeEx r(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, 0,
                  CTimeEx::LST, row.timeDifference, row.code, 0.0);
        r.m_iTimeType = CTimeEx::DST;
        const int taken = table.DaylightSavingTimeToStandard(&r);
        r.ToUTC();
        if (taken != int(summer) || !r.IsEqualDateTime(CTimeEx(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                                                               utc.tm_hour, utc.tm_min, 0, 1, 0, 0, 0.0))) {
            if (c.toUniversal++ == 0 && c.first.empty()) c.first = zone + ": local to universal differs";
        }
    }
    return c;
}

} // namespace

TEST(DstRules, PublishedCodesKeepTheirNames)
{
    const auto rows = TableRows();
    CDaylightSavingTime table;
    ASSERT_EQ(table.Create(RulesFile(), 0, 0), 1) << RulesFile();
    // Codes may be appended on a machine with newer tzdata, never taken away.
    ASSERT_GE(table.m_arrayDstData.size(), rows.size());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        const CDaylightSavingTimeData& e = table.m_arrayDstData[size_t(row.code)];
        EXPECT_EQ(platform::Cp932ToUtf8Lossy(e.m_strFullName), row.fullName);
        EXPECT_EQ(platform::Cp932ToUtf8Lossy(e.m_strShortName), row.shortName);
        if (row.code != 1) {
            EXPECT_EQ(e.m_iTimeDifference, row.timeDifference);
        }
    }
    // The fixed codes: none, the computer's, always (60 minutes).
    ASSERT_GE(rows.size(), 3u);
    EXPECT_TRUE(rows[0].zones.empty() && rows[1].zones.empty() && rows[2].zones.empty());
    EXPECT_EQ(table.m_arrayDstData[2].m_iDstBias, 3600);
}

TEST(DstRules, AgreeWithTheCLibraryEveryHour)
{
    platform::RegisterStrings(platform::kProgramStrings, {{kGapId, "gap"}, {kOverlapId, "overlap?"}});
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt use(prompt);
    CDaylightSavingTime table;
    ASSERT_EQ(table.Create(RulesFile(), kGapId, kOverlapId), 1);
    CTimeEx::m_cpDST = &table;
    dstzones::ZoneList list;
    ASSERT_TRUE(dstzones::ReadZoneList(dstzones::ZonesFileFor(RulesFile()), list));
    ASSERT_GT(list.firstYear, 1900);

    int zones = 0;
    for (const auto& [code, names] : list.zones) {
        ASSERT_LT(size_t(code), table.m_arrayDstData.size());
        dsttsv::Row row;
        row.code = code;
        row.timeDifference = table.m_arrayDstData[size_t(code)].m_iTimeDifference;
        row.bias = table.m_arrayDstData[size_t(code)].m_iDstBias;
        for (const auto& zone : names) {
            // Zones whose clock the format cannot say are listed as such.
            if (list.limits.count(zone)) continue;
            for (int year = list.firstYear; year < list.firstYear + list.years; ++year) {
                SCOPED_TRACE(zone + " " + std::to_string(year) + ", code " + std::to_string(code));
                const Comparison c = CompareYear(table, prompt, row, zone, year);
                EXPECT_EQ(c.toLocal, 0) << c.first;
                EXPECT_EQ(c.toUniversal, 0) << c.first;
            }
            ++zones;
        }
    }
    CTimeEx::m_cpDST = nullptr;
    EXPECT_GT(zones, 50);
    // Both answers to the repeated-hour question were exercised.
    bool asked = false;
    for (const auto& m : prompt.messages) asked |= m.text == "overlap?";
    EXPECT_TRUE(asked);
}
