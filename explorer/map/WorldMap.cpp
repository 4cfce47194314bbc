/*
 * Draws the map from loaded map data: sea and land, elevation colours, lines, place names, then
 * the site markers. ApplySnapshot sets the layers and the view; Render then draws a pass without
 * elevation, shows it, colours the pixels strip by strip and draws the upper layers again over
 * them. Figures are built in the base class's point buffer, and lines come back through DrawRun to
 * the painter that Draw holds for one call. Drawing also records where the markers landed, which
 * FindMarker reads under the same lock.
 */
#include "explorer/map/WorldMap.h"

#include "astro/LocationOnEarth.h"
#include "explorer/resources/Resource.h"
#include "platform/CodePage.h"
#include "platform/QtCodePage.h"
#include "platform/Strings.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The standard 16 colours, in the order of the bitmap palette.
constexpr QRgb kStandardColors[16] = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
    qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

// Steps along a meridian or parallel edge; a damaged file cannot make it spin.
int EdgeSteps(double difference, double step)
{
    // One piece per hundred steps of the edge: 10 degrees at a step of 0.05 are 200 steps and give
    // 2 pieces, and an edge shorter than a hundred steps gives 0. The negated test below also
    // catches NaN and infinity.
    const double n = std::fabs(std::trunc(difference / step * 0.01));
    if (!(n < double(CMapProjection::kPointBufferSize))) return CMapProjection::kPointBufferSize;
    return int(n);
}

// The first two are widths or heights in pixels, the third is a number of points. A figure 3
// pixels wide and high is filled and outlined, one of 2 or less is only outlined, and from 4 by 4
// up it is only filled.
constexpr int kOutlineBelow = 4;
constexpr int kOutlineOnlyUpTo = 2;
constexpr int kBoxTestAbove = 32;

QRect BoundingBox(const QPoint* points, int count)
{
    // Needs at least one point. A QRect built from two corners includes both, so points at 5 and 7
    // give a width of 3.
    int minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x());
        maxX = std::max(maxX, points[i].x());
        minY = std::min(minY, points[i].y());
        maxY = std::max(maxY, points[i].y());
    }
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}


} // namespace

CWorldMap::CWorldMap(CWorldMapData* data) : m_pData(data)
{
    // Builds the colour table at once, so that elevation can be drawn before layers are set.
    SetContourColors(kDefaultContour);
    m_pPositionImages = &SelectedMarkerImages();
    m_pFolderImages = &FolderMarkerImages();
}

void CWorldMap::SetLayers(const CMapLayers& layers)
{
    static_cast<CMapLayers&>(*this) = layers;
    if (!m_pPositionImages) m_pPositionImages = &SelectedMarkerImages();
    if (!m_pFolderImages) m_pFolderImages = &FolderMarkerImages();
    // The assignment has already replaced m_auiContour, so m_auiTableStops is what still tells
    // which colours the table was built from; the table is rebuilt only when they differ.
    if (m_auiContour != m_auiTableStops) SetContourColors(m_auiContour);
}

void CWorldMap::SetView(const CMapViewState& view)
{
    m_dMagnify = view.m_dMagnify;
    m_dCenterLongitude = view.m_dCenterLongitude;
    m_dCenterLatitude = view.m_dCenterLatitude;
    m_iQuick = view.m_iQuick;
    // The right and bottom edges are exclusive here, while QRect::right() is left + width - 1: a
    // rectangle at 0 of width 400 has to pass 400, not 399. The call comes last because it
    // computes from the fields above.
    SetViewRect(view.m_rect.left(), view.m_rect.top(), view.m_rect.left() + view.m_rect.width(),
                view.m_rect.top() + view.m_rect.height());
}

namespace {

// A font of the drawing thread's own: a copy of a QFont shares the private
// part whose font-engine cache the first painter to use it fills, so a copy
// made by the window's thread is rebuilt from its description.
QFont OwnFont(const QFont& font)
{
    QFont own;
    own.fromString(font.toString());
    return own;
}

} // namespace

void CWorldMap::ApplySnapshot(const CMapSnapshot& snapshot)
{
    // Comes before the fonts, since it overwrites them with the ones in the snapshot.
    SetLayers(snapshot.layers);
    m_fontLabel = OwnFont(m_fontLabel);
    m_fontPositionLabel = OwnFont(m_fontPositionLabel);
    m_fontFolderLabel = OwnFont(m_fontFolderLabel);
    SetView(snapshot.view);
}

