/*
 * Splits and normalizes angles, turns coordinate frames with 3 x 3 matrices, measures great
 * circles and places stars in the sky. Sky conversions share one path: hours times 15 give
 * degrees, the angles become a unit vector, a matrix turns the vector, and the result is read back
 * as angles. That matrix comes from Rotate for the horizon and from three separate rotations for
 * precession. Great circles work in radians instead, with CalculateGreatCircleDistance converting
 * the coordinates on the way in and the distance on the way out. Nothing is kept between calls.
 */
#include "astro/Astro.h"

#include "astro/JulianDay.h"
#include "astro/LocationOnEarth.h"
#include "astro/TimeEx.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
// Kilometres per degree of a great circle on a sphere of radius 6371 km.
constexpr double kKmPerDegree = 111.195;
// This value and kJ2000 are compared with a star's epoch by ==, so an epoch must hold exactly the
// same double to get its own formulas; one rounded differently falls to the general case.
constexpr double kB1950 = 2433282.42345905;
constexpr double kJ2000 = 2451545.0;
constexpr double kPerJulianYear = 0.0027378507871321013;     // 1 / 365.25
constexpr double kPerTropicalYear = 0.002737909255830788;    // 1 / 365.2422
constexpr double kPerJulianCentury = 0.000027378507871321012;
constexpr double kPerTropicalCentury = 0.00002737909264968592;
// The tolerance, in radians, within which two longitudes count as one meridian.
constexpr double kMeridianTolerance = 0.0001;

} // namespace

CAstro::~CAstro() = default;

int CAstro::DegreeToDMS(int wrap, double x, int* d, int* m, int* s)
{
    // The sign leaves through the return value alone, so -0.5 gives 0, 30, 0 and returns 0.
    const double a = std::fabs(x);
    int dd = int(std::floor(a));
    const double minutes = (a - dd) * 60.0;
    int mm = int(std::floor(minutes));
    const double r = (minutes - mm) * 60.0;
    int ss = int(std::floor(r));
    // Rounding up can fill the minute and then the degree, so the carries run upward from the
    // seconds: 1.99999 splits into 1, 59, 59.964, rounds to 1, 59, 60 and ends as 2, 0, 0.
    if (r - ss >= 0.5) ++ss;
    if (ss >= 60) {
        ss -= 60;
        ++mm;
    }
    if (mm >= 60) {
        mm -= 60;
        ++dd;
    }
    // Done after the carries, since rounding may be what reaches wrap: with 24, 23.99999 becomes
    // 24, 0, 0 and then 0, 0, 0. One subtraction is made, so x should be below twice wrap.
    if (wrap != 0 && dd >= wrap) dd -= wrap;
    *d = dd;
    *m = mm;
    *s = ss;
    return x >= 0.0 ? 1 : 0;
}

double CAstro::DMStoDegree(int d, int m, int s)
{
    const double fraction = m / 60.0 + s / 3600.0;
    // Minutes and seconds are magnitudes that take the sign of d: -10, 30, 0 gives -10.5.
    return d >= 0 ? d + fraction : d - fraction;
}

double CAstro::NormalizeAngleAzimuth(double a)
{
    const double q = a / 360.0;
    // Subtracting the floor lifts negative angles: -30 is -0.0833 turns, which leaves 0.9167
    // turns, or 330.
    double r = (q - std::floor(q)) * 360.0;
    if (r < 0.0) r += 360.0;
    // A tiny negative angle such as -1e-20 rounds to a full turn of exactly 360 above; this brings
    // it to 0.
    if (r >= 360.0) r -= 360.0;
    return r;
}

double CAstro::NormalizeAngleAltitude(double a)
{
    // 350 comes back as -10, while 100 is cut to 90 and not folded to 80.
    double r = NormalizeAngleAzimuth(a);
    if (r > 180.0) r -= 360.0;
    if (r > 90.0) r = 90.0;
    if (r < -90.0) r = -90.0;
    return r;
}

