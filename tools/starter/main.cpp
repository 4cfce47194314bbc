// marivane-starter: builds the starter standard site file, the world's
// observatories and major cities, from Stellarium's base locations,
// libgeonames and the program's own list of observatories, with the
// elevation tiles for the elevations the data lacks.
#include "astro/DaylightSavingTime.h"
#include "astro/DstFromZones.h"
#include "astro/DstRecord.h"
#include "astro/DstRuleForm.h"
#include "astro/SiteZone.h"
#include "astro/ZoneInfo.h"
#include "astro/ZoneMap.h"
#include "components/converters/ConvartStellariumFile.h"
#include "explorer/checks/SiteChecks.h"
#include "explorer/map/ElevationTiles.h"
#include "explorer/resources/StringTable.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "sitefile/LocationFile.h"
#include "tools/args/ToolArgs.h"
#include "tools/starter/BaseLocations.h"
#include "tools/starter/GeoNames.h"
#include "tools/starter/StarterOutput.h"
#include "tools/starter/StarterPlan.h"
#include "platform/Strings.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns the exit status instead of ending the program, so main can write return Usage(). The
// status 2 is the same one Fail gives, so a script can tell success (0) from failure but not a
// wrong command line from an unreadable input file.
int Usage()
{
    std::fprintf(stderr, "usage: marivane-starter --locations FILE --regions FILE --extra FILE --out DIR\n"
                         "                        [--elevation DIR] [--min-population N] [--min-population-japan N]\n"
                         "                        [--language ja|en]\n");
    return 2;
}

// Prints one line to stderr under the program's name and hands back the status for main to return.
// Messages are passed without a trailing newline because the format adds it.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "marivane-starter: %s\n", message.c_str());
    return 2;
}

// Replaces out with the raw bytes of the file; binary mode keeps line ends and zero bytes as they
// are. An empty file counts as read: inserting an empty buffer sets the fail state of text, not of
// in, so the result is true with an empty string.
bool ReadWhole(const std::string& path, std::string& out)
{
    // The error_code overload makes a missing path or a refused lookup a plain false instead of an
    // exception. The test also turns away directories, which an ifstream can open on some
    // platforms without being able to read them.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return bool(in) || in.eof();
}

// Writes the first part of the sources account; main appends the site check part to the same
// stream afterwards. The counts come straight from the report, so this must run after
// BuildStarterTree has filled it.
void WriteSources(std::FILE* out, const starter::StarterReport& r, const std::string& locations,
                  const std::string& extra, const std::string& elevation, const std::string& language)
{
    // The arguments after the format must stay in the order of its placeholders, since a swapped
    // pair of counts would still compile. The two list files are shown by file name alone, while
    // the elevation folder appears as given on the command line, or as "none". The temporary path
    // objects behind c_str() live until the fprintf call has ended.
    std::fprintf(out,
                 "Built by marivane-starter on this computer: the starter standard site file Standard.obs.\n\n"
                 "observatories and cities: Stellarium's base locations (%s): name, state, position, elevation,\n"
                 "  IANA time zone; the zone gives the time difference and the daylight-saving rule code through\n"
                 "  the program's rules file DstData.dst\n"
                 "observatories the base locations lack: the program's own list (%s), positions as the\n"
                 "  observatories publish them\n"
                 "countries and Japanese names: libgeonames (GeoNames cities and their Japanese translations):\n"
                 "  the country of the nearest city, the Japanese name of a city of the same name within 30 km\n"
                 "  (or of that name without its romaji ending such as -shi; in Japan also of a city within 5 km\n"
                 "  whose name begins the place's); translations in romaji are not taken\n"
                 "continents: Stellarium's UN geoscheme regions (regions-geoscheme.tab)\n"
                 "missing elevations: the program's elevation tiles (%s)\n\n"
                 "Where the sources disagree the observatory record wins: an elevation the record gives is kept\n"
                 "even where the elevation tiles (5 arc-minute cells, far too coarse for a summit) say otherwise;\n"
                 "the tiles only fill elevations the record lacks (0 m). Of several records of one observatory\n"
                 "(the same place to 100 m) the one with an elevation and a state is kept.\n\n"
                 "Chosen: every observatory, the national capitals, cities of at least 200,000 people and, in\n"
                 "Japan, of at least 50,000.\n"
                 "  %d observatories (%d from the program's list, %d duplicate records left out), %d cities,\n"
                 "  %d countries\n"
                 "  %d names in Japanese; %d Latin names folded to ASCII for Shift-JIS, %d cut to 60 bytes\n"
                 "  %d elevations taken from the tiles, %d left at 0 m (no land on the tiles)\n"
                 "  left out: %d places with an unknown zone, %d with no country\n\n"
                 "Licences:\n"
                 "- Stellarium's base locations: GNU GPL version 2 or later (Debian package stellarium-data).\n"
                 "- GeoNames (countries, Japanese names, via libgeonames): Creative Commons Attribution 4.0,\n"
                 "  www.geonames.org.\n"
                 "- The elevation tiles: see the map data's SOURCES.txt.\n\n"
                 "Order: continents, countries and places by the %s collation (ICU, through QCollator), the\n"
                 "  observatory folder first in each country%s.\n",
                 std::filesystem::path(locations).filename().c_str(), std::filesystem::path(extra).filename().c_str(),
                 elevation.empty() ? "none" : elevation.c_str(), r.observatories,
                 r.extraObservatories, r.duplicateObservatories, r.cities, r.countries, r.japaneseNames,
                 r.foldedNames, r.cutNames, r.elevationsFromTiles, r.elevationsMissing, r.unknownZones, r.noCountry,
                 language == "ja" ? "Japanese" : "English", language == "ja" ? ", Japan first in Asia" : "");
}