// The lowest byte is red: 0x0080FF has red 255, green 128 and blue 0.
QColor CWorldMap::ToQColor(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

void CWorldMap::SetContourColors(const std::array<uint32_t, CContourColorTable::kStops>& colors)
{
    m_auiContour = colors;
    m_auiTableStops = colors;
    m_colorTable.Build(colors);
}

QVector<QRgb> CWorldMap::Palette() const
{
    QVector<QRgb> palette(kPaletteSize);
    for (int i = 0; i < 16; ++i) palette[i] = kStandardColors[i];
    // The order here is the order of the palette entries from kPaletteFrame on, so land goes to
    // kPaletteFrame + 1; moving a colour changes its index.
    const uint32_t layers[] = {m_uiFrameColor,      m_uiLandColor,  m_uiSeaColor, m_uiBorderColor,
                               m_uiPrefectureColor, m_uiStateColor, m_uiGridColor};
    for (int i = 0; i < 7; ++i) palette[kPaletteFrame + i] = ToQColor(layers[i]).rgb();
    const uint32_t texts[] = {m_uiLabelColor, m_uiPositionLabelColor, m_uiFolderLabelColor};
    for (int i = 0; i < 3; ++i) palette[kPaletteText + i] = ToQColor(texts[i]).rgb();
    for (int b = 0; b < mapformat::kColorTableSize; ++b)
        palette[kPaletteContour + b] = ToQColor(m_colorTable.Table()[size_t(b)]).rgb();
    return palette;
}

bool CWorldMap::WantsElevationPass() const
{
    // Magnification 2 itself is excluded, so with doubling zoom steps the elevation colours begin
    // at x4.
    return m_pData && m_pData->IsLoaded() && m_iContour && m_pData->Tiles().AvailableTiles() > 0 && m_dMagnify > 2;
}

// Paints from the bottom up, so the order of the calls decides what covers what. With overlayOnly
// the sea, land and elevation are left as the picture has them, and drawing starts at the lakes.
void CWorldMap::Draw(QPainter& painter, bool overlayOnly)
{
    if (!m_pData || !m_pData->IsLoaded()) return;
    // DrawRun reaches the painter through this pointer; it is cleared at the end so that no
    // painter is kept past its call.
    m_pPainter = &painter;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect view(Left(), Top(), Right() - Left(), Bottom() - Top());
    const int level = CWorldMapData::LevelForMagnification(m_dMagnify);
    auto useColor = [&](uint32_t color) {
        painter.setPen(QPen(ToQColor(color), 1));
        painter.setBrush(ToQColor(color));
    };

    if (!overlayOnly) {
        if (Radius() < 2500) {
            painter.fillRect(view, Qt::black);
            useColor(m_uiSeaColor);
            const int r = int(Radius());
            painter.drawEllipse(QPoint(CenterX(), CenterY()), r, r);
        } else {
            painter.fillRect(view, ToQColor(m_uiSeaColor));
        }
        useColor(m_uiLandColor);
        DrawPolygonLayer(painter, CWorldMapData::PolygonFile(CWorldMapData::kLand, level));
        if (m_iContour && !m_iQuick) {
            QImage raster(view.size(), QImage::Format_ARGB32_Premultiplied);
            // Pixels without data stay transparent and let the colours below show through.
            raster.fill(Qt::transparent);
            DrawElevation(raster); // after a read error the part done is still shown
            painter.drawImage(view.topLeft(), raster);
        }
    }
    useColor(m_uiSeaColor);
    DrawPolygonLayer(painter, CWorldMapData::PolygonFile(CWorldMapData::kLakes, level));
    painter.setBrush(Qt::NoBrush);
    if (m_iBorder) {
        painter.setPen(QPen(ToQColor(m_uiBorderColor), 1));
        DrawPolylineLayer(painter, 0, false);
    }
    if (m_iPrefecture && ZoomLevel() >= 3) {
        painter.setPen(QPen(ToQColor(m_uiPrefectureColor), 1));
        DrawPolylineLayer(painter, 1, true);
    }
    if (m_iState && ZoomLevel() >= 2) {
        painter.setPen(QPen(ToQColor(m_uiStateColor), 1));
        DrawPolylineLayer(painter, 2, true);
    }
    if (m_iGrid) {
        painter.setPen(QPen(ToQColor(m_uiGridColor), 1));
        DrawGrid(painter);
    }
    if (m_iViewFrame) {
        painter.setPen(QPen(ToQColor(m_uiFrameColor), 1));
        DrawViewFrame(painter);
    }
    painter.setBackgroundMode(Qt::TransparentMode);
    if (m_iLabel) DrawPlaceNames(painter);
    // Markers come last and lie on top of the names; DrawPlaceNames has kept their places free.
    DrawSymbols(painter);
    painter.restore();
    m_pPainter = nullptr;
}

CWorldMap::RenderResult CWorldMap::Render(QImage& image, const std::function<bool()>& stop,
                                          const std::function<void(const QRect&)>& present)
{
    {
        // The painter's scope ends before present gets the picture and before DrawElevation writes
        // into its pixels directly.
        QPainter painter(&image);
        const int contour = m_iContour;
        m_iContour = 0; // the elevation colours come after the vector map has been shown
        Draw(painter);
        m_iContour = contour;
    }
    if (present) present(image.rect());
    if (stop && stop()) return kRenderStopped;
    // While the user drags, the vector map alone.
    if (m_iQuick || !WantsElevationPass()) return kRenderDone;
    // The colours are written straight over the vector map, lines and names included, which is why
    // the upper layers are drawn a second time afterwards. A read error (0) still goes through
    // that; a stop (-1) returns at once and leaves the picture partly coloured.
    const int result = DrawElevation(image, stop, present);
    if (result < 0) return kRenderStopped;
    {
        QPainter painter(&image);
        Draw(painter, true);
    }
    if (present) present(image.rect());
    return result == 0 ? kRenderElevationFailed : kRenderDone;
}

void CWorldMap::DrawRun(const QPoint* points, int count)
{
    if (m_pPainter) m_pPainter->drawPolyline(points, count);
}

void CWorldMap::OutlineVisit(double longitude, double latitude, const float* trig)
{
    // Distance is measured from the last kept point, not the last one seen, so short moves add up:
    // with a step of 0.3, points at 0, 0.2 and 0.4 keep the first and the third.
    if (m_bHaveKept && std::fabs(longitude - m_dKeptLongitude) < Step() &&
        std::fabs(latitude - m_dKeptLatitude) < Step())
        return;
    OutlinePoint(trig ? ToViewTrig(trig[0], trig[1], trig[2], trig[3]) : ToViewFast(float(longitude), float(latitude)));
    m_bHaveKept = true;
    m_dKeptLongitude = longitude;
    m_dKeptLatitude = latitude;
}

bool CWorldMap::PolygonMayShow(const float* pairs, int points) const
{
    // A marker takes the place of a longitude or latitude that is carried over from the point
    // before, so it must not stretch the box.
    const float marker = mapformat::kFollowMarker;
    float minLon = 1e9f, maxLon = -1e9f, minLat = 1e9f, maxLat = -1e9f;
    for (int i = 0; i < points; ++i) {
        const float lon = pairs[2 * i], lat = pairs[2 * i + 1];
        if (lon != marker) {
            minLon = std::min(minLon, lon);
            maxLon = std::max(maxLon, lon);
        }
        if (lat != marker) {
            minLat = std::min(minLat, lat);
            maxLat = std::max(maxLat, lat);
        }
    }
    // Only boxes of a cell's size are tested; anything larger (or damaged) is drawn as it is.
    if (!(maxLon - minLon <= 10.0f && maxLat - minLat <= 10.0f)) return true;
    return BoxVisible(minLon, maxLon, minLat, maxLat);
}

void CWorldMap::DrawPolygonLayer(QPainter& painter, int file)
{
    const QPen outline = painter.pen();
    const float marker = mapformat::kFollowMarker;
    const float* const fileTrig = m_pData->PolygonTrig(file);
    const float* const fileData = m_pData->PolygonData(file).data();
    // A layer is one opaque colour, so the order of its figures does not
    // change a pixel: the small outlined ones wait and are drawn together,
    // which saves a pen change on most figures.
    painter.setPen(Qt::NoPen);
    for (FigureList& list : m_outlined) list.Clear();
    for (int n = 0; n < mapformat::kIndexCells; ++n) {
        if (m_pData->Cell(file, n).m_iCount <= 0) continue;
        double lon1, lon2, lat1, lat2;
        mapformat::CellBox(n, lon1, lon2, lat1, lat2);
        if (!BoxVisible(lon1, lon2, lat1, lat2)) continue;
        m_pData->ForEachPolygon(file, n, [&](const float* pairs, int points) {
            // A long coastline wholly outside the window costs a pass over its
            // floats instead of projecting every point.
            if (points > kBoxTestAbove && !PolygonMayShow(pairs, points)) return;
            BeginOutline();
            // Makes sure that a figure's first point is kept, wherever the figure before it ended.
            m_bHaveKept = false;
            // The table has four values for a point and the file two floats, hence the factor 2:
            // the sixth point of the file starts at float 10 and at table entry 20. Without a
            // table OutlineVisit computes the values itself.
            const float* const trig = fileTrig ? fileTrig + 2 * (pairs - fileData) : nullptr;
            bool havePrevious = false;
            double prevLon = 0.0, prevLat = 0.0;
            // Once the point buffer is full nothing more of the figure is kept
            // (a damaged one can ask for millions of points): stop there.
            for (int i = 0; i < points && PointCount() < CMapProjection::kPointBufferSize; ++i) {
                double lon = pairs[2 * i], lat = pairs[2 * i + 1];
                if (pairs[2 * i] == marker || pairs[2 * i + 1] == marker) {
                    // An edge along the previous point's meridian or parallel.
                    if (!havePrevious) continue;
                    // A marker in the longitude's place means the edge keeps the previous
                    // longitude and runs north or south; in the latitude's place it keeps the
                    // latitude.
                    const bool meridian = pairs[2 * i] == marker;
                    if (meridian) lon = prevLon;
                    else lat = prevLat;
                    const double from = meridian ? prevLat : prevLon;
                    const double difference = (meridian ? lat : lon) - from;
                    // A straight line between the ends would cut off the curve that a parallel or
                    // meridian makes on the disc, so points are put in between. From 10 with a
                    // difference of 5 and 2 steps they fall at 12.5 and 15, the last on the edge's
                    // end; with 0 steps the end alone is visited.
                    const int steps = EdgeSteps(difference, Step());
                    for (int k = 1; k <= steps && PointCount() < CMapProjection::kPointBufferSize; ++k) {
                        const double along = from + difference * k / steps;
                        OutlineVisit(meridian ? lon : along, meridian ? along : lat);
                    }
                    if (steps == 0) OutlineVisit(lon, lat);
                } else {
                    OutlineVisit(lon, lat, trig ? trig + 4 * i : nullptr);
                }
                havePrevious = true;
                // The resolved coordinates are stored, not the marker, so that several marked
                // edges can follow one another.
                prevLon = lon;
                prevLat = lat;
            }
            EndOutline();
            if (PointCount() < 2) return;
            // The one-pixel outline in the fill colour only shows on figures a
            // few pixels across; stroking every coastline would cost more than
            // the fill itself.
            const QRect box = BoundingBox(Points(), PointCount());
            if (box.width() < kOutlineBelow || box.height() < kOutlineBelow) {
                // Two pixels across or less, every pixel the fill would set lies on the outline.
                const bool outlineOnly = box.width() <= kOutlineOnlyUpTo || box.height() <= kOutlineOnlyUpTo;
                m_outlined[outlineOnly ? 1 : 0].Add(Points(), PointCount());
            } else {
                painter.drawPolygon(Points(), PointCount(), Qt::OddEvenFill);
            }
        });
    }
    painter.setPen(outline);
    const QBrush fill = painter.brush();
    // The first list is filled and outlined, the second outlined only. The points of a list lie
    // end to end, and the counts say where one figure stops and the next starts.
    for (int k = 0; k < 2; ++k) {
        painter.setBrush(k == 0 ? fill : QBrush());
        const QPoint* points = m_outlined[k].points.data();
        for (const int count : m_outlined[k].counts) {
            painter.drawPolygon(points, count, Qt::OddEvenFill);
            points += count;
        }
    }
    painter.setBrush(fill);
}

void CWorldMap::DrawPolylineLayer(QPainter&, int file, bool testLayerBox)
{
    if (testLayerBox) {
        double lat1, lat2, lon1, lon2;
        if (!m_pData->PolylineLayerBox(file, lat1, lat2, lon1, lon2) || !BoxVisible(lon1, lon2, lat1, lat2)) return;
    }
    const float* const fileTrig = m_pData->PolylineTrig(file);
    const float* const fileData = m_pData->PolylineData(file).data();
    m_pData->ForEachPolyline(file, [&](double lat1, double lat2, double lon1, double lon2, const float* pairs,
                                       int points) {
        if (!BoxVisible(lon1, lon2, lat1, lat2)) return;
        const float* const trig = fileTrig ? fileTrig + 2 * (pairs - fileData) : nullptr;
        BeginLine();
        double keptLat = 0.0, keptLon = 0.0;
        for (int i = 0; i < points; ++i) {
            // Pairs in these files hold the latitude first, the opposite of the polygon files, and
            // the trig table follows the same order, while ToViewTrig takes the longitude first.
            const double lat = pairs[2 * i], lon = pairs[2 * i + 1];
            // Thinned by the same step as outlines, but the first and last points are kept so that
            // lines meeting at their ends still touch.
            if (i > 0 && i + 1 < points && std::fabs(lat - keptLat) < Step() && std::fabs(lon - keptLon) < Step())
                continue;
            const float* t = trig ? trig + 4 * i : nullptr; // cos, sin of the latitude, then of the longitude
            LinePoint(t ? ToViewTrig(t[2], t[3], t[0], t[1]) : ToViewFast(float(lon), float(lat)));
            keptLat = lat;
            keptLon = lon;
        }
        EndLine();
    });
}

void CWorldMap::DrawGrid(QPainter&)
{
    // The spacing in degrees, about 17 pixels at the disc's centre. A radius of 5000 gives 0.2, or
    // 50 points to a ten-degree piece.
    const double d = 1000.0 / Radius();
    for (int lon = 0; lon <= 350; lon += 10) {
        for (int lat = -80; lat < 80; lat += 10) {
            // Pieces of ten degrees are tested one by one, so a close view projects just the few
            // near it. The two equal longitudes make a box without width, which BoxVisible allows
            // for.
            if (!BoxVisible(lon, lon, lat, lat + 10)) continue;
            BeginLine();
            for (double t = lat; t < lat + 10; t += d) LinePoint(ToView(lon, t));
            // The loop stops short of the end, and this exact end point makes neighbouring pieces
            // join.
            LinePoint(ToView(lon, lat + 10));
            EndLine();
        }
    }
    for (int lat = -80; lat <= 80; lat += 10) {
        for (int lon = 0; lon < 360; lon += 10) {
            if (!BoxVisible(lon, lon + 10, lat, lat)) continue;
            BeginLine();
            for (double t = lon; t < lon + 10; t += d) LinePoint(ToView(t, lat));
            LinePoint(ToView(lon + 10, lat));
            EndLine();
        }
    }
}

void CWorldMap::DrawViewFrame(QPainter& painter)
{
    // In quick mode the frame keeps the pixels of the last full pass instead of moving with the
    // map.
    if (!m_iQuick) {
        int x1, y1, x2, y2;
        const bool first = LonLatToPixel(m_dFrameLongitude1, m_dFrameLatitude1, &x1, &y1);
        const bool second = LonLatToPixel(m_dFrameLongitude2, m_dFrameLatitude2, &x2, &y2);
        // The pixels are read only when both corners are in view, since LonLatToPixel may leave
        // them unset. The second corner is exclusive, hence the - 1.
        m_rectFrame = first && second ? QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)) : QRect();
    }
    if (m_rectFrame.isEmpty()) return;
    const QPoint corners[5] = {m_rectFrame.topLeft(), m_rectFrame.topRight(), m_rectFrame.bottomRight(),
                               m_rectFrame.bottomLeft(), m_rectFrame.topLeft()};
    painter.drawPolyline(corners, 5);
}

