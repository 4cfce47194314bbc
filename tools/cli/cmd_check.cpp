// check-sites: every site of a site file (or of one folder) against the zone
// at its position, the elevation tiles and the sea; and the zone lookup that
// an import's --zones-from-position uses.
#include "tools/cli/Cli.h"
#include "tools/cli/CliStrings.h"

#include "astro/DaylightSavingTime.h"
#include "astro/DstFromZones.h"
#include "astro/DstRecord.h"
#include "astro/SiteZone.h"
#include "astro/ZoneInfo.h"
#include "astro/ZoneMap.h"
#include "explorer/checks/SiteChecks.h"
#include "explorer/map/ElevationTiles.h"
#include "explorer/map/MapDataFolder.h"
#include "sitefile/LocationFile.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace cli {
// Checks the sites of a site file against zone, rules and elevation data, repairs chosen kinds of
// finding, and gives imports their zones by position. All three entry points first open a World,
// then point a sitecheck::Context at its members, so the World must outlive the context. The
// command gathers its findings in one pass and applies fixes afterwards. For an import,
// SubtreeRecords supplies sorted record numbers, and ZonesFromPosition uses such a list to tell
// the new sites from those already there.
std::string DefaultRulesFile();
}

namespace {

using cli::Args;

const char* const kUsage =
    "check-sites FILE [--folder PATH] [--rules FILE] [--zones FILE] [--data DIR] [--fix KIND[,KIND...]|--fix all]";

// The rules table, its zones and the zone lookup, opened together.
struct World {
    CDaylightSavingTime table;
    dstzones::ZoneList list;
    sitezone::SiteZones zones;
    // The order matters: the rules are read and checked, then the table and its zone list are
    // filled, and the zone lookup is opened last because it is given both. On false, error holds a
    // complete message.
    bool Open(const std::string& rules, const std::string& zonesFile, std::string& error)
    {
        std::string bytes;
        std::string why = dstrecord::ReadRulesFile(rules, bytes);
        if (why.empty()) why = dstrecord::CheckRecords(bytes);
        if (!why.empty()) {
            error = cli::Msg(cli::IDS_RULES_UNREADABLE, {rules, why});
            return false;
        }
        table.Create(rules, 0, 0);
        // The result is not tested, so a rules file without a zones file beside it does not stop
        // the opening here.
        dstzones::ReadZoneList(dstzones::ZonesFileFor(rules), list);
        if (!zones.Open(zonesFile, table.m_arrayDstData, list, zoneinfo::Folder(), &error)) {
            error = cli::Msg(cli::IDS_ZONES_UNREADABLE, {zonesFile, error});
            return false;
        }
        return true;
    }
};

// Returns 1 while findings remain unfixed and 0 when none do: 5 findings with 3 fixed give 1.
int RunCheckSites(const Args& original)
{
    Args args = original;
    std::string folderPath, rules = cli::DefaultRulesFile(), zonesFile = zonemap::DefaultFile(),
                data = mapdata::DefaultDataFolder(), fixText;
    cli::TakeOption(args, "--folder", folderPath);
    cli::TakeOption(args, "--rules", rules);
    cli::TakeOption(args, "--zones", zonesFile);
    cli::TakeOption(args, "--data", data);
    const bool fixing = cli::TakeOption(args, "--fix", fixText);
    // The known options have been taken out by now, so an option still present is an unknown one.
    if (std::string unknown; !toolargs::OnlyPositional(args, unknown)) return cli::Fail(cli::Msg(cli::IDS_UNKNOWN_OPTION, {unknown}));
    if (args.size() != 1) return cli::Usage("check-sites");

    std::set<std::string> fixKinds;
    if (fixing) {
        std::stringstream ss(fixText);
        for (std::string k; std::getline(ss, k, ',');) {
            // Every name in the list is checked before the site file is opened, so a misspelt kind
            // ends the command with nothing changed.
            bool known = k == "all";
            for (auto kind : {sitecheck::Kind::TimeDifference, sitecheck::Kind::Rule, sitecheck::Kind::Elevation,
                              sitecheck::Kind::LongitudeSign, sitecheck::Kind::OutOfRange})
                known |= k == sitecheck::KindName(kind);
            if (!known)
                return cli::Fail(cli::Msg(cli::IDS_FIX_KINDS));
            fixKinds.insert(k);
        }
    }

    World world;
    std::string error;
    if (!world.Open(rules, zonesFile, error)) return cli::Fail(error);
    CElevationTiles tiles;
    tiles.OpenTiles(data, "");
    if (tiles.AvailableTiles() == 0)
        std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_NO_ELEVATION_TILES, {data}).c_str());
    sitecheck::Context context;
    context.zones = &world.zones;
    context.rules = &world.table.m_arrayDstData;
    // Null stands for no elevation tiles; the run goes on after the warning.
    context.tiles = tiles.AvailableTiles() ? &tiles : nullptr;

    CLocationFile file;
    const bool ok = fixing ? cli::OpenForEdit(file, args[0], error) : cli::OpenForRead(file, args[0], error);
    if (!ok) return cli::Fail(error);
    int folder = 0;
    if (!cli::FindFolder(file, folderPath, folder, error)) {
        file.Close(0, 0);
        return cli::Fail(error);
    }
    std::vector<sitecheck::Finding> findings;
    // The whole tree is checked before the first fix, so the findings describe the file as it was
    // opened.
    if (!sitecheck::CheckTree(file, folder, context, findings, error)) {
        file.Close(0, 0);
        return cli::Fail(cli::Msg(cli::IDS_CHECK_TREE_FAILED, {args[0], error}));
    }
    int fixed = 0;
    for (const auto& f : findings) {
        const bool fixThis = f.fixable && (fixKinds.count("all") || fixKinds.count(sitecheck::KindName(f.kind)));
        std::printf("%s: %s: %s%s\n", f.path.c_str(), sitecheck::KindName(f.kind), f.text.c_str(),
                    fixThis ? cli::Msg(cli::IDS_FINDING_FIXED).c_str() : "");
        if (!fixThis) continue;
        CLocationData d(CLocationFile::GetNoteSize());
        CLocationDataPtr p;
        // The record is read again for each finding. Two fixes to one site therefore add up, where
        // a copy kept from the check would undo the first.
        if (!file.ReadRecord(f.record, &p, &d) || !sitecheck::ApplyFix(f, d) || !file.UpdateRecord(f.record, &d)) {
            file.Close(0, 0);
            return cli::Fail(cli::Msg(cli::IDS_FIX_FAILED, {args[0], f.path}));
        }
        ++fixed;
    }
    if (fixing) {
        // Closing with 1 is the step that saves, so its failure is reported as a failed save. With
        // nothing fixed the file is closed with 0, as on the error paths.
        if (fixed && !file.Close(1, 0)) return cli::Fail(cli::SaveFailure(file, args[0]));
        if (!fixed) file.Close(0, 0);
    } else {
        file.Close(0, 0);
    }
    const std::string count = std::to_string(findings.size());
    std::fprintf(stderr, "marivane-cli: %s\n",
                 (fixing ? cli::Msg(cli::IDS_FINDINGS_FIXED, {count, std::to_string(fixed)}) : cli::Msg(cli::IDS_FINDINGS, {count})).c_str());
    return findings.size() > size_t(fixed) ? 1 : 0;
}

} // namespace