// The site checks of the starter: a place whose clock fits its position
// only with the longitude's sign turned is turned back, an elevation outside
// the program's range comes from the tiles (or the place is left out), a
// place in the open sea is left out; each place then takes the zone at its
// position, unless that zone belongs to another country than the place and
// the data's own zone to the place's (the lookup grid is coarse at borders).
// Every change is listed for the sources file.
class StarterChecks {
public:
    // Keeps a reference to the context, so the context must outlive this object, and what its
    // pointers lead to must stay alive too. The body builds countries_, the map from a zone to its
    // country codes that ChooseZone consults.
    StarterChecks(const sitecheck::Context& context, const std::string& zoneinfoFolder)
        : c_(context), folder_(zoneinfoFolder)
    {
        // Both tables are merged into the same sets, so a zone holds each country that either of
        // them names for it. A table that cannot be opened adds nothing, because getline fails at
        // once; with neither present no zone fits a country, and ChooseZone then goes by the
        // position.
        for (const char* tab : {"zone1970.tab", "zone.tab"}) {
            std::ifstream in(folder_ + "/" + tab);
            std::string line;
            while (std::getline(in, line)) {
                if (line.empty() || line[0] == '#') continue;
                std::istringstream f(line);
                std::string codes, coordinates, zone;
                std::getline(f, codes, '\t');
                std::getline(f, coordinates, '\t');
                // Reads up to the next tab or the end of the line, so a comment column after the
                // zone is dropped.
                std::getline(f, zone, '\t');
                std::istringstream cs(codes);
                // The codes column may hold several countries separated by commas: "AE,OM" enters
                // both AE and OM under the zone of that line. The set absorbs a code that the
                // second table repeats.
                for (std::string cc; std::getline(cs, cc, ',');) countries_[zone].insert(cc);
            }
        }
    }
    // Lines for the "Changes" list of the sources file, in the order the checks made them.
    // CheckPlace and ChooseZone append to it while the tree is being built, so it is complete only
    // after BuildStarterTree returns.
    std::vector<std::string> changes;
    // Counts the places where ChooseZone returned a zone from the lookup that differs by name from
    // the data's. It can exceed the zone lines in changes, which are written only when the clock
    // or the rule differs too.
    int zonesFromPosition = 0;

