/*
 * Tests the date and time classes on fixed calendar cases. Most of them build a CTimeEx from
 * explicit fields, run one conversion, sum, parse or format on it and compare the six calendar
 * fields with known values. CJulianDay is checked through round trips from CTimeEx and back, while
 * the locale, archive and dialog tests take a CTimeEx out to text, bytes or COleDateTime and in
 * again. Shared state such as LC_ALL, the registered strings and the static default date format is
 * set inside the test that needs it.
 */
#include "astro/JulianDay.h"
#include "astro/OleDateTime.h"
#include "astro/TimeEx.h"
#include "platform/Archive.h"
#include "platform/CodePage.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The last three arguments are time difference in seconds, daylight-saving code and longitude.
// With all of them zero the fields are universal time as they stand.
CTimeEx Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return CTimeEx(y, mo, d, h, mi, s, CTimeEx::UTC, 0, 0, 0.0);
}

::testing::AssertionResult Fields(const CTimeEx& t, int y, int mo, int d, int h, int mi, int s)
{
    // Only the six raw fields are compared, so tests that care about kind, time difference or
    // longitude check those separately.
    if (t.m_iYear == y && t.m_iMonth == mo && t.m_iDay == d && t.m_iHour == h && t.m_iMinute == mi &&
        t.m_iSecond == s)
        return ::testing::AssertionSuccess();
    std::string text;
    // Format 1 is the machine form, which keeps the failure text independent of the locale.
    t.GetDateTime(1, text);
    return ::testing::AssertionFailure() << "got " << text;
}

} // namespace

TEST(JulianDay, CalendarDatesAndBack)
{
    // A Julian day starts at noon, so midnight ends in .5. For 1957, 19:26:24 is 69984 s or 0.81
    // of a day, and 0.81 - 0.5 gives the fraction .31. The two 1582 rows differ by one day
    // although their dates are eleven apart, because the calendar changes between them.
    struct Case {
        int y, mo, d, h, mi, s;
        double jd;
    } cases[] = {
        {1582, 10, 15, 0, 0, 0, 2299160.5}, // first Gregorian day
        {1582, 10, 4, 0, 0, 0, 2299159.5},  // last Julian day
        {2000, 1, 1, 12, 0, 0, 2451545.0},
        {1957, 10, 4, 19, 26, 24, 2436116.31},
        {333, 1, 27, 12, 0, 0, 1842713.0},
        {-1000, 7, 12, 12, 0, 0, 1356001.0},
        {-4712, 1, 1, 12, 0, 0, 0.0},
        {1600, 12, 31, 0, 0, 0, 2305812.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jd);
        const CTimeEx t = Utc(c.y, c.mo, c.d, c.h, c.mi, c.s);
        CJulianDay jd(1, &t);
        // The tolerance of 1e-6 day is about 0.09 s, well under the one-second step of the fields.
        EXPECT_NEAR(jd.GetJD(), c.jd, 1e-6);
        CTimeEx back;
        jd.ToUTC(&back);
        // The way back must hit every field exactly, so ToUTC has to round away the small error
        // that a fraction of a day carries in a double.
        EXPECT_TRUE(Fields(back, c.y, c.mo, c.d, c.h, c.mi, c.s));
    }
}

TEST(JulianDay, ModifiedFormAndWeekday)
{
    const CTimeEx t = Utc(2000, 1, 1, 12);
    // The first argument picks the stored form, 0 for the modified day and 1 for the full Julian
    // day. The modified value is 2451545.0 - 2400000.5 = 51544.5.
    CJulianDay mjd(0, &t);
    EXPECT_EQ(mjd.IsJD(), 0);
    EXPECT_DOUBLE_EQ(mjd.GetMJD(), 51544.5);
    EXPECT_DOUBLE_EQ(mjd.GetJD(), 2451545.0);
    // Weekdays count from Sunday = 0, and 1 January 2000 was a Saturday.
    EXPECT_EQ(mjd.GetDayOfWeek(), 6);
    mjd.ToJD();
    EXPECT_EQ(mjd.IsJD(), 1);
    EXPECT_DOUBLE_EQ(mjd.m_dDay, 2451545.0);
    // A second ToJD must change nothing. Adding the 2400000.5 again would give 4851545.5.
    mjd.ToJD();
    EXPECT_DOUBLE_EQ(mjd.m_dDay, 2451545.0);
    mjd += 1.0;
    // One day after Saturday the number has to wrap from 6 to 0.
    EXPECT_EQ(mjd.GetDayOfWeek(), 0);
    mjd -= 2.5;
    // 51544.5 + 1.0 - 2.5 = 51543.0, read back as a modified day although the object now stores
    // the full form.
    EXPECT_DOUBLE_EQ(mjd.GetMJD(), 51543.0);
    EXPECT_EQ(CJulianDay().GetJD(), 0.0);
    // Far before the modified epoch the weekday still lies in 0..6.
    const CTimeEx old = Utc(-1000, 7, 12);
    // This date has the modified day -1044000, and the C++ remainder of a negative number is
    // negative or zero, so a bare % 7 could fall below 0.
    const int w = CJulianDay(1, &old).GetDayOfWeek();
    EXPECT_GE(w, 0);
    EXPECT_LE(w, 6);
}