double CAstro::NormalizeHour(double h) { return NormalizeAngleAzimuth(h * 15.0) / 15.0; }

int CAstro::GetQuadrant(double x, double y)
{
    if (y >= 0.0) return x >= 0.0 ? 0 : 1;
    return x < 0.0 ? 2 : 3;
}

void CAstro::Swap(double& a, double& b) { b = a; }

double CAstro::Atan2(double x, double y)
{
    // atan(y/0) would come out half a turn off: due east along the equator
    // read as west, and the distance as the long way round.
    if (x == 0.0) return y > 0.0 ? kPi / 2.0 : y < 0.0 ? 1.5 * kPi : 0.0;
    // The quotient loses the quadrant, which the signs of x and y restore: x = 1, y = -1 gives
    // -pi/4 + 2 pi = 7 pi/4, and x = -1, y = 1 gives -pi/4 + pi = 3 pi/4. With x positive and y
    // zero the answer is 2 pi, not 0.
    double r = std::atan(y / x);
    if (x <= 0.0)
        r += kPi;
    else if (y <= 0.0)
        r += 2.0 * kPi;
    return r;
}

double CAstro::Atan3(double y, double x)
{
    // The arguments come in the opposite order to Atan2. For a vector along the z axis both are 0,
    // and the test fixes the result at 0 whatever the signs of the zeros; std::atan2 could give pi
    // there.
    if (x == 0.0 && y == 0.0) return 0.0;
    return std::atan2(y, x);
}

void CAstro::RotateX(double a, CMatrix* m)
{
    const double c = std::cos(a * kDegToRad), s = std::sin(a * kDegToRad);
    *m = CMatrix{{{1.0, 0.0, 0.0}, {0.0, c, s}, {0.0, -s, c}}};
}

void CAstro::RotateY(double a, CMatrix* m)
{
    const double c = std::cos(a * kDegToRad), s = std::sin(a * kDegToRad);
    *m = CMatrix{{{c, 0.0, -s}, {0.0, 1.0, 0.0}, {s, 0.0, c}}};
}

// The axes turn, not the point, so longitudes shrink by a: a direction at longitude 100 lies at 70
// after RotateZ(30).
void CAstro::RotateZ(double a, CMatrix* m)
{
    const double c = std::cos(a * kDegToRad), s = std::sin(a * kDegToRad);
    *m = CMatrix{{{c, s, 0.0}, {-s, c, 0.0}, {0.0, 0.0, 1.0}}};
}

void CAstro::Rotate(double z, double y, CMatrix* r)
{
    CMatrix mz, my;
    RotateZ(z, &mz);
    RotateY(y, &my);
    MultipleMatrix(&my, &mz, r);
}

void CAstro::MultipleMatrix(const CMatrix* a, const CMatrix* b, CMatrix* c)
{
    CMatrix out; // a or b may be c itself
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m_d[i][j] = a->m_d[i][0] * b->m_d[0][j] + a->m_d[i][1] * b->m_d[1][j] + a->m_d[i][2] * b->m_d[2][j];
    *c = out;
}

void CAstro::InverseMatrix(const CMatrix* a, CMatrix* b)
{
    const auto& m = a->m_d;
    CMatrix cof;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Taking the next two rows and columns cyclically puts the cofactor signs in place
            // without a separate factor: row 0, column 1 gives m[1][2] * m[2][0] - m[1][0] *
            // m[2][2].
            cof.m_d[i][j] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
        }
    const double det = m[0][0] * cof.m_d[0][0] + m[0][1] * cof.m_d[0][1] + m[0][2] * cof.m_d[0][2];
    CMatrix out;
    // The indices change places because the inverse is the transposed cofactor matrix divided by
    // the determinant.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.m_d[i][j] = cof.m_d[j][i] / det;
    *b = out;
}

