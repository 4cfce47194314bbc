/*
 * Checks the globe projection: the view state, the conversion between positions and pixels,
 * visibility, and the clipping of lines and outlines at the rim of the disc. View sets up a
 * projection with a given magnification and centre, and RecordingProjection feeds it points in
 * degrees and keeps the pixels that come out. Most expectations use a 400 x 300 window at
 * magnification 1, where the disc has its centre at (200, 150) and a radius of 147 pixels. Points
 * on the rim are recognised by their distance from that centre.
 */
#include "explorer/map/MapProjection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Exposes the clipping and records the runs it hands out.
class RecordingProjection : public CMapProjection {
public:
    using CMapProjection::BeginLine;
    using CMapProjection::BeginOutline;
    using CMapProjection::EndLine;
    using CMapProjection::EndOutline;
    using CMapProjection::LinePoint;
    using CMapProjection::OutlinePoint;
    using CMapProjection::PointCount;
    using CMapProjection::Points;
    using CMapProjection::ToView;

    // Runs pile up over several Line calls, so a test clears them before it counts again.
    std::vector<std::vector<QPoint>> runs;
    // Copies the points, so a run can still be examined after the projection has moved on to other
    // lines.
    void DrawRun(const QPoint* p, int n) override { runs.emplace_back(p, p + n); }

    void Line(const std::vector<std::pair<double, double>>& points)
    {
        BeginLine();
        for (auto [lon, lat] : points) LinePoint(ToView(lon, lat));
        EndLine();
    }
    // Reads the point buffer only after EndOutline, because closing the figure can still add
    // points along the rim.
    std::vector<QPoint> Outline(const std::vector<std::pair<double, double>>& points)
    {
        BeginOutline();
        for (auto [lon, lat] : points) OutlinePoint(ToView(lon, lat));
        EndOutline();
        return std::vector<QPoint>(Points(), Points() + PointCount());
    }
};

// Magnification and centre are set before SetViewRect, so the view state is worked out from them
// and not from the defaults.
RecordingProjection View(double magnify, double lon, double lat, int width = 400, int height = 300)
{
    RecordingProjection p;
    p.m_dMagnify = magnify;
    p.m_dCenterLongitude = lon;
    p.m_dCenterLatitude = lat;
    p.SetViewRect(0, 0, width, height);
    return p;
}

// Pixel coordinates are whole numbers, so callers allow 1.5 pixels when they compare this with the
// radius.
double DistanceFromCentre(const CMapProjection& p, QPoint q)
{
    return std::hypot(q.x() - p.CenterX(), q.y() - p.CenterY());
}

} // namespace

TEST(MapProjectionTest, ViewStateFromTheRectangle)
{
    // The radius grows in proportion to the magnification (147 * 16 = 2352), and the zoom level
    // goes up by one per doubling, so 16 gives 5. Quick mode leaves both alone and only makes the
    // step four times as coarse.
    struct Case {
        double magnify;
        int quick;
        double radius;
        int zoom;
    } cases[] = {{1, 0, 147, 1}, {2, 0, 294, 2}, {16, 0, 2352, 5}, {64, 0, 9408, 7}, {1, 1, 147, 1}};
    for (const Case& c : cases) {
        CMapProjection p;
        p.m_dMagnify = c.magnify;
        p.m_iQuick = c.quick;
        p.SetViewRect(0, 0, 400, 300);
        EXPECT_EQ(p.CenterX(), 200);
        EXPECT_EQ(p.CenterY(), 150);
        EXPECT_NEAR(p.Radius(), c.radius, 1e-9) << c.magnify;
        EXPECT_EQ(p.ZoomLevel(), c.zoom) << c.magnify;
        EXPECT_NEAR(p.Step(), (c.quick ? 200 : 50) / c.radius, 1e-12);
    }
}

