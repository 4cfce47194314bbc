/*
 * Turns longitude and latitude into pixels and back for a globe seen as a flat disc, and cuts
 * figures at the disc's edge. SetViewRect derives the radius, the step and both matrices from the
 * view fields, so it has to run before the conversions. A point is rotated into view space, where
 * the sign of x tells near side from far side and y and z, scaled by the radius, give the pixel.
 * Lines and outlines share one point buffer and one set of clipping flags, so only one figure can
 * be in progress.
 */
#include "explorer/map/MapProjection.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kRadian = 57.29577951308232;

// trunc toward zero into an int, saturating where a damaged file gives a huge value.
int TruncToInt(double v)
{
    // Half the int range leaves room for callers to add the centre coordinate without overflow.
    // The test is negated because a comparison with NaN is false, which sends NaN to the lower
    // limit.
    if (!(v > double(INT_MIN) / 2)) return INT_MIN / 2; // also NaN
    if (v > double(INT_MAX) / 2) return INT_MAX / 2;
    return int(v);
}

} // namespace

CMapProjection::CMapProjection() : m_points(kPointBufferSize) {}

int CMapProjection::ZoomLevelOf(double magnify)
{
    int e = 0;
    // frexp splits the value into a fraction in [0.5, 1) and a power of two: 1 is 0.5 * 2^1 and
    // gives level 1, 16 is 0.5 * 2^5 and gives level 5.
    std::frexp(magnify, &e);
    return e;
}

void CMapProjection::SetViewRect(int left, int top, int right, int bottom)
{
    m_iLeft = left;
    m_iTop = top;
    m_iRight = right;
    m_iBottom = bottom;
    m_iCx = (left + right) / 2;
    m_iCy = (top + bottom) / 2;
    m_dRadius = std::min(right - left, bottom - top) * m_dMagnify * 0.49;
    // The step is in degrees and needs the new radius. At the disc's centre a degree spans radius
    // * pi / 180 pixels, so 50 / radius is about 0.87 of a pixel, and the quick mode's 200 /
    // radius about 3.5.
    m_dStep = (m_iQuick ? 200.0 : 50.0) / m_dRadius;
    m_iZoomLevel = ZoomLevelOf(m_dMagnify);
    Rotate(m_dCenterLongitude, -m_dCenterLatitude, &m_matView);
    InverseMatrix(&m_matView, &m_matInverse);
}

CDirectionCos CMapProjection::ToView(double longitude, double latitude) const
{
    // Same as EquatorialCoordinatesToDirectionCos then RotateDirectionCos, kept
    // inline because every point of every layer goes through it.
    const double lon = longitude * kDegree, lat = latitude * kDegree;
    const double cl = std::cos(lat);
    const double d[3] = {cl * std::cos(lon), cl * std::sin(lon), std::sin(lat)};
    const auto& m = m_matView.m_d;
    CDirectionCos e;
    e.m_dX = m[0][0] * d[0] + m[0][1] * d[1] + m[0][2] * d[2];
    e.m_dY = m[1][0] * d[0] + m[1][1] * d[1] + m[1][2] * d[2];
    e.m_dZ = m[2][0] * d[0] + m[2][1] * d[1] + m[2][2] * d[2];
    return e;
}

void CMapProjection::FloatTrig(float degrees, float* cosine, float* sine)
{
    const float a = degrees * float(kDegree);
    *cosine = std::cos(a);
    *sine = std::sin(a);
}

CDirectionCos CMapProjection::ToViewFast(float longitude, float latitude) const
{
    float cosLon, sinLon, cosLat, sinLat;
    FloatTrig(longitude, &cosLon, &sinLon);
    FloatTrig(latitude, &cosLat, &sinLat);
    return ToViewTrig(cosLon, sinLon, cosLat, sinLat);
}

QPoint CMapProjection::ViewToPixel(const CDirectionCos& e) const
{
    return QPoint(m_iCx + TruncToInt(e.m_dY * m_dRadius), m_iCy - TruncToInt(e.m_dZ * m_dRadius));
}

bool CMapProjection::LonLatToPixel(double longitude, double latitude, int* x, int* y) const
{
    const CDirectionCos e = ToView(longitude, latitude);
    // Negated so that NaN counts as hidden too; x and y are then left untouched.
    if (!(e.m_dX >= 0.0)) return false;
    const QPoint p = ViewToPixel(e);
    *x = p.x();
    *y = p.y();
    return InViewRect(p.x(), p.y());
}

bool CMapProjection::PixelToLonLat(int x, int y, double* longitude, double* latitude) const
{
    const double u = (x - m_iCx - m_iLeft) / m_dRadius;
    const double v = (m_iCy + m_iTop - y) / m_dRadius;
    const double rr = u * u + v * v;
    if (rr > 1.0) return false;
    CDirectionCos view;
    view.m_dX = std::sqrt(1.0 - rr);
    view.m_dY = u;
    view.m_dZ = v;
    CDirectionCos d;
    RotateDirectionCos(&view, &m_matInverse, &d);
    CSphereCoordinates p;
    DirectionCosToEquatorialCoordinates(&d, &p);
    *longitude = p.m_dLongitude;
    *latitude = p.m_dLatitude;
    return true;
}