void CAstro::RotateDirectionCos(const CDirectionCos* v, const CMatrix* m, CDirectionCos* w)
{
    // Copied before w is written, so w may be v itself.
    const double x = v->m_dX, y = v->m_dY, z = v->m_dZ;
    const auto& r = m->m_d;
    w->m_dX = r[0][0] * x + r[0][1] * y + r[0][2] * z;
    w->m_dY = r[1][0] * x + r[1][1] * y + r[1][2] * z;
    w->m_dZ = r[2][0] * x + r[2][1] * y + r[2][2] * z;
}

void CAstro::EquatorialCoordinatesToDirectionCos(const CSphereCoordinates* p, CDirectionCos* v)
{
    const double lon = p->m_dLongitude * kDegToRad, lat = p->m_dLatitude * kDegToRad;
    v->m_dX = std::cos(lat) * std::cos(lon);
    v->m_dY = std::cos(lat) * std::sin(lon);
    v->m_dZ = std::sin(lat);
}

void CAstro::DirectionCosToEquatorialCoordinates(const CDirectionCos* v, CSphereCoordinates* p)
{
    double lon = Atan3(v->m_dY, v->m_dX) * kRadToDeg;
    // Zero becomes 360 so that the horizontal conversion, which subtracts this longitude from 360,
    // yields an azimuth in [0, 360).
    if (lon <= 0.0) lon += 360.0;
    double lat;
    // Rounding in the matrix products can push a component slightly past 1, where std::asin would
    // return NaN.
    if (v->m_dZ < -1.0)
        lat = -90.0;
    else if (v->m_dZ > 1.0)
        lat = 90.0;
    else
        lat = std::asin(v->m_dZ) * kRadToDeg;
    p->m_dLongitude = lon;
    p->m_dLatitude = lat;
}

int CAstro::CalculateGreatCircleAngularDistance(const CSphereCoordinates* a, const CSphereCoordinates* b,
                                                double* distance, double* azimuth, double* node,
                                                double* inclination)
{
    const double l1 = a->m_dLongitude, p1 = a->m_dLatitude;
    const double l2 = b->m_dLongitude, p2 = b->m_dLatitude;
    const double dl = l2 - l1;

    // Handled apart because the node formula below divides by the sine of the longitude
    // difference. Coinciding points come here too, with distance 0 and azimuth pi.
    if (std::fabs(l1 - l2) < kMeridianTolerance) {
        *distance = std::fabs(p1 - p2);
        *azimuth = p2 > p1 ? 0.0 : kPi;
        return 0;
    }
    // Opposite meridians, whichever point lies east: the circle runs over a
    // pole. The general formulas divide two vanishing sines there.
    if (std::fabs(std::fabs(dl) - kPi) < kMeridianTolerance) {
        // Both points are measured along the circle from the south pole up over the north pole:
        // latitudes 60 and 70 degrees give u = 150, v = 200 and a distance of 50, heading north.
        // For -60 and -70, u = 30 and v = 340 are more than half a turn apart, so the way over the
        // south pole is taken: 30 + 360 - 340 = 50.
        const double u = p1 + kPi / 2.0;
        const double v = 3.0 * kPi / 2.0 - p2;
        if (u < v - kPi) {
            *distance = u + 2.0 * kPi - v;
            *azimuth = kPi;
        } else {
            *distance = v - u;
            *azimuth = 0.0;
        }
        return 0;
    }

    const double sinDl = std::sin(dl), cosDl = std::cos(dl);
    const double sinP1 = std::sin(p1), cosP1 = std::cos(p1), sinP2 = std::sin(p2), cosP2 = std::cos(p2);
    // At the first point, y is the eastward and x the northward part of the direction to the
    // second, both scaled by the sine of the distance. From (0, 0) to a point 90 degrees east on
    // the equator, y = 1 and x = 0 give an azimuth of pi/2.
    const double y = sinDl * cosP2;
    const double x = cosP1 * sinP2 - sinP1 * cosP2 * cosDl;
    const double az = Atan2(x, y);
    const double cosD = cosDl * cosP2 * cosP1 + sinP1 * sinP2;
    // y / sin(az), the sine of the distance, is the length of (x, y): the
    // same value without a sine of an angle that may sit next to a multiple of pi.
    const double sinD = std::sqrt(x * x + y * y);
    *distance = Atan2(cosD, sinD);
    *azimuth = az;
    if (node && inclination) {
        // On a great circle tan(latitude) = tan(inclination) * sin(longitude - node). Solved for
        // the two points, k is tan(inclination) * cos(alpha) and tan(p1) is tan(inclination) *
        // sin(alpha), with alpha the longitude of the first point counted from the node.
        const double k = (sinP2 / cosP2 - sinP1 / cosP1 * cosDl) / sinDl;
        const double alpha = Atan2(k, std::tan(p1));
        *node = l1 - alpha;
        *inclination = std::atan(std::tan(p1) / std::sin(l1 - *node));
    }
    return 1;
}

