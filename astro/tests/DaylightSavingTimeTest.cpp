/*
 * Checks the summer time table: how rules files are read, whether a standard reading falls in
 * summer time, and how readings move between the standard and daylight clocks. The fixture writes
 * a rules file of five records, loads it into a table and scripts the answers to its questions;
 * the code in a CTimeEx is the index of a record in that table. One test goes through Encode and
 * Decode alone. The last two use the table and settings that CTimeEx keeps for the whole process,
 * so they have to destroy or redirect them.
 */
#include "astro/DaylightSavingTime.h"
#include "astro/DstRecord.h"
#include "astro/TimeEx.h"
#include "platform/CodePage.h"
#include "platform/Prompt.h"
#include "platform/Settings.h"
#include "platform/Strings.h"

#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <gtest/gtest.h>

namespace {

constexpr unsigned kGapId = 9201;
constexpr unsigned kOverlapId = 9202;

// A yearly change by month, week and weekday, where week 5 is the last of the month and weekday 0
// is Sunday. Hour and minute pass through int16_t because they may be negative: -1 is stored as
// 65535 and reads as -1 when cast back.
SYSTEMTIME Rule(int month, int week, int weekday, int hour, int minute = 0)
{
    SYSTEMTIME d;
    d.wMonth = uint16_t(month);
    d.wDay = uint16_t(week);
    d.wDayOfWeek = uint16_t(weekday);
    d.wHour = uint16_t(int16_t(hour));
    d.wMinute = uint16_t(int16_t(minute));
    return d;
}

CDaylightSavingTimeData Entry(const char* fullUtf8, const char* shortUtf8, int timeDifference, int bias,
                              SYSTEMTIME dst = {}, SYSTEMTIME std = {})
{
    CDaylightSavingTimeData e;
    e.m_strFullName = platform::Utf8ToCp932Lossy(fullUtf8);
    e.m_strShortName = platform::Utf8ToCp932Lossy(shortUtf8);
    e.m_iTimeDifference = timeDifference;
    e.m_iDstBias = bias;
    e.m_systemtimeDst = dst;
    e.m_systemtimeStd = std;
    return e;
}

// The values are the positions of the records in RulesBytes, so both lists have to keep the same
// order.
enum Code { kNone = 0, kComputer = 1, kAlways = 2, kNorth = 3, kSouth = 4 };

// A small rules file: the three fixed codes, a northern rule (first Sunday of
// April 02:00 to last Sunday of October 02:00, standard clock) and a southern one.
std::string RulesBytes()
{
    // The southern rule starts in a later month than it ends, so its summer runs over the new
    // year; the northern one stays within a year.
    const CDaylightSavingTimeData entries[] = {
        Entry("サマータイムなし", "なし", CDaylightSavingTimeData::m_ciNotGiven, CDaylightSavingTimeData::m_ciNotGiven),
        Entry("コンピュータの設定", "PC", CDaylightSavingTimeData::m_ciNotGiven, CDaylightSavingTimeData::m_ciNotGiven),
        Entry("常時サマータイム", "常時", CDaylightSavingTimeData::m_ciNotGiven, 3600),
        Entry("北の規則", "北", -18000, 3600, Rule(4, 1, 0, 2), Rule(10, 5, 0, 2)),
        Entry("南の規則", "南", 36000, 3600, Rule(10, 1, 0, 2), Rule(3, 5, 0, 2)),
    };
    std::string bytes;
    for (const auto& e : entries) bytes += dstrecord::Encode(e);
    return bytes;
}

// ctest runs the cases side by side: each process writes files of its own.
std::string WriteFile(const std::string& name, const std::string& bytes)
{
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "-" + name;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

CTimeEx Lst(int y, int mo, int d, int h, int mi, int code)
{
    return CTimeEx(y, mo, d, h, mi, 0, CTimeEx::LST, -18000, code, 0.0);
}

class DaylightSavingTimeTest : public testing::Test {
protected:
    // TZ is set for the tests that ask for the computer's zone, and TearDown removes it so that no
    // later test inherits it. In POSIX notation JST-9 lies 9 hours east of universal time.
    void SetUp() override
    {
        platform::RegisterStrings(platform::kProgramStrings, {{kGapId, "gap"}, {kOverlapId, "overlap?"}});
        ASSERT_EQ(table.Create(WriteFile("rules.dst", RulesBytes()), kGapId, kOverlapId), 1);
        setenv("TZ", "JST-9", 1);
    }
    void TearDown() override { unsetenv("TZ"); }

    CDaylightSavingTime table;
    platform::ScriptedPrompt prompt;
    // Declared after prompt, so it is destroyed first, while the prompt it refers to still exists.
    platform::ScopedPrompt use{prompt};
};

} // namespace

TEST_F(DaylightSavingTimeTest, LoadsRecords)
{
    ASSERT_EQ(table.m_arrayDstData.size(), 5u);
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(table.m_arrayDstData[2].m_strFullName), "常時サマータイム");
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(table.m_arrayDstData[3].m_strShortName), "北");
    EXPECT_EQ(table.m_arrayDstData[0].m_iTimeDifference, CDaylightSavingTimeData::m_ciNotGiven);
    EXPECT_EQ(table.m_arrayDstData[3].m_iTimeDifference, -18000);
    EXPECT_EQ(table.m_arrayDstData[4].m_iDstBias, 3600);
    const SYSTEMTIME& end = table.m_arrayDstData[3].m_systemtimeStd;
    EXPECT_EQ(end.wMonth, 10);
    EXPECT_EQ(end.wDay, 5);
    EXPECT_EQ(end.wHour, 2);
    table.Destroy();
    EXPECT_TRUE(table.m_arrayDstData.empty());
}