void CWorldMap::ReleaseThreadText()
{
    // Another thread's layouts are left alone; the owner has to call this itself. Resetting the id
    // lets the next thread start from an empty cache.
    if (m_nameTextsThread != std::this_thread::get_id()) return;
    m_nameTexts.clear();
    m_fontNameTexts = QFont();
    m_nameTextsThread = std::thread::id();
}

namespace {

// The rectangles labels take, bucketed in a coarse grid so that a view of
// thousands of names tests each against its neighbours only.
class LabelSpace {
public:
    explicit LabelSpace(const QRect& area) : m_area(area) {}
    bool Free(const QRect& r) const
    {
        bool free = true;
        ForCells(r, [&](long long key) {
            auto it = m_cells.find(key);
            if (it == m_cells.end()) return;
            for (int index : it->second)
                if (m_rects[size_t(index)].intersects(r)) free = false;
        });
        return free;
    }
    void Add(const QRect& r)
    {
        const int index = int(m_rects.size());
        m_rects.push_back(r);
        ForCells(r, [&](long long key) { m_cells[key].push_back(index); });
    }

private:
    static constexpr int kCell = 64;
    template <class F>
    void ForCells(const QRect& r, F&& f) const
    {
        // Rectangles far off the picture share the border cells.
        const QRect clip = m_area.isValid() ? r.intersected(m_area.adjusted(-kCell, -kCell, kCell, kCell)) : r;
        // A rectangle wholly outside the widened picture gets no cell: Free reports it free, and
        // Add has no effect on later tests.
        if (clip.isEmpty()) return;
        // Division rounds toward zero, so -10 / 64 is 0 although that pixel lies in cell -1;
        // starting one cell early covers this. Free and Add use the same range, so rectangles that
        // overlap inside the area share at least one cell. The key holds the row in the upper 32
        // bits and the column in the lower; the unsigned cast keeps a negative column out of the
        // row.
        for (int cy = clip.top() / kCell - 1; cy <= clip.bottom() / kCell; ++cy)
            for (int cx = clip.left() / kCell - 1; cx <= clip.right() / kCell; ++cx)
                f((long long)cy << 32 ^ (unsigned)cx);
    }
    QRect m_area;
    std::vector<QRect> m_rects;
    std::unordered_map<long long, std::vector<int>> m_cells;
};

} // namespace

