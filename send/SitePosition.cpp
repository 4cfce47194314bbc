/*
 * Converts between a site file's record and SitePosition. A record keeps sign flags, whole
 * degrees, minutes and seconds, and Shift-JIS names; SitePosition has signed decimal degrees,
 * offsets in seconds and UTF-8. FromLocationData asks DstBiasAt for the bias at the given moment,
 * while ToLocationData takes the time difference from the computer, not from the position.
 * ToLocationData and DescribePosition round angles to whole seconds and need finite ones, which
 * IsPlausible checks.
 */
#include "send/SitePosition.h"

#include "astro/DaylightSavingTime.h"
#include "astro/TimeEx.h"
#include "platform/CodePage.h"
#include "platform/TimeZone.h"
#include "send/SendStrings.h"
#include "sitefile/LocationData.h"
#include "sitefile/LocationFile.h"

#include <cmath>
#include <cstdio>

namespace sitesend {
namespace {

// Reads the calendar fields as if they were UTC, whatever zone the object is in, so two local
// readings can be subtracted as seconds.
std::time_t FieldsAsUtc(const CTimeEx& t)
{
    std::tm tm{};
    tm.tm_year = t.m_iYear - 1900;
    tm.tm_mon = t.m_iMonth - 1;
    tm.tm_mday = t.m_iDay;
    tm.tm_hour = t.m_iHour;
    tm.tm_min = t.m_iMinute;
    tm.tm_sec = t.m_iSecond;
    return timegm(&tm);
}

// Degrees, minutes and seconds of an angle, rounded to whole seconds.
void Split(double degrees, unsigned& d, unsigned& m, unsigned& s)
{
    // Rounding the whole angle before splitting lets a carry run through: 10.99999 degrees is
    // 35999.964 seconds, rounds to 36000 and gives 11 0 0, not 10 59 60. The sign is dropped;
    // callers keep the hemisphere apart.
    long total = std::lround(std::fabs(degrees) * 3600.0);
    d = unsigned(total / 3600);
    m = unsigned(total / 60 % 60);
    s = unsigned(total % 60);
}

// Cuts UTF-8 text to what a name of a site file holds (label length in
// Shift-JIS bytes), never inside a character.
std::string SiteName(const std::string& utf8)
{
    std::string sjis = platform::Utf8ToCp932Lossy(utf8);
    const size_t limit = size_t(CLocationFile::GetLabelLength());
    if (sjis.size() <= limit) return sjis;
    size_t i = 0;
    // With a limit of 5 and three two-byte characters, i goes 0, 2, 4 and stops, as 4 + 2 exceeds
    // 5; 4 bytes remain.
    while (i < sjis.size()) {
        const size_t n = platform::IsCp932LeadByte(static_cast<unsigned char>(sjis[i])) ? 2 : 1;
        if (i + n > limit) break;
        i += n;
    }
    return sjis.substr(0, i);
}

} // namespace

double EastMinus180To180(double longitude)
{
    if (!std::isfinite(longitude)) return longitude;
    // fmod keeps the sign, so one step of 360 is enough: 200 becomes -160 and -190 becomes 170.
    // Exactly -180 becomes 180.
    double l = std::fmod(longitude, 360.0);
    if (l > 180.0) l -= 360.0;
    if (l <= -180.0) l += 360.0;
    return l;
}

// Converts the same instant twice, to standard time and to the rule's clock, and subtracts the
// readings. With offset 3600 at 12:00 UTC, 13:00 against 14:00 gives 3600.
int DstBiasAt(int dstCode, int standardOffset, std::time_t utcNow)
{
    std::tm tm{};
    gmtime_r(&utcNow, &tm);
    const CTimeEx utc(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, CTimeEx::UTC, 0,
                      0, 0.0);
    CTimeEx standard = utc, clock = utc;
    standard.FromUTC(CTimeEx::LST, standardOffset, dstCode, 0.0);
    clock.FromUTC(CTimeEx::DST, standardOffset, dstCode, 0.0);
    return int(FieldsAsUtc(clock) - FieldsAsUtc(standard));
}

SitePosition FromLocationData(const CLocationData& site, std::time_t utcNow)
{
    SitePosition p;
    p.name = platform::Cp932ToUtf8Lossy(site.m_strName1);
    const CLocationOnEarth& e = site.m_Position;
    const double lat = e.m_uiLatitudeD + e.m_uiLatitudeM / 60.0 + e.m_uiLatitudeS / 3600.0;
    const double lon = e.m_uiLongitudeD + e.m_uiLongitudeM / 60.0 + e.m_uiLongitudeS / 3600.0;
    p.latitude = e.m_iLatitudeN ? lat : -lat;
    p.longitude = EastMinus180To180(e.m_iLongitudeE ? lon : -lon);
    p.elevation = e.m_iLandHeight;
    // Hours and minutes are magnitudes with one shared sign flag: 3 and 30 with the flag clear
    // give -12600.
    const int magnitude = site.m_iTimeDifferenceH * 3600 + site.m_iTimeDifferenceM * 60;
    p.standardOffset = site.m_iTimeDifferencePlus ? magnitude : -magnitude;
    p.dstBias = DstBiasAt(site.m_iDstCode, p.standardOffset, utcNow);
    return p;
}

void ToLocationData(const SitePosition& position, CLocationData& site)
{
    site.m_iKind = 0;
    site.m_strName1 = SiteName(position.name);
    site.m_strName2.clear();
    CLocationOnEarth& e = site.m_Position;
    const double lon = EastMinus180To180(position.longitude);
    e.m_iLongitudeE = lon >= 0 ? 1 : 0;
    Split(lon, e.m_uiLongitudeD, e.m_uiLongitudeM, e.m_uiLongitudeS);
    e.m_iLatitudeN = position.latitude >= 0 ? 1 : 0;
    Split(position.latitude, e.m_uiLatitudeD, e.m_uiLatitudeM, e.m_uiLatitudeS);
    e.m_iLandHeight = int(std::lround(position.elevation));
    // The record keeps the computer's standard offset; code 1 makes every
    // reader take the computer's zone afresh, daylight-saving time included.
    TIME_ZONE_INFORMATION tz{};
    platform::GetTimeZoneInformation(tz);
    // Bias counts the minutes to add to local time to reach UTC, so east is negative: -540 becomes
    // 32400, stored as plus 9 h 0 min.
    const int offset = -int(tz.Bias) * 60;
    site.m_iTimeDifferencePlus = offset >= 0 ? 1 : 0;
    site.m_iTimeDifferenceH = std::abs(offset) / 3600;
    site.m_iTimeDifferenceM = std::abs(offset) / 60 % 60;
    site.m_iDstCode = 1;
    site.m_strUrl.clear();
}

bool IsPlausible(const SitePosition& p, std::string* why)
{
    auto fail = [&](unsigned id) {
        if (why) *why = Say(id);
        return false;
    };
    // This test must come first: comparisons with NaN are false, so the range checks below would
    // let it through.
    if (!std::isfinite(p.latitude) || !std::isfinite(p.longitude) || !std::isfinite(p.elevation))
        return fail(IDS_SEND_NOT_A_NUMBER);
    if (std::fabs(p.latitude) > 90.0) return fail(IDS_SEND_BEYOND_POLES);
    if (std::fabs(p.longitude) > 360.0) return fail(IDS_SEND_LONGITUDE_RANGE);
    if (p.elevation < -11000.0 || p.elevation > 9000.0) return fail(IDS_SEND_ELEVATION_RANGE);
    if (std::abs(p.standardOffset) > 14 * 3600 || std::abs(p.dstBias) > 3 * 3600)
        return fail(IDS_SEND_OFFSET_RANGE);
    return true;
}

std::string DescribePosition(double latitude, double longitude, double elevation)
{
    unsigned ld, lm, ls, od, om, os;
    Split(latitude, ld, lm, ls);
    const double lon = EastMinus180To180(longitude);
    Split(lon, od, om, os);
    char text[128];
    std::snprintf(text, sizeof text, "%u\u00b0%02u'%02u\"%c %u\u00b0%02u'%02u\"%c", ld, lm, ls,
                  latitude < 0 ? 'S' : 'N', od, om, os, lon < 0 ? 'W' : 'E');
    std::string out = text;
    if (!std::isfinite(elevation)) return out + ", " + Say(IDS_SEND_NO_ELEVATION);
    std::snprintf(text, sizeof text, ", %.0f m", elevation);
    return out + text;
}

std::string DescribeOffset(int seconds)
{
    char text[16];
    // The sign is taken apart from the digits so that -1800 gives "-00:30"; seconds beyond whole
    // minutes are dropped.
    const int a = std::abs(seconds);
    std::snprintf(text, sizeof text, "%c%02d:%02d", seconds < 0 ? '-' : '+', a / 3600, a / 60 % 60);
    return text;
}

} // namespace sitesend
