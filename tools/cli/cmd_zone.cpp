// The time zone of a position: the IANA zone from the zone lookup file, the
// time difference and the daylight-saving rule code a site there takes.
#include "tools/cli/Cli.h"

#include "astro/DaylightSavingTime.h"
#include "astro/DstFromZones.h"
#include "astro/DstRecord.h"
#include "astro/DstRuleForm.h"
#include "astro/TimeEx.h"
#include "astro/ZoneInfo.h"
#include "astro/ZoneMap.h"
#include "platform/CodePage.h"

#include <cmath>
#include <cstdio>

namespace cli {
std::string DefaultRulesFile();
}

namespace {

using cli::Args;

const char* const kZoneUsage = "zone LON LAT [--rules FILE] [--zones FILE]";

int RunZone(const Args& original)
{
    Args args = original;
    std::string rules = cli::DefaultRulesFile(), zonesFile = zonemap::DefaultFile();
    cli::TakeOption(args, "--rules", rules);
    cli::TakeOption(args, "--zones", zonesFile);
    if (args.size() != 2) return cli::Usage(kZoneUsage);
    double lon, lat;
    if (!cli::ParseDouble(args[0], lon) || !std::isfinite(lon) || lon < -180.0 || lon > 180.0)
        return cli::Fail("longitude out of range: " + args[0]);
    if (!cli::ParseDouble(args[1], lat) || !std::isfinite(lat) || lat < -90.0 || lat > 90.0)
        return cli::Fail("latitude out of range: " + args[1]);
    zonemap::ZoneMap map;
    std::string error;
    if (!map.Open(zonesFile, &error))
        return cli::Fail(zonesFile + ": " + error + " (the set-up builds the zone lookup file)");
    const std::string zoneName(map.Zone(lon, lat));

    std::string bytes;
    std::string why = dstrecord::ReadRulesFile(rules, bytes);
    if (why.empty()) why = dstrecord::CheckRecords(bytes);
    if (!why.empty()) return cli::Fail(rules + ": cannot be read as a rules file (" + why + ")");
    CDaylightSavingTime table;
    table.Create(rules, 0, 0);
    dstzones::ZoneList list;
    dstzones::ReadZoneList(dstzones::ZonesFileFor(rules), list);

    zoneinfo::Zone zone;
    if (!zoneinfo::LoadZone(zoneinfo::Folder(), zoneName, zone)) {
        std::printf("%s - - (not in the installed tzdata)\n", zoneName.c_str());
        return 1;
    }
    const dstzones::ZoneCode code = dstzones::CodeForZone(zoneName, zone, table.m_arrayDstData, list,
                                                          dstzones::YearsWindow(dstzones::CurrentYear(), 2));
    std::string name = code.code >= 0 && size_t(code.code) < table.m_arrayDstData.size()
                           ? platform::Cp932ToUtf8Lossy(table.m_arrayDstData[size_t(code.code)].m_strShortName)
                           : "(no rule of the rules file fits)";
    std::printf("%s %s %s %s%s\n", zoneName.c_str(), dstrule::FormatOffset(code.timeDifference).c_str(),
                code.code >= 0 ? std::to_string(code.code).c_str() : "-", name.c_str(),
                zonemap::IsSeaZone(zoneName) ? " (at sea)" : "");
    return 0;
}

} // namespace

MV_CLI_COMMAND("zone", kZoneUsage, RunZone);
