/*
 * Computes atmospheric refraction in degrees from an altitude in degrees, a temperature in Celsius
 * and a pressure in hectopascals. Calculate chooses between two methods: interpolation in a table
 * of base values with temperature and pressure corrections, and a set of Chebyshev series.
 * CalculateApparent repeats Calculate until altitude and refraction agree. No state is kept
 * between calls; the tables are constant.
 */
#include "astro/Refraction.h"

#include <cmath>

namespace {

// Ends the index lists and the altitude table, so it must not occur in them as a real entry.
constexpr int kEnd = -9999;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;

// The angle whose cosine is x, in degrees, so that cos(k * angle) = T_k(x).
double ChebyshevAngle(double x) { return (kPi / 2.0 - std::atan(x / std::sqrt(1.0 - x * x))) * kRadToDeg; }

// Sums c[k] * T_k(x), with c[0] added in full because cos 0 is 1. The angle formula divides by
// sqrt(1 - x * x), so callers first make sure that x lies strictly between -1 and 1.
double ChebyshevSum(const double* c, int n, double angle)
{
    double sum = 0.0;
    for (int k = 0; k < n; ++k) sum += c[k] * std::cos(k * angle * kDegToRad);
    return sum;
}

// Bracket v in an ascending index list ending with kEnd: the lower and upper
// positions and the fraction of the way between them. lower is -1 for the
// implied zero row below the first entry when zeroBelow is set.
struct Bracket {
    int lower, upper;
    double fraction;
};

// With the temperature list, 12 gives positions 4 and 5 and fraction 0.4; an exact entry such as
// 10 gives fraction 0. Values past either end are held at the end entry, except below the first
// one with zeroBelow: 1 in the list starting at 2 gives the halfway point between zero and row 0.
Bracket Find(const int* index, double v, bool zeroBelow)
{
    int n = 0;
    while (index[n] != kEnd) ++n;
    if (v < index[0]) {
        if (zeroBelow) return {-1, 0, v / index[0]};
        return {0, 0, 1.0};
    }
    for (int k = 1; k < n; ++k)
        if (index[k] > v) return {k - 1, k, (v - index[k - 1]) / double(index[k] - index[k - 1])};
    return {n - 1, n - 1, 1.0};
}

} // namespace

// Altitude in degrees against refraction in minutes of arc, for 10 degrees Celsius and 760 mm of
// mercury, where the corrections are zero. Altitudes must ascend from 0; their steps vary, so the
// table is searched rather than indexed.
const CRefractionData CRefraction::m_cRefraction[] = {
    {0, 34.3833},  {0.5, 28.65},  {1, 24.2667},  {1.5, 20.8667}, {2, 18.2},    {2.5, 16.05},   {3, 14.3167},
    {3.5, 12.8667}, {4, 11.6833}, {4.5, 10.6667}, {5, 9.8},      {5.5, 9.05},   {6, 8.4167},    {6.5, 7.6833},
    {7, 7.35},     {7.5, 6.9167}, {8, 6.5167},   {8.5, 6.1667},  {9, 5.8333},   {9.5, 5.55},    {10, 5.2833},
    {10.5, 5.05},  {11, 4.8167},  {11.5, 4.6167}, {12, 4.4333},  {12.5, 4.2667}, {13, 4.1},     {13.5, 3.95},
    {14, 3.8},     {14.5, 3.6667}, {15, 3.55},   {16, 3.3167},   {17, 3.1167},  {18, 2.9333},   {19, 2.7833},
    {20, 2.6333},  {21, 2.5},     {22, 2.3667},  {23, 2.2667},   {24, 2.15},    {25, 2.05},     {26, 1.9667},
    {27, 1.8833},  {28, 1.8},     {29, 1.7333},  {30, 1.6667},   {31, 1.6},     {32, 1.5333},   {33, 1.4833},
    {34, 1.4333},  {35, 1.3667},  {36, 1.3333},  {37, 1.2833},   {38, 1.2333},  {39, 1.1833},   {40, 1.15},
    {41, 1.1},     {42, 1.0667},  {43, 1.0333},  {44, 1.0},      {45, 0.9667},  {46, 0.9333},   {47, 0.9},
    {48, 0.8667},  {49, 0.8333},  {50, 0.8167},  {51, 0.7833},   {52, 0.75},    {53, 0.7333},   {54, 0.7},
    {55, 0.6833},  {56, 0.65},    {57, 0.6333},  {58, 0.6},      {59, 0.5833},  {60, 0.55},     {61, 0.5333},
    {62, 0.5167},  {63, 0.4833},  {64, 0.4667},  {65, 0.45},     {66, 0.4333},  {67, 0.4167},   {68, 0.3833},
    {69, 0.3667},  {70, 0.35},    {75, 0.2667},  {80, 0.1667},   {85, 0.0833},  {89, 0.0167},   {90, 0},
    {kEnd, 0},
};

