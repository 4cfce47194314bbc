// marivane-mapdata: builds the world map files and elevation tiles from
// openly licensed data that Debian ships (GSHHG, DCW-GMT, GeoNames through
// libgeonames, ETOPO5), or from GTOPO30 tiles when the user has them.
#include "explorer/map/MapDataFolder.h"
#include "explorer/map/MapFormat.h"
#include "tools/args/ToolArgs.h"
#include "tools/mapdata/DcwRegions.h"
#include "tools/mapdata/ElevationBuilder.h"
#include "tools/mapdata/GshhgBins.h"
#include "tools/mapdata/MapFileWriter.h"
#include "tools/mapdata/PlaceNames.h"
#include "tools/mapdata/PrefectureBorders.h"
#include "platform/Paths.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The defaults are system-wide install paths. An empty out is rejected by ParseOptions, while an
// empty gtopo30 or japan means that source is not used.
struct Options {
    std::string out;
    std::string gshhg = "/usr/share/gmt-gshhg";
    std::string dcw = "/usr/share/gmt-dcw/dcw-gmt.nc";
    std::string etopo = "/usr/share/ferret-vis/data/etopo5.cdf";
    std::string gtopo30;
    std::string japan; // folder with the japan.L, japan.G and japan.N of R's mapdata
    // One letter per level, finest first, each completing a file name: with "hil", level 0 reads
    // binned_GSHHS_h.nc.
    std::string resolutions = "hil"; // detailed, middle, coarse
    bool elevation = true;
    bool names = true;
    bool verbose = false;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: marivane-mapdata --out DIR [--gshhg DIR] [--dcw FILE] [--etopo FILE] [--gtopo30 DIR] [--japan DIR]\n"
                 "                        [--resolutions hil] [--no-elevation] [--no-names] [--verbose]\n");
    return 2;
}

