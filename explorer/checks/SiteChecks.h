// Checks of observing sites against the world: the zone at a site's position
// (time difference and daylight-saving rule), the elevation tiles, the sea,
// and a longitude whose sign puts the site where its clock does not belong.
// Each finding says what the check expected; nothing is changed unless the
// caller applies a finding's fix.
#pragma once

#include "astro/DaylightSavingTimeData.h"
#include "astro/SiteZone.h"

#include <string>
#include <vector>

class CElevationTiles;
class CLocationData;
class CLocationFile;

namespace sitecheck {

enum class Kind {
    TimeDifference, // differs from the zone's
    Rule,           // a rule code the zone does not follow
    Elevation,      // more than kElevationTolerance from the tiles
    Sea,            // in the open sea
    LongitudeSign,  // the clock fits the position with the longitude's sign turned
    OutOfRange,     // a value outside what the program takes
};
const char* KindName(Kind kind);

// Elevations further than this from the tiles' value are findings.
constexpr int kElevationTolerance = 500;

struct Finding {
    int record = -1;      // the site's record (CheckTree), -1 for CheckSite
    std::string path;     // "/"-separated names from the root, UTF-8 (CheckTree)
    Kind kind = Kind::TimeDifference;
    std::string text;     // what is wrong and what was expected, English
    bool fixable = false; // ApplyFix can set the expected value
    // The expected values a fix sets (only those of the kind).
    int timeDifference = 0; // seconds east
    int code = 0;
    int elevation = 0;
    double longitude = 0;
};

struct Context {
    const sitezone::SiteZones* zones = nullptr;                // null or closed: no zone checks
    const std::vector<CDaylightSavingTimeData>* rules = nullptr; // for the names of codes and equal rules
    CElevationTiles* tiles = nullptr;                          // null or without tiles: no elevation check
};

// The time difference of a site in seconds east.
int SiteTimeDifference(const CLocationData& site);
void SetSiteTimeDifference(CLocationData& site, int seconds);

std::vector<Finding> CheckSite(const CLocationData& site, const Context& context);
// Every site in the subtree of folder, in the tree's order. false (and why)
// when the tree cannot be walked.
bool CheckTree(CLocationFile& file, int folder, const Context& context, std::vector<Finding>& findings,
               std::string& error);
// Sets the finding's expected value in site; false when the finding has none.
bool ApplyFix(const Finding& finding, CLocationData& site);

// The time difference and rule the zone at the site's position gives it;
// false when no zone is known there (out of range, no lookup file).
bool TakeZone(const Context& context, CLocationData& site);

} // namespace sitecheck
