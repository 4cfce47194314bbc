// Per-call cost of the library's hot paths. The plain haversine beside the
// great circle is the arithmetic floor of a distance on a sphere; the goal
// is the great circle within twice its time.
#include "astro/Astro.h"
#include "astro/DaylightSavingTime.h"
#include "astro/DstRecord.h"
#include "astro/JulianDay.h"
#include "astro/LocationOnEarth.h"
#include "astro/Refraction.h"
#include "astro/TimeEx.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr size_t kPoints = 1024; // a power of two

// Each pair is kept in degrees and in radians, so that both distance functions and the haversine
// run on the same points and no conversion falls inside a timed loop.
struct Pair {
    CLocationOnEarth a, b;
    CSphereCoordinates ra, rb; // radians, longitudes in [0, 2 pi) as the library takes them
};

const std::vector<Pair>& Pairs()
{
    // Built once, on the first call, which the benchmarks make before their loops. The fixed seed
    // gives every row the same points, and latitudes stop at 89 degrees to stay clear of the
    // poles.
    static const std::vector<Pair> pairs = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> lon(-180.0, 180.0), lat(-89.0, 89.0);
        std::vector<Pair> out(kPoints);
        for (auto& p : out) {
            p.a = CLocationOnEarth(lon(rng), lat(rng), 0);
            p.b = CLocationOnEarth(lon(rng), lat(rng), 0);
            auto radians = [](const CLocationOnEarth& l) {
                CSphereCoordinates s{l.GetLongitude() * kDegToRad, l.GetLatitude() * kDegToRad};
                // Brings western longitudes into [0, 2 pi): -90 degrees is -1.5708, which becomes
                // 4.7124.
                if (s.m_dLongitude < 0) s.m_dLongitude += 2 * 3.14159265358979323846;
                return s;
            };
            p.ra = radians(p.a);
            p.rb = radians(p.b);
        }
        return out;
    }();
    return pairs;
}

double Haversine(const CSphereCoordinates& a, const CSphereCoordinates& b)
{
    const double sinLat = std::sin((b.m_dLatitude - a.m_dLatitude) / 2);
    const double sinLon = std::sin((b.m_dLongitude - a.m_dLongitude) / 2);
    // For two points on the equator 90 degrees apart, sinLat is 0 and sinLon is 0.7071, so h is
    // 0.5 and the result is 2 * atan2(0.7071, 0.7071) = pi / 2. The answer is an angle in radians,
    // with no azimuth.
    const double h = sinLat * sinLat + std::cos(a.m_dLatitude) * std::cos(b.m_dLatitude) * sinLon * sinLon;
    return 2 * std::atan2(std::sqrt(h), std::sqrt(1 - h));
}

void BM_JulianDayRoundTrip(benchmark::State& state)
{
    CTimeEx t(2026, 7, 14, 21, 37, 5, CTimeEx::UTC, 0, 0, 0.0);
    for (auto _ : state) {
        CJulianDay jd(1, &t);
        // 1e-5 day is 0.864 s, which ToUTC rounds to a whole second. Since t is fed back, each
        // pass starts one second later and depends on the result before it.
        jd += 1e-5;
        jd.ToUTC(&t);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_JulianDayRoundTrip);

void BM_DstConversionDatedRule(benchmark::State& state)
{
    // Central European rule: last Sunday of March 02:00 to last Sunday of October 02:00.
    CDaylightSavingTimeData fixed, rule;
    fixed.m_strFullName = "fixed";
    rule.m_strFullName = "Europe";
    rule.m_iTimeDifference = 3600;
    rule.m_iDstBias = 3600;
    rule.m_systemtimeDst.wMonth = 3;
    rule.m_systemtimeDst.wDay = 5;
    rule.m_systemtimeDst.wHour = 2;
    // Copies week 5 (the last), hour 2 and the untouched weekday. The month is changed afterwards,
    // so the copy must come first.
    rule.m_systemtimeStd = rule.m_systemtimeDst;
    rule.m_systemtimeStd.wMonth = 10;
    // A rule's code is its place in the table. The three fixed records take codes 0 to 2, which
    // makes the European rule code 3, the code given to the time below.
    const std::string bytes = dstrecord::Encode(fixed) + dstrecord::Encode(fixed) + dstrecord::Encode(fixed) +
                              dstrecord::Encode(rule);
    CDaylightSavingTime table;
    table.CreateFromBytes(bytes);
    const CTimeEx summer(2026, 7, 14, 12, 0, 0, CTimeEx::LST, 3600, 3, 0.0);
    for (auto _ : state) {
        // The conversion works on the object it is handed, so each pass needs a fresh copy.
        // Otherwise the second pass would start from a time already converted.
        CTimeEx t = summer;
        benchmark::DoNotOptimize(table.StandardToDaylightSavingTime(&t));
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_DstConversionDatedRule);

void BM_GreatCircleDistance(benchmark::State& state)
{
    const auto& pairs = Pairs();
    size_t i = 0;
    double km, azimuth;
    for (auto _ : state) {
        // The mask works because kPoints is a power of two: i & 1023 turns 1024 back into 0
        // without a division in the timed loop.
        const Pair& p = pairs[i++ & (kPoints - 1)];
        // The azimuth is computed as well, which is work the haversine floor does not do.
        CAstro::CalculateGreatCircleDistance(&p.a, &p.b, &km, &azimuth, nullptr, nullptr);
        benchmark::DoNotOptimize(km);
        benchmark::DoNotOptimize(azimuth);
    }
}
BENCHMARK(BM_GreatCircleDistance);

void BM_GreatCircleAngularDistance(benchmark::State& state)
{
    const auto& pairs = Pairs();
    size_t i = 0;
    double d, azimuth;
    for (auto _ : state) {
        const Pair& p = pairs[i++ & (kPoints - 1)];
        // Takes the radian form of the same pairs, which makes this the row closest to the
        // haversine in its input.
        CAstro::CalculateGreatCircleAngularDistance(&p.ra, &p.rb, &d, &azimuth, nullptr, nullptr);
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(azimuth);
    }
}
BENCHMARK(BM_GreatCircleAngularDistance);

void BM_Haversine(benchmark::State& state)
{
    const auto& pairs = Pairs();
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i++ & (kPoints - 1)];
        // The result has to be handed to DoNotOptimize, or the compiler could drop the whole
        // inlined calculation.
        benchmark::DoNotOptimize(Haversine(p.ra, p.rb));
    }
}
BENCHMARK(BM_Haversine);

void BM_RefractionTable(benchmark::State& state)
{
    const CRefraction r;
    double h = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.Calculate(CRefraction::QueryTable, h, 0.0, 15, 1005));
        // Steps through 0, 0.37, 0.74 and so on up to about 89.17, then back to 0, so the calls
        // don't all ask for the same height.
        h = h >= 89.0 ? 0.0 : h + 0.37;
    }
}
BENCHMARK(BM_RefractionTable);

void BM_RefractionSeries(benchmark::State& state)
{
    const CRefraction r;
    double h = 0.0;
    for (auto _ : state) {
        // Same heights, temperature and pressure arguments as the table row, so the two times
        // differ only by the method.
        benchmark::DoNotOptimize(r.Calculate(CRefraction::ExtermelyPrecise, h, 0.0, 15, 1005));
        h = h >= 89.0 ? 0.0 : h + 0.37;
    }
}
BENCHMARK(BM_RefractionSeries);

} // namespace

BENCHMARK_MAIN();
