// The zone, time difference and daylight-saving rule code a site takes from
// its position: the zone lookup file, the rules table and the zones file
// beside it, and the installed zoneinfo. Everything is worked out per zone
// when opened, so a position costs one walk down the lookup grid.
#pragma once

#include "astro/DaylightSavingTimeData.h"
#include "astro/DstFromZones.h"
#include "astro/ZoneMap.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sitezone {

struct Answer {
    std::string_view zone;  // IANA name
    int timeDifference = 0; // seconds east
    int code = 0;           // rule code; -1 when no rule of the table says the zone's clock
    bool sea = false;       // outside every country's waters
    bool known = true;      // false when the installed zoneinfo lacks the zone (time difference, code unknown)
};

class SiteZones {
public:
    bool Open(const std::string& lookupFile, const std::vector<CDaylightSavingTimeData>& table,
              const dstzones::ZoneList& zones, const std::string& zoneinfoFolder, std::string* error = nullptr);
    bool IsOpen() const { return map_.IsOpen(); }
    // nullopt when the position is out of range (longitude -180..180,
    // latitude -90..90) or nothing is open.
    std::optional<Answer> Find(double longitude, double latitude) const;

private:
    zonemap::ZoneMap map_;
    std::vector<Answer> byZone_;
};

} // namespace sitezone