void CWorldMap::DrawPlaceNames(QPainter& painter)
{
    painter.setFont(m_fontLabel);
    // Laying a name out costs far more than drawing it: keep the layouts
    // while the font stays the same, in the thread that made them. Layouts
    // of another thread are never drawn, nor freed, here: that thread drops
    // them (ReleaseThreadText) before it ends.
    const std::thread::id self = std::this_thread::get_id();
    if (m_nameTextsThread != self) {
        if (!m_nameTexts.empty())
            (void)new std::unordered_map<int, QStaticText>(std::move(m_nameTexts)); // never freed: see above
        m_nameTexts.clear();
        m_nameTextsThread = self;
        m_fontNameTexts = QFont();
    }
    if (!(m_fontNameTexts == m_fontLabel)) {
        m_nameTexts.clear();
        m_fontNameTexts = m_fontLabel;
    }
    const QColor color = ToQColor(m_uiLabelColor);
    // A halo in the colour farthest from the text's keeps a name legible
    // over land, sea and lines alike.
    const QColor halo = qGray(color.rgb()) > 128 ? QColor(0, 0, 0) : QColor(255, 255, 255);

    // Names are placed without overlap, by rank: first what the user placed
    // (the selected site and the folder's sites, marker and label), then the
    // names that show from the widest view on (the larger places), each
    // dropped where it would cover one placed before.
    LabelSpace placed(painter.device() ? QRect(0, 0, painter.device()->width(), painter.device()->height())
                                       : QRect());
    {
        std::lock_guard<std::mutex> placing(m_markerLock);
        auto reserve = [&](const CMapSite& site, bool shown, bool label, const QFont& font) {
            int x = 0, y = 0;
            if (!shown || !LonLatToPixel(site.m_dLongitude, site.m_dLatitude, &x, &y)) return;
            placed.Add(QRect(x - kMarkerSize / 2, y - kMarkerSize / 2, kMarkerSize, kMarkerSize));
            if (!label) return;
            const QFontMetrics metrics(font);
            const int cx = metrics.horizontalAdvance(platform::Cp932ToQString(site.m_strName));
            // Has to match where DrawLabel puts a kRight label: 10 pixels to the right, centred on
            // the marker's row.
            placed.Add(QRect(x + 10, y - metrics.height() / 2, cx, metrics.height()));
        };
        reserve(m_siteSelected, m_iPosition != 0, m_iPositionLabel != 0, m_fontPositionLabel);
        for (const CMapSite& site : m_sitesFolder) reserve(site, m_iFolderMarks != 0, m_iFolderLabels != 0, m_fontFolderLabel);
    }
    struct Candidate {
        int minZoom, record, x, y;
    };
    std::vector<Candidate> candidates;
    const auto& names = m_pData->PlaceNames();
    for (const CWorldMapData::NameGroup& group : m_pData->NameGroups()) {
        if (!BoxVisible(group.m_dLon1, group.m_dLon2, group.m_dLat1, group.m_dLat2)) continue;
        for (int i = 0; i < group.m_iCount; ++i) {
            const int record = group.m_iFirst + i;
            const CWorldMapData::PlaceName& name = names[size_t(record)];
            if (name.m_iMinZoom > ZoomLevel()) continue;
            int x, y;
            if (!LonLatToPixel(name.m_dLongitude, name.m_dLatitude, &x, &y)) continue;
            candidates.push_back({name.m_iMinZoom, record, x, y});
        }
    }
    // Stable, so names of equal rank keep the order in which they were collected, and an overlap
    // between them is settled the same way when the same view is drawn again.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.minZoom < b.minZoom; });
    static const QPoint kHalo[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const Candidate& c : candidates) {
        const CWorldMapData::PlaceName& name = names[size_t(c.record)];
        // The two languages of a name have separate keys: record 7 is 14 in English and 15 in
        // Japanese, so switching the language does not bring up the other text.
        auto [it, added] = m_nameTexts.try_emplace(c.record * 2 + (m_iLabelJapanese ? 1 : 0));
        if (added) {
            it->second.setText(m_iLabelJapanese ? name.m_strJapanese : name.m_strEnglish);
            it->second.setTextFormat(Qt::PlainText);
            it->second.setPerformanceHint(QStaticText::AggressiveCaching);
            it->second.prepare(QTransform(), m_fontLabel);
        }
        const QSizeF size = it->second.size();
        const QPoint corner(c.x - int(size.width()) / 2, c.y - int(size.height()) / 2);
        // A pixel of room round the text and its halo.
        const QRect box = QRect(corner, size.toSize()).adjusted(-2, -1, 2, 1);
        if (!placed.Free(box)) continue;
        placed.Add(box);
        painter.setPen(halo);
        for (const QPoint& offset : kHalo) painter.drawStaticText(corner + offset, it->second);
        painter.setPen(color);
        painter.drawStaticText(corner, it->second);
    }
}