int CAstro::CalculateGreatCircleDistance(const CLocationOnEarth* a, const CLocationOnEarth* b, double* distance,
                                         double* azimuth, double* node, double* inclination)
{
    auto toSphere = [](const CLocationOnEarth* p) {
        CSphereCoordinates s;
        s.m_dLongitude = p->GetLongitude() * kDegToRad;
        s.m_dLatitude = p->GetLatitude() * kDegToRad;
        // Longitudes of 179 and -179 degrees become 179 and 181, so their difference is 2 degrees
        // and not 358.
        if (s.m_dLongitude < 0.0) s.m_dLongitude += 2.0 * kPi;
        return s;
    };
    const CSphereCoordinates sa = toSphere(a), sb = toSphere(b);
    // Azimuth, node and inclination pass through in radians; the distance alone is rescaled, so 90
    // degrees become 10007.55 km.
    const int result = CalculateGreatCircleAngularDistance(&sa, &sb, distance, azimuth, node, inclination);
    *distance = *distance * kRadToDeg * kKmPerDegree;
    return result;
}

double CAstro::MJDtoLocalSiderealTime(double mjd, double longitude)
{
    // The sum counts sidereal turns: days since MJD 40000 at slightly over one turn a day, plus
    // the longitude as a fraction of a circle. Longitude 180 adds half a turn, or 12 hours in the
    // result.
    const double b = (mjd - 40000.0) * 1.002737909 + longitude * kDegToRad * 0.15915494309189535 + 0.671262;
    // The fraction of a sidereal day; floor keeps dates before 1968 in [0, 24).
    return (b - std::floor(b)) * 2.0 * kPi * 3.819718634205488;
}

double CAstro::CalculateLocalSiderealTime(const CTimeEx* t, double longitude)
{
    CJulianDay jd;
    jd.UTCtoMJD(t);
    return MJDtoLocalSiderealTime(jd.GetMJD(), longitude);
}

void CAstro::EquatorialCoordinatesToHorizontalCoordinates(double lst, double latitude, double ra, double dec,
                                                          double* azimuth, double* altitude)
{
    CMatrix m;
    // The turned frame has its z axis at the zenith and its x axis due north. At latitude 35, a
    // star of declination 0 on the meridian comes out at azimuth 180 and altitude 55.
    Rotate(lst * 15.0 - 180.0, latitude - 90.0, &m);
    EquatorialCoordinatesToHorizontalCoordinates(&m, ra, dec, azimuth, altitude);
}

// A caller with many stars for one time and place can build m once with Rotate. The turned frame
// counts longitude from north through west, hence the subtraction from 360.
void CAstro::EquatorialCoordinatesToHorizontalCoordinates(const CMatrix* m, double ra, double dec, double* azimuth,
                                                          double* altitude)
{
    CSphereCoordinates p{ra * 15.0, dec};
    CDirectionCos v, w;
    EquatorialCoordinatesToDirectionCos(&p, &v);
    RotateDirectionCos(&v, m, &w);
    DirectionCosToEquatorialCoordinates(&w, &p);
    *azimuth = 360.0 - p.m_dLongitude;
    *altitude = p.m_dLatitude;
}

