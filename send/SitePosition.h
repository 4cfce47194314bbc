// A site as the programs we send it to see it: decimal degrees, metres and
// the UTC offset split into the standard part and the daylight-saving bias
// in force at the moment of sending. Every peer's own form is derived from
// this one (see Conventions.h).
#pragma once

#include <ctime>
#include <string>

class CLocationData;

namespace sitesend {

struct SitePosition {
    std::string name;        // UTF-8
    std::string country;     // UTF-8; may be empty
    double latitude = 0;     // degrees, north positive
    double longitude = 0;    // degrees, east positive, -180..180
    double elevation = 0;    // metres above sea level
    int standardOffset = 0;  // seconds east of UTC, daylight-saving time not included
    int dstBias = 0;         // seconds the site's rule adds at the moment of sending
};

// The site of a record read from a site file. The daylight-saving bias is the
// one the site's rule gives at utcNow; it needs the rules table loaded
// (CTimeEx::Create) for rule codes from 2, and is 0 without it.
SitePosition FromLocationData(const CLocationData& site, std::time_t utcNow);

// The bias (seconds) the rule dstCode adds to a clock standardOffset seconds
// east of UTC at utcNow.
int DstBiasAt(int dstCode, int standardOffset, std::time_t utcNow);

// A new site record for a position (a receiver's fix): the position rounded
// to whole seconds of arc and whole metres, names cut to what a site file
// holds, and the computer's time difference with its own zone's rule (code 1).
void ToLocationData(const SitePosition& position, CLocationData& site);

// Whether the values can be a place on Earth (finite, |lat| <= 90,
// |lon| <= 360, elevation between -11000 and 9000 m); why not in *why.
bool IsPlausible(const SitePosition& position, std::string* why = nullptr);

// "19°49'32"N 155°28'24"W, 4205 m" for messages; NaN elevation: "elevation not given".
std::string DescribePosition(double latitude, double longitude, double elevation);
// "+09:00", "-03:30"; seconds east of UTC.
std::string DescribeOffset(int seconds);

// Longitude folded into -180..180.
double EastMinus180To180(double longitude);

} // namespace sitesend
