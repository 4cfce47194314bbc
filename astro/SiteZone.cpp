/*
 * Builds one answer per zone of the lookup file, in the file's own order, so the index the map
 * returns for a position also picks the answer.
 */
#include "astro/SiteZone.h"

#include "astro/ZoneInfo.h"

namespace sitezone {

bool SiteZones::Open(const std::string& lookupFile, const std::vector<CDaylightSavingTimeData>& table,
                     const dstzones::ZoneList& zones, const std::string& folder, std::string* error)
{
    // Emptied before the map is opened, so after a failed Open no stale answers remain and Find
    // returns nullopt.
    byZone_.clear();
    if (!map_.Open(lookupFile, error)) return false;
    const dstzones::Window w = dstzones::YearsWindow(dstzones::CurrentYear(), 2);
    for (size_t i = 0; i < map_.ZoneCount(); ++i) {
        Answer a;
        a.zone = map_.ZoneName(i);
        a.sea = zonemap::IsSeaZone(a.zone);
        zoneinfo::Zone zone;
        if (!zoneinfo::LoadZone(folder, map_.ZoneName(i), zone)) {
            // timeDifference keeps its default 0 here, so known must be tested first.
            a.known = false;
            a.code = -1;
        } else {
            const dstzones::ZoneCode code = dstzones::CodeForZone(map_.ZoneName(i), zone, table, zones, w);
            a.timeDifference = code.timeDifference;
            a.code = code.code;
        }
        byZone_.push_back(a);
    }
    return true;
}

std::optional<Answer> SiteZones::Find(double longitude, double latitude) const
{
    const int index = map_.ZoneIndex(longitude, latitude);
    if (index < 0 || size_t(index) >= byZone_.size()) return std::nullopt;
    return byZone_[size_t(index)];
}

} // namespace sitezone
