/*
 * Checks the static functions of CAstro against known angles, matrices, distances and star
 * positions; the tests do not depend on one another. Units differ between the functions and matter
 * when a case is added: the rotation and horizontal calls take angles in degrees, right ascension
 * and sidereal time count in hours, and the great circle calls give azimuth, node and inclination
 * in radians.
 */
#include "astro/Astro.h"
#include "astro/JulianDay.h"
#include "astro/LocationOnEarth.h"
#include "astro/TimeEx.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// Exposes the protected arc tangents.
struct AstroProbe : CAstro {
    using CAstro::Atan2;
    using CAstro::Atan3;
};

void ExpectMatrixNear(const CMatrix& a, const CMatrix& b, double tolerance)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.m_d[i][j], b.m_d[i][j], tolerance) << i << "," << j;
}

} // namespace

TEST(Astro, NormalisesAnglesAndHours)
{
    // Azimuths wrap into a full turn. Altitudes wrap to half a turn either way and are then held
    // at 90: 200 is -160 after the wrap, so -90 is expected.
    struct Case {
        double in, azimuth, altitude;
    } cases[] = {
        {0.0, 0.0, 0.0},      {360.0, 0.0, 0.0},     {-30.0, 330.0, -30.0}, {725.0, 5.0, 5.0},
        {135.0, 135.0, 90.0}, {200.0, 200.0, -90.0}, {-100.0, 260.0, -90.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(CAstro::NormalizeAngleAzimuth(c.in), c.azimuth, 1e-9);
        EXPECT_NEAR(CAstro::NormalizeAngleAltitude(c.in), c.altitude, 1e-9);
    }
    EXPECT_NEAR(CAstro::NormalizeHour(-1.5), 22.5, 1e-12);
    EXPECT_NEAR(CAstro::NormalizeHour(49.0), 1.0, 1e-12);
    // The arguments are x, then y, and a zero counts as positive, so (-1, 0) lies in quadrant 1
    // and (0, -1) in quadrant 3.
    EXPECT_EQ(CAstro::GetQuadrant(0.0, 0.0), 0);
    EXPECT_EQ(CAstro::GetQuadrant(-1.0, 0.0), 1);
    EXPECT_EQ(CAstro::GetQuadrant(-1.0, -1.0), 2);
    EXPECT_EQ(CAstro::GetQuadrant(0.0, -1.0), 3);
    double a = 1.0, b = 2.0;
    CAstro::Swap(a, b);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 1.0);
}

TEST(Astro, ArcTangentsCoverTheirQuadrants)
{
    // Atan2 takes the cosine side first and gives angles in (0, 2 pi], so a point on the positive
    // x axis yields 2 pi and not 0.
    EXPECT_NEAR(AstroProbe::Atan2(1.0, 1.0), kPi / 4, 1e-12);
    EXPECT_NEAR(AstroProbe::Atan2(-1.0, 1.0), 3 * kPi / 4, 1e-12);
    EXPECT_NEAR(AstroProbe::Atan2(-1.0, -1.0), 5 * kPi / 4, 1e-12);
    EXPECT_NEAR(AstroProbe::Atan2(1.0, -1.0), 7 * kPi / 4, 1e-12);
    EXPECT_NEAR(AstroProbe::Atan2(1.0, 0.0), 2 * kPi, 1e-12);
    EXPECT_NEAR(AstroProbe::Atan2(0.0, 1.0), kPi / 2, 1e-12);
    EXPECT_NEAR(AstroProbe::Atan2(0.0, -1.0), 3 * kPi / 2, 1e-12);
    // Atan3 takes the sine side first, as the standard atan2 does, and goes negative below the
    // axis: (-1, 0) is -pi / 2.
    EXPECT_EQ(AstroProbe::Atan3(0.0, 0.0), 0.0);
    EXPECT_NEAR(AstroProbe::Atan3(0.0, -1.0), kPi, 1e-12);
    EXPECT_NEAR(AstroProbe::Atan3(-1.0, 0.0), -kPi / 2, 1e-12);
}