void CWorldMap::DrawMarker(QPainter& painter, CMapSite& site, const std::vector<QImage>* images, int image,
                           bool label, const QFont& font, uint32_t color)
{
    // A site on the far side leaves these at 0; one outside the rectangle still gets its pixel,
    // but m_iDrawn is 0 and the search passes over it.
    int x = 0, y = 0;
    site.m_iDrawn = LonLatToPixel(site.m_dLongitude, site.m_dLatitude, &x, &y) ? 1 : 0;
    site.m_iX = x;
    site.m_iY = y;
    if (!site.m_iDrawn) return;
    if (images && image >= 0 && size_t(image) < images->size())
        painter.drawImage(QPoint(x - kMarkerSize / 2, y - kMarkerSize / 2), (*images)[size_t(image)]);
    if (label) {
        painter.setFont(font);
        DrawLabel(painter, platform::Cp932ToQString(site.m_strName), x, y, kRight, ToQColor(color));
    }
}

void CWorldMap::DrawSymbols(QPainter& painter)
{
    std::lock_guard<std::mutex> placing(m_markerLock);
    // Cleared for both kinds first, so that a layer switched off leaves no flag from an earlier
    // pass.
    for (CMapSite& site : m_sitesFolder) site.m_iDrawn = 0;
    m_siteSelected.m_iDrawn = 0;
    if (m_iFolderMarks)
        for (CMapSite& site : m_sitesFolder)
            DrawMarker(painter, site, m_pFolderImages, m_iFolderImage, m_iFolderLabels, m_fontFolderLabel,
                       m_uiFolderLabelColor);
    // Drawn after the folder's sites, so the selected one lies on top where they meet.
    if (m_iPosition)
        DrawMarker(painter, m_siteSelected, m_pPositionImages, m_iPositionImage, m_iPositionLabel,
                   m_fontPositionLabel, m_uiPositionLabelColor);
}