namespace cli {

// Walks the child and next links with a stack of its own and returns the readable records, the
// starting folder included. The result is sorted because ZonesFromPosition does a binary search in
// such a list.
std::vector<int> SubtreeRecords(CLocationFile& file, int folder)
{
    std::vector<int> out, stack{folder};
    CLocationData d(CLocationFile::GetNoteSize());
    CLocationDataPtr p;
    // Limits the number of steps to one more than the file's slots, so links that form a loop in a
    // damaged file cannot keep the walk going.
    int budget = file.GetSlotCount() + 1;
    while (!stack.empty() && budget-- > 0) {
        const int r = stack.back();
        stack.pop_back();
        if (!file.ReadRecord(r, &p, &d)) continue;
        out.push_back(r);
        // The starting folder's own next link is not followed, as it leads to a sibling outside
        // the subtree.
        if (r != folder && p.m_iNext != -1) stack.push_back(p.m_iNext);
        if (p.m_iChild != -1) stack.push_back(p.m_iChild);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// before must be sorted in rising order; records in it are left alone. If an update fails, changed
// holds the number of sites updated up to then.
bool ZonesFromPosition(CLocationFile& file, int folder, const std::vector<int>& before, int& changed,
                       std::string& error)
{
    World world;
    if (!world.Open(DefaultRulesFile(), zonemap::DefaultFile(), error)) return false;
    sitecheck::Context context;
    context.zones = &world.zones;
    context.rules = &world.table.m_arrayDstData;
    changed = 0;
    CLocationData d(CLocationFile::GetNoteSize());
    CLocationDataPtr p;
    for (const int r : SubtreeRecords(file, folder)) {
        if (std::binary_search(before.begin(), before.end(), r)) continue;
        if (!file.ReadRecord(r, &p, &d) || d.IsFolder()) continue;
        // A site for which no zone can be taken is passed over, neither written nor counted, and
        // is not an error.
        if (!sitecheck::TakeZone(context, d)) continue;
        if (!file.UpdateRecord(r, &d)) {
            error = cli::Msg(cli::IDS_SITE_NOT_UPDATED);
            return false;
        }
        ++changed;
    }
    return true;
}

// Works on a site in memory and writes no file. The rules and zone data are opened anew on each
// call, so ZonesFromPosition, which opens them once, suits many sites better.
bool TakeZoneOfPosition(CLocationData& site, std::string& error)
{
    World world;
    if (!world.Open(DefaultRulesFile(), zonemap::DefaultFile(), error)) return false;
    sitecheck::Context context;
    context.zones = &world.zones;
    context.rules = &world.table.m_arrayDstData;
    if (sitecheck::TakeZone(context, site)) return true;
    error = cli::Msg(cli::IDS_NO_ZONE_AT_POSITION);
    return false;
}

} // namespace cli

MV_CLI_COMMAND("check-sites", kUsage, RunCheckSites);