bool CMapProjection::PixelToLonLatFast(int x, int y, double* longitude, double* latitude) const
{
    const double u = (x - m_iCx - m_iLeft) / m_dRadius;
    const double v = (m_iCy + m_iTop - y) / m_dRadius;
    const double rr = u * u + v * v;
    if (rr > 1.0) return false;
    const double w = std::sqrt(1.0 - rr);
    const auto& m = m_matInverse.m_d;
    const double dx = m[0][0] * w + m[0][1] * u + m[0][2] * v;
    const double dy = m[1][0] * w + m[1][1] * u + m[1][2] * v;
    // Rounding can carry dz slightly past 1 or -1, where asin would give NaN, so the latitude is
    // held at the pole.
    const double dz = m[2][0] * w + m[2][1] * u + m[2][2] * v;
    double lon = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx) * kRadian;
    // Moves atan2's range into (0, 360]: -90 becomes 270, and 0 becomes 360.
    if (lon <= 0.0) lon += 360.0;
    *longitude = lon;
    *latitude = dz < -1.0 ? -90.0 : (dz > 1.0 ? 90.0 : std::asin(dz) * kRadian);
    return true;
}

CDirectionCos CMapProjection::RimPoint(const CDirectionCos& a, const CDirectionCos& b)
{
    // The fraction of the way from a to b at which x reaches 0: from 0.2 to -0.3 it is 0.4.
    // Callers pass one visible and one hidden point, so the divisor is not zero.
    const double t = a.m_dX / (a.m_dX - b.m_dX);
    const double y = a.m_dY + t * (b.m_dY - a.m_dY);
    const double z = a.m_dZ + t * (b.m_dZ - a.m_dZ);
    // The chord runs below the sphere's surface, so the crossing is stretched to length 1 to lie
    // on the rim. A chord through the centre has no direction and yields the zero vector instead
    // of a division by zero.
    const double len = std::sqrt(y * y + z * z);
    CDirectionCos rim;
    rim.m_dX = 0.0;
    rim.m_dY = len > 0 ? y / len : 0.0;
    rim.m_dZ = len > 0 ? z / len : 0.0;
    return rim;
}

int CMapProjection::BoxVisible(double lon1, double lon2, double lat1, double lat2) const
{
    if (std::fabs(lon1 - lon2) > 180.0) Swap(lon1, lon2);
    const CDirectionCos corners[4] = {ToView(lon1, lat1), ToView(lon1, lat2), ToView(lon2, lat2), ToView(lon2, lat1)};
    bool visible[4];
    int last = -1;
    for (int i = 0; i < 4; ++i) {
        visible[i] = corners[i].m_dX >= 0.0;
        if (visible[i]) last = i;
    }
    if (last < 0) return 0;

    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    auto grow = [&](const QPoint& p) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    };
    // The walk starts at a visible corner and follows the four edges back to it, growing the
    // bounds by visible corners and by the rim points where an edge changes sides.
    grow(ViewToPixel(corners[last]));
    for (int step = 1; step <= 4; ++step) {
        const int prev = (last + step - 1) % 4, cur = (last + step) % 4;
        if (visible[prev] && visible[cur]) {
            grow(ViewToPixel(corners[cur]));
        } else if (visible[prev] != visible[cur]) {
            grow(ViewToPixel(RimPoint(corners[prev], corners[cur])));
            if (visible[cur]) grow(ViewToPixel(corners[cur]));
        }
    }
    // A box with no width, such as a grid meridian, would fail the strict overlap test below, so
    // 50 to 50 becomes 50 to 51.
    if (maxX == minX) ++maxX;
    if (maxY == minY) ++maxY;
    return std::max(minX, m_iLeft) < std::min(maxX, m_iRight) && std::max(minY, m_iTop) < std::min(maxY, m_iBottom);
}

void CMapProjection::NormalizeCenter(double& longitude, double& latitude)
{
    longitude = NormalizeAngleAzimuth(longitude);
    if (latitude < -90.0) latitude = -90.0;
    if (latitude >= 90.0) latitude = 90.0;
}

void CMapProjection::AddPoint(QPoint p)
{
    if (m_nPoints >= kPointBufferSize) return;
    p.setX(std::clamp(p.x(), -kCoordinateLimit, kCoordinateLimit));
    p.setY(std::clamp(p.y(), -kCoordinateLimit, kCoordinateLimit));
    m_points[size_t(m_nPoints++)] = p;
}

void CMapProjection::DrawRun(const QPoint*, int) {}

void CMapProjection::BeginLine()
{
    ClearPoints();
    m_bFirstPoint = true;
    m_bHidden = false;
}

