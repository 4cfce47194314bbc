// marivane-cli map render|project|elevation: the world map without a window.
#include "tools/cli/Cli.h"
#include "tools/cli/CliStrings.h"
#include "tools/cli/Files.h"

#include "explorer/map/MapDataFolder.h"
#include "explorer/map/WorldMap.h"
#include "platform/CodePage.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// Draws the world map into a PNG, converts between coordinates and pixels, and reads single
// elevation samples. RunMap drops the subcommand word and passes the rest by value to Render,
// Project or Elevation, which each take out the options they know and answer leftovers with the
// usage text. Render and Project both go through TakeView and ApplyView, so equal view options set
// up the projection the same way for a picture and for its pixel positions. Elevation needs no
// view and goes straight to the tiles.
const char* kUsage =
    "map render [--data DIR] --center LON,LAT --magnify M --size WxH [--contour] [--names en|ja]"
    " [--site LON,LAT,NAME]... --out FILE.png\n"
    "       map project [--data DIR] --center LON,LAT --magnify M --size WxH [--inverse]"
    "   (LON LAT lines on standard input; X Y with --inverse)\n"
    "       map elevation [--data DIR] LON LAT";

// Splits at the first separator, and both halves must parse: "139.5,35.7" gives a = 139.5 and b =
// 35.7. When only the second half is bad, a has already been overwritten, so callers must not use
// the values after false.
bool ParsePair(const std::string& text, char separator, double& a, double& b)
{
    const size_t at = text.find(separator);
    return at != std::string::npos && cli::ParseDouble(text.substr(0, at), a) &&
           cli::ParseDouble(text.substr(at + 1), b);
}

