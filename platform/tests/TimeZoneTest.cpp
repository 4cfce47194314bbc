/*
 * Checks how POSIX zone rules and the TZ variable turn into Windows-style zone records. One test
 * feeds rule strings to ParsePosixTimeZone and compares the fields; the other sets TZ and reads
 * the record through GetTimeZoneInformation. Bias is the minutes to add to local time to reach
 * UTC, so zones east of Greenwich are negative.
 */
#include "platform/TimeZone.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

TEST(TimeZone, ParsesPosixRules)
{
    // A rule that names no hour is expected to give 2. For <+1030>-10:30<+11>-11 the standard bias
    // is -630 and summer time is -660, so daylightBias is the difference, -30.
    struct Case {
        const char* rule;
        int bias, daylightBias;
        int startMonth, startWeek, startDay, startHour;
        int endMonth, endWeek, endDay, endHour;
    } cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", -60, -60, 3, 5, 0, 2, 10, 5, 0, 3},
        {"EST5EDT,M3.2.0,M11.1.0", 300, -60, 3, 2, 0, 2, 11, 1, 0, 2},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", -630, -30, 10, 1, 0, 2, 4, 1, 0, 2},
        {"JST-9", -540, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"IST-5:30", -330, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", 120, -60, 3, 5, 0, -1, 10, 5, 0, 0},
        {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", 240, -60, 9, 1, 6, 24, 4, 1, 6, 24},
        // Dublin: summer is standard time, so the record is turned round.
        {"IST-1GMT0,M10.5.0,M3.5.0/1", 0, -60, 3, 5, 0, 1, 10, 5, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        auto tz = ParsePosixTimeZone(c.rule);
        ASSERT_TRUE(tz);
        EXPECT_EQ(tz->Bias, c.bias);
        EXPECT_EQ(tz->DaylightBias, c.daylightBias);
        EXPECT_EQ(tz->DaylightDate.wMonth, c.startMonth);
        EXPECT_EQ(tz->DaylightDate.wDay, c.startWeek);
        EXPECT_EQ(tz->DaylightDate.wDayOfWeek, c.startDay);
        // The cast to a signed type lets the hour of a rule such as M3.5.0/-1 compare equal to -1.
        EXPECT_EQ(int16_t(tz->DaylightDate.wHour), c.startHour);
        EXPECT_EQ(tz->StandardDate.wMonth, c.endMonth);
        EXPECT_EQ(tz->StandardDate.wDay, c.endWeek);
        EXPECT_EQ(tz->StandardDate.wDayOfWeek, c.endDay);
        EXPECT_EQ(int16_t(tz->StandardDate.wHour), c.endHour);
    }
    EXPECT_FALSE(ParsePosixTimeZone(""));
    EXPECT_FALSE(ParsePosixTimeZone("CET-1CEST,M13.5.0,M10.5.0"));
    EXPECT_FALSE(ParsePosixTimeZone("C-1"));
}

TEST(TimeZone, ReadsTheComputersZoneFromTz)
{
    TIME_ZONE_INFORMATION tz;
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    GetTimeZoneInformation(tz);
    EXPECT_EQ(tz.Bias, 300);
    setenv("TZ", "Asia/Kolkata", 1);
    EXPECT_EQ(GetTimeZoneInformation(tz), TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(tz.Bias, -330);
    setenv("TZ", ":Europe/Berlin", 1);
    GetTimeZoneInformation(tz);
    EXPECT_EQ(tz.Bias, -60);
    EXPECT_EQ(tz.DaylightDate.wMonth, 3);
    // TZ belongs to the whole process; left set, it would reach tests that run later.
    unsetenv("TZ");
}