void CMapProjection::LinePoint(const CDirectionCos& e)
{
    const bool visible = e.m_dX >= 0.0;
    if (m_bFirstPoint) {
        m_bFirstPoint = false;
        if (visible) AddPoint(ViewToPixel(e));
    } else if (!m_bHidden && visible) {
        AddPoint(ViewToPixel(e));
    } else if (!m_bHidden && !visible) {
        AddPoint(ViewToPixel(RimPoint(m_evPrev, e)));
        if (PointCount() >= 2) DrawRun(Points(), PointCount());
        ClearPoints();
    } else if (m_bHidden && visible) {
        ClearPoints();
        AddPoint(ViewToPixel(RimPoint(m_evPrev, e)));
        AddPoint(ViewToPixel(e));
    }
    // Updated last: the cases above need the previous point's state and position to detect a
    // crossing and place it.
    m_bHidden = !visible;
    m_evPrev = e;
}

void CMapProjection::EndLine()
{
    if (PointCount() >= 2) DrawRun(Points(), PointCount());
    ClearPoints();
}

void CMapProjection::BeginOutline()
{
    ClearPoints();
    m_bFirstPoint = true;
    m_bHidden = false;
    m_bHaveExit = false;
    m_bStartedHidden = false;
    m_bHaveFirstEntry = false;
}

void CMapProjection::AddRimArc(const CDirectionCos& from, const CDirectionCos& to)
{
    if (m_nPoints >= kPointBufferSize) return;
    const double a0 = std::atan2(from.m_dZ, from.m_dY) * kRadian;
    const double a1 = std::atan2(to.m_dZ, to.m_dY) * kRadian;
    double diff = a1 - a0;
    // Takes the shorter way round: from 170 to -170 the difference of -340 becomes 20, and the
    // loop adds points at 171 to 189. Both ends are left to the caller.
    diff -= 360.0 * std::floor((diff + 180.0) / 360.0); // into [-180, 180)
    const double sign = diff < 0 ? -1.0 : 1.0;
    // Once the buffer is full AddPoint keeps nothing more, so the arc stops
    // there (a damaged figure crossing the rim at every step asked for
    // millions of points that were all dropped).
    for (int k = 1; k < std::fabs(diff) && m_nPoints < kPointBufferSize; ++k) {
        // (sincos gives the very values of sin and cos, in one call)
        double sine, cosine;
        ::sincos((a0 + sign * k) * kDegree, &sine, &cosine);
        AddPoint(QPoint(m_iCx + TruncToInt(cosine * m_dRadius), m_iCy - TruncToInt(sine * m_dRadius)));
    }
}

void CMapProjection::OutlinePoint(const CDirectionCos& e)
{
    const bool visible = e.m_dX >= 0.0;
    if (m_bFirstPoint) {
        m_bFirstPoint = false;
        m_evFirst = e;
        if (visible)
            AddPoint(ViewToPixel(e));
        else
            m_bStartedHidden = true;
    } else if (!m_bHidden && visible) {
        AddPoint(ViewToPixel(e));
    } else if (!m_bHidden && !visible) {
        // Unlike a line, an outline stays in one buffer; the exit is kept so that the rim can be
        // followed from it once the figure comes back.
        m_evExit = RimPoint(m_evPrev, e);
        m_bHaveExit = true;
        AddPoint(ViewToPixel(m_evExit));
    } else if (m_bHidden && visible) {
        const CDirectionCos entry = RimPoint(m_evPrev, e);
        if (m_bHaveExit) AddRimArc(m_evExit, entry);
        // A figure that began on the far side has no exit to join to its first entry yet, so the
        // entry is kept for EndOutline.
        if (!m_bHaveFirstEntry && m_bStartedHidden) {
            m_evFirstEntry = entry;
            m_bHaveFirstEntry = true;
        }
        AddPoint(ViewToPixel(entry));
        AddPoint(ViewToPixel(e));
    }
    m_bHidden = !visible;
    m_evPrev = e;
}

void CMapProjection::EndOutline()
{
    if (m_bFirstPoint) return;
    // The closing edge from the last point back to the first is clipped like
    // the others, so a figure that crosses the rim is closed along the rim and
    // never by a chord across the disc.
    if (m_bStartedHidden) {
        // Both ends of the closing edge are hidden, so the ring closes along the rim from the last
        // exit to the first entry, whose pixel already heads the buffer.
        if (m_bHidden && m_bHaveExit && m_bHaveFirstEntry) AddRimArc(m_evExit, m_evFirstEntry);
        else if (!m_bHidden && m_bHaveFirstEntry) {
            m_evExit = RimPoint(m_evPrev, m_evFirst);
            AddPoint(ViewToPixel(m_evExit));
            AddRimArc(m_evExit, m_evFirstEntry);
        }
    } else if (m_bHidden && m_bHaveExit) {
        // Here the closing edge comes back over the rim, and the polygon's own closing line joins
        // this entry to the first point. The buffer is left filled for the caller to draw.
        const CDirectionCos entry = RimPoint(m_evPrev, m_evFirst);
        AddRimArc(m_evExit, entry);
        AddPoint(ViewToPixel(entry));
    }
}