// Positions in these three lists are the row and column numbers of the correction tables below, so
// a list and its table dimension must change together.
const int CRefraction::m_ciRefractionComplementIndex[] = {2, 4, 6, 8, 10, 12, 14, 16, 18, kEnd};
const int CRefraction::m_ciRefractionTemperatureIndex[] = {-10, -5, 0, 5, 10, 15, 20, 25, 30, 35, kEnd};
const int CRefraction::m_ciRefractionHectopascalIndex[] = {740, 750, 760, 770, kEnd};

// Seconds of arc, rows by base refraction, columns by temperature.
const int CRefraction::m_ciRefractionComplementTemperature[9][10] = {
    {10, 8, 5, 3, 0, -2, -4, -6, -8, -10},
    {19, 14, 9, 5, 0, -4, -9, -13, -17, -21},
    {30, 22, 15, 8, 0, -6, -13, -19, -25, -31},
    {41, 30, 20, 10, 0, -9, -18, -27, -36, -44},
    {54, 40, 26, 13, 0, -12, -23, -35, -46, -56},
    {66, 49, 32, 15, 0, -15, -30, -44, -57, -70},
    {81, 59, 39, 19, 0, -18, -36, -53, -69, -84},
    {96, 71, 46, 23, 0, -21, -42, -62, -81, -100},
    {112, 82, 53, 26, 0, -25, -49, -73, -95, -116},
};

// Seconds of arc, rows by base refraction, columns by millimetres of mercury.
const int CRefraction::m_ciRefractionComplementHectopascal[9][4] = {
    {-3, -1, 0, 2},   {-7, -4, 0, 3},   {-10, -5, 0, 5},   {-13, -6, 0, 6},  {-17, -9, 0, 8},
    {-20, -10, 0, 10}, {-24, -12, 0, 11}, {-27, -13, 0, 13}, {-30, -15, 0, 15},
};

CRefraction::~CRefraction() = default;

double CRefraction::Calculate(int mode, double h, double, int t, unsigned p) const
{
    // Any mode other than ExtermelyPrecise falls to the table; the unnamed third parameter has no
    // effect.
    return mode == ExtermelyPrecise ? CalculateExtermelyPrecise(h, t, p) : CalculateQueryTable(h, t, p);
}

double CRefraction::CalculateApparent(int mode, double h0, double unused, int t, unsigned p) const
{
    // Solves r = R(h0 + r) by repetition: the refraction found at h0 is added to h0, and the
    // result is used as the altitude for the next round. A change under 0.0001 degree, about 0.4
    // seconds of arc, ends it.
    double r = Calculate(mode, h0, unused, t, p);
    double next = r;
    for (int i = 0; i < 11; ++i) {
        next = Calculate(mode, h0 + r, unused, t, p);
        if (std::fabs(r - next) < 0.0001) return next;
        // The last round keeps r as it was, so that the average below is taken over two successive
        // results if they still swing around the solution.
        if (i < 10) r = next;
    }
    return (r + next) / 2.0;
}

double CRefraction::CalculateQueryTable(double h, int t, unsigned p) const
{
    // Together with the table starting at 0, this ensures that the search below cannot stop at i =
    // 0 through the greater-than test, where i - 1 would be out of range.
    if (h < 0.0) h = 0.0;
    double e = 0.0;
    if (h <= 90.0) {
        for (int i = 0; m_cRefraction[i].m_dAltitude != kEnd; ++i) {
            const CRefractionData& r = m_cRefraction[i];
            if (r.m_dAltitude == h) {
                e = r.m_dRefraction;
                break;
            }
            if (r.m_dAltitude > h) {
                const CRefractionData& q = m_cRefraction[i - 1];
                // For h = 0.25 this gives 34.3833 + 0.5 * (28.65 - 34.3833), about 31.52 minutes.
                e = q.m_dRefraction + (h - q.m_dAltitude) / (r.m_dAltitude - q.m_dAltitude) *
                                          (r.m_dRefraction - q.m_dRefraction);
                break;
            }
        }
    }
    return CalculateQueryTableComplement(e, t, p) / 60.0;
}