TEST(JulianDay, RoundsToTheSecondWithoutHour24)
{
    CJulianDay jd;
    jd.m_dDay = 2451545.5 - 0.4 / 86400.0; // 23:59:59.6 of 1 January 2000
    CTimeEx t;
    jd.ToUTC(&t);
    // 59.6 s rounds up to 60, which has to carry through minute, hour and day to give 00:00:00 on
    // 2 January, not 24:00:00 on the 1st.
    EXPECT_TRUE(Fields(t, 2000, 1, 2, 0, 0, 0));
    // 1.4 s before midnight is 23:59:58.6, which rounds to 23:59:59 with no carry.
    jd.m_dDay = 2451545.5 - 1.4 / 86400.0;
    jd.ToUTC(&t);
    EXPECT_TRUE(Fields(t, 2000, 1, 1, 23, 59, 59));
    // Days not on the calendar of the other fields: kind and zone stay.
    CTimeEx kept(2000, 1, 1, 0, 0, 0, CTimeEx::LT, 3600, 5, 12.5);
    jd.ToUTC(&kept);
    EXPECT_EQ(kept.m_iTimeType, CTimeEx::LT);
    EXPECT_EQ(kept.m_iDstCode, 5);
}

TEST(TimeEx, DurationsAndArithmetic)
{
    const CTimeEx d(-3725);
    // 3725 s is 1 h 2 min 5 s. A negative duration puts the sign on each nonzero field and does
    // not borrow from the day.
    EXPECT_TRUE(Fields(d, 0, 0, 0, -1, -2, -5));
    EXPECT_EQ(d.m_iTimeType, CTimeEx::UTC);

    CTimeEx a = CTimeEx(1999, 12, 31, 23, 30, 0, CTimeEx::LST, 32400, 0, 139.7) + CTimeEx(3600);
    // 23:30 plus one hour carries through day, month and year. The result takes kind, time
    // difference and longitude from the left operand, not from the duration, whose kind is UTC.
    EXPECT_TRUE(Fields(a, 2000, 1, 1, 0, 30, 0));
    EXPECT_EQ(a.m_iTimeType, CTimeEx::LST);
    EXPECT_EQ(a.m_iTimeDifference, 32400);
    EXPECT_EQ(a.m_dLongitude, 139.7);

    // The same two-hour step back from 1 March lands on the 29th in 2000, which divides by 400,
    // and on the 28th in 1900, which divides only by 100.
    EXPECT_TRUE(Fields(Utc(2000, 3, 1, 1) - CTimeEx(7200), 2000, 2, 29, 23, 0, 0));
    EXPECT_TRUE(Fields(Utc(1900, 3, 1, 1) - CTimeEx(7200), 1900, 2, 28, 23, 0, 0));
    CTimeEx b = Utc(2024, 1, 31, 12);
    CTimeEx month;
    month.m_iDay = 30;
    month.m_iMonth = 7; // a duration's month plays no part
    b += month;
    // 31 January plus 30 days passes the 29 days of February 2024 and ends on 1 March.
    EXPECT_TRUE(Fields(b, 2024, 3, 1, 12, 0, 0));
    // Three arguments make a duration of hours, minutes and seconds. 12:00:00 less 12:00:01 is one
    // second before midnight, back on 29 February.
    b -= CTimeEx(12, 0, 1);
    EXPECT_TRUE(Fields(b, 2024, 2, 29, 23, 59, 59));
}

