// Angle helpers, rotations, great circles and sky positions. Angles are in
// degrees, east and north positive; sidereal time and right ascension in hours.
#pragma once

class CLocationOnEarth;
class CTimeEx;

// A point on a sphere: longitude or right ascension, latitude or declination.
struct CSphereCoordinates {
    double m_dLongitude = 0.0;
    double m_dLatitude = 0.0;
};

// The unit vector of a direction.
struct CDirectionCos {
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dZ = 0.0;
};

// 3 x 3, row by row: m_d[row][column].
struct CMatrix {
    double m_d[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
};

struct CStarPos {
    double m_dRA = 0.0;    // hours
    double m_dDec = 0.0;   // degrees
    double m_dEpoch = 0.0; // Julian day
    double m_dPmRA = 0.0;  // seconds of time per year
    double m_dPmDec = 0.0; // seconds of arc per year
};

// Holds no data; every operation may be called on an instance or on the class.
class CAstro {
public:
    CAstro() = default;
    virtual ~CAstro();
    CAstro(const CAstro&) = default;
    CAstro& operator=(const CAstro&) = default;

    // Splits |x| into whole degrees, minutes and rounded seconds (a second or
    // minute of 60 carries over); with wrap non-zero, d >= wrap becomes d - wrap.
    // Returns 1 when x >= 0, else 0.
    static int DegreeToDMS(int wrap, double x, int* d, int* m, int* s);
    static double DMStoDegree(int d, int m, int s);

    // Into [0, 360).
    static double NormalizeAngleAzimuth(double a);
    // Into (-180, 180], then clamped to [-90, 90].
    static double NormalizeAngleAltitude(double a);
    // Hours into [0, 24).
    static double NormalizeHour(double h);
    // 0: x >= 0, y >= 0; 1: x < 0, y >= 0; 2: x < 0, y < 0; 3: x >= 0, y < 0.
    static int GetQuadrant(double x, double y);
    // b takes the value of a; a keeps its own.
    static void Swap(double& a, double& b);

    // Frame rotations about one axis by a degrees.
    static void RotateX(double a, CMatrix* m);
    static void RotateY(double a, CMatrix* m);
    static void RotateZ(double a, CMatrix* m);
    // First about z, then about the new y axis: r = RotateY(y) x RotateZ(z).
    static void Rotate(double z, double y, CMatrix* r);
    static void MultipleMatrix(const CMatrix* a, const CMatrix* b, CMatrix* c);
    // By cofactors; the determinant is not checked for zero.
    static void InverseMatrix(const CMatrix* a, CMatrix* b);
    // w = m x v
    static void RotateDirectionCos(const CDirectionCos* v, const CMatrix* m, CDirectionCos* w);
    static void EquatorialCoordinatesToDirectionCos(const CSphereCoordinates* p, CDirectionCos* v);
    // Longitude in (0, 360], latitude in [-90, 90].
    static void DirectionCosToEquatorialCoordinates(const CDirectionCos* v, CSphereCoordinates* p);

    // Distance in kilometres; azimuth (initial course, clockwise from north),
    // node and inclination of the great circle in radians. node and inclination
    // may be null; they are written only when both are given and the points do
    // not share a meridian or lie on opposite ones. Returns 1 in the general
    // case, 0 for points on one meridian or on opposite meridians.
    static int CalculateGreatCircleDistance(const CLocationOnEarth* a, const CLocationOnEarth* b, double* distance,
                                            double* azimuth, double* node, double* inclination);
    // The same on the unit sphere; coordinates and results in radians.
    static int CalculateGreatCircleAngularDistance(const CSphereCoordinates* a, const CSphereCoordinates* b,
                                                   double* distance, double* azimuth, double* node,
                                                   double* inclination);

    // Local sidereal time in hours, [0, 24).
    static double MJDtoLocalSiderealTime(double mjd, double longitude);
    // t holds universal time.
    static double CalculateLocalSiderealTime(const CTimeEx* t, double longitude);
    // Azimuth from north through east (due south is 180), altitude.
    static void EquatorialCoordinatesToHorizontalCoordinates(double lst, double latitude, double ra, double dec,
                                                             double* azimuth, double* altitude);
    static void EquatorialCoordinatesToHorizontalCoordinates(const CMatrix* m, double ra, double dec,
                                                             double* azimuth, double* altitude);
    // Dip of the horizon in degrees for an observer height in metres.
    static void CalculateHorizon(double height, double* dip);
    // Proper motion to jd, then precession from the star's epoch to jd.
    static void CalculateMeanPosition(double jd, const CStarPos* star, double* ra, double* dec);
    static void ReviseProperMotion(double jd, const CStarPos* star, double* ra, double* dec);
    // ra in hours, dec in degrees, from epoch to jd (both Julian days).
    static void RevisePrecession(double jd, double epoch, double ra, double dec, double* outRa, double* outDec);

protected:
    // Radians: atan(y/x), plus pi when x < 0, plus 2 pi when x > 0 and y <= 0;
    // on x = 0, pi/2 for y > 0 and 3 pi/2 for y < 0.
    static double Atan2(double x, double y);
    // Radians in (-pi, pi]; 0 when both are 0.
    static double Atan3(double y, double x);
};
