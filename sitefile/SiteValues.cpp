/*
 * Checks a site's longitude, latitude, elevation, time difference and daylight-saving code in that
 * order and returns a message for the first one out of range. Both angles go through one helper,
 * which takes the coordinate's name as a string id and its limit in degrees. An empty string means
 * no fault, and folders return it before any value is looked at.
 */
#include "sitefile/SiteValues.h"

#include "sitefile/LocationData.h"
#include "sitefile/SiteFileStrings.h"

#include <cstdio>

namespace sitefile {
namespace {

std::string Angle(unsigned d, unsigned m, unsigned s)
{
    char b[48];
    std::snprintf(b, sizeof b, "%u°%02u'%02u\"", d, m, s);
    return b;
}

// Degrees up to limit, minutes and seconds 0..59, and nothing past limit°00'00".
std::string AngleFault(unsigned what, unsigned d, unsigned m, unsigned s, unsigned limit)
{
    // The limit itself passes only as a whole degree: with limit 180, 180°00'00" is accepted and
    // 180°00'01" is a fault.
    if (m > 59 || s > 59 || d > limit || (d == limit && (m || s)))
        return Text(IDS_VALUE_ANGLE_OUTSIDE, {Text(what), Angle(d, m, s), std::to_string(limit)});
    return {};
}

} // namespace

std::string SiteValueFault(const CLocationData& d, int ruleCount)
{
    if (d.IsFolder()) return {};
    const CLocationOnEarth& p = d.m_Position;
    if (std::string f = AngleFault(IDS_VALUE_LONGITUDE, p.m_uiLongitudeD, p.m_uiLongitudeM, p.m_uiLongitudeS, 180);
        !f.empty())
        return f;
    if (std::string f = AngleFault(IDS_VALUE_LATITUDE, p.m_uiLatitudeD, p.m_uiLatitudeM, p.m_uiLatitudeS, 90);
        !f.empty())
        return f;
    if (p.m_iLandHeight < kMinElevation || p.m_iLandHeight > kMaxElevation)
        return Text(IDS_VALUE_ELEVATION_OUTSIDE,
                    {std::to_string(p.m_iLandHeight), std::to_string(kMinElevation), std::to_string(kMaxElevation)});
    if (d.m_iTimeDifferenceH < 0 || d.m_iTimeDifferenceH > kMaxTimeDifferenceHours || d.m_iTimeDifferenceM < 0 ||
        d.m_iTimeDifferenceM > 59)
        return Text(IDS_VALUE_TIME_DIFFERENCE_OUTSIDE,
                    {std::to_string(d.m_iTimeDifferenceH), std::to_string(d.m_iTimeDifferenceM)});
    // Codes count from 0, so 5 rules allow 0..4; without a rule count the bound is what the
    // record's 16-bit field can hold.
    const int maxCode = ruleCount > 0 ? ruleCount - 1 : 65535;
    if (d.m_iDstCode < 0 || d.m_iDstCode > maxCode)
        return Text(IDS_VALUE_DST_CODE_OUTSIDE, {std::to_string(d.m_iDstCode), std::to_string(maxCode)});
    return {};
}

} // namespace sitefile