// Text drawing needs a GUI application; without a display Qt's offscreen platform stands in.
std::unique_ptr<QGuiApplication> MakeApplication()
{
    // Qt allows one application object per process, so null here means that one already exists,
    // not that something failed.
    if (QGuiApplication::instance()) return nullptr;
    // This has to come before the constructor, which picks the platform. The last argument 0 keeps
    // a QT_QPA_PLATFORM the user has set.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so these must
    // outlive this function.
    static int argc = 1;
    static char name[] = "marivane-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Centre in degrees and picture size in pixels. The values are fit for use only after TakeView has
// returned an empty string.
struct View {
    double lon = 0, lat = 0, magnify = 1;
    int width = 0, height = 0;
};

// Pulls --center, --magnify and --size; an empty string when they are all well formed.
std::string TakeView(cli::Args& args, View& view)
{
    std::string center, magnify, size;
    if (!cli::TakeOption(args, "--center", center) || !ParsePair(center, ',', view.lon, view.lat))
        return "--center LON,LAT is required";
    if (!cli::TakeOption(args, "--magnify", magnify) || !cli::ParseDouble(magnify, view.magnify) ||
        view.magnify < 1 || view.magnify > 64)
        return "--magnify must be a number from 1 to 64";
    // The pair parser yields doubles, which are cut to whole pixels below: 800.9x600 becomes 800
    // by 600. The lower limit of 1 is tested before the cut, so 0.5 is refused instead of becoming
    // 0.
    double w = 0, h = 0;
    if (!cli::TakeOption(args, "--size", size) || !ParsePair(size, 'x', w, h) || w < 1 || h < 1 || w > 20000 ||
        h > 20000)
        return "--size WxH is required (1 to 20000 pixels each way)";
    view.width = int(w);
    view.height = int(h);
    CMapProjection::NormalizeCenter(view.lon, view.lat);
    return {};
}

// The rectangle starts at 0, 0, so projected pixels are positions in an image of exactly this
// size. Render passes its CWorldMap here as the projection.
void ApplyView(CMapProjection& map, const View& view)
{
    map.m_dMagnify = view.magnify;
    map.m_dCenterLongitude = view.lon;
    map.m_dCenterLatitude = view.lat;
    map.SetViewRect(0, 0, view.width, view.height);
}

// Runs from cheap to costly: options, output target, sites, map files, drawing. A mistyped option
// is reported before any map data is loaded, and the output is written last.
int Render(cli::Args args)
{
    std::string folder = mapdata::DefaultDataFolder(), names, out;
    cli::TakeOption(args, "--data", folder);
    View view;
    if (const std::string error = TakeView(args, view); !error.empty()) return cli::Fail(error);
    const bool contour = cli::TakeFlag(args, "--contour");
    const bool withNames = cli::TakeOption(args, "--names", names);
    if (withNames && names != "en" && names != "ja") return cli::Fail(cli::Msg(cli::IDS_MAP_NAMES));
    const std::vector<std::string> sites = cli::TakeOptions(args, "--site");
    if (!cli::TakeOption(args, "--out", out)) return cli::Fail(cli::Msg(cli::IDS_MAP_OUT_REQUIRED));
    if (!args.empty()) return cli::Usage(kUsage);
    // Where the PNG goes is settled before the drawing: an existing file is
    // replaced, a folder refused, a pipe or device written into.
    cli::OutputTarget target;
    std::string error;
    // No site file takes part, hence the empty first name. Append is off and force is on, so an
    // existing picture is replaced without asking for a further option.
    if (!cli::PlanOutput("", out, false, true, false, target, error)) return cli::Fail(error);

    std::vector<CMapSite> parsed;
    for (const std::string& text : sites) {
        // Only the first two commas separate fields, so a name may contain commas itself:
        // "139.7,35.6,Tokyo, Japan" splits at 5 and 10 and keeps "Tokyo, Japan". With fewer than
        // two commas second is npos, which is tested before any substr.
        const size_t first = text.find(','), second = first == std::string::npos ? first : text.find(',', first + 1);
        CMapSite site;
        if (second == std::string::npos || !cli::ParseDouble(text.substr(0, first), site.m_dLongitude) ||
            !cli::ParseDouble(text.substr(first + 1, second - first - 1), site.m_dLatitude))
            return cli::Fail(cli::Msg(cli::IDS_MAP_SITE_FORM, {text}));
        site.m_strName = platform::Utf8ToCp932Lossy(text.substr(second + 1));
        parsed.push_back(site);
    }

    // Held until the function returns, and declared before the map and the image so that it is
    // destroyed after them.
    auto app = MakeApplication();
    CWorldMapData data;
    if (!data.Load(folder, folder, "")) return cli::Fail(cli::Msg(cli::IDS_MAP_FILES_UNLOADABLE, {folder}));
    CWorldMap map(&data);
    map.m_iContour = contour ? 1 : 0;
    map.m_iLabel = withNames ? 1 : 0;
    map.m_iLabelJapanese = names == "ja" ? 1 : 0;
    // Any of the Japanese fonts Debian ships will do.
    const QStringList families = {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                                  QStringLiteral("Noto Sans CJK JP")};
    map.m_fontLabel.setFamilies(families);
    map.m_fontLabel.setPixelSize(13);
    map.m_fontLabel.setBold(true);
    map.m_fontPositionLabel.setFamilies(families);
    map.m_fontPositionLabel.setPixelSize(16);
    map.m_fontPositionLabel.setBold(true);
    map.m_fontFolderLabel = map.m_fontLabel;
    // The first --site becomes the selected site and the others the folder's sites; with three
    // given, two go into the folder list. A single site leaves that list empty.
    if (!parsed.empty()) {
        map.m_siteSelected = parsed.front();
        map.m_iPositionLabel = 1;
        map.m_sitesFolder.assign(parsed.begin() + 1, parsed.end());
        map.m_iFolderLabels = 1;
    } else {
        map.m_iPosition = 0; // no site given: no marker at 0°, 0°
    }
    ApplyView(map, view);

    // The map window's whole sequence, into memory; the file is then replaced
    // at once, so it is never half a PNG.
    QImage image(view.width, view.height, QImage::Format_RGB32);
    // A failed allocation gives a null image. The largest size allowed, 20000 by 20000 at four
    // bytes a pixel, takes 1.6 GB.
    if (image.isNull()) return cli::Fail(cli::Msg(cli::IDS_MAP_NO_MEMORY, {std::to_string(view.width), std::to_string(view.height)}));
    // Failed elevation data is only reported: the picture is still encoded and written, and the
    // exit code stays 0.
    if (map.Render(image) == CWorldMap::kRenderElevationFailed)
        std::fprintf(stderr, "marivane-cli: %s\n", map.ErrorText().c_str());
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return cli::Fail(cli::Msg(cli::IDS_MAP_CANNOT_ENCODE));
    // The length is passed explicitly because PNG data contains zero bytes.
    if (!cli::WriteOutput(target, std::string(png.constData(), size_t(png.size())), error)) return cli::Fail(error);
    return 0;
}

// Works as a filter, one result line for each coordinate line, until the input ends. A malformed
// line ends the run with an error, after the results before it have been printed.
int Project(cli::Args args)
{
    std::string folder;
    cli::TakeOption(args, "--data", folder); // the projection needs no map files
    View view;
    if (const std::string error = TakeView(args, view); !error.empty()) return cli::Fail(error);
    const bool inverse = cli::TakeFlag(args, "--inverse");
    if (!args.empty()) return cli::Usage(kUsage);
    CMapProjection map;
    ApplyView(map, view);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        double a, b;
        // Only the first two fields count, so text after them is ignored. Blank lines are skipped
        // without an output line.
        if (!(fields >> a >> b)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            return cli::Fail(cli::Msg(cli::IDS_NOT_COORDINATE_PAIR, {line}));
        }
        if (inverse) {
            double lon, lat;
            // Pixel input is cut to whole numbers, so 10.9 is looked up as 10. A point without a
            // counterpart prints a word instead of numbers, which keeps the output in step with
            // the input.
            if (map.PixelToLonLat(int(a), int(b), &lon, &lat))
                std::printf("%.6f %.6f\n", lon, lat);
            else
                std::printf("off\n");
        } else {
            int x, y;
            if (map.LonLatToPixel(a, b, &x, &y))
                std::printf("%d %d\n", x, y);
            else
                std::printf("hidden\n");
        }
    }
    return 0;
}

