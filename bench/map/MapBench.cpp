// World map speed on the built map data at 1920 x 1080: the vector pass at
// x1, x8 and x64 over Japan and Europe, the elevation pass at x4 and x16, the
// drawing thread's snapshot of the map state per pass, and the projection
// per point beside PROJ's orthographic projection on a sphere.
// Reads the map data folder of the build it belongs to (MARIVANE_MAP_DATA
// names another one); MAP_BENCH_NO_NAMES=1 leaves the place names out
// of the vector pass, to see what the text costs.
#include "explorer/map/MapDataFolder.h"
#include "explorer/map/MapState.h"
#include "explorer/map/WorldMap.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Place {
    const char* name;
    double lon, lat;
};
constexpr Place kPlaces[] = {{"Japan", 137.0, 36.0}, {"Europe", 10.0, 50.0}};

CWorldMapData* Data()
{
    static std::unique_ptr<CWorldMapData> data = [] {
        const std::string folder = mapdata::DefaultDataFolder();
        auto d = std::make_unique<CWorldMapData>();
        if (!d->Load(folder, folder, "")) d.reset();
        return d;
    }();
    return data.get();
}

void Setup(CWorldMap& map, double magnify, const Place& place)
{
    map.m_dMagnify = magnify;
    map.m_dCenterLongitude = place.lon;
    map.m_dCenterLatitude = place.lat;
    map.SetViewRect(0, 0, kWidth, kHeight);
}

void VectorPass(benchmark::State& state)
{
    if (!Data()) return state.SkipWithError("map data not built (scripts/prepare.d/50-mapdata.sh, or set MARIVANE_MAP_DATA)");
    const Place& place = kPlaces[state.range(1)];
    CWorldMap map(Data());
    map.m_iLabel = std::getenv("MAP_BENCH_NO_NAMES") ? 0 : 1;
    Setup(map, double(state.range(0)), place);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        map.Draw(painter);
    }
    state.SetLabel(std::string(place.name) + " x" + std::to_string(state.range(0)));
}
BENCHMARK(VectorPass)
    ->ArgsProduct({{1, 8, 64}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void ElevationPass(benchmark::State& state)
{
    if (!Data() || Data()->Tiles().AvailableTiles() == 0) return state.SkipWithError("elevation tiles not built");
    CWorldMap map(Data());
    Setup(map, double(state.range(0)), kPlaces[0]);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) benchmark::DoNotOptimize(map.DrawElevation(image));
    state.SetLabel("Japan x" + std::to_string(state.range(0)));
}
BENCHMARK(ElevationPass)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// What a drawing thread adds to each pass: copying the view and the layers
// (with the 100 same-folder sites of the main map) under the state's lock and
// taking them into its own map object.
void SnapshotPerPass(benchmark::State& state)
{
    CMapState shared;
    CMapLayers layers;
    layers.m_sitesFolder.assign(100, CMapSite{137.0, 36.0, 100, std::string(40, 'x'), 0, 0, 0});
    shared.SetLayers(layers);
    CMapViewState view;
    view.m_rect = QRect(0, 0, kWidth, kHeight);
    shared.SetView(view);
    CWorldMap map(Data());
    for (auto _ : state) {
        const CMapSnapshot snapshot = shared.Snapshot();
        map.ApplySnapshot(snapshot);
        benchmark::DoNotOptimize(map.Radius());
    }
}
BENCHMARK(SnapshotPerPass);

std::vector<std::pair<double, double>> Points()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> lon(95, 175), lat(-5, 75);
    std::vector<std::pair<double, double>> points(4096);
    for (auto& p : points) p = {lon(rng), lat(rng)};
    return points;
}

void ProjectForward(benchmark::State& state)
{
    CWorldMap map;
    Setup(map, 1, kPlaces[0]);
    const auto points = Points();
    for (auto _ : state)
        for (auto [lon, lat] : points) {
            int x, y;
            benchmark::DoNotOptimize(map.LonLatToPixel(lon, lat, &x, &y));
            benchmark::DoNotOptimize(x);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
}
BENCHMARK(ProjectForward);

void ProjectInverse(benchmark::State& state)
{
    CWorldMap map;
    Setup(map, 1, kPlaces[0]);
    std::vector<std::pair<int, int>> pixels;
    for (auto [lon, lat] : Points()) {
        int x, y;
        if (map.LonLatToPixel(lon, lat, &x, &y)) pixels.push_back({x, y});
    }
    for (auto _ : state)
        for (auto [x, y] : pixels) {
            double lon, lat;
            benchmark::DoNotOptimize(map.PixelToLonLat(x, y, &lon, &lat));
            benchmark::DoNotOptimize(lon);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(ProjectInverse);

void ProjForward(benchmark::State& state)
{
    PJ_CONTEXT* context = proj_context_create();
    PJ* pj = proj_create(context, "+proj=ortho +lat_0=36 +lon_0=137 +R=1");
    const auto points = Points();
    for (auto _ : state)
        for (auto [lon, lat] : points) {
            PJ_COORD c = proj_coord(proj_torad(lon), proj_torad(lat), 0, 0);
            benchmark::DoNotOptimize(proj_trans(pj, PJ_FWD, c));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
    proj_destroy(pj);
    proj_context_destroy(context);
}
BENCHMARK(ProjForward);

void ProjInverse(benchmark::State& state)
{
    PJ_CONTEXT* context = proj_context_create();
    PJ* pj = proj_create(context, "+proj=ortho +lat_0=36 +lon_0=137 +R=1");
    std::vector<PJ_COORD> projected;
    for (auto [lon, lat] : Points()) {
        const PJ_COORD c = proj_trans(pj, PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), 0, 0));
        if (std::isfinite(c.xy.x)) projected.push_back(c);
    }
    for (auto _ : state)
        for (const PJ_COORD& c : projected) benchmark::DoNotOptimize(proj_trans(pj, PJ_INV, c));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(projected.size()));
    proj_destroy(pj);
    proj_context_destroy(context);
}
BENCHMARK(ProjInverse);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
