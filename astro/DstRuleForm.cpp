/*
 * Turns POSIX time-zone rules into the record's form, and dates and offsets into short text and
 * back. FromPosix has the platform parser split the string, then puts both changes on the standard
 * clock through ToSystemTime. A date with year 0 is yearly, with the week in wDay; any other year
 * makes it a fixed calendar date. Hours and minutes can be negative although the fields are
 * unsigned, so they are stored and read through int16_t casts.
 */
#include "astro/DstRuleForm.h"

#include "platform/TimeZone.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace dstrule {
namespace {

// Returns false so that callers can report and leave in one statement; error may be null.
bool Fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

bool ToSystemTime(const platform::PosixRuleDate& d, long clockSeconds, SYSTEMTIME& out, std::string* error)
{
    if (clockSeconds % 60 != 0) return Fail(error, "change at a clock time with seconds");
    const long minutes = clockSeconds / 60;
    // Division truncates toward zero, so hour and minute share a sign: -90 minutes becomes hour
    // -1, minute -30, which Minutes adds back to -90. The hour must fit the signed byte that the
    // record gives it.
    const long hour = minutes / 60, minute = minutes % 60;
    if (hour < -128 || hour > 127) return Fail(error, "clock time beyond the record's range");
    out = SYSTEMTIME{};
    out.wMonth = uint16_t(d.month);
    out.wDay = uint16_t(d.week);
    out.wDayOfWeek = uint16_t(d.weekday);
    out.wHour = uint16_t(int16_t(hour));
    out.wMinute = uint16_t(int16_t(minute));
    return true;
}

int Minutes(const SYSTEMTIME& d) { return int16_t(d.wHour) * 60 + int16_t(d.wMinute); }

} // namespace

bool FromPosix(const std::string& posix, CDaylightSavingTimeData& rule, std::string* error)
{
    const std::optional<platform::PosixRule> parsed = platform::ParsePosixRule(posix, error);
    if (!parsed) return false;
    const long stdOffset = parsed->standardOffset, dstOffset = parsed->daylightOffset; // west positive
    // From here on rule is overwritten even if a later check fails, so its contents count only
    // when the result is true.
    rule = CDaylightSavingTimeData();
    rule.m_iTimeDifference = int(-stdOffset);
    rule.m_iDstBias = 0;
    if (!parsed->hasDaylight) return true;
    if (!parsed->hasDates) return Fail(error, "no rule dates");
    if (parsed->start.julian || parsed->end.julian) return Fail(error, "Julian-day dates have no yearly week form");
    const platform::PosixRuleDate& start = parsed->start;
    const platform::PosixRuleDate& end = parsed->end;

    // start is read on the standard clock, end on the daylight clock.
    long bias = stdOffset - dstOffset;
    // Two names with the same offset never move the clock, so the rule stays without
    // daylight-saving time.
    if (bias == 0) return true;
    SYSTEMTIME dstStart, stdStart;
    if (bias > 0) {
        // For EST5EDT,M3.2.0/2,M11.1.0/2 the bias is 18000 - 14400 = 3600: summer starts at 02:00,
        // and its end at 02:00 daylight time is stored as 01:00 standard time.
        if (!ToSystemTime(start, start.clock, dstStart, error) || !ToSystemTime(end, end.clock - bias, stdStart, error))
            return false;
        rule.m_iTimeDifference = int(-stdOffset);
    } else {
        // Winter is the "daylight" time: summer starts at its end, read on the
        // winter clock, and ends at its start, read on the summer clock.
        bias = -bias;
        // For IST-1GMT0,M10.5.0/2,M3.5.0/1 the bias turns from -3600 to 3600; summer runs from
        // March 01:00 to October 02:00 - 1:00 = 01:00, with time difference 0.
        if (!ToSystemTime(end, end.clock, dstStart, error) || !ToSystemTime(start, start.clock - bias, stdStart, error))
            return false;
        rule.m_iTimeDifference = int(-dstOffset);
    }
    rule.m_iDstBias = int(bias);
    rule.m_systemtimeDst = dstStart;
    rule.m_systemtimeStd = stdStart;
    return true;
}