// Returns the exit code so that main can print the message and leave in one statement. Usage
// errors give the same code, 2.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "marivane-mapdata: %s\n", message.c_str());
    return 2;
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    toolargs::Args args(argv + 1, argv + argc);
    // Naming std::pair in the first element fixes the element type of the list; the plain braces
    // after it convert to that type.
    for (auto [name, target] : {std::pair{"--out", &o.out}, {"--gshhg", &o.gshhg}, {"--dcw", &o.dcw},
                                {"--etopo", &o.etopo}, {"--gtopo30", &o.gtopo30}, {"--japan", &o.japan},
                                {"--resolutions", &o.resolutions}})
        toolargs::TakeOption(args, name, *target);
    if (toolargs::TakeFlag(args, "--no-elevation")) o.elevation = false;
    if (toolargs::TakeFlag(args, "--no-names")) o.names = false;
    if (toolargs::TakeFlag(args, "--verbose")) o.verbose = true;
    // Arguments still left after the calls above were not recognised, so they make parsing fail.
    // Exactly three letters are required because main indexes the string with levels 0 to 2: "hil"
    // passes, "hi" and "hix" do not.
    return args.empty() && !o.out.empty() && o.resolutions.size() == 3 &&
           o.resolutions.find_first_not_of("cilhf") == std::string::npos;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, o)) return Usage();
    std::error_code error;
    std::filesystem::create_directories(o.out, error);
    CMapFileWriter writer(o.out);
    // One line per source, added as each step is done and written out at the very end.
    std::vector<std::string> record;
    auto log = [&](const std::string& text) {
        if (o.verbose) std::fprintf(stderr, "%s\n", text.c_str());
    };

    // Land and lakes at three levels of detail.
    for (int level = 0; level < 3; ++level) {
        const std::string path = o.gshhg + "/binned_GSHHS_" + o.resolutions[size_t(level)] + ".nc";
        CGshhgBins bins;
        if (!bins.Load(path)) return Fail(bins.Error());
        record.push_back("shorelines (" + std::string(1, o.resolutions[size_t(level)]) + "): " + path +
                         ", GSHHG " + bins.Version());
        // Layer 0 asks the shoreline file for level 1, land, and layer 1 for level 2, lakes.
        for (int layer = 0; layer < 2; ++layer) {
            CMapFileWriter::CellRings cells;
            size_t rings = 0;
            // About a pixel of a full-HD window at x8, x2 and x1.
            static const double minExtent[3] = {0.0, 0.05, 0.15};
            // Rings below the minimum extent are left out to keep the coarser files small; 0.0 at
            // the finest level sets no such limit.
            bins.Polygons(layer + 1, minExtent[level], [&](int cell, const std::vector<float>& ring) {
                cells[size_t(cell)].push_back(ring);
                ++rings;
            });
            // Polygon files are numbered by layer, then by level: land takes 0 to 2 and lakes 3 to
            // 5, so lakes at the middle level are 1 * 3 + 1 = 4.
            if (!writer.WritePolygons(layer * 3 + level, cells)) return Fail(writer.Error());
            log(std::string(mapformat::PolygonDataName(layer * 3 + level)) + ": " + std::to_string(rings) + " polygons");
        }
    }

    // National borders, and the internal borders that lie in the United States.
    {
        const std::string path = o.gshhg + "/binned_border_i.nc";
        CGshhgBins borders;
        if (!borders.Load(path)) return Fail(borders.Error());
        CMapFileWriter::Lines national, states;
        borders.Lines(1, [&](const std::vector<float>& line) { national.push_back(line); });
        CDcwRegions us;
        if (!us.Load(o.dcw, "US")) return Fail(us.Error());
        borders.Lines(2, [&](const std::vector<float>& line) {
            // Index of the latitude of the middle point. Five points make 10 floats, 10 / 4 = 2,
            // and 2 * 2 = 4 is the third point. This point alone decides for the whole line, which
            // is kept or dropped uncut. Contains takes longitude first, hence the swapped order.
            const size_t middle = (line.size() / 4) * 2;
            if (us.Contains(line[middle + 1], line[middle])) states.push_back(line);
        });
        // Polyline layers 0, 1 and 2 are earth07, earth08 and earth09; layer 1 follows in the next
        // block.
        if (!writer.WritePolylines(0, national) || !writer.WritePolylines(2, states)) return Fail(writer.Error());
        record.push_back("national and U.S. state borders: " + path + ", GSHHG " + borders.Version());
        record.push_back("U.S. outline for the state borders: " + o.dcw + ", DCW-GMT " + us.Version());
        log("earth07: " + std::to_string(national.size()) + " lines, earth09: " + std::to_string(states.size()));
    }
    // Prefecture borders when R's mapdata was unpacked for us; else an empty layer.
    {
        CMapFileWriter::Lines lines;
        std::string error;
        // This source is optional: if loading fails, the message is printed and the build goes on.
        // Layer 1 is written either way, so the set of files does not depend on --japan.
        if (!o.japan.empty() && prefectures::Load(o.japan, lines, error)) {
            record.push_back("Japanese prefecture borders: the japan map of R's mapdata, " + o.japan);
        } else {
            if (!o.japan.empty()) std::fprintf(stderr, "marivane-mapdata: %s\n", error.c_str());
            lines.clear();
            record.push_back("Japanese prefecture borders: none (empty layer)");
        }
        if (!writer.WritePolylines(1, lines)) return Fail(writer.Error());
        log("earth08: " + std::to_string(lines.size()) + " lines");
    }

    std::vector<CMapFileWriter::Place> places;
    if (o.names) {
        places = placenames::Load();
        record.push_back("place names: libgeonames (GeoNames cities), " + std::to_string(places.size()) + " places");
    }
    // Also called with --no-names, then with an empty list.
    if (!writer.WriteNames(places)) return Fail(writer.Error());

    if (o.elevation) {
        CElevationBuilder elevation;
        // Set once a source has delivered data. ETOPO5 is tried even when GTOPO30 tiles were
        // loaded, but its absence is fatal only without them: 3 tiles and no ETOPO5 continue, 0
        // tiles and no ETOPO5 end the run.
        bool any = false;
        if (!o.gtopo30.empty()) {
            const int tiles = elevation.LoadGtopo30(o.gtopo30);
            any = tiles > 0;
            record.push_back("elevation: GTOPO30, " + std::to_string(tiles) + " tiles from " + o.gtopo30);
        }
        if (elevation.LoadEtopo5(o.etopo)) {
            any = true;
            record.push_back("elevation: ETOPO5 (5 arc-minutes, resampled bilinearly): " + o.etopo);
        } else if (!any) {
            return Fail(elevation.Error());
        }
        if (!elevation.Write(writer, o.verbose)) return Fail(elevation.Error());
    }

    // What built this folder, and under which terms its sources are shared.
    const std::string sourcesPath = platform::JoinPath(o.out, mapdata::kSourcesFile);
    // Written last, because every failure above returns first; an incomplete build therefore never
    // gets a fresh record of its sources. Truncation discards the record of an earlier run.
    std::ofstream sources(sourcesPath, std::ios::trunc);
    sources << "Built by marivane-mapdata on this computer, " << std::time(nullptr) << " (seconds since 1970).\n\n";
    for (const std::string& line : record) sources << line << "\n";
    sources << "\nLicences:\n"
               "- GSHHG (shorelines, borders): P. Wessel and W. H. F. Smith, GNU LGPL version 3 or later.\n"
               "- DCW-GMT (U.S. outline): the GMT team, GNU LGPL version 3 or later.\n"
               "- GeoNames (place names, via libgeonames): Creative Commons Attribution 4.0, www.geonames.org.\n"
               "- ETOPO5 (elevation): NOAA National Geophysical Data Center, public domain.\n"
               "- R mapdata japan map (prefecture borders, when used): GNU GPL version 2, R package mapdata.\n"
               "- GTOPO30 (elevation, when used): U.S. Geological Survey, public domain.\n";
    // A failed open or insertion leaves the stream in a failed state, so one test here covers all
    // the statements above.
    if (!sources) return Fail("cannot write " + sourcesPath);
    return 0;
}