TEST(TimeEx, ComparisonsReadTheFieldsAsTheyStand)
{
    const CTimeEx local(2000, 6, 1, 12, 0, 0, CTimeEx::LST, 32400, 0, 0.0);
    const CTimeEx utc = Utc(2000, 6, 1, 3);
    // Noon at nine hours east and 03:00 UTC are the same instant, yet they compare unequal because
    // the operators apply no time difference. Convert both sides to one kind before comparing
    // instants.
    EXPECT_FALSE(local == utc);
    EXPECT_TRUE(utc < local);
    CTimeEx converted(local);
    converted.ToUTC();
    EXPECT_TRUE(converted == utc);
    EXPECT_TRUE(converted <= utc);
    EXPECT_TRUE(converted >= utc);
    EXPECT_FALSE(converted > utc);

    // The argument is the one tested for being later, so a.IsBigDateTime(b) is true when b comes
    // after a.
    EXPECT_TRUE(utc.IsBigDateTime(local));
    EXPECT_FALSE(local.IsBigDateTime(utc));
    EXPECT_FALSE(utc.IsBigDate(local)); // same day
    EXPECT_TRUE(utc.IsBigDate(Utc(2000, 6, 2)));
    EXPECT_TRUE(utc.IsBigTime(local));
    EXPECT_TRUE(utc.IsEqualDate(local));
    EXPECT_FALSE(utc.IsEqualTime(local));
    EXPECT_TRUE(converted.IsEqualDateTime(utc));
    // 1 * 3600 + 2 * 60 + 3 = 3723.
    EXPECT_EQ(Utc(2000, 1, 1, 1, 2, 3).GetSecondOfDay(), 3723);

    // The count starts at 0 for 1 January and ignores the time of day, so 31 December is 365 in a
    // leap year and 364 otherwise.
    EXPECT_EQ(Utc(2000, 1, 1, 23, 59, 59).GetDayOfYear(), 0);
    EXPECT_EQ(Utc(2000, 12, 31, 12).GetDayOfYear(), 365);
    EXPECT_EQ(Utc(1999, 12, 31).GetDayOfYear(), 364);
}

TEST(TimeEx, ClockKinds)
{
    // Universal time to local standard time, local mean time and back.
    CTimeEx t = Utc(2000, 1, 1, 20);
    t.FromUTC(CTimeEx::LST, 32400, 0, 0.0);
    // 20:00 plus 32400 s, or nine hours, is 05:00 on the next day.
    EXPECT_TRUE(Fields(t, 2000, 1, 2, 5, 0, 0));
    EXPECT_EQ(t.m_iTimeType, CTimeEx::LST);
    // ToUTC takes no arguments, because it undoes the kind and difference that FromUTC stored in
    // the object.
    t.ToUTC();
    EXPECT_TRUE(Fields(t, 2000, 1, 1, 20, 0, 0));
    EXPECT_EQ(t.m_iTimeType, CTimeEx::UTC);

    t.FromUTC(CTimeEx::LT, 0, 0, -75.0);
    // Local mean time follows the longitude at 15 degrees an hour, so 75 degrees west is five
    // hours behind, and 20:00 becomes 15:00.
    EXPECT_TRUE(Fields(t, 2000, 1, 1, 15, 0, 0));
    EXPECT_EQ(t.m_dLongitude, -75.0);
    t.ToUTC();
    EXPECT_TRUE(Fields(t, 2000, 1, 1, 20, 0, 0));

    // An unknown kind changes no field.
    t.FromUTC(9, 3600, 0, 0.0);
    EXPECT_TRUE(Fields(t, 2000, 1, 1, 20, 0, 0));
    // The kind itself is still stored, although the clock fields stay as they were.
    EXPECT_EQ(t.m_iTimeType, 9);

    CTimeEx now;
    now.SetCurrentTime(CTimeEx::UTC, 0, 0, 0.0);
    EXPECT_GE(now.m_iYear, 2024);
    EXPECT_EQ(now.m_iTimeType, CTimeEx::UTC);
}

