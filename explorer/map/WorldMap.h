// The drawing map: the layers' switches, colours and fonts, the site markers
// and the view, and one drawing pass onto any paint device (Draw) or the
// whole sequence of a map window into an image (Render). It knows no window
// and no thread: whoever draws owns it. A map window keeps its view and
// layers in a CMapState instead, and its drawing thread draws a snapshot of
// that with a CWorldMap of its own.
#pragma once

#include "explorer/map/ContourColorTable.h"
#include "explorer/map/MapProjection.h"
#include "explorer/map/MapSite.h"
#include "explorer/map/WorldMapData.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <QVector>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class QPainter;

// Everything a drawing pass shows besides the view: the layers' switches,
// colours and fonts, the marker pictures, the sites and the guide map's view
// frame. A plain value, so a drawing thread can take a copy of it at once.
struct CMapLayers {
    // Default contour stops, red in the lowest byte.
    static constexpr std::array<uint32_t, CContourColorTable::kStops> kDefaultContour = {
        0x008000, 0x40FF00, 0x68FDBE, 0x78EDDE, 0x277BD8, 0x1C5596, 0x143F6E, 0x11355E, 0xFFFFFF};

    // Switches.
    int m_iContour = 0;
    int m_iState = 1;
    int m_iBorder = 1;
    int m_iPrefecture = 1;
    int m_iGrid = 1;
    int m_iViewFrame = 0;
    int m_iLabel = 1;
    int m_iLabelJapanese = 1;
    int m_iPosition = 1;
    int m_iPositionLabel = 0;
    int m_iFolderMarks = 1;
    int m_iFolderLabels = 0;
    // Colours, red in the lowest byte.
    uint32_t m_uiFrameColor = 0x0000FF;
    uint32_t m_uiLandColor = 0x40FF00;
    uint32_t m_uiSeaColor = 0xFF6B24;
    uint32_t m_uiBorderColor = 0xA8A8A8;
    uint32_t m_uiPrefectureColor = 0xA8C8A8;
    uint32_t m_uiStateColor = 0xA8C8A8;
    uint32_t m_uiGridColor = 0xFF0000;
    uint32_t m_uiLabelColor = 0xFFFF00;
    uint32_t m_uiPositionLabelColor = 0xFFFFFF;
    uint32_t m_uiFolderLabelColor = 0xFFFFFF;
    // Contour stops; the drawing map builds its colour table from them.
    std::array<uint32_t, CContourColorTable::kStops> m_auiContour = kDefaultContour;
    // Fonts of place names, the selected site's label and the same-folder labels.
    QFont m_fontLabel;
    QFont m_fontPositionLabel;
    QFont m_fontFolderLabel;
    // Markers: image list and image number. The lists are borrowed and must
    // outlive every pass that draws them; nullptr: the built-in pictures.
    const std::vector<QImage>* m_pPositionImages = nullptr;
    int m_iPositionImage = 0;
    const std::vector<QImage>* m_pFolderImages = nullptr;
    int m_iFolderImage = 3;
    // Sites.
    CMapSite m_siteSelected;
    std::vector<CMapSite> m_sitesFolder;
    // View frame of the guide map: the main map's corners.
    double m_dFrameLongitude1 = 0.0, m_dFrameLatitude1 = 0.0;
    double m_dFrameLongitude2 = 0.0, m_dFrameLatitude2 = 0.0;
};

// The view a pass is drawn for: magnification, centre, quick flag and the
// window's client rectangle.
struct CMapViewState {
    double m_dMagnify = 16.0;
    double m_dCenterLongitude = 0.0;
    double m_dCenterLatitude = 0.0;
    int m_iQuick = 0;
    QRect m_rect;
    bool operator==(const CMapViewState&) const = default;
};

// One pass's inputs, copied together; generation counts the changes made to
// the map state, so every image a pass hands out can be told apart.
struct CMapSnapshot {
    CMapViewState view;
    CMapLayers layers;
    uint64_t generation = 0;
};

class CWorldMap : public CMapProjection, public CMapLayers {
public:
    enum LabelPosition { kRight, kLeft, kAbove, kBelow, kCentred };
    // FindMarker's answers besides an index into the same-folder list.
    static constexpr int kNoMarker = -2;
    static constexpr int kSelectedMarker = -1;
    static constexpr int kMarkerSize = 16;
    // Entries of the off-screen bitmap's palette.
    static constexpr int kPaletteFrame = 16;
    static constexpr int kPaletteText = 23;
    static constexpr int kPaletteContour = 26;
    static constexpr int kPaletteSize = kPaletteContour + mapformat::kColorTableSize; // 0..254

    explicit CWorldMap(CWorldMapData* data = nullptr);
    void SetData(CWorldMapData* data) { m_pData = data; }
    CWorldMapData* Data() const { return m_pData; }

    // Takes a pass's inputs: the layers (rebuilding the colour table when the
    // contour stops changed) and the view (then SetViewRect).
    void SetLayers(const CMapLayers& layers);
    void SetView(const CMapViewState& view);
    void ApplySnapshot(const CMapSnapshot& snapshot);