TEST_F(DaylightSavingTimeTest, InForceOnTheStandardClock)
{
    // The start counts as inside and the end as outside: the first Sunday of April 1999 is the
    // 4th, so 02:00 gives 1 and 01:59 gives 0, while on 31 October it is the other way round.
    // Codes outside the table count as no summer time.
    struct Case {
        CTimeEx t;
        int expected;
    } cases[] = {
        {Lst(1999, 4, 4, 2, 0, kNorth), 1},    // the start itself
        {Lst(1999, 4, 4, 1, 59, kNorth), 0},
        {Lst(1999, 10, 31, 2, 0, kNorth), 0},  // the end itself
        {Lst(1999, 10, 31, 1, 59, kNorth), 1},
        {Lst(1999, 7, 1, 12, 0, kNorth), 1},
        {Lst(1999, 12, 1, 0, 0, kNorth), 0},
        {Lst(1999, 1, 15, 12, 0, kSouth), 1},  // southern summer runs over the new year
        {Lst(1999, 7, 1, 12, 0, kSouth), 0},
        {Lst(1999, 10, 3, 2, 0, kSouth), 1},
        {Lst(1999, 3, 28, 2, 0, kSouth), 0},
        {Lst(1999, 7, 1, 12, 0, kNone), 0},
        {Lst(1999, 1, 1, 0, 0, kAlways), 1},
        {Lst(1999, 7, 1, 12, 0, 4000), 0},     // beyond the table
        {Lst(1999, 7, 1, 12, 0, -1), 0},
    };
    for (const auto& c : cases) {
        std::string text;
        c.t.GetDateTime(1, text);
        SCOPED_TRACE(text + " code " + std::to_string(c.t.m_iDstCode));
        EXPECT_EQ(table.IsDaylightSavingTime(&c.t), c.expected);
    }
}

