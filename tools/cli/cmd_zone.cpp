// The time zone of a position: the IANA zone from the zone lookup file, the
// time difference and the daylight-saving rule code a site there takes.
#include "tools/cli/Cli.h"
#include "tools/cli/CliStrings.h"

#include "astro/DaylightSavingTime.h"
#include "astro/DstFromZones.h"
#include "astro/DstRecord.h"
#include "astro/DstRuleForm.h"
#include "astro/TimeEx.h"
#include "astro/ZoneInfo.h"
#include "astro/SiteZone.h"
#include "astro/ZoneMap.h"
#include "platform/CodePage.h"

#include <cmath>
#include <cstdio>

namespace cli {
std::string DefaultRulesFile();
}

namespace {

using cli::Args;

// Passed whole to cli::Usage, this text matches no command name in the lookup there, so it is
// printed as it stands.
const char* const kZoneUsage = "zone LON LAT [--rules FILE] [--zones FILE]";

// Exits with 0 when a zone is found that the zone data knows, 1 when the zone has a name but is
// not known there, and 2, through cli::Fail or cli::Usage, for bad arguments, unreadable files or
// a position without a zone.
int RunZone(const Args& original)
{
    Args args = original;
    std::string rules = cli::DefaultRulesFile(), zonesFile = zonemap::DefaultFile();
    // Options are taken out of the copy first, so that the count below sees just LON and LAT.
    cli::TakeOption(args, "--rules", rules);
    cli::TakeOption(args, "--zones", zonesFile);
    if (args.size() != 2) return cli::Usage(kZoneUsage);
    double lon, lat;
    // The finite test is needed because NaN compares false with both bounds and would slip
    // through. The bounds themselves are accepted: -180 and 180 pass, 180.5 fails.
    if (!cli::ParseDouble(args[0], lon) || !std::isfinite(lon) || lon < -180.0 || lon > 180.0)
        return cli::Fail(cli::Msg(cli::IDS_LONGITUDE_OUT_OF_RANGE, {args[0]}));
    if (!cli::ParseDouble(args[1], lat) || !std::isfinite(lat) || lat < -90.0 || lat > 90.0)
        return cli::Fail(cli::Msg(cli::IDS_LATITUDE_OUT_OF_RANGE, {args[1]}));
    std::string bytes;
    // An empty string means success here, so the records are checked just when the read worked,
    // and the first cause found is the one reported.
    std::string why = dstrecord::ReadRulesFile(rules, bytes);
    if (why.empty()) why = dstrecord::CheckRecords(bytes);
    if (!why.empty()) return cli::Fail(cli::Msg(cli::IDS_RULES_UNREADABLE, {rules, why}));
    CDaylightSavingTime table;
    table.Create(rules, 0, 0);
    dstzones::ZoneList list;
    dstzones::ReadZoneList(dstzones::ZonesFileFor(rules), list);
    sitezone::SiteZones zones;
    std::string error;
    if (!zones.Open(zonesFile, table.m_arrayDstData, list, zoneinfo::Folder(), &error))
        return cli::Fail(cli::Msg(cli::IDS_ZONES_UNREADABLE, {zonesFile, error}));
    const std::optional<sitezone::Answer> a = zones.Find(lon, lat);
    if (!a) return cli::Fail(cli::Msg(cli::IDS_NO_ZONE_FOR_POSITION));
    if (!a->known) {
        std::printf("%s - - %s\n", std::string(a->zone).c_str(), cli::Msg(cli::IDS_ZONE_NOT_IN_TZDATA).c_str());
        return 1;
    }
    // A negative code means that no rule fits; the message then stands in for the name and "-" for
    // the code. The size test keeps the index inside the table.
    const std::string name = a->code >= 0 && size_t(a->code) < table.m_arrayDstData.size()
                                 ? platform::Cp932ToUtf8Lossy(table.m_arrayDstData[size_t(a->code)].m_strShortName)
                                 : cli::Msg(cli::IDS_ZONE_NO_RULE_FITS);
    std::printf("%s %s %s %s%s\n", std::string(a->zone).c_str(), dstrule::FormatOffset(a->timeDifference).c_str(),
                a->code >= 0 ? std::to_string(a->code).c_str() : "-", name.c_str(), a->sea ? cli::Msg(cli::IDS_ZONE_AT_SEA).c_str() : "");
    return 0;
}

} // namespace

MV_CLI_COMMAND("zone", kZoneUsage, RunZone);