void CWorldMap::DrawLabel(QPainter& painter, const QString& text, int x, int y, LabelPosition position,
                          const QColor& color)
{
    // Measures with the painter's current font, so the caller sets it first. The corner is the
    // text's top left, while drawText takes the baseline, hence the ascent added below.
    const QFontMetrics metrics(painter.font());
    const int cx = metrics.horizontalAdvance(text), cy = metrics.height();
    QPoint corner;
    switch (position) {
    case kRight: corner = QPoint(x + 10, y - cy / 2); break;
    case kLeft: corner = QPoint(x - 10 - cx, y - cy / 2); break;
    case kAbove: corner = QPoint(x - cx / 2, y - 10 - cy); break;
    case kBelow: corner = QPoint(x - cx / 2, y + 10); break;
    case kCentred: corner = QPoint(x - cx / 2, y - cy / 2); break;
    }
    const int baseline = metrics.ascent();
    painter.setPen(Qt::black);
    painter.drawText(corner + QPoint(1, 1 + baseline), text);
    painter.setPen(color);
    painter.drawText(corner + QPoint(0, baseline), text);
}

double CWorldMap::GuideMagnification(double mainMagnify)
{
    double m = mainMagnify;
    // Two zoom steps out, but not below 1: 16 gives 4, and both 4 and 2 give 1.
    for (int i = 0; i < 2; ++i)
        if (m > 1) m /= 2;
    return m;
}

