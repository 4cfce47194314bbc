// The zone of a position: one walk down the lookup grid, and the whole answer
// a new site takes (zone, time difference, rule code), against the floor of
// reading one grid entry.
#include "astro/DaylightSavingTime.h"
#include "astro/DstFromZones.h"
#include "astro/DstRecord.h"
#include "astro/SiteZone.h"
#include "astro/ZoneInfo.h"
#include "astro/ZoneMap.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

// 4096 fixed pseudo-random positions, a power of two so that the index can wrap with a mask.
// Latitudes run from -60 to 75, leaving out the polar regions.
struct Positions {
    std::vector<double> lon, lat;
    Positions()
    {
        std::mt19937 r(7);
        std::uniform_real_distribution<double> x(-180.0, 180.0), y(-60.0, 75.0);
        for (int i = 0; i < 4096; ++i) lon.push_back(x(r)), lat.push_back(y(r));
    }
};

const Positions& Points()
{
    // Constructed on the first call, which each benchmark makes ahead of its timed loop.
    static const Positions p;
    return p;
}

void BM_ZoneOfPosition(benchmark::State& state)
{
    zonemap::ZoneMap map;
    std::string error;
    // Opening happens once, outside the timing. A missing file marks the row as skipped with the
    // reason and lets the other benchmarks go on.
    if (!map.Open(zonemap::DefaultFile(), &error)) {
        state.SkipWithError(("no zone lookup file: " + error).c_str());
        return;
    }
    const Positions& p = Points();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.Zone(p.lon[i], p.lat[i]));
        // Index 4095 is followed by 4096 & 4095 = 0.
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_ZoneOfPosition);

void BM_SiteZoneOfPosition(benchmark::State& state)
{
    CDaylightSavingTime table;
    table.Create(dstrecord::ShippedRulesFile(), 0, 0);
    dstzones::ZoneList list;
    dstzones::ReadZoneList(dstzones::ZonesFileFor(dstrecord::ShippedRulesFile()), list);
    sitezone::SiteZones zones;
    std::string error;
    // The time difference and code of the zones are worked out here, before the loop, so Find is
    // timed without that cost.
    if (!zones.Open(zonemap::DefaultFile(), table.m_arrayDstData, list, zoneinfo::Folder(), &error)) {
        state.SkipWithError(("no zone lookup file: " + error).c_str());
        return;
    }
    const Positions& p = Points();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zones.Find(p.lon[i], p.lat[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_SiteZoneOfPosition);

// Opening: the file, and every zone's time difference and code worked out.
void BM_SiteZonesOpen(benchmark::State& state)
{
    CDaylightSavingTime table;
    table.Create(dstrecord::ShippedRulesFile(), 0, 0);
    dstzones::ZoneList list;
    dstzones::ReadZoneList(dstzones::ZonesFileFor(dstrecord::ShippedRulesFile()), list);
    for (auto _ : state) {
        // A new object for each pass makes every Open start from nothing. Its destruction is part
        // of the measured time too.
        sitezone::SiteZones zones;
        if (!zones.Open(zonemap::DefaultFile(), table.m_arrayDstData, list, zoneinfo::Folder())) {
            state.SkipWithError("no zone lookup file");
            // The loop must be left after SkipWithError, and returning does so.
            return;
        }
    }
}
BENCHMARK(BM_SiteZonesOpen)->Unit(benchmark::kMillisecond);

// Floor: one grid cell read, no walk.
void BM_FloorOneCell(benchmark::State& state)
{
    // Same shape as the top level of the lookup file: 48 columns by 24 rows, each cell 7.5 degrees
    // square.
    std::vector<uint16_t> grid(48 * 24, 0x8000);
    const Positions& p = Points();
    size_t i = 0;
    for (auto _ : state) {
        // The divisor is a hair above 360 so that longitude 180 gives column 47 and not 48, one
        // past the end. The row divisor does the same for latitude -90.
        const int column = int(48.0 * (180.0 + p.lon[i]) / 360.00000000000006);
        const int row = int(24.0 * (90.0 - p.lat[i]) / 180.00000000000003);
        // Rows run from north to south and are stored one after another. Longitude -20 and
        // latitude 50 give column 21 and row 5, so entry 5 * 48 + 21 = 261.
        benchmark::DoNotOptimize(grid[size_t(row) * 48 + size_t(column)]);
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_FloorOneCell);

} // namespace