TEST_F(DaylightSavingTimeTest, StandardToDaylightSaving)
{
    CTimeEx t = Lst(1999, 7, 1, 12, 0, kNorth);
    EXPECT_EQ(table.StandardToDaylightSavingTime(&t), 1);
    EXPECT_EQ(t.m_bDst, 1);
    EXPECT_EQ(t.m_iHour, 13);
    t = Lst(1999, 12, 31, 23, 30, kAlways);
    EXPECT_EQ(table.StandardToDaylightSavingTime(&t), 1);
    EXPECT_TRUE(t.IsEqualDateTime(Lst(2000, 1, 1, 0, 30, kAlways)));
    t = Lst(1999, 7, 1, 12, 0, kNone);
    // Set beforehand to show that the call clears the flag when no summer time applies.
    t.m_bDst = 1;
    EXPECT_EQ(table.StandardToDaylightSavingTime(&t), 0);
    EXPECT_EQ(t.m_bDst, 0);
    EXPECT_EQ(t.m_iHour, 12);
    // No question arises in this direction, as each standard reading has one daylight reading.
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(DaylightSavingTimeTest, DaylightSavingReadingsToStandard)
{
    // In spring the clock jumps from 02:00 to 03:00, so it never shows 02:00 to 02:59; such a
    // reading is kept as it stands, with a notice. In autumn the change at 02:00 standard time is
    // 03:00 daylight time, so 02:00 to 02:59 occur twice: Yes takes the first, 02:30 becoming
    // 01:30 with result 1, and No the second, left at 02:30 with result 0.
    struct Case {
        const char* what;
        CTimeEx reading;
        platform::Answer answer;
        int result, hour, minute;
        const char* asked; // the message shown, or null
    } cases[] = {
        {"summer", Lst(1999, 7, 1, 13, 0, kNorth), platform::Answer::Ok, 1, 12, 0, nullptr},
        {"winter", Lst(1999, 12, 1, 13, 0, kNorth), platform::Answer::Ok, 0, 13, 0, nullptr},
        {"skipped at the change", Lst(1999, 4, 4, 2, 0, kNorth), platform::Answer::Ok, 1, 2, 0, "gap"},
        {"skipped", Lst(1999, 4, 4, 2, 30, kNorth), platform::Answer::Ok, 1, 2, 30, "gap"},
        {"first after the change", Lst(1999, 4, 4, 3, 0, kNorth), platform::Answer::Ok, 1, 2, 0, nullptr},
        {"repeated, first", Lst(1999, 10, 31, 2, 30, kNorth), platform::Answer::Yes, 1, 1, 30, "overlap?"},
        {"repeated, second", Lst(1999, 10, 31, 2, 30, kNorth), platform::Answer::No, 0, 2, 30, "overlap?"},
        {"repeated at the change", Lst(1999, 10, 31, 2, 0, kNorth), platform::Answer::Yes, 1, 1, 0, "overlap?"},
        {"after the repeat", Lst(1999, 10, 31, 3, 0, kNorth), platform::Answer::Ok, 0, 3, 0, nullptr},
        {"before the repeat", Lst(1999, 10, 31, 1, 59, kNorth), platform::Answer::Ok, 1, 0, 59, nullptr},
        {"southern summer", Lst(2000, 1, 15, 12, 0, kSouth), platform::Answer::Ok, 1, 11, 0, nullptr},
        {"southern repeat", Lst(1999, 3, 28, 2, 15, kSouth), platform::Answer::Yes, 1, 1, 15, "overlap?"},
        {"southern skip", Lst(1999, 10, 3, 2, 15, kSouth), platform::Answer::Ok, 1, 2, 15, "gap"},
        {"always", Lst(1999, 10, 31, 2, 30, kAlways), platform::Answer::Ok, 1, 1, 30, nullptr},
        {"never", Lst(1999, 10, 31, 2, 30, kNone), platform::Answer::Ok, 0, 2, 30, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompt.messages.clear();
        prompt.answers = {c.answer};
        CTimeEx t = c.reading;
        t.m_iTimeType = CTimeEx::DST;
        t.m_bDst = 1;
        EXPECT_EQ(table.DaylightSavingTimeToStandard(&t), c.result);
        // The reading ends up on the standard clock with the flag clear in each case, so the
        // result is what tells whether it was taken as summer time.
        EXPECT_EQ(t.m_iTimeType, CTimeEx::LST);
        EXPECT_EQ(t.m_bDst, 0);
        EXPECT_EQ(t.m_iHour, c.hour);
        EXPECT_EQ(t.m_iMinute, c.minute);
        if (c.asked) {
            ASSERT_EQ(prompt.messages.size(), 1u);
            EXPECT_EQ(prompt.messages[0].text, c.asked);
            const bool question = std::string(c.asked) == "overlap?";
            EXPECT_EQ(prompt.messages[0].icon, question ? platform::Icon::Question : platform::Icon::Exclamation);
            EXPECT_EQ(prompt.messages[0].buttons, question ? platform::Buttons::YesNo : platform::Buttons::Ok);
        } else {
            EXPECT_TRUE(prompt.messages.empty());
        }
    }
}

TEST_F(DaylightSavingTimeTest, WithoutMessagesNothingIsAsked)
{
    // No message numbers are given here, so the table has to decide alone: the repeated 02:30
    // counts as summer time and becomes 01:30, the skipped 02:30 stays.
    CDaylightSavingTime quiet;
    ASSERT_EQ(quiet.CreateFromBytes(RulesBytes()), 1);
    CTimeEx t = Lst(1999, 10, 31, 2, 30, kNorth);
    EXPECT_EQ(quiet.DaylightSavingTimeToStandard(&t), 1); // the first occurrence
    EXPECT_EQ(t.m_iHour, 1);
    t = Lst(1999, 4, 4, 2, 30, kNorth);
    EXPECT_EQ(quiet.DaylightSavingTimeToStandard(&t), 1);
    EXPECT_EQ(t.m_iHour, 2);
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(DaylightSavingTimeTest, TheComputersZone)
{
    setenv("TZ", "JST-9", 1);
    EXPECT_EQ(table.GetSystemTimeZoneInfoTimeDifference(), 32400);
    table.SetSystemTimeZoneInfo();
    EXPECT_EQ(table.m_arrayDstData[kComputer].m_iTimeDifference, 32400);
    EXPECT_EQ(table.m_arrayDstData[kComputer].m_iDstBias, CDaylightSavingTimeData::m_ciNotGiven);
    CTimeEx t = Lst(2025, 7, 1, 12, 0, kComputer);
    EXPECT_EQ(table.StandardToDaylightSavingTime(&t), 0);

    // The end, 03:00 on the daylight clock, is 02:00 on the standard clock.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    // SetSystemTimeZoneInfo is not called again: the calls below have to notice the changed TZ
    // themselves and refresh the entry, as the bias and difference checked after the loop show.
    EXPECT_EQ(table.GetSystemTimeZoneInfoTimeDifference(), 3600);
    struct Case {
        int month, day, hour, minute, expected;
    } cases[] = {
        {3, 30, 1, 59, 0}, {3, 30, 2, 0, 1}, {7, 1, 12, 0, 1}, {10, 26, 1, 59, 1}, {10, 26, 2, 0, 0}, {12, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "-" << c.day << " " << c.hour << ":" << c.minute);
        const CTimeEx at = Lst(2025, c.month, c.day, c.hour, c.minute, kComputer);
        EXPECT_EQ(table.IsDaylightSavingTime(&at), c.expected);
    }
    EXPECT_EQ(table.m_arrayDstData[kComputer].m_iDstBias, 3600);
    EXPECT_EQ(table.m_arrayDstData[kComputer].m_iTimeDifference, 3600);

    // A site on code 1 takes the computer's time difference.
    CTimeEx site(2025, 7, 1, 14, 0, 0, CTimeEx::LST, -18000, kComputer, 0.0);
    // The -18000 passed in gives way to 3600, so 14:00 becomes 13:00 universal time.
    EXPECT_EQ(site.m_iTimeDifference, 3600);
    site.ToUTC();
    EXPECT_EQ(site.m_iHour, 13);
}

TEST_F(DaylightSavingTimeTest, DamagedFilesLoadWithoutHarm)
{
    const std::string good = RulesBytes();
    // One record whose two 80-byte name fields, bytes 0 to 159, hold no zero byte.
    std::string unterminated = good.substr(0, 200);
    for (size_t i = 0; i < 160; ++i) unterminated[i] = 'A';
    // Records are 200 bytes and a partial one at the end is dropped: 450 bytes give 2 entries. A
    // zero first byte ends the table even when full records follow. Each of these files still
    // counts as loaded, with result 1.
    struct Case {
        const char* what;
        std::string bytes;
        size_t entries;
    } cases[] = {
        {"empty", "", 0},
        {"one zero byte", std::string(1, '\0'), 0},
        {"shorter than a record", good.substr(0, 150), 0},
        {"a piece of a record after two", good.substr(0, 450), 2},
        {"names without terminators", unterminated, 1},
        {"a zero first byte ends the table", good.substr(0, 400) + std::string(200, '\0') + good.substr(600), 2},
        {"all 0xFF", std::string(1000, '\xFF'), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDaylightSavingTime t;
        EXPECT_EQ(t.Create(WriteFile("damaged.dst", c.bytes), kGapId, kOverlapId), 1);
        EXPECT_EQ(t.m_arrayDstData.size(), c.entries);
        // Code 5 lies past the end of each of these tables. The results are ignored, since the
        // point is that the calls return whatever the rules contain.
        for (int code = 0; code < 6; ++code) {
            CTimeEx when = Lst(2001, 3, 25, 2, 30, code);
            t.IsDaylightSavingTime(&when);
            t.StandardToDaylightSavingTime(&when);
            t.DaylightSavingTimeToStandard(&when);
        }
    }
    CDaylightSavingTime t;
    t.Create(WriteFile("unterminated.dst", unterminated), 0, 0);
    // Each name stops at the width of its field, so the first does not run on into the second.
    EXPECT_EQ(t.m_arrayDstData[0].m_strFullName, std::string(80, 'A'));
    EXPECT_EQ(t.m_arrayDstData[0].m_strShortName, std::string(80, 'A'));

    // A folder, an endless device or a file far too large is no rules file:
    // the table stays as for a missing one, and loading ends at once.
    const std::string huge = WriteFile("huge.dst", "");
    // Extends the file to one byte over the limit without writing that much data.
    ASSERT_EQ(::truncate(huge.c_str(), off_t(dstrecord::kMaxFileSize + 1)), 0);
    for (const std::string& path : {testing::TempDir(), std::string("/dev/zero"), huge}) {
        SCOPED_TRACE(path);
        // A refused file gives result 0 and a table of 255 entries, the same as the missing file
        // below, and ReadRulesFile answers with a text that is not empty.
        CDaylightSavingTime odd;
        EXPECT_EQ(odd.Create(path, kGapId, kOverlapId), 0);
        EXPECT_EQ(odd.m_arrayDstData.size(), 255u);
        std::string bytes;
        EXPECT_FALSE(dstrecord::ReadRulesFile(path, bytes).empty());
    }
    // The content check the tools apply: garbage is named, a real table passes.
    EXPECT_EQ(dstrecord::CheckRecords(good), "");
    // CheckRecords is stricter than Create: the file without terminators loads as one entry but is
    // reported here, by record number.
    EXPECT_NE(dstrecord::CheckRecords(unterminated).find("record 0"), std::string::npos);
    EXPECT_FALSE(dstrecord::CheckRecords(std::string(1000, '\xFF')).empty());

    CDaylightSavingTime missing;
    EXPECT_EQ(missing.Create(testing::TempDir() + "no-such-file.dst", kGapId, kOverlapId), 0);
    EXPECT_EQ(missing.m_arrayDstData.size(), 255u);
    CTimeEx summer = Lst(1999, 7, 1, 12, 0, kNorth);
    EXPECT_EQ(missing.StandardToDaylightSavingTime(&summer), 0);
}

TEST(DstRecord, ByteLayout)
{
    CDaylightSavingTimeData e = Entry("名前", "短", -300 * 60, 30 * 60, Rule(9, 1, 6, 24), Rule(4, 1, 6, -1, 30));
    const std::string r = dstrecord::Encode(e);
    ASSERT_EQ(r.size(), 200u);
    // The two characters take 4 bytes in code page 932, and the terminator makes 5.
    EXPECT_EQ(r.substr(0, 5), platform::Utf8ToCp932Lossy("名前") + std::string(1, '\0'));
    EXPECT_EQ(r[80], platform::Utf8ToCp932Lossy("短")[0]);
    // Byte 160 says whether the time difference is given; cleared further down, it makes Decode
    // report not given whatever the number holds.
    EXPECT_EQ(r[160], 1);
    EXPECT_EQ(r[161], 1);
    // Minutes sit in the low 16 bits, little-endian: 65536 - 300 = 65236 = 0xFED4, with the upper
    // two bytes zero. Decode has to extend the sign from those 16 bits to return -18000.
    EXPECT_EQ(r.substr(162, 4), std::string("\xD4\xFE\0\0", 4)); // -300 minutes
    EXPECT_EQ(r.substr(170, 4), std::string("\x1E\0\0\0", 4));
    // Month 9, week 1, weekday 6 and hour 0x18 = 24 take one byte each after four zero bytes; in
    // the rule below, the hour -1 is 0xFF and the minute 30 is 0x1E.
    EXPECT_EQ(r.substr(174, 12), std::string("\0\0\0\0\x09\x01\x06\x18\0\0\0\0", 12));
    EXPECT_EQ(r.substr(186, 12), std::string("\0\0\0\0\x04\x01\x06\xFF\x1E\0\0\0", 12));
    const CDaylightSavingTimeData back = dstrecord::Decode(r.data());
    EXPECT_EQ(back.m_iTimeDifference, -18000);
    EXPECT_EQ(back.m_iDstBias, 1800);
    EXPECT_EQ(int16_t(back.m_systemtimeStd.wHour), -1);
    EXPECT_EQ(back.m_systemtimeStd.wMinute, 30);
    EXPECT_EQ(back.m_systemtimeDst.wHour, 24);

    // A plain 32-bit positive value reads the same; a missing flag means not given.
    std::string plain = r;
    plain.replace(170, 4, std::string("\x3C\0\0\0", 4));
    plain[160] = 0;
    const CDaylightSavingTimeData p = dstrecord::Decode(plain.data());
    EXPECT_EQ(p.m_iDstBias, 3600);
    EXPECT_EQ(p.m_iTimeDifference, CDaylightSavingTimeData::m_ciNotGiven);
    // Long names are cut before the field's terminator, never inside a character.
    e.m_strFullName = std::string(79, 'x') + "y";
    EXPECT_EQ(dstrecord::Decode(dstrecord::Encode(e).data()).m_strFullName, std::string(79, 'x'));
    // 78 single bytes and a two-byte character make 80; the character would need the terminator's
    // place, so it is dropped whole.
    e.m_strFullName = std::string(78, 'x') + platform::Utf8ToCp932Lossy("名");
    EXPECT_EQ(dstrecord::Decode(dstrecord::Encode(e).data()).m_strFullName, std::string(78, 'x'));
}

TEST(TimeExTable, ProcessWideTable)
{
    platform::RegisterStrings(platform::kProgramStrings, {{kGapId, "gap"}, {kOverlapId, "overlap?"}});
    setenv("TZ", "JST-9", 1);
    // The list belongs to the process, so it is empty here only if no earlier test left one
    // behind; hence the Destroy at the end.
    EXPECT_TRUE(CTimeEx::GetDaylightSavingTimeDataList().empty());
    EXPECT_EQ(CTimeEx::GetDaylightSavingTime(3), "");
    ASSERT_EQ(CTimeEx::Create(WriteFile("process.dst", RulesBytes()), kGapId, kOverlapId, 1, 2, 3), 1);
    EXPECT_EQ(CTimeEx::m_cuiDefaultTimeFomatID, 2u);
    EXPECT_EQ(CTimeEx::GetDaylightSavingTimeDataList().size(), 5u);
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(CTimeEx::GetDaylightSavingTime(4)), "南");
    EXPECT_EQ(CTimeEx::GetDaylightSavingTime(), CTimeEx::m_cpDST);

    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt use(prompt);
    // Universal time to the daylight-saving clock of a site and back.
    CTimeEx t(1999, 7, 1, 17, 0, 0, CTimeEx::UTC, 0, 0, 0.0);
    t.FromUTC(CTimeEx::DST, -18000, kNorth, 0.0);
    // 17:00 less 5 hours is 12:00 standard time, and the bias makes it 13:00.
    EXPECT_EQ(t.m_iHour, 13);
    EXPECT_EQ(t.m_bDst, 1);
    EXPECT_EQ(t.m_iTimeType, CTimeEx::DST);
    t.ToUTC();
    EXPECT_EQ(t.m_iHour, 17);
    // Setting a daylight-saving reading asks about the repeated hour, both ways.
    for (auto [answer, hour] : {std::pair{platform::Answer::Yes, 1}, std::pair{platform::Answer::No, 2}}) {
        prompt.answers = {answer};
        CTimeEx r(1999, 10, 31, 2, 30, 0, CTimeEx::DST, -18000, kNorth, 0.0);
        EXPECT_EQ(r.m_iTimeType, CTimeEx::LST);
        EXPECT_EQ(r.m_iHour, hour);
    }
    EXPECT_EQ(prompt.messages.size(), 2u);

    CTimeEx::Destroy();
    EXPECT_EQ(CTimeEx::m_cpDST, nullptr);
    CTimeEx::Destroy();
    unsetenv("TZ");
}

TEST(TimeExTable, DefaultRulesFileName)
{
    // A store of the test's own, even when run outside the test sandbox.
    platform::SetSettingsFolder(testing::TempDir() + "dst-settings-" + std::to_string(getpid()));
    EXPECT_EQ(CTimeEx::GetDefaultDstFileName(), "");
    // The doubled backslash after the drive is stored as a single one; the setting itself is read
    // back below to show that the stored text has that form too.
    CTimeEx::SetDefaultDstFileName("C:\\\\Marivane\\DstData.dst");
    EXPECT_EQ(CTimeEx::GetDefaultDstFileName(), "C:\\Marivane\\DstData.dst");
    EXPECT_EQ(platform::Settings(platform::kSharedDocumentsApp, "").ReadString("DST Data File", ""),
              "C:\\Marivane\\DstData.dst");
    CTimeEx::SetDefaultDstFileName("/usr/share/marivane/DstData.dst");
    EXPECT_EQ(CTimeEx::GetDefaultDstFileName(), "/usr/share/marivane/DstData.dst");
}