// Returns 1 when done, 0 after a read error with the text in m_strError, and -1 when quit asked to
// stop. Having no tiles counts as done, as there is nothing to colour.
int CWorldMap::DrawElevation(QImage& image, const std::function<bool()>& quit,
                             const std::function<void(const QRect&)>& stripDone)
{
    if (!m_pData || !m_pData->IsLoaded() || m_pData->Tiles().AvailableTiles() == 0) return 1;
    CElevationTiles& tiles = m_pData->Tiles();
    CElevationCache cache;
    QRgb colors[256];
    for (int b = 0; b < 256; ++b) colors[b] = ToQColor(m_colorTable.Color((unsigned char)b)).rgb();
    // The step is 50 / radius outside quick mode, so this is radius / 100: 50 rows at a radius of
    // 5000. A small globe still gets one row, or the loop would not advance.
    const int rowsPerStrip = std::max(1, int(0.5 / Step()));
    const int right = std::min(Right(), Left() + image.width());
    const int bottom = std::min(Bottom(), Top() + image.height());
    for (int top = Top(); top < bottom; top += rowsPerStrip) {
        const int stripEnd = std::min(bottom, top + rowsPerStrip);
        for (int x = Left(); x < right; ++x) {
            for (int y = top; y < stripEnd; ++y) {
                double lon, lat;
                if (!PixelToLonLatFast(x, y, &lon, &lat)) continue;
                unsigned char sample;
                if (!tiles.Sample(lon, lat, &sample, &cache, Step())) {
                    m_strError = tiles.ErrorText();
                    return 0;
                }
                // x and y are the view's, while the picture starts at 0, hence the offsets. The
                // cast needs a picture of 32 bits a pixel. A point without data keeps what was
                // drawn before.
                if (sample != mapformat::kNoData) reinterpret_cast<QRgb*>(image.scanLine(y - Top()))[x - Left()] = colors[sample];
                // Asked after each sampled pixel, so a stop is prompt and quit has to be cheap.
                if (quit && quit()) return -1;
            }
        }
        if (stripDone) stripDone(QRect(0, top - Top(), right - Left(), stripEnd - top));
    }
    return 1;
}