    // Time difference and rule of a zone, as the rules file gives them.
    bool ApplyZone(const std::string& zone, CLocationData& d)
    {
        // Each zone name is worked out once and remembered, failures included, so the many places
        // that share a zone cost one file read. A cached code is not recomputed: the zone list and
        // the rules have to be in place before the first call.
        auto cached = codes_.find(zone);
        if (cached == codes_.end()) {
            zoneinfo::Zone z;
            // Here -2 marks a zone without an answer. It stays when the name is empty, the zone
            // file does not load or there are no rules, and it is cached like a real code.
            dstzones::ZoneCode code{-2, 0};
            if (!zone.empty() && zoneinfo::LoadZone(folder_, zone, z) && c_.rules) {
                static const dstzones::ZoneList none;
                code = dstzones::CodeForZone(zone, z, *c_.rules, list_ ? *list_ : none,
                                             dstzones::YearsWindow(dstzones::CurrentYear(), 2));
            }
            cached = codes_.emplace(zone, code).first;
        }
        // On false the caller's d is left untouched, because both assignments come after this
        // test.
        if (cached->second.code == -2) return false;
        sitecheck::SetSiteTimeDifference(d, cached->second.timeDifference);
        // Other negative codes are stored as rule 0 while the time difference is still set: a code
        // of -1 gives 0, a code of 3 stays 3.
        d.m_iDstCode = std::max(cached->second.code, 0);
        return true;
    }
    // The list is borrowed, not copied, and must live as long as this object is used. Without a
    // list ApplyZone works with an empty one. Call it before the first ApplyZone, whose cached
    // results would not follow a later change.
    void SetZoneList(const dstzones::ZoneList* list) { list_ = list; }

    // Runs the site checks on a trial record and carries their results back through longitude and
    // altitude. False means the place is to be left out, and the reason has then been added to
    // changes.
    bool CheckPlace(const std::string& name, double& longitude, double latitude, int& altitude, const std::string& zone)
    {
        CLocationData d(CLocationFile::GetNoteSize());
        d.m_Position.Set(longitude, latitude, altitude);
        // The zone has to be applied before CheckSite, since the test of the longitude's sign
        // weighs the clock against the position. A place with an unknown zone passes with its
        // position and elevation unchanged.
        if (!ApplyZone(zone, d)) return true; // left to the plan, which counts unknown zones
        // The findings describe the record as it was at this point. They are not recomputed when
        // the loop changes altitude or longitude, which is why a turned longitude is handled to
        // its end inside its own case.
        for (const auto& f : sitecheck::CheckSite(d, c_)) {
            switch (f.kind) {
            case sitecheck::Kind::Sea:
                changes.push_back(name + ": left out, " + f.text);
                return false;
            case sitecheck::Kind::LongitudeSign: {
                longitude = f.longitude;
                changes.push_back(name + ": longitude sign turned, " + f.text);
                // Its elevation, measured at the wrong place, is checked again.
                CLocationData moved(d);
                // The copy keeps the time difference and rule of d and changes only the position,
                // so the second check judges the same clock at the turned longitude.
                moved.m_Position.Set(longitude, latitude, altitude);
                for (const auto& g : sitecheck::CheckSite(moved, c_)) {
                    // At the turned position an elevation that merely disagrees with the tiles is
                    // replaced as well, unlike in the outer loop, where such a finding falls to
                    // the default case and the record's own value stays. Other kinds of finding
                    // are passed over here.
                    if (g.kind != sitecheck::Kind::Elevation && g.kind != sitecheck::Kind::OutOfRange) continue;
                    if (!g.fixable) {
                        changes.push_back(name + ": left out, " + g.text);
                        return false;
                    }
                    altitude = g.elevation;
                    changes.push_back(name + ": elevation from the tiles, " + g.text);
                }
                // The remaining findings of the outer loop belong to the old longitude, so acting
                // on them could drop the place or overwrite its elevation for the wrong spot.
                return true;
            }
            case sitecheck::Kind::OutOfRange:
                if (!f.fixable) {
                    // A coastal place may sit in a cell the tiles count as sea:
                    // the nearest land sample within about 10 km serves.
                    const std::optional<int> near = NearbyElevation(longitude, latitude);
                    if (!near) {
                        changes.push_back(name + ": left out, " + f.text + " and the tiles have no value here");
                        return false;
                    }
                    altitude = *near;
                    changes.push_back(name + ": elevation from the tiles, " + f.text + "; the nearest tile sample gives " +
                                      std::to_string(*near) + " m");
                    // Leaves the switch, not the loop: later findings for the same place are still
                    // looked at, and one of them may yet leave it out.
                    break;
                }
                altitude = f.elevation;
                changes.push_back(name + ": elevation from the tiles, " + f.text);
                break;
            default:
                break;
            }
        }
        return true;
    }