TEST(MapProjectionTest, ForwardAndInverse)
{
    RecordingProjection p = View(1, 0, 0);
    int x, y;
    ASSERT_TRUE(p.LonLatToPixel(0, 0, &x, &y));
    EXPECT_EQ(QPoint(x, y), QPoint(200, 150));
    ASSERT_TRUE(p.LonLatToPixel(90, 0, &x, &y));
    EXPECT_EQ(QPoint(x, y), QPoint(200 + 147, 150));
    ASSERT_TRUE(p.LonLatToPixel(0, 45, &x, &y));
    // Pixel rows grow downwards, so north is subtracted: 147 * 0.707 is 103.9, cut to 103, which
    // gives row 47.
    EXPECT_EQ(y, 150 - int(147 * std::sqrt(0.5)));
    // The point opposite the centre would fall on the centre pixel, so only the test for the far
    // side can reject it.
    EXPECT_FALSE(p.LonLatToPixel(180, 0, &x, &y));

    // Round trips away from the rim, with the centre anywhere.
    RecordingProjection q = View(8, 139.75, 35.7, 800, 600);
    for (auto [lon, lat] : {std::pair{139.75, 35.7}, {140.5, 36.0}, {139.0, 35.0}}) {
        ASSERT_TRUE(q.LonLatToPixel(lon, lat, &x, &y));
        double lon2, lat2;
        ASSERT_TRUE(q.PixelToLonLat(x, y, &lon2, &lat2));
        // Near the centre one pixel covers 1 / Radius radians, and 57.3 turns that into degrees.
        // Two pixels are allowed because the forward step rounds to whole pixels.
        EXPECT_NEAR(lon2, lon, 2 / q.Radius() * 57.3);
        EXPECT_NEAR(lat2, lat, 2 / q.Radius() * 57.3);
    }

    // The disc's own rim is on the globe, one pixel beyond it is not.
    double lon, lat;
    EXPECT_TRUE(p.PixelToLonLat(200 + 147, 150, &lon, &lat));
    EXPECT_NEAR(lon, 90, 1e-9);
    EXPECT_FALSE(p.PixelToLonLat(200 + 148, 150, &lon, &lat));
    EXPECT_FALSE(p.PixelToLonLat(200, 150 - 148, &lon, &lat));
    // The centre longitude comes back in (0, 360].
    EXPECT_TRUE(p.PixelToLonLat(200, 150, &lon, &lat));
    EXPECT_NEAR(lon, 360, 1e-9);
}

TEST(MapProjectionTest, VisibilityNeedsTheFrontAndTheRectangle)
{
    RecordingProjection p = View(64, 0, 0);
    int x, y;
    EXPECT_TRUE(p.LonLatToPixel(0, 0, &x, &y));
    EXPECT_FALSE(p.LonLatToPixel(10, 0, &x, &y)); // in front, far outside the window
    // The pixel is filled in even when the call returns false: 9408 * sin(10 degrees) puts x about
    // 1600 pixels right of the centre.
    EXPECT_GT(x, 400);
}

TEST(MapProjectionTest, NormalisingTheCentreAndZooming)
{
    // Longitude wraps round while latitude stops at the poles: -10 becomes 350, but 95 becomes 90.
    struct Case {
        double lon, lat, wantLon, wantLat;
    } cases[] = {{-10, 95, 350, 90}, {370, -95, 10, -90}, {0, 90, 0, 90}, {359.5, -89.5, 359.5, -89.5}};
    for (const Case& c : cases) {
        // NormalizeCenter changes its arguments in place, so it works on copies of the constant
        // case.
        double lon = c.lon, lat = c.lat;
        CMapProjection::NormalizeCenter(lon, lat);
        EXPECT_NEAR(lon, c.wantLon, 1e-9);
        EXPECT_EQ(lat, c.wantLat);
    }
    EXPECT_EQ(CMapProjection::ZoomIn(64), 64);
    EXPECT_FALSE(CMapProjection::CanZoomIn(64));
    EXPECT_EQ(CMapProjection::ZoomIn(32), 64);
    EXPECT_EQ(CMapProjection::ZoomOut(1), 1);
    EXPECT_FALSE(CMapProjection::CanZoomOut(1));
    EXPECT_EQ(CMapProjection::ZoomOut(2), 1);
}

