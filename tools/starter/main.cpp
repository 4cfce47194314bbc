// marivane-starter: builds the starter standard site file, the world's
// observatories and major cities, from Stellarium's base locations,
// libgeonames and the program's own list of observatories, with the
// elevation tiles for the elevations the data lacks.
#include "components/converters/ConvartStellariumFile.h"
#include "explorer/map/ElevationTiles.h"
#include "explorer/resources/StringTable.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "sitefile/LocationFile.h"
#include "tools/args/ToolArgs.h"
#include "tools/starter/BaseLocations.h"
#include "tools/starter/GeoNames.h"
#include "tools/starter/StarterPlan.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: marivane-starter --locations FILE --regions FILE --extra FILE --out DIR\n"
                         "                        [--elevation DIR] [--min-population N] [--min-population-japan N]\n");
    return 2;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "marivane-starter: %s\n", message.c_str());
    return 2;
}

bool ReadWhole(const std::string& path, std::string& out)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return bool(in) || in.eof();
}

// Adds a tree below record parent, each folder's children in order.
bool AddTree(CLocationFile& file, int parent, std::vector<starter::StarterNode>& nodes)
{
    for (starter::StarterNode& node : nodes) {
        int record = -1;
        if (!file.AddRecord(parent, &record, &node.data, CLocationFile::posLastChild)) return false;
        if (!AddTree(file, record, node.children)) return false;
    }
    return true;
}

void WriteSources(std::FILE* out, const starter::StarterReport& r, const std::string& locations,
                  const std::string& extra, const std::string& elevation)
{
    std::fprintf(out,
                 "Built by marivane-starter on this computer: the starter standard site file Standard.obs.\n\n"
                 "observatories and cities: Stellarium's base locations (%s): name, state, position, elevation,\n"
                 "  IANA time zone; the zone gives the time difference and the daylight-saving rule code through\n"
                 "  the program's rules file DstData.dst\n"
                 "observatories the base locations lack: the program's own list (%s), positions as the\n"
                 "  observatories publish them\n"
                 "countries and Japanese names: libgeonames (GeoNames cities and their Japanese translations):\n"
                 "  the country of the nearest city, the Japanese name of a city of the same name within 30 km\n"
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
                 "- The elevation tiles: see the map data's SOURCES.txt.\n",
                 std::filesystem::path(locations).filename().c_str(), std::filesystem::path(extra).filename().c_str(),
                 elevation.empty() ? "none" : elevation.c_str(), r.observatories,
                 r.extraObservatories, r.duplicateObservatories, r.cities, r.countries, r.japaneseNames,
                 r.foldedNames, r.cutNames, r.elevationsFromTiles, r.elevationsMissing, r.unknownZones, r.noCountry);
}

} // namespace

int main(int argc, char** argv)
{
    toolargs::Args args(argv + 1, argv + argc);
    std::string locationsPath, regionsPath, extraPath, out, elevation, minPopulation, minJapan;
    toolargs::TakeOption(args, "--locations", locationsPath);
    toolargs::TakeOption(args, "--regions", regionsPath);
    toolargs::TakeOption(args, "--extra", extraPath);
    toolargs::TakeOption(args, "--out", out);
    toolargs::TakeOption(args, "--elevation", elevation);
    toolargs::TakeOption(args, "--min-population", minPopulation);
    toolargs::TakeOption(args, "--min-population-japan", minJapan);
    std::string unknown;
    if (!toolargs::OnlyPositional(args, unknown) || !args.empty() || locationsPath.empty() || regionsPath.empty() ||
        extraPath.empty() || out.empty())
        return Usage();

    starter::StarterInput input;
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
    if (!ReadWhole(regionsPath, bytes) || !starter::ParseRegions(bytes, input.regions, error))
        return Fail(regionsPath + ": " + (error.empty() ? "cannot be read" : error));
    if (!ReadWhole(extraPath, bytes) || !starter::ParseExtraObservatories(bytes, input.extra, error))
        return Fail(extraPath + ": " + (error.empty() ? "cannot be read" : error));
    input.cities = starter::LoadGeoCities();

    CElevationTiles tiles;
    if (!elevation.empty()) tiles.OpenTiles(elevation, "");
    if (tiles.AvailableTiles() > 0) {
        input.elevation = [&tiles](double longitude, double latitude) {
            unsigned char sample = 255;
            if (!tiles.Sample(longitude, latitude, &sample) || sample == 255) return INT_MIN;
            return CElevationTiles::SampleToMetres(sample);
        };
    } else {
        std::fprintf(stderr, "marivane-starter: no elevation tiles; missing elevations stay 0 m\n");
    }
    CConvartStellariumFile zones;
    input.applyZone = [&zones](const std::string& zone, CLocationData& data) {
        bool noRule = false;
        return zones.ApplyZone(zone, data, &noRule);
    };

    if (!InstallProgramIdentity()) return Fail("the program's texts are missing");
    platform::SilentPrompt silent;
    platform::SetPrompt(&silent);
    starter::StarterReport report;
    std::vector<starter::StarterNode> tree = starter::BuildStarterTree(input, report);

    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const std::string obsPath = platform::JoinPath(out, CLocationFile::kDefaultStandardName);
    if (std::filesystem::exists(obsPath, ec)) return Fail(obsPath + ": already exists");
    CLocationFile file;
    file.SetKeepFailedSave(false);
    std::string name = obsPath;
    const int result = file.Open(name, CLocationFile::typeStandard, CLocationFile::modeEdit);
    if (!(result & CLocationFile::resultOpen)) return Fail(out + ": " + file.GetLastErrorText());
    file.BeginBatch();
    if (!AddTree(file, 0, tree) || !file.EndBatch()) {
        const std::string why = file.GetLastErrorText();
        file.Close(0, 0);
        std::filesystem::remove(obsPath, ec);
        return Fail(obsPath + ": writing failed: " + why);
    }
    if (!file.Close(1, 0)) return Fail(obsPath + ": saving failed: " + file.GetLastErrorText());
    platform::SetPrompt(nullptr);

    // The account of the sources, written last: a folder holding it is complete.
    const std::string sourcesPath = platform::JoinPath(out, "SOURCES.txt");
    std::FILE* sources = std::fopen(sourcesPath.c_str(), "w");
    if (!sources) return Fail(sourcesPath + ": cannot be written");
    WriteSources(sources, report, locationsPath, extraPath, elevation);
    if (std::fclose(sources) != 0) return Fail(sourcesPath + ": cannot be written");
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
    return 0;
}