int CWorldMap::FindMarker(int x, int y, int radius) const
{
    // While a drawing pass holds the lock the answer is no marker, so the caller does not wait for
    // the drawing.
    std::unique_lock<std::mutex> lock(m_markerLock, std::try_to_lock);
    if (!lock.owns_lock()) return kNoMarker;
    return FindMarkerIn(m_siteSelected, m_iPosition != 0, m_sitesFolder, m_iFolderMarks != 0, x, y, radius);
}

int CWorldMap::FindMarkerIn(const CMapSite& selected, bool position, const std::vector<CMapSite>& folder,
                            bool folderMarks, int x, int y, int radius)
{
    int best = kNoMarker;
    long long bestDistance = std::numeric_limits<long long>::max();
    // Squares are compared, in 64 bits so that large coordinates do not overflow. With a radius of
    // 5, a marker 3 across and 4 down has 25 and is just within.
    const long long limit = (long long)radius * radius;
    auto consider = [&](const CMapSite& site, int marker) {
        if (!site.m_iDrawn) return;
        const long long dx = (long long)site.m_iX - x, dy = (long long)site.m_iY - y, d = dx * dx + dy * dy;
        // Strictly nearer, so on a tie the one considered first stays: the selected site, then the
        // lower index.
        if (d <= limit && d < bestDistance) {
            bestDistance = d;
            best = marker;
        }
    };
    if (position) consider(selected, kSelectedMarker);
    if (folderMarks)
        for (size_t i = 0; i < folder.size(); ++i) consider(folder[i], int(i));
    return best;
}

const CMapSite* CWorldMap::Marker(int marker) const
{
    if (marker == kSelectedMarker) return &m_siteSelected;
    if (marker >= 0 && size_t(marker) < m_sitesFolder.size()) return &m_sitesFolder[size_t(marker)];
    return nullptr;
}

QString CWorldMap::SiteText(int marker, bool tooltip) const { return SiteText(Marker(marker), tooltip); }

namespace {

// The program's text for id in the user's language; the map's own Japanese
// where no program table is loaded (tools and tests of the map alone).
std::string Text(unsigned id, const char* own)
{
    std::string text = platform::LoadString(id);
    return text.empty() ? std::string(own) : text;
}

} // namespace

QString CWorldMap::SiteText(const CMapSite* site, bool tooltip)
{
    QString lines;
    if (!site) {
        lines = QString::fromStdString(
            Text(IDS_MAP_SITE_UNKNOWN, "経度            ---°--’--” \n緯度            ---°--’--” \n標高                 ------ｍ "));
    } else {
        const CLocationOnEarth place(site->m_dLongitude, site->m_dLatitude, site->m_iElevation);
        const std::string east = Text(place.m_iLongitudeE ? IDS_EAST : IDS_WEST, place.m_iLongitudeE ? "東経" : "西経");
        const std::string north = Text(place.m_iLatitudeN ? IDS_NORTH : IDS_SOUTH, place.m_iLatitudeN ? "北緯" : "南緯");
        // The texts are printf formats, so a translation has to keep these conversions in this
        // order. The elevation's sign is printed apart from its digits: -5 becomes -000005.
        lines = QString::asprintf(Text(IDS_MAP_SITE_LONGITUDE, "経度     %s %03u°%02u’%02u” \n").c_str(), east.c_str(),
                                  place.m_uiLongitudeD, place.m_uiLongitudeM, place.m_uiLongitudeS) +
                QString::asprintf(Text(IDS_MAP_SITE_LATITUDE, "緯度     %s %03u°%02u’%02u” \n").c_str(), north.c_str(),
                                  place.m_uiLatitudeD, place.m_uiLatitudeM, place.m_uiLatitudeS) +
                QString::asprintf(Text(IDS_MAP_SITE_ELEVATION, "標高                %s%06dｍ ").c_str(),
                                  site->m_iElevation < 0 ? "-" : "+", std::abs(site->m_iElevation));
    }
    if (!tooltip || !site) return lines;
    return platform::Cp932ToQString(site->m_strName) + "\n" + lines;
}