std::string FormatDate(const SYSTEMTIME& d)
{
    if (d.wMonth == 0 && d.wDay == 0 && d.wYear == 0) return "-";
    // The sign is printed once for the whole time, so hour -1, minute -30 gives -01:30.
    const int minutes = Minutes(d);
    const int magnitude = std::abs(minutes);
    char buf[64];
    if (d.wYear != 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%s%02d:%02d", d.wYear, int16_t(d.wMonth), int16_t(d.wDay),
                      minutes < 0 ? "-" : "", magnitude / 60, magnitude % 60);
    else
        std::snprintf(buf, sizeof buf, "M%d.%d.%d/%s%02d:%02d", int16_t(d.wMonth), int16_t(d.wDay),
                      int16_t(d.wDayOfWeek), minutes < 0 ? "-" : "", magnitude / 60, magnitude % 60);
    return buf;
}

bool ParseDate(const std::string& text, SYSTEMTIME& d)
{
    d = SYSTEMTIME{};
    if (text == "-") return true;
    const bool yearly = !text.empty() && text[0] == 'M';
    const size_t split = text.find(yearly ? '/' : 'T');
    if (split == std::string::npos) return false;
    const std::string day = text.substr(0, split);
    std::string clock = text.substr(split + 1);
    // The sign is taken off first because -0:30 would lose it once the hour is read as 0.
    const bool negative = !clock.empty() && clock[0] == '-';
    if (negative) clock.erase(0, 1);

    int a = 0, b = 0, c = 0, h = 0, m = 0, n = 0, k = 0;
    if (yearly) {
        if (std::sscanf(day.c_str(), "M%d.%d.%d%n", &a, &b, &c, &n) != 3 || a < 1 || a > 12 || b < 1 || b > 5 ||
            c < 0 || c > 6)
            return false;
    } else if (std::sscanf(day.c_str(), "%d-%d-%d%n", &a, &b, &c, &n) != 3 || a < 1 || a > 65535 || b < 1 ||
               b > 12 || c < 1 || c > 31) {
        return false;
    }
    // %n stores how many characters were read, so comparing it with the length rejects trailing
    // text. The digit test stops a second sign or a space, which %d would accept. Until all checks
    // pass, d stays zeroed.
    if (size_t(n) != day.size() || clock.empty() || !std::isdigit(static_cast<unsigned char>(clock[0])) ||
        std::sscanf(clock.c_str(), "%d:%d%n", &h, &m, &k) != 2 || size_t(k) != clock.size() || h > 128 || m < 0 ||
        m > 59)
        return false;
    const int minutes = (h * 60 + m) * (negative ? -1 : 1);
    if (minutes / 60 < -128 || minutes / 60 > 127) return false;
    d.wYear = uint16_t(yearly ? 0 : a);
    d.wMonth = uint16_t(yearly ? a : b);
    d.wDay = uint16_t(yearly ? b : c);
    d.wDayOfWeek = uint16_t(yearly ? c : 0);
    d.wHour = uint16_t(int16_t(minutes / 60));
    d.wMinute = uint16_t(int16_t(minutes % 60));
    return true;
}

// Names and time difference are left out, so sites in different zones can share a rule. The
// weekday counts just for yearly dates.
bool SameRule(const CDaylightSavingTimeData& a, const CDaylightSavingTimeData& b)
{
    auto same = [](const SYSTEMTIME& x, const SYSTEMTIME& y) {
        return x.wYear == y.wYear && x.wMonth == y.wMonth && x.wDay == y.wDay &&
               (x.wYear != 0 || x.wDayOfWeek == y.wDayOfWeek) && Minutes(x) == Minutes(y);
    };
    return a.m_iDstBias == b.m_iDstBias && same(a.m_systemtimeDst, b.m_systemtimeDst) &&
           same(a.m_systemtimeStd, b.m_systemtimeStd);
}

// Whole minutes only: -19800 gives -05:30, and leftover seconds are dropped.
std::string FormatOffset(int seconds)
{
    const int magnitude = std::abs(seconds) / 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", seconds < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return buf;
}

bool ParseOffset(const std::string& text, int& seconds)
{
    int h = 0, m = 0, n = 0;
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return false;
    // n counts from after the sign, hence the + 1; on failure seconds keeps its old value.
    if (std::sscanf(text.c_str() + 1, "%2d:%2d%n", &h, &m, &n) != 2 || size_t(n) + 1 != text.size() || h > 23 ||
        m > 59 || !std::isdigit(static_cast<unsigned char>(text[1])))
        return false;
    seconds = (h * 3600 + m * 60) * (text[0] == '-' ? -1 : 1);
    return true;
}

} // namespace dstrule
