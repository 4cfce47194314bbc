// The program's own marker pictures. Each is painted on pure green, which is
// then made transparent, as the image lists of the map windows expect.
#include "explorer/map/WorldMap.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A marker's fill must differ from this colour, or Finish would clear the fill as well.
const QColor kTransparentKey(0, 255, 0);

// The comparison leaves alpha out; a match becomes 0, fully transparent. Reading a line as QRgb
// needs the 32-bit format MakeMarkers chooses.
QImage Finish(QImage image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (kTransparentKey.rgb() & 0xFFFFFF)) line[x] = 0;
    }
    return image;
}

// The position in the result is the shape number, 0 to 7. Antialiasing stays off, QPainter's
// default: an edge pixel blended with the green would miss the key and remain as a fringe.
std::vector<QImage> MakeMarkers(const QColor& fill)
{
    std::vector<QImage> images;
    const int size = CWorldMap::kMarkerSize;
    for (int shape = 0; shape < 8; ++shape) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(kTransparentKey);
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(fill);
        switch (shape) {
        case 0: p.drawEllipse(QRect(2, 2, 11, 11)); break;
        case 1: p.drawRect(QRect(3, 3, 9, 9)); break;
        case 2: {
            const QPoint triangle[3] = {QPoint(8, 1), QPoint(15, 14), QPoint(1, 14)};
            p.drawPolygon(triangle, 3);
            break;
        }
        case 3: {
            const QPoint diamond[4] = {QPoint(8, 1), QPoint(15, 8), QPoint(8, 15), QPoint(1, 8)};
            p.drawPolygon(diamond, 4);
            break;
        }
        case 4:
            // fillRect ignores the pen, so the cross has no black outline.
            p.fillRect(QRect(6, 1, 4, 14), fill);
            p.fillRect(QRect(1, 6, 14, 4), fill);
            break;
        case 5:
            p.setPen(QPen(fill, 3));
            p.drawLine(3, 3, 12, 12);
            p.drawLine(12, 3, 3, 12);
            break;
        case 6:
            // Without a brush the ring's inside keeps the key colour and turns transparent around
            // the dot.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(fill, 2));
            p.drawEllipse(QRect(2, 2, 11, 11));
            p.fillRect(QRect(7, 7, 2, 2), fill);
            break;
        default: {
            // The path is left open: it is filled as if closed, but no outline runs from (5, 9)
            // back to (4, 15).
            QPainterPath flag;
            flag.moveTo(4, 15);
            flag.lineTo(4, 1);
            flag.lineTo(14, 5);
            flag.lineTo(5, 9);
            p.drawPath(flag);
            break;
        }
        }
        // Painting has to end before the image is copied into Finish.
        p.end();
        images.push_back(Finish(image));
    }
    return images;
}

} // namespace

const std::vector<QImage>& CWorldMap::SelectedMarkerImages()
{
    // Built at the first call and kept, so the returned reference stays valid for later callers.
    static const std::vector<QImage> images = MakeMarkers(QColor(255, 0, 0));
    return images;
}

const std::vector<QImage>& CWorldMap::FolderMarkerImages()
{
    static const std::vector<QImage> images = MakeMarkers(QColor(255, 255, 0));
    return images;
}