TEST(TimeEx, RuleDates)
{
    struct Case {
        int week, weekday, month, hour, year;
        int expectMonth, expectDay, expectHour;
    } cases[] = {
        {5, 0, 10, 1, 1999, 10, 31, 1}, // last Sunday of October
        {1, 0, 4, 2, 1999, 4, 4, 2},    // first Sunday of April
        {2, 0, 3, 2, 2025, 3, 9, 2},    // second Sunday of March
        {5, 6, 8, 0, 2026, 8, 29, 0},   // last Saturday of a month ending on a Monday
        {5, 1, 8, 0, 2026, 8, 31, 0},   // last Monday is the 31st
        {4, 4, 3, 26, 2026, 3, 27, 2},  // 26:00 of the fourth Thursday is Friday 02:00
        {5, 0, 3, 0xFFFF, 2026, 3, 28, 23}, // -1:00 of the last Sunday
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << " week " << c.week);
        // Only month, day, weekday and hour are set below, so the expected zero minutes and
        // seconds rely on SYSTEMTIME starting cleared. In this form wDay is the week within the
        // month, 5 meaning the last one.
        SYSTEMTIME rule;
        rule.wMonth = uint16_t(c.month);
        rule.wDay = uint16_t(c.week);
        rule.wDayOfWeek = uint16_t(c.weekday);
        // The cast keeps 16 bits, and 0xFFFF stands for -1 when read as signed: one hour before
        // the start of the rule's day.
        rule.wHour = uint16_t(c.hour);
        CTimeEx t;
        t.SetDateTime(&rule, c.year, CTimeEx::UTC, 0, 0, 0.0);
        // A rule's hour can lie outside 0..23. Adding a zero duration brings the fields into
        // range, so 26:00 on 26 March becomes 02:00 on the 27th.
        CTimeEx normal = t + CTimeEx(0);
        EXPECT_TRUE(Fields(normal, c.year, c.expectMonth, c.expectDay, c.expectHour, 0, 0));
    }
    SYSTEMTIME fixed;
    fixed.wYear = 2010;
    fixed.wMonth = 5;
    fixed.wDay = 17;
    fixed.wHour = 3;
    fixed.wMinute = 4;
    CTimeEx t;
    t.SetDateTime(&fixed, 1999, CTimeEx::LST, 3600, 0, 0.0);
    // With a year in the structure the date is absolute: 2010 wins over the 1999 passed in, and
    // wDay is a plain day of the month.
    EXPECT_TRUE(Fields(t, 2010, 5, 17, 3, 4, 0));
    EXPECT_EQ(t.m_iTimeType, CTimeEx::LST);
}

TEST(TimeEx, MachineTextsAndParsing)
{
    const CTimeEx t = Utc(2000, 3, 5, 7, 8, 9);
    std::string text;
    t.GetDate(1, text);
    // The machine form has a sign, five digits of year and two digits for each other field,
    // whatever the locale.
    EXPECT_EQ(text, "+02000:03:05");
    t.GetTime(1, text);
    EXPECT_EQ(text, "07:08:09");
    t.GetDateTime(1, text);
    EXPECT_EQ(text, "+02000:03:05:07:08:09");
    Utc(-1000, 7, 12, 12).GetDateTime(1, text);
    EXPECT_EQ(text, "-01000:07:12:12:00:00");

    CTimeEx parsed;
    parsed.SetDateTime("+02000:03:05:07:08:09", CTimeEx::UTC, 0, 0, 0.0);
    EXPECT_TRUE(Fields(parsed, 2000, 3, 5, 7, 8, 9));
    parsed.SetDateTime("-01000:07:12:12:00:00", CTimeEx::UTC, 0, 0, 0.0);
    EXPECT_TRUE(Fields(parsed, -1000, 7, 12, 12, 0, 0));
    // Fields the text does not supply keep their values.
    parsed.SetDateTime("+01999:12", CTimeEx::UTC, 0, 0, 0.0);
    // The text gives only year and month. Day 12 and 12:00:00 are left over from the parse before
    // it.
    EXPECT_TRUE(Fields(parsed, 1999, 12, 12, 12, 0, 0));
    CTimeEx time;
    time.SetTime("23:59:58");
    EXPECT_TRUE(Fields(time, 0, 0, 0, 23, 59, 58));
}