TEST(Astro, RotationsTurnTheFrame)
{
    CMatrix z, y, r, expected;
    CAstro::RotateZ(90.0, &z);
    // A frame turned by 90 degrees about z sees the old y axis as its x axis.
    CDirectionCos v{0.0, 1.0, 0.0}, w;
    CAstro::RotateDirectionCos(&v, &z, &w);
    EXPECT_NEAR(w.m_dX, 1.0, 1e-15);
    EXPECT_NEAR(w.m_dY, 0.0, 1e-15);

    CAstro::RotateY(30.0, &y);
    CAstro::MultipleMatrix(&y, &z, &expected);
    CAstro::Rotate(90.0, 30.0, &r);
    // A tolerance of 0.0 asks for equal elements, so Rotate has to agree with the product of the y
    // and z matrices to the last bit.
    ExpectMatrixNear(r, expected, 0.0);

    CMatrix x, inv, product, identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    CAstro::RotateX(-47.0, &x);
    CAstro::MultipleMatrix(&x, &r, &r);
    CAstro::InverseMatrix(&r, &inv);
    CAstro::MultipleMatrix(&r, &inv, &product);
    ExpectMatrixNear(product, identity, 1e-15);

    // Not a rotation: the cofactors divided by the determinant (here 1).
    CMatrix general{{{2, 3, 1}, {1, 2, 1}, {1, 1, 1}}}, generalInverse;
    // The matrix is not symmetric, so an inverse left transposed would show; the element -2, for
    // one, is -(3 * 1 - 1 * 1).
    CAstro::InverseMatrix(&general, &generalInverse);
    ExpectMatrixNear(generalInverse, CMatrix{{{1, -2, 1}, {0, 1, -1}, {-1, 1, 1}}}, 1e-15);
}

TEST(Astro, DirectionCosinesRoundTrip)
{
    CSphereCoordinates p{123.25, -41.5}, q;
    CDirectionCos v;
    CAstro::EquatorialCoordinatesToDirectionCos(&p, &v);
    EXPECT_NEAR(v.m_dX * v.m_dX + v.m_dY * v.m_dY + v.m_dZ * v.m_dZ, 1.0, 1e-15);
    CAstro::DirectionCosToEquatorialCoordinates(&v, &q);
    EXPECT_NEAR(q.m_dLongitude, 123.25, 1e-12);
    EXPECT_NEAR(q.m_dLatitude, -41.5, 1e-12);

    // Longitude lies in (0, 360]: the x axis is 360, not 0.
    CDirectionCos x{1.0, 0.0, 0.0};
    CAstro::DirectionCosToEquatorialCoordinates(&x, &q);
    EXPECT_EQ(q.m_dLongitude, 360.0);
    EXPECT_EQ(q.m_dLatitude, 0.0);
    // Rounding can push a cosine a little past 1, where asin has no real value; the latitude is
    // expected to stop at exactly 90.
    CDirectionCos beyond{0.0, 0.0, 1.0000001};
    CAstro::DirectionCosToEquatorialCoordinates(&beyond, &q);
    EXPECT_EQ(q.m_dLatitude, 90.0);
}

