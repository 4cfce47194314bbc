// The globe seen from far away: an orthographic projection centred on a
// longitude and latitude and scaled by a magnification of 1 to 64, with the
// clipping of lines and outlines at the globe's rim and the point buffer
// that every figure is built in.
#pragma once

#include "astro/Astro.h"

#include <QPoint>

#include <vector>

class CMapProjection : public CAstro {
public:
    static constexpr int kPointBufferSize = 20000;
    static constexpr int kCoordinateLimit = 10000;
    static constexpr double kMinMagnify = 1.0;
    static constexpr double kMaxMagnify = 64.0;

    CMapProjection();

    // Stores the rectangle (right and bottom exclusive) and recomputes the
    // centre point, radius, step, zoom level and both matrices.
    void SetViewRect(int left, int top, int right, int bottom);
    // True when the point is on the visible hemisphere and its pixel lies
    // inside the view rectangle; x and y are set whenever the point faces the viewer.
    bool LonLatToPixel(double longitude, double latitude, int* x, int* y) const;
    // False when the pixel is off the globe.
    bool PixelToLonLat(int x, int y, double* longitude, double* latitude) const;
    // Whether a box of longitude and latitude can show in the view rectangle.
    int BoxVisible(double lon1, double lon2, double lat1, double lat2) const;
    // Longitude into [0, 360), latitude into [-90, 90].
    static void NormalizeCenter(double& longitude, double& latitude);

    static bool CanZoomIn(double magnify) { return magnify < kMaxMagnify; }
    static bool CanZoomOut(double magnify) { return magnify > kMinMagnify; }
    static double ZoomIn(double magnify) { return CanZoomIn(magnify) ? magnify * 2 : magnify; }
    static double ZoomOut(double magnify) { return CanZoomOut(magnify) ? magnify / 2 : magnify; }
    // 1 for x1 ... 7 for x64.
    static int ZoomLevelOf(double magnify);
    // Cosine and sine of an angle in degrees, in the single precision the
    // map files' coordinates are projected in.
    static void FloatTrig(float degrees, float* cosine, float* sine);

    // View state; change it through the fields, then call SetViewRect.
    double m_dMagnify = 16.0;
    double m_dCenterLongitude = 0.0;
    double m_dCenterLatitude = 0.0;
    int m_iQuick = 0;

    int Left() const { return m_iLeft; }
    int Top() const { return m_iTop; }
    int Right() const { return m_iRight; }
    int Bottom() const { return m_iBottom; }
    int CenterX() const { return m_iCx; }
    int CenterY() const { return m_iCy; }
    double Radius() const { return m_dRadius; }
    double Step() const { return m_dStep; }
    int ZoomLevel() const { return m_iZoomLevel; }

protected:
    // View space: x toward the viewer, y to the right, z up.
    CDirectionCos ToView(double longitude, double latitude) const;
    // The same in single precision trigonometry, for the map files' float
    // coordinates: well under a hundredth of a pixel at x64, at half the cost.
    CDirectionCos ToViewFast(float longitude, float latitude) const;
    // ToViewFast from the FloatTrig values of the longitude and the latitude.
    CDirectionCos ToViewTrig(float cosLongitude, float sinLongitude, float cosLatitude, float sinLatitude) const;
    QPoint ViewToPixel(const CDirectionCos& e) const;
    // PixelToLonLat with the rotation and the arc functions inline, for the
    // elevation pass that turns every pixel of the window.
    bool PixelToLonLatFast(int x, int y, double* longitude, double* latitude) const;
    // Where the edge from a to b crosses the rim, as a unit vector on it.
    static CDirectionCos RimPoint(const CDirectionCos& a, const CDirectionCos& b);
    bool InViewRect(int x, int y) const { return x >= m_iLeft && x < m_iRight && y >= m_iTop && y < m_iBottom; }

    // The point buffer of the current figure.
    void ClearPoints() { m_nPoints = 0; }
    void AddPoint(QPoint p);
    const QPoint* Points() const { return m_points.data(); }
    int PointCount() const { return m_nPoints; }

    // Open lines: a run is handed to DrawRun whenever the line leaves the
    // visible hemisphere; the caller draws the last run after the last point.
    void BeginLine();
    void LinePoint(const CDirectionCos& e);
    void EndLine();
    // Closed outlines: hidden stretches are replaced by the rim between the
    // exit and the entry point; EndOutline closes the figure the same way.
    void BeginOutline();
    void OutlinePoint(const CDirectionCos& e);
    void EndOutline();
    virtual void DrawRun(const QPoint* points, int count);

private:
    void AddRimArc(const CDirectionCos& from, const CDirectionCos& to);

    int m_iLeft = 0, m_iTop = 0, m_iRight = 0, m_iBottom = 0;
    int m_iCx = 0, m_iCy = 0;
    double m_dRadius = 0.0;
    double m_dStep = 1.0;
    int m_iZoomLevel = 1;
    CMatrix m_matView;
    CMatrix m_matInverse;

    std::vector<QPoint> m_points;
    int m_nPoints = 0;
    // Clipping state of the current line or outline.
    bool m_bFirstPoint = true;
    bool m_bHidden = false;
    CDirectionCos m_evPrev;
    CDirectionCos m_evFirst;
    CDirectionCos m_evExit;
    CDirectionCos m_evFirstEntry;
    bool m_bHaveExit = false;
    bool m_bStartedHidden = false;
    bool m_bHaveFirstEntry = false;
};

inline CDirectionCos CMapProjection::ToViewTrig(float cosLongitude, float sinLongitude, float cosLatitude,
                                                float sinLatitude) const
{
    const double cl = cosLatitude;
    const double d[3] = {cl * cosLongitude, cl * sinLongitude, sinLatitude};
    const auto& m = m_matView.m_d;
    CDirectionCos e;
    e.m_dX = m[0][0] * d[0] + m[0][1] * d[1] + m[0][2] * d[2];
    e.m_dY = m[1][0] * d[0] + m[1][1] * d[1] + m[1][2] * d[2];
    e.m_dZ = m[2][0] * d[0] + m[2][1] * d[1] + m[2][2] * d[2];
    return e;
}