TEST(TimeEx, LocaleTexts)
{
    // The user's locale decides the names and the default formats.
    setenv("LC_ALL", "C", 1);
    // The # in %#m and %#d drops the leading zero, giving 3月5日 rather than 03月05日.
    platform::RegisterStrings(platform::kProgramStrings, {{9101, "%A, %Y年%#m月%#d日"}, {9102, "%H:%M:%S"},
                                                          {9103, "%Y年%#m月%#d日%H:%M:%S"}});
    const CTimeEx t = Utc(2000, 3, 5, 7, 8, 9);
    std::string text;
    ASSERT_EQ(t.FormatDate(text, 9101u), 1);
    // The formatted text comes out in code page 932, so it is turned into UTF-8 before comparing
    // with the literal.
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(text), "Sunday, 2000年3月5日");
    ASSERT_EQ(t.FormatDateTime(text, 9103u), 1);
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(text), "2000年3月5日07:08:09");
    ASSERT_EQ(t.FormatTime(text, 9102u), 1);
    EXPECT_EQ(text, "07:08:09");
    // The locale's own formats.
    EXPECT_EQ(t.FormatTime(text, std::string()), 1);
    EXPECT_EQ(text, "07:08:09");
    EXPECT_EQ(t.FormatDate(text, std::string()), 1);
    // The C locale writes dates as month/day/two-digit year.
    EXPECT_EQ(text, "03/05/00");

    // A day outside its month is refused and the text left alone.
    text = "unchanged";
    // 2001 is not a leap year, so 29 February fails with 0.
    EXPECT_EQ(Utc(2001, 2, 29).FormatDate(text, std::string("%Y")), 0);
    EXPECT_EQ(text, "unchanged");
    // The default format id is static and thus shared by every CTimeEx. It is put back to 0 below
    // so that later tests don't inherit it.
    CTimeEx::m_cuiDefaultDateFomatID = 9101;
    t.GetDate(0, text);
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(text), "Sunday, 2000年3月5日");
    CTimeEx::m_cuiDefaultDateFomatID = 0;

    COleDateTime value;
    ASSERT_EQ(CTimeEx(7, 8, 9).GetDateTime(&value), 1);
    // A time without a date maps to 30 December 1899, the day zero of OLE dates.
    EXPECT_EQ(value, COleDateTime(1899, 12, 30, 7, 8, 9));
    CTimeEx fromValue;
    fromValue.SetDateTime(COleDateTime(2024, 2, 29, 1, 2, 3), CTimeEx::UTC, 0, 0, 0.0);
    EXPECT_TRUE(Fields(fromValue, 2024, 2, 29, 1, 2, 3));
    // Drops the override so that it doesn't reach tests run later in the same process.
    unsetenv("LC_ALL");
}

TEST(TimeEx, ArchiveForm)
{
    const CTimeEx t(2000, 3, 5, 7, 8, 9, CTimeEx::LT, -18000, 7, -75.25);
    CArchive out;
    out << t;
    ASSERT_EQ(out.Bytes().size(), 48u);
    // Integers go out low byte first, so the year 2000 = 0x7D0 is D0 07 00 00 in the second group
    // of four. The explicit length 8 is needed because the literal holds zero bytes.
    EXPECT_EQ(out.Bytes().substr(0, 8), std::string("\4\0\0\0\xD0\x07\0\0", 8));
    CArchive in(out.Bytes());
    CTimeEx back;
    in >> back;
    EXPECT_TRUE(in.Good());
    EXPECT_TRUE(back.IsEqualDateTime(t));
    EXPECT_EQ(back.m_iTimeType, CTimeEx::LT);
    EXPECT_EQ(back.m_iTimeDifference, -18000);
    EXPECT_EQ(back.m_dLongitude, -75.25);
    EXPECT_EQ(back.m_iDstCode, 7);
}

TEST(TimeEx, DialogLimits)
{
    platform::RegisterStrings(platform::kProgramStrings, {{9110, "between %1 and %2"}});
    // The prompt collects messages in a list instead of showing them, and ScopedPrompt puts it in
    // use for this test.
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt use(prompt);
    const CTimeEx low = Utc(2000, 1, 1), high = Utc(2000, 12, 31);
    EXPECT_TRUE(DDV_MinMaxDateTime(nullptr, Utc(2000, 6, 1), &low, &high, 9110));
    // The limits are inclusive, so a value equal to the lower one passes without a message.
    EXPECT_TRUE(DDV_MinMaxDateTime(nullptr, low, &low, &high, 9110));
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_FALSE(DDV_MinMaxDateTime(nullptr, Utc(2001, 1, 1), &low, &high, 9110));
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].icon, platform::Icon::Exclamation);
    // Only the fixed words are checked, since the dates put in for %1 and %2 are free to follow
    // the locale. A result of 0 from rfind with position 0 means the text starts with the prefix.
    EXPECT_EQ(prompt.messages[0].text.rfind("between ", 0), 0u);
    EXPECT_NE(prompt.messages[0].text.find(" and "), std::string::npos);

    COleDateTime date(2010, 4, 5, 0, 0, 0), time(1899, 12, 30, 6, 7, 8);
    CTimeEx value;
    // True moves from controls to value: the day comes from the first argument and the clock time
    // from the second, whose own date, 30 December 1899, is ignored.
    DDX_DateTimeCtrl(nullptr, true, date, time, value, CTimeEx::UTC, 0, 0, 0.0);
    EXPECT_TRUE(Fields(value, 2010, 4, 5, 6, 7, 8));
    COleDateTime shownDate, shownTime;
    DDX_DateTimeCtrl(nullptr, false, shownDate, shownTime, value, CTimeEx::UTC, 0, 0, 0.0);
    // In the other direction the date variable receives the time of day as well.
    EXPECT_EQ(shownDate, COleDateTime(2010, 4, 5, 6, 7, 8));
}