    // Decides between the zone the data names and the one found at the position. The data's zone
    // is kept when there is no lookup, when the position is unknown to it or counted as sea, when
    // both names agree, or when only the data's zone belongs to the country; otherwise the
    // position wins.
    std::string ChooseZone(const std::string& name, double longitude, double latitude, const std::string& zone,
                           const std::string& country)
    {
        if (!c_.zones) return zone;
        const std::optional<sitezone::Answer> here = c_.zones->Find(longitude, latitude);
        if (!here || !here->known || here->sea) return zone;
        const std::string lookup(here->zone);
        if (lookup == zone) return zone;
        // A zone that neither table lists counts as outside the country. The country code is
        // compared as written, so it must have the same letter case as in the tables.
        auto inCountry = [&](const std::string& z) {
            const auto found = countries_.find(z);
            return found != countries_.end() && found->second.count(country) > 0;
        };
        const bool dataFits = !zone.empty() && inCountry(zone);
        // For a place in FR with the data's zone Europe/Paris, a lookup of Europe/Zurich just over
        // the border is refused: the first zone lists FR and the second does not. If both zones
        // fit the country, or neither does, the code goes on and takes the lookup.
        if (dataFits && !inCountry(lookup)) return zone;
        // Two blank records serve to compare the zones by effect rather than by name. Names that
        // lead to the same time difference and rule change nothing in the site file, so no line is
        // written for them.
        CLocationData before(CLocationFile::GetNoteSize()), after(CLocationFile::GetNoteSize());
        const bool known = ApplyZone(zone, before);
        ApplyZone(lookup, after);
        // When the data's zone is unknown there is nothing to compare with, so the change is
        // listed in any case, without the old offset and rule.
        if (!known || sitecheck::SiteTimeDifference(before) != sitecheck::SiteTimeDifference(after) ||
            before.m_iDstCode != after.m_iDstCode) {
            changes.push_back(name + ": zone " + lookup + " of the position (" +
                              dstrule::FormatOffset(sitecheck::SiteTimeDifference(after)) + ", rule " +
                              std::to_string(after.m_iDstCode) + ") for " + (zone.empty() ? "no zone" : zone) +
                              (known ? " (" + dstrule::FormatOffset(sitecheck::SiteTimeDifference(before)) +
                                           ", rule " + std::to_string(before.m_iDstCode) + ")"
                                     : std::string()));
        }
        ++zonesFromPosition;
        return lookup;
    }

private:
    // Probes a 3 by 3 grid of points around the place, first with steps of 0.05 degrees and then
    // of 0.1, and returns the first usable sample. Within one grid the order is west to east and,
    // in each column, south to north, so a tie goes to the south-west. For 139.5, 35.0 the first
    // probe is 139.45, 34.95. The place itself is the middle point of each grid.
    std::optional<int> NearbyElevation(double longitude, double latitude) const
    {
        if (!c_.tiles) return std::nullopt;
        for (const double r : {0.05, 0.1}) {
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    unsigned char sample = 255;
                    // The value 255 stands for no sample, even when Sample succeeds. A height
                    // below sea level is raised to 0.
                    if (c_.tiles->Sample(longitude + dx * r, latitude + dy * r, &sample) && sample != 255)
                        return std::max(CElevationTiles::SampleToMetres(sample), 0);
                }
            }
        }
        return std::nullopt;
    }

    // Its zones, rules and tiles may each be null; ApplyZone, ChooseZone and NearbyElevation test
    // the pointer they need before using it.
    const sitecheck::Context& c_;
    std::string folder_;
    const dstzones::ZoneList* list_ = nullptr;
    std::map<std::string, std::set<std::string>> countries_;
    // The cache of ApplyZone by zone name, holding -2 for names that gave no answer.
    std::map<std::string, dstzones::ZoneCode> codes_;
};

} // namespace