    // One drawing pass; with overlayOnly the ocean, land and elevation colours are left as they are.
    void Draw(QPainter& painter, bool overlayOnly = false);
    // What Render reports: the whole sequence done, the elevation colours
    // ended by a read error (ErrorText), or stopped.
    enum RenderResult { kRenderStopped = -1, kRenderElevationFailed = 0, kRenderDone = 1 };
    // The map window's whole drawing into an RGB32 image of the view's size:
    // the vector map with the contour switch off, handed out through present;
    // then, when WantsElevationPass and the quick flag is off, the elevation
    // colours strip by strip (present after each strip) and the overlay
    // again (present of the whole image). stop is asked after the vector pass
    // and after every pixel of the elevation pass.
    RenderResult Render(QImage& image, const std::function<bool()>& stop = {},
                        const std::function<void(const QRect& area)>& present = {});
    // Drops the place names laid out by the calling thread. A drawing thread
    // calls it before it ends: a layout holds glyphs of the font engines of
    // the thread that made it, which go with that thread.
    void ReleaseThreadText();
    // Elevation colours into an RGB32 image of the view's size, in strips from
    // the top. quit is asked after every pixel on the globe; stripDone after
    // every strip, with the strip's rectangle in the image. 1 done, 0 a read
    // error (ErrorText), -1 stopped by quit.
    int DrawElevation(QImage& image, const std::function<bool()>& quit = {},
                      const std::function<void(const QRect&)>& stripDone = {});
    // The guide map shows the main map's magnification halved twice, never below x1.
    static double GuideMagnification(double mainMagnify);
    // Whether a drawing thread would add elevation colours after the vector pass.
    bool WantsElevationPass() const;

    // Nearest drawn marker within radius pixels; kNoMarker while a pass places markers.
    int FindMarker(int x, int y, int radius) const;
    // The same over markers placed by some pass: the selected site (when
    // position is on) and the same-folder sites (when folderMarks is on).
    static int FindMarkerIn(const CMapSite& selected, bool position, const std::vector<CMapSite>& folder,
                            bool folderMarks, int x, int y, int radius);
    // Three position lines, or (tooltip) the name and the three lines joined by "\n".
    QString SiteText(int marker, bool tooltip) const;
    static QString SiteText(const CMapSite* site, bool tooltip);
    const CMapSite* Marker(int marker) const;

    // The 255 colours of the off-screen bitmap: 16 standard, the layer and text colours, the contour table.
    QVector<QRgb> Palette() const;
    void SetContourColors(const std::array<uint32_t, CContourColorTable::kStops>& colors);
    const CContourColorTable& ColorTable() const { return m_colorTable; }
    static QColor ToQColor(uint32_t colorRef);
    static void DrawLabel(QPainter& painter, const QString& text, int x, int y, LabelPosition position,
                          const QColor& color);
    // The built-in marker pictures: 16 x 16, green (0, 255, 0) made transparent.
    static const std::vector<QImage>& SelectedMarkerImages();
    static const std::vector<QImage>& FolderMarkerImages();

    // The view frame rectangle of the last pass that computed it (guide
    // map); quick passes draw it again.
    QRect m_rectFrame;

    const std::string& ErrorText() const { return m_strError; }

protected:
    void DrawRun(const QPoint* points, int count) override;

private:
    void DrawPolygonLayer(QPainter& painter, int file);
    bool PolygonMayShow(const float* pairs, int points) const;
    void DrawPolylineLayer(QPainter& painter, int file, bool testLayerBox);
    void DrawGrid(QPainter& painter);
    void DrawViewFrame(QPainter& painter);
    void DrawPlaceNames(QPainter& painter);
    void DrawSymbols(QPainter& painter);
    void DrawMarker(QPainter& painter, CMapSite& site, const std::vector<QImage>* images, int image, bool label,
                    const QFont& font, uint32_t color);
    // trig, when the data has it, holds cos and sin of the longitude, then of the latitude.
    void OutlineVisit(double longitude, double latitude, const float* trig = nullptr);

    CWorldMapData* m_pData = nullptr;
    CContourColorTable m_colorTable;
    std::array<uint32_t, CContourColorTable::kStops> m_auiTableStops{}; // what m_colorTable was built from
    QPainter* m_pPainter = nullptr;
    // The last kept point of the current figure, for merging close points.
    bool m_bHaveKept = false;
    double m_dKeptLongitude = 0.0, m_dKeptLatitude = 0.0;
    // The small figures of the current polygon layer, drawn with the outline
    // after the rest: [0] filled as well, [1] the outline alone.
    struct FigureList {
        std::vector<QPoint> points;
        std::vector<int> counts;
        void Clear() { points.clear(), counts.clear(); }
        void Add(const QPoint* p, int count) { points.insert(points.end(), p, p + count), counts.push_back(count); }
    };
    FigureList m_outlined[2];
    // Laid-out place names by record and language, for the font they were
    // laid out in, made and used by one thread only (m_nameTextsThread).
    std::unordered_map<int, QStaticText> m_nameTexts;
    QFont m_fontNameTexts;
    std::thread::id m_nameTextsThread;
    // Held while the symbols pass places markers, so FindMarker never sees half-drawn entries.
    mutable std::mutex m_markerLock;
    std::string m_strError;
};