int Elevation(cli::Args args)
{
    std::string folder = mapdata::DefaultDataFolder();
    cli::TakeOption(args, "--data", folder);
    double lon, lat;
    if (args.size() != 2 || !cli::ParseDouble(args[0], lon) || !cli::ParseDouble(args[1], lat))
        return cli::Usage(kUsage);
    // Written as a negated range so that NaN, for which each comparison is false, is refused too.
    if (!(lon >= -180.0 && lon <= 180.0)) return cli::Fail(cli::Msg(cli::IDS_LONGITUDE_OUTSIDE, {args[0]}));
    if (!(lat >= -90.0 && lat <= 90.0)) return cli::Fail(cli::Msg(cli::IDS_LATITUDE_OUTSIDE, {args[1]}));
    CElevationTiles tiles;
    tiles.OpenTiles(folder, CElevationTiles::FindCdRomDataFolder());
    // Success is judged by the number of tiles found in the two folders together, not by the
    // opening call.
    if (tiles.AvailableTiles() == 0)
        return cli::Fail(cli::Msg(cli::IDS_NO_ELEVATION_TILES_DATA, {folder}));
    unsigned char sample = 255;
    if (!tiles.Sample(lon, lat, &sample)) return cli::Fail(tiles.ErrorText());
    // The sample byte is the tiles' own code (255: no data), the metres its meaning.
    if (sample == 255)
        std::printf("no data (sample 255)\n");
    else
        std::printf("%d m (sample %d)\n", CElevationTiles::SampleToMetres(sample), int(sample));
    return 0;
}

int RunMap(const cli::Args& all)
{
    // The empty case must leave first, since begin() + 1 and all[0] below need at least one word.
    if (all.empty()) return cli::Usage(kUsage);
    cli::Args args(all.begin() + 1, all.end());
    if (all[0] == "render") return Render(args);
    if (all[0] == "project") return Project(args);
    if (all[0] == "elevation") return Elevation(args);
    return cli::Usage(kUsage);
}

} // namespace

MV_CLI_COMMAND("map", kUsage, RunMap);