int main(int argc, char** argv)
{
    // This build tool speaks English; the libraries' reasons it passes on too.
    platform::SetLanguage(platform::kLanguageEnglish);
    toolargs::Args args(argv + 1, argv + argc);
    std::string locationsPath, regionsPath, extraPath, out, elevation, minPopulation, minJapan;
    toolargs::TakeOption(args, "--locations", locationsPath);
    toolargs::TakeOption(args, "--regions", regionsPath);
    toolargs::TakeOption(args, "--extra", extraPath);
    toolargs::TakeOption(args, "--out", out);
    toolargs::TakeOption(args, "--elevation", elevation);
    toolargs::TakeOption(args, "--min-population", minPopulation);
    toolargs::TakeOption(args, "--min-population-japan", minJapan);
    // The order of the folders and sites follows the collation of the
    // user's language, unless --language names one.
    std::string language = platform::LanguageFromEnvironment();
    // The language from the environment is set first and serves as the default, so the option has
    // to be taken after it. Both sources pass the same test for ja or en below.
    toolargs::TakeOption(args, "--language", language);
    std::string unknown;
    if (!toolargs::OnlyPositional(args, unknown) || !args.empty() || locationsPath.empty() || regionsPath.empty() ||
        extraPath.empty() || out.empty())
        return Usage();

    if (language != "ja" && language != "en") return Fail("--language takes ja or en");
    starter::StarterInput input;
    input.language = language;
    // The pairs hold pointers, so the assignment at the end of the loop writes into input itself.
    // An option not given leaves the default of StarterInput, 200000 or 50000. The number is
    // parsed as long long and checked against INT_MAX before the cast: 3000000000 is refused
    // instead of wrapping round, while 0 is accepted.
    for (auto [text, target] : {std::pair{&minPopulation, &input.minPopulation}, {&minJapan, &input.minPopulationJapan}}) {
        long long v = 0;
        if (text->empty()) continue;
        if (!toolargs::ParseInt(*text, v) || v < 0 || v > INT_MAX) return Fail("a population must be a whole number");
        *target = int(v);
    }
    std::string bytes, error;
    if (!ReadWhole(locationsPath, bytes)) return Fail(locationsPath + ": cannot be read");
    if (!starter::ReadBaseLocations(bytes, input.locations, error)) return Fail(locationsPath + ": " + error);
    bytes.clear();
    // ParseRegions runs only if the file was read, so an empty error here means the reading
    // failed, and a filled one carries the parser's reason. The list of observatories below
    // follows the same pattern.
    if (!ReadWhole(regionsPath, bytes) || !starter::ParseRegions(bytes, input.regions, error))
        return Fail(regionsPath + ": " + (error.empty() ? "cannot be read" : error));
    if (!ReadWhole(extraPath, bytes) || !starter::ParseExtraObservatories(bytes, input.extra, error))
        return Fail(extraPath + ": " + (error.empty() ? "cannot be read" : error));
    input.cities = starter::LoadGeoCities();

    CElevationTiles tiles;
    if (!elevation.empty()) tiles.OpenTiles(elevation, "");
    if (tiles.AvailableTiles() > 0) {
        // The lambda holds tiles by reference, so tiles must stay open until the tree is built.
        // INT_MIN is the value StarterInput sets aside for an unknown height; 0 would not do,
        // being a real elevation. Without tiles input.elevation stays an empty function.
        input.elevation = [&tiles](double longitude, double latitude) {
            unsigned char sample = 255;
            if (!tiles.Sample(longitude, latitude, &sample) || sample == 255) return INT_MIN;
            return CElevationTiles::SampleToMetres(sample);
        };
    } else {
        std::fprintf(stderr, "marivane-starter: no elevation tiles; missing elevations stay 0 m\n");
    }
    // The site checks, with the program's rules file and zone lookup.
    CDaylightSavingTime rulesTable;
    // The rules and the zone list are loaded before the zone lookup opens, because Open takes
    // both, and before checks is used, because ApplyZone turns zones into codes with them.
    rulesTable.Create(dstrecord::ShippedRulesFile(), 0, 0);
    dstzones::ZoneList zoneList;
    dstzones::ReadZoneList(dstzones::ZonesFileFor(dstrecord::ShippedRulesFile()), zoneList);
    sitezone::SiteZones siteZones;
    std::string zonesError;
    if (!siteZones.Open(zonemap::DefaultFile(), rulesTable.m_arrayDstData, zoneList, zoneinfo::Folder(), &zonesError))
        std::fprintf(stderr, "marivane-starter: no zone lookup (%s): zones as the base locations name them\n",
                     zonesError.c_str());
    sitecheck::Context checkContext;
    // A lookup that did not open becomes a null pointer, which makes ChooseZone return the data's
    // zone. In the same way null tiles make NearbyElevation give no value.
    checkContext.zones = siteZones.IsOpen() ? &siteZones : nullptr;
    checkContext.rules = &rulesTable.m_arrayDstData;
    checkContext.tiles = tiles.AvailableTiles() > 0 ? &tiles : nullptr;
    StarterChecks checks(checkContext, zoneinfo::Folder());
    checks.SetZoneList(&zoneList);
    // The three callbacks share the one checks object by reference, and with it the zone cache and
    // the list of changes that the account prints later.
    input.applyZone = [&checks](const std::string& zone, CLocationData& data) { return checks.ApplyZone(zone, data); };
    input.checkPlace = [&checks](const std::string& name, double& lon, double lat, int& alt, const std::string& zone) {
        return checks.CheckPlace(name, lon, lat, alt, zone);
    };
    input.chooseZone = [&checks](const std::string& name, double lon, double lat, const std::string& zone,
                                 const std::string& country) { return checks.ChooseZone(name, lon, lat, zone, country); };

    if (!InstallProgramIdentity()) return Fail("the program's texts are missing");
    platform::SilentPrompt silent;
    platform::SetPrompt(&silent);
    starter::StarterReport report;
    // During this call the callbacks fill checks.changes and checks.zonesFromPosition, so these
    // and the report may be read only from here on.
    std::vector<starter::StarterNode> tree = starter::BuildStarterTree(input, report);

    // What the checks still find in the tree: elevations of summits the
    // coarse tiles miss are kept; anything else is counted for the account.
    std::map<std::string, int> remaining;
    // A named std::function, because the lambda has to call itself for the children of a folder.
    // Folders themselves are not checked. The count is of findings, not of places: a site with two
    // findings adds two.
    std::function<void(const std::vector<starter::StarterNode>&)> recheck = [&](const auto& nodes) {
        for (const auto& n : nodes) {
            if (n.data.IsFolder()) recheck(n.children);
            else
                for (const auto& f : sitecheck::CheckSite(n.data, checkContext)) ++remaining[sitecheck::KindName(f.kind)];
        }
    };
    recheck(tree);

    // The account of the sources, written last: a folder holding it is complete.
    char* sourcesText = nullptr;
    size_t sourcesSize = 0;
    // The account is composed in memory, so that WriteStarterFolder receives it as a finished
    // string together with the tree.
    std::FILE* sources = open_memstream(&sourcesText, &sourcesSize);
    if (!sources) return Fail("out of memory");
    WriteSources(sources, report, locationsPath, extraPath, elevation, language);
    std::fprintf(sources,
                 "\nSite checks (as marivane-cli check-sites makes them): %s. The zone at a place's position\n"
                 "gives its time difference and rule (%d places), unless that zone belongs to another country\n"
                 "and the data's own zone to the place's: the lookup grid is coarse at borders. %d places left\n"
                 "out. What the checks still find in the file:",
                 siteZones.IsOpen() ? "zones from the zone lookup file zones/timezones.bin"
                                    : "no zone lookup file, zones as the base locations name them",
                 checks.zonesFromPosition, report.leftOutByChecks);
    if (remaining.empty()) std::fprintf(sources, " nothing");
    for (const auto& [kind, n] : remaining) std::fprintf(sources, " %s %d", kind.c_str(), n);
    std::fprintf(sources, " (elevation: the record's elevation of a summit the coarse tiles miss is kept).\n"
                          "Changes:\n");
    for (const auto& change : checks.changes) std::fprintf(sources, "  %s\n", change.c_str());
    // Closing the stream flushes it and settles sourcesText and sourcesSize, so the string may be
    // made only after this. The buffer comes from malloc and is the caller's, hence the free once
    // it is copied.
    std::fclose(sources);
    const std::string sourcesString(sourcesText, sourcesSize);
    std::free(sourcesText);

    // Cleared so that a failure below reports the reason of the writing alone.
    error.clear();
    if (!starter::WriteStarterFolder(out, tree, sourcesString, error)) return Fail(error);
    // The prompt is a local of main, so its address is withdrawn before main ends.
    platform::SetPrompt(nullptr);
    std::printf("%d observatories (%d from the program's own list, %d duplicate records left out), %d cities, "
                "%d countries\n",
                report.observatories, report.extraObservatories, report.duplicateObservatories, report.cities,
                report.countries);
    std::printf("%d names in Japanese; %d Latin names folded to ASCII, %d cut to 60 bytes\n", report.japaneseNames,
                report.foldedNames, report.cutNames);
    std::printf("%d elevations missing in the data taken from the elevation tiles, %d left at 0 m\n",
                report.elevationsFromTiles, report.elevationsMissing);
    std::printf("left out: %d places with an unknown zone, %d with no country\n", report.unknownZones,
                report.noCountry);
    std::printf("site checks: %zu changes, %d places left out\n", checks.changes.size(), report.leftOutByChecks);
    return 0;
}