double CRefraction::CalculateQueryTableComplement(double e, int t, unsigned p) const
{
    // Hectopascals to whole millimetres of mercury, rounded down: 1013 gives 759. Pressures
    // outside 740..770 mm get the correction of the nearest end column.
    const int mmHg = int(p * 0.7500616827041697);
    const Bracket row = Find(m_ciRefractionComplementIndex, e, true);
    const Bracket col = Find(m_ciRefractionTemperatureIndex, t, false);
    const Bracket pcol = Find(m_ciRefractionHectopascalIndex, mmHg, false);

    auto between = [](double a, double b, double f) { return a + (b - a) * f; };
    // Row -1 is the implied zero row, so the correction fades to nothing as the base refraction
    // nears 0 at the zenith.
    auto temperature = [&](int r) {
        if (r < 0) return 0.0;
        return between(m_ciRefractionComplementTemperature[r][col.lower],
                       m_ciRefractionComplementTemperature[r][col.upper], col.fraction);
    };
    auto pressure = [&](int r) {
        if (r < 0) return 0.0;
        return between(m_ciRefractionComplementHectopascal[r][pcol.lower],
                       m_ciRefractionComplementHectopascal[r][pcol.upper], pcol.fraction);
    };
    const double ct = between(temperature(row.lower), temperature(row.upper), row.fraction);
    const double cp = between(pressure(row.lower), pressure(row.upper), row.fraction);
    // The corrections are in seconds, e in minutes. With e = 9, t = 10 and p = 1013 the
    // temperature part is 0 and the pressure part lies halfway between -0.6 and -0.9, so the
    // result is 9 - 0.75 / 60 = 8.9875.
    return e + (ct + cp) / 60.0;
}

double CRefraction::CalculateExtermelyPrecise(double h, int t, unsigned p) const
{
    // Series coefficients in order of k; the count passed to ChebyshevSum must match the length of
    // each array.
    static const double r0c[] = {0.109636,  -0.19364,  0.151568,  -0.12049,  0.093812,  -0.071972, 0.054378,
                                 -0.040487, 0.029712,  -0.021496, 0.015327,  -0.010769, 0.007453,  -0.005075,
                                 0.003396,  -0.002229, 0.001427,  -0.000878, 0.0005,    -0.000226};
    static const double ac[] = {1.07041, -0.12353, 0.09249, -0.06312, 0.04,     -0.02441, 0.01416,
                                -0.0078, 0.00405,  -0.00207, 0.00119, -0.0006, 0.00038};
    static const double ec[] = {0.0040687, -0.0004476, 0.0001677, -0.0000503, 0.0000148, -0.0000037};
    static const double fc[] = {1.08445, 0.09907,  0.00899, -0.00422, 0.00131,
                                -0.00047, 0.00017, -0.00018, 0.00019,  0.00016};

    // Maps altitudes -1..90 onto -1..1, with 44.5 at 0. The end -1 itself would fail the test
    // below and give no refraction, so it and lower altitudes are moved just inside; 90 and above
    // do give 0.
    if (h <= -1.0) h = -0.99999;
    const double x = (2.0 * h - 89.0) * 0.01098901098901099;
    if (std::fabs(x) >= 1.0) return 0.0;
    const double r0 = ChebyshevSum(r0c, 20, ChebyshevAngle(x));
    if (h <= 1.0) return r0;
    // Maps altitudes 1..43 onto -1..1. Outside that span r0 is returned as it is, so temperature
    // and pressure count only within it.
    const double y = (2.0 * h - 44.0) * 0.023809523809523808;
    if (std::fabs(y) >= 1.0) return r0;
    const double a = ChebyshevSum(ac, 13, ChebyshevAngle(y));
    if (a <= 1.0) return r0;
    double e = 0.00367;
    // The series for e covers a from 1 to 7, mapped onto -1..1; from 7 upwards the constant above
    // stays in force.
    if (a < 7.0) {
        const double z = (2.0 * a - 8.0) / 6.0;
        if (std::fabs(z) < 1.0) e = ChebyshevSum(ec, 6, ChebyshevAngle(z));
    }
    // Relative departure from one standard atmosphere: 1013 hPa gives about -0.00025, so the
    // pressure term nearly vanishes there. The temperature term in the next line is zero at 0
    // degrees, unlike the table method, whose neutral point is 10.
    const double u = p * 0.0009869232667160128 - 1.0;
    const double r1 = r0 * (1.0 + a * (-0.00383 * t) / (1.0 + e * t));
    // In minutes of arc; the last series covers 0..60 of them, and outside that range the result
    // keeps its temperature correction only.
    const double w = 60.0 * r1;
    if (w <= 0.0 || w >= 60.0) return r1;
    const double v = (2.0 * w - 60.0) / 60.0;
    if (std::fabs(v) >= 1.0) return r1;
    const double f = ChebyshevSum(fc, 10, ChebyshevAngle(v));
    return r1 * (1.0 + f * u);
}