// The dip in radians is about sqrt(2h / R): 0.002 doubles the height and turns metres into
// kilometres, and the last factor is 1 / 6371. A height of 100 gives about 0.32 degrees.
void CAstro::CalculateHorizon(double height, double* dip)
{
    *dip = 57.3 * std::sqrt(height * 0.002 * 0.0001569612305760477);
}

void CAstro::CalculateMeanPosition(double jd, const CStarPos* star, double* ra, double* dec)
{
    // The motion is added in the coordinates of the star's own epoch, so it has to come before the
    // frame is turned to jd.
    ReviseProperMotion(jd, star, ra, dec);
    RevisePrecession(jd, star->m_dEpoch, *ra, *dec, ra, dec);
}

void CAstro::ReviseProperMotion(double jd, const CStarPos* star, double* ra, double* dec)
{
    const double perYear = star->m_dEpoch == kB1950 ? kPerTropicalYear : kPerJulianYear;
    // Negative when jd lies before the epoch, which moves the star back along its path.
    const double years = (jd - star->m_dEpoch) * perYear;
    *ra = star->m_dRA + star->m_dPmRA / 3600.0 * years;
    *dec = star->m_dDec + star->m_dPmDec / 3600.0 * years;
}

void CAstro::RevisePrecession(double jd, double epoch, double ra, double dec, double* outRa, double* outDec)
{
    double zeta, z, theta; // seconds of arc
    if (epoch == kJ2000) {
        const double t = (jd - kJ2000) * kPerJulianCentury;
        zeta = ((0.017998 * t + 0.30188) * t + 2306.2181) * t;
        z = ((0.018203 * t + 1.09468) * t + 2306.2181) * t;
        theta = ((-0.041833 * t - 0.42665) * t + 2004.3109) * t;
    } else if (epoch == kB1950) {
        const double t = (jd - kB1950) * kPerTropicalCentury;
        zeta = ((0.018 * t + 0.302) * t + 2304.948) * t;
        z = zeta + (0.001 * t + 0.791) * t * t;
        theta = ((-0.042 * t - 0.426) * t + 2004.2555) * t;
    } else {
        // t0 runs from J2000 to the epoch and t from the epoch to jd, both in Julian centuries.
        // With t0 = 0 these polynomials reduce to those of the J2000 branch.
        const double t0 = (epoch - kJ2000) * kPerJulianCentury;
        const double t = (jd - epoch) * kPerJulianCentury;
        const double linear = 2306.2181 + 1.39656 * t0 - 0.000139 * t0 * t0;
        zeta = linear * t + (0.30188 - 0.000344 * t0) * t * t + 0.017998 * t * t * t;
        z = linear * t + (1.09468 + 0.000066 * t0) * t * t + 0.018203 * t * t * t;
        theta = (2004.3109 - 0.8533 * t0 - 0.000217 * t0 * t0) * t - (0.42665 + 0.000217 * t0) * t * t -
                0.041833 * t * t * t;
    }
    CMatrix m1, m2, m3, m;
    // The quarter turns in the two z rotations make the x rotation act as one about the y axis.
    // When jd equals the epoch the three angles are 0, the quarter turns cancel and the position
    // is unchanged.
    RotateZ(90.0 - zeta / 3600.0, &m1);
    RotateX(theta / 3600.0, &m2);
    RotateZ(-(z / 3600.0 + 90.0), &m3);
    MultipleMatrix(&m2, &m1, &m);
    // Reads and writes m in one call, which relies on MultipleMatrix building its product aside.
    MultipleMatrix(&m3, &m, &m);

    CSphereCoordinates p{ra * 15.0, dec};
    CDirectionCos v, w;
    EquatorialCoordinatesToDirectionCos(&p, &v);
    RotateDirectionCos(&v, &m, &w);
    // The longitude is in (0, 360], so a right ascension of 0 is returned as 24.
    DirectionCosToEquatorialCoordinates(&w, &p);
    *outRa = p.m_dLongitude / 15.0;
    *outDec = p.m_dLatitude;
}
