// The zoneinfo (TZif) reader and the zone lookup file reader on arbitrary
// bytes: loading must not crash, hang or read past the end, and whatever
// loads must answer every question.
#include "astro/DstFromZones.h"
#include "astro/ZoneInfo.h"
#include "astro/ZoneMap.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    zoneinfo::Zone zone;
    if (zone.Load(bytes)) {
        const dstzones::Window w = dstzones::YearsWindow(2026, 2);
        zone.OffsetAt(w.from);
        zone.Changes(w.from, w.to);
        zone.ChangeBefore(w.from);
        zone.ChangeFrom(w.to);
        const int td = dstzones::NaturalTimeDifference(zone, w);
        dstzones::ReadZone(zone, td, w);
    }
    zonemap::ZoneMap map;
    if (map.Load(bytes)) {
        for (double lon : {-180.0, -75.5, 0.0, 139.7, 180.0})
            for (double lat : {-90.0, -33.3, 0.0, 51.5, 90.0}) map.Zone(lon, lat);
    }
    return 0;
}