TEST(MapProjectionTest, BoxVisibility)
{
    RecordingProjection p = View(1, 135, 35);
    // The hidden box contains 315, -35, the point exactly opposite the centre. The rim box has its
    // north-west corner in front and its south-east corner behind, so one visible part has to be
    // enough.
    struct Case {
        const char* what;
        double lon1, lon2, lat1, lat2;
        int visible;
    } cases[] = {
        {"box round the centre", 130, 140, 30, 40, 1},
        {"box behind the globe", 300, 320, -40, -30, 0},
        {"box across the rim", 215, 235, 0, 10, 1},
        {"zero-width piece of a meridian", 130, 130, 30, 40, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(p.BoxVisible(c.lon1, c.lon2, c.lat1, c.lat2), c.visible) << c.what;

    // At this magnification 0.1 degree is about 16 pixels, so the small box fits well inside the
    // window.
    RecordingProjection close = View(64, 135, 35);
    EXPECT_EQ(close.BoxVisible(134.9, 135.1, 34.9, 35.1), 1);
    EXPECT_EQ(close.BoxVisible(100, 110, 30, 40), 0); // in front but outside the window
}

TEST(MapProjectionTest, LinesEndExactlyOnTheRim)
{
    RecordingProjection p = View(1, 0, 0);
    p.Line({{0, 0}, {60, 0}, {120, 0}, {150, 0}});
    ASSERT_EQ(p.runs.size(), 1u);
    // The points at 0 and 60 are kept, the crossing at 90 is added as the third, and those at 120
    // and 150 are dropped.
    ASSERT_EQ(p.runs[0].size(), 3u);
    EXPECT_NEAR(DistanceFromCentre(p, p.runs[0].back()), p.Radius(), 1.5);

    // Out of view and back in: two runs, each starting or ending on the rim.
    p.runs.clear();
    // The line leaves at 90 and returns at 270. Its middle piece lies wholly behind the globe and
    // must not join the two runs.
    p.Line({{60, 10}, {120, 10}, {240, 10}, {300, 10}});
    ASSERT_EQ(p.runs.size(), 2u);
    EXPECT_NEAR(DistanceFromCentre(p, p.runs[0].back()), p.Radius(), 1.5);
    EXPECT_NEAR(DistanceFromCentre(p, p.runs[1].front()), p.Radius(), 1.5);

    // Entirely behind: nothing.
    p.runs.clear();
    p.Line({{150, 0}, {210, 0}});
    EXPECT_TRUE(p.runs.empty());
}

TEST(MapProjectionTest, OutlinesFollowTheRimInsteadOfCuttingAcross)
{
    RecordingProjection p = View(1, 0, 0);
    // A band from 60 E to 120 E round the equator: its eastern half is behind the globe.
    const std::vector<std::pair<double, double>> band = {{60, -30}, {60, 30}, {120, 30}, {120, -30}};
    const std::vector<QPoint> points = p.Outline(band);
    ASSERT_GT(points.size(), 20u); // the rim between 30 S and 30 N in 1-degree steps
    int onRim = 0;
    for (QPoint q : points) {
        EXPECT_LE(DistanceFromCentre(p, q), p.Radius() + 1.5);
        if (std::fabs(DistanceFromCentre(p, q) - p.Radius()) < 1.5) ++onRim;
    }
    // A straight cut between the two crossings would put only those two points on the rim.
    // Following it from 30 N to 30 S takes about 60 steps of one degree.
    EXPECT_GT(onRim, 40);

    // Starting behind the globe: the figure is still closed along the rim.
    std::vector<std::pair<double, double>> rotated = {{120, 30}, {120, -30}, {60, -30}, {60, 30}};
    const std::vector<QPoint> points2 = p.Outline(rotated);
    int onRim2 = 0;
    for (QPoint q : points2)
        if (std::fabs(DistanceFromCentre(p, q) - p.Radius()) < 1.5) ++onRim2;
    EXPECT_GT(onRim2, 40);
}

TEST(MapProjectionTest, PointBufferIsBoundedAndClamped)
{
    RecordingProjection p = View(64, 0, 0);
    std::vector<std::pair<double, double>> many;
    // One degree is about 164 pixels here, so every point is inside the window and only the buffer
    // size can shorten the run. The surplus must not start a second run.
    for (int i = 0; i < 30000; ++i) many.push_back({-0.5 + i * (1.0 / 30000), 0});
    p.Line(many);
    ASSERT_EQ(p.runs.size(), 1u);
    EXPECT_EQ(p.runs[0].size(), size_t(CMapProjection::kPointBufferSize));

    RecordingProjection wide = View(64, 0, 0, 1000, 1000);
    // 60 degrees is still in front of the globe, so the rim does not shorten this line and its far
    // end has to stop at the coordinate limit.
    wide.Line({{0, 0}, {60, 0}});
    ASSERT_EQ(wide.runs.size(), 1u);
    EXPECT_EQ(wide.runs[0].back().x(), CMapProjection::kCoordinateLimit);
    p.runs.clear();
    // The line is only about 0.16 pixel long, yet it must still be handed out as a run.
    p.Line({{0, 0}, {0, 0.001}});
    ASSERT_EQ(p.runs.size(), 1u);
}

TEST(MapProjectionTest, TheFastInverseAgreesWithTheRotationToolkit)
{
    struct Probe : CMapProjection {
        using CMapProjection::PixelToLonLatFast;
    };
    // The centres include a pole, where longitude is degenerate, and one close to the other pole.
    for (auto [lon0, lat0] : {std::pair{0.0, 0.0}, {137.0, 36.0}, {250.0, -80.0}, {10.0, 90.0}}) {
        Probe p;
        p.m_dMagnify = 2;
        p.m_dCenterLongitude = lon0;
        p.m_dCenterLatitude = lat0;
        p.SetViewRect(0, 0, 300, 200);
        for (int y = 0; y < 200; y += 7)
            for (int x = 0; x < 300; x += 7) {
                double a, b, c, d;
                const bool on = p.PixelToLonLat(x, y, &a, &b);
                // Both inverses must agree on whether the pixel is on the globe; the positions are
                // compared only where it is. The tight tolerance also makes them agree on the
                // wrap, as 0 and 360 would count as different.
                ASSERT_EQ(p.PixelToLonLatFast(x, y, &c, &d), on);
                if (!on) continue;
                EXPECT_NEAR(a, c, 1e-9);
                EXPECT_NEAR(b, d, 1e-9);
            }
    }
}
