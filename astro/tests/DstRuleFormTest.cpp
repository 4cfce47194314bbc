/*
 * Checks how POSIX time zone strings become a rule record, and how the record's dates and offsets
 * are read and written as text. FromPosix fills the record, then FormatOffset and FormatDate turn
 * its fields into strings, so each expectation is readable. The round-trip test runs ParseDate
 * against FormatDate, and lists of malformed texts must return false.
 */
#include "astro/DstRuleForm.h"

#include <gtest/gtest.h>

TEST(DstRuleForm, PosixRulesOnTheStandardClock)
{
    // POSIX counts offsets west of Greenwich as positive, so EST5 becomes -05:00. It gives the end
    // of summer time on the summer clock, so the bias is subtracted: M10.5.0/3 less 60 minutes is
    // 02:00. A missing time means 02:00. The day is kept even when the hour turns negative: /0
    // less an hour is -01:00, not 23:00 on the day before.
    struct Case {
        const char* posix;
        const char* offset;
        int biasMinutes;
        const char* dstStart;
        const char* stdStart;
    } cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", "+01:00", 60, "M3.5.0/02:00", "M10.5.0/02:00"},
        {"EST5EDT,M3.2.0,M11.1.0", "-05:00", 60, "M3.2.0/02:00", "M11.1.0/01:00"},
        {"GMT0BST,M3.5.0/1,M10.5.0", "+00:00", 60, "M3.5.0/01:00", "M10.5.0/01:00"},
        // Winter is the "daylight" time of Irish law; turned round it is the British rule.
        {"IST-1GMT0,M10.5.0,M3.5.0/1", "+00:00", 60, "M3.5.0/01:00", "M10.5.0/01:00"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", "+10:00", 60, "M10.1.0/02:00", "M4.1.0/02:00"},
        {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", "-04:00", 60, "M9.1.6/24:00", "M4.1.6/23:00"},
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "-02:00", 60, "M3.5.0/-01:00", "M10.5.0/-01:00"},
        {"<+00>0<+02>-2,M3.5.0/1,M10.5.0/3", "+00:00", 120, "M3.5.0/01:00", "M10.5.0/01:00"},
        {"<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45", "+12:45", 60, "M9.5.0/02:45", "M4.1.0/02:45"},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", "+10:30", 30, "M10.1.0/02:00", "M4.1.0/01:30"},
        {"IST-2IDT,M3.4.4/26,M10.5.0", "+02:00", 60, "M3.4.4/26:00", "M10.5.0/01:00"},
        {"NST3:30NDT,M3.2.0,M11.1.0", "-03:30", 60, "M3.2.0/02:00", "M11.1.0/01:00"},
        {"JST-9", "+09:00", 0, "-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.posix);
        CDaylightSavingTimeData rule;
        std::string error;
        ASSERT_TRUE(dstrule::FromPosix(c.posix, rule, &error)) << error;
        EXPECT_EQ(dstrule::FormatOffset(rule.m_iTimeDifference), c.offset);
        EXPECT_EQ(rule.m_iDstBias, c.biasMinutes * 60);
        EXPECT_EQ(dstrule::FormatDate(rule.m_systemtimeDst), c.dstStart);
        EXPECT_EQ(dstrule::FormatDate(rule.m_systemtimeStd), c.stdStart);
    }
    CDaylightSavingTimeData rule;
    // Refused in turn: day-of-year (J) dates, a start without an end, empty text, and month 13.
    EXPECT_FALSE(dstrule::FromPosix("<+0330>-3:30<+0430>,J79/24,J263/24", rule));
    EXPECT_FALSE(dstrule::FromPosix("CET-1CEST,M3.5.0", rule));
    EXPECT_FALSE(dstrule::FromPosix("", rule));
    EXPECT_FALSE(dstrule::FromPosix("XYZ-1ABC,M13.5.0,M10.5.0", rule));
}

TEST(DstRuleForm, DateTextsRoundTrip)
{
    // Hours may pass 24 or be negative, and -00:30 must keep its sign although its hour is zero.
    // "-" stands for no date.
    for (const char* text : {"M3.5.0/02:00", "M3.5.0/-01:00", "M3.4.4/50:00", "M4.1.0/-00:30", "2026-03-29T02:00",
                             "-"}) {
        SCOPED_TRACE(text);
        SYSTEMTIME d;
        ASSERT_TRUE(dstrule::ParseDate(text, d));
        EXPECT_EQ(dstrule::FormatDate(d), text);
    }
    SYSTEMTIME d;
    // Weeks run 1 to 5 and weekdays 0 to 6; hours need two digits, and neither a plus sign nor
    // trailing text is accepted.
    for (const char* bad : {"", "M3.5", "M13.5.0/02:00", "M3.6.0/02:00", "M3.5.7/02:00", "M3.5.0/2", "M3.5.0/02:60",
                            "M3.5.0/02:00x", "2026-13-01T00:00", "M3.5.0/200:00", "M3.5.0/+02:00"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(dstrule::ParseDate(bad, d));
    }
    int seconds = 0;
    EXPECT_TRUE(dstrule::ParseOffset("-03:30", seconds));
    EXPECT_EQ(seconds, -12600);
    EXPECT_TRUE(dstrule::ParseOffset("+12:45", seconds));
    EXPECT_EQ(seconds, 45900);
    // The sign is required, hours take two digits, and seconds are not allowed.
    EXPECT_FALSE(dstrule::ParseOffset("09:00", seconds));
    EXPECT_FALSE(dstrule::ParseOffset("+9", seconds));
    EXPECT_FALSE(dstrule::ParseOffset("+09:00:00", seconds));
}