TEST(Astro, GreatCircleDistances)
{
    // The distances follow from a radius of 6371 km, 111.195 km to a degree: over the north pole
    // from 60 to 60 degrees is 30 + 30 degrees, 6671.7 km. The result is 0 where the places
    // coincide or lie on one meridian circle, otherwise 1.
    struct Case {
        const char* what;
        CLocationOnEarth a, b;
        double km, azimuthDeg;
        int result;
    } cases[] = {
        {"Tokyo to Osaka", CLocationOnEarth(1, 139, 45, 0, 1, 35, 40, 0, 0), CLocationOnEarth(1, 135, 30, 0, 1, 34, 41, 0, 0),
         401.4, 255.4, 1},
        {"same place", CLocationOnEarth(139.75, 35.5, 0), CLocationOnEarth(139.75, 35.5, 0), 0.0, 180.0, 0},
        {"due north", CLocationOnEarth(10.0, 10.0, 0), CLocationOnEarth(10.0, 20.0, 0), 1111.95, 0.0, 0},
        {"over the north pole", CLocationOnEarth(10.0, 60.0, 0), CLocationOnEarth(-170.0, 60.0, 0), 6671.7, 0.0, 0},
        {"over the north pole, the other way", CLocationOnEarth(-170.0, 60.0, 0), CLocationOnEarth(10.0, 60.0, 0),
         6671.7, 0.0, 0},
        {"over the south pole", CLocationOnEarth(10.0, -60.0, 0), CLocationOnEarth(-170.0, -70.0, 0), 5559.75, 180.0, 0},
        {"across the date line", CLocationOnEarth(179.5, 0.0, 0), CLocationOnEarth(-179.5, 0.0, 0), 111.195, 90.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double km = -1, azimuth = -1;
        EXPECT_EQ(CAstro::CalculateGreatCircleDistance(&c.a, &c.b, &km, &azimuth, nullptr, nullptr), c.result);
        EXPECT_NEAR(km, c.km, 0.1);
        // The azimuth comes in radians; fmod turns a full 360 degrees into 0, so due north passes
        // in either form.
        EXPECT_NEAR(std::fmod(azimuth / kDeg, 360.0), c.azimuthDeg, 0.05);
    }
    double km, azimuth;
    CLocationOnEarth tokyo(1, 139, 45, 0, 1, 35, 40, 0, 0), osaka(1, 135, 30, 0, 1, 34, 41, 0, 0);
    CAstro::CalculateGreatCircleDistance(&tokyo, &osaka, &km, &azimuth, nullptr, nullptr);
    EXPECT_NEAR(azimuth, 4.458, 0.001);
}

TEST(Astro, GreatCircleNodeAndInclination)
{
    // A circle inclined 30 degrees crossing the equator northward at 20 degrees east.
    const double node = 20 * kDeg, incl = 30 * kDeg;
    // u is the angle along the circle from the node: at 0 the point is the node itself, at 90
    // degrees the latitude reaches the inclination. Points at 40 and 70 degrees are therefore 30
    // degrees apart. These coordinates are in radians.
    auto pointAt = [&](double u) {
        CSphereCoordinates p;
        p.m_dLatitude = std::asin(std::sin(incl) * std::sin(u));
        p.m_dLongitude = node + std::atan2(std::cos(incl) * std::sin(u), std::cos(u));
        return p;
    };
    const CSphereCoordinates a = pointAt(40 * kDeg), b = pointAt(70 * kDeg);
    double d, az, n = 0, i = 0;
    ASSERT_EQ(CAstro::CalculateGreatCircleAngularDistance(&a, &b, &d, &az, &n, &i), 1);
    EXPECT_NEAR(d, 30 * kDeg, 1e-12);
    EXPECT_NEAR(n, node, 1e-12);
    EXPECT_NEAR(i, incl, 1e-12);
}

TEST(Astro, SiderealTimeAndHorizontalCoordinates)
{
    // 1987 April 10, 0h UT: mean sidereal time at Greenwich 13h10m46.3668s.
    const CTimeEx t(1987, 4, 10, 0, 0, 0, CTimeEx::UTC, 0, 0, 0.0);
    EXPECT_NEAR(CAstro::CalculateLocalSiderealTime(&t, 0.0), 13.0 + 10.0 / 60 + 46.3668 / 3600, 2e-4);
    // Ninety degrees east adds six hours, wrapped into the day.
    EXPECT_NEAR(CAstro::CalculateLocalSiderealTime(&t, 90.0), 19.0 + 10.0 / 60 + 46.3668 / 3600, 2e-4);
    // Before 1968 the value still lies within the day.
    const double early = CAstro::MJDtoLocalSiderealTime(30000.0, 0.0);
    EXPECT_GE(early, 0.0);
    EXPECT_LT(early, 24.0);

    double az, alt;
    // On the meridian at the latitude's declination: the zenith.
    CAstro::EquatorialCoordinatesToHorizontalCoordinates(5.0, 35.0, 5.0, 35.0, &az, &alt);
    // The azimuth is left unchecked, as it has no meaning at the zenith.
    EXPECT_NEAR(alt, 90.0, 1e-9);
    // On the meridian south of the zenith: due south, 90 - (latitude - declination) high.
    CAstro::EquatorialCoordinatesToHorizontalCoordinates(5.0, 35.0, 5.0, -10.0, &az, &alt);
    EXPECT_NEAR(az, 180.0, 1e-9);
    EXPECT_NEAR(alt, 45.0, 1e-9);
    // Six hours west of the meridian on the equator: setting due west.
    CAstro::EquatorialCoordinatesToHorizontalCoordinates(11.0, 35.0, 5.0, 0.0, &az, &alt);
    EXPECT_NEAR(az, 270.0, 1e-9);
    EXPECT_NEAR(alt, 0.0, 1e-9);

    double dip;
    CAstro::CalculateHorizon(100.0, &dip);
    // A height of 100 m is 0.1 km, so 2h / R is 0.2 / 6371 and the dip about 0.321 degrees. The
    // bound is tight enough for the rounded 57.3 degrees per radian to matter: an exact factor
    // would miss by about 2e-5.
    EXPECT_NEAR(dip, 57.3 * std::sqrt(0.2 / 6371.0), 1e-9);
}

TEST(Astro, PrecessionAndProperMotion)
{
    // theta Persei from J2000.0 to 2028 November 13.19: 2h46m11.331s, +49d20m54.54s.
    CStarPos star;
    star.m_dRA = 2.0 + 44.0 / 60 + 11.986 / 3600;
    star.m_dDec = 49.0 + 13.0 / 60 + 42.48 / 3600;
    star.m_dEpoch = 2451545.0;
    // Seconds of time a year for right ascension, seconds of arc a year for declination. Over
    // nearly 29 years that is about 1 s and -2.6 seconds of arc, well above the bounds below.
    star.m_dPmRA = 0.03425;
    star.m_dPmDec = -0.0895;
    double ra, dec;
    CAstro::CalculateMeanPosition(2462088.69, &star, &ra, &dec);
    EXPECT_NEAR(ra * 3600, (2 * 60 + 46) * 60 + 11.331, 0.01);
    EXPECT_NEAR(dec * 3600, (49 * 60 + 20) * 60 + 54.54, 0.1);

    // The general form agrees with the J2000 one when its epoch is J2000 in all but name.
    double ra2, dec2;
    // The added 1e-9 day is about two steps of a double this large, so the epoch compares unequal
    // to J2000.
    CAstro::RevisePrecession(2462088.69, 2451545.0 + 1e-9, star.m_dRA, star.m_dDec, &ra2, &dec2);
    CAstro::RevisePrecession(2462088.69, 2451545.0, star.m_dRA, star.m_dDec, &ra, &dec);
    EXPECT_NEAR(ra2, ra, 1e-8);
    EXPECT_NEAR(dec2, dec, 1e-7);

    // Precessing there and back with the general form returns the start.
    CAstro::RevisePrecession(2462088.69, 2451545.0, star.m_dRA, star.m_dDec, &ra, &dec);
    CAstro::RevisePrecession(2451545.0, 2462088.69, ra, dec, &ra2, &dec2);
    EXPECT_NEAR(ra2, star.m_dRA, 1e-9);
    EXPECT_NEAR(dec2, star.m_dDec, 1e-8);
    // The B1950 constants differ from the J2000 ones by a fraction of a second of arc.
    CAstro::RevisePrecession(2433282.42345905, 2451545.0, star.m_dRA, star.m_dDec, &ra, &dec);
    CAstro::RevisePrecession(2451545.0, 2433282.42345905, ra, dec, &ra2, &dec2);
    EXPECT_NEAR(ra2, star.m_dRA, 2e-5);
    EXPECT_NEAR(dec2, star.m_dDec, 1e-4);

    // B1950 proper motion counts tropical years.
    star.m_dEpoch = 2433282.42345905;
    star.m_dPmDec = 3.6;
    // Ten years at 3.6 seconds of arc make 36, or 0.01 degree; a year of 365.25 days would miss by
    // about 2e-7 and fail.
    CAstro::ReviseProperMotion(star.m_dEpoch + 365.2422 * 10, &star, &ra, &dec);
    EXPECT_NEAR(dec - star.m_dDec, 0.01, 1e-12);
}
