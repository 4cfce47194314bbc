// The world map's data: land and lake polygons at three levels of detail,
// three polyline layers and the place names, read whole into memory once,
// plus the elevation tiles. Every walk over the buffers is bounded by their
// size, so a damaged file draws what it can and is never read beyond its end.
#pragma once

#include "explorer/map/ElevationTiles.h"
#include "explorer/map/MapFormat.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CWorldMapData {
public:
    enum Layer { kLand = 0, kLakes = 1 };
    // Level of detail: 0 detailed (earth01/04), 1 middle (02/05), 2 coarse (03/06).
    static int LevelForMagnification(double magnify) { return magnify > 6 ? 0 : (magnify > 1 ? 1 : 2); }
    static int PolygonFile(Layer layer, int level) { return int(layer) * 3 + level; }

    struct IndexCell {
        int32_t m_iFirst = 0; // position in floats
        int32_t m_iCount = 0;
    };
    struct NameGroup {
        double m_dLon1, m_dLat1, m_dLon2, m_dLat2;
        int m_iFirst; // record number of the group's first name
        int m_iCount;
    };
    struct PlaceName {
        int m_iMinZoom;
        double m_dLongitude, m_dLatitude;
        QString m_strEnglish, m_strJapanese;
    };

    // 1 when every map file was read; the elevation tiles are opened as well
    // (missing tiles do not fail the load).
    int Load(const std::string& mapFolder, const std::string& elevationFolder, const std::string& cdromFolder);
    void Free();
    bool IsLoaded() const { return m_bLoaded; }
    const std::string& MapFolder() const { return m_strMapFolder; }

    // Loaders for one file's bytes, shared by Load, the tests and the fuzz targets.
    void SetPolygonFile(int file, const unsigned char* index, size_t indexSize, const unsigned char* data,
                        size_t dataSize);
    void SetPolylineFile(int file, const unsigned char* data, size_t size);
    void SetNameFile(const unsigned char* data, size_t size);
    void SetLoaded(bool loaded) { m_bLoaded = loaded; }

    const IndexCell& Cell(int file, int n) const { return m_aIndex[size_t(file)][size_t(n)]; }
    const std::vector<float>& PolygonData(int file) const { return m_aPolygons[size_t(file)]; }
    const std::vector<float>& PolylineData(int file) const { return m_aPolylines[size_t(file)]; }
    // Cosine and sine (CMapProjection::FloatTrig) of every float of the
    // coarse polygon files and the polyline files, two floats for each float
    // of the data, so the x1 view projects with no trigonometry; nullptr for
    // the finer files, whose size would make the table cost tens of megabytes.
    const float* PolygonTrig(int file) const { return TrigOf(m_aPolygonTrig[size_t(file)]); }
    const float* PolylineTrig(int file) const { return TrigOf(m_aPolylineTrig[size_t(file)]); }
    const std::vector<NameGroup>& NameGroups() const { return m_groups; }
    const std::vector<PlaceName>& PlaceNames() const { return m_names; }
    CElevationTiles& Tiles() { return m_tiles; }

    // fn(const float* pairs, int points) for each polygon of a cell, points as
    // longitude, latitude pairs. A cell with count 0 is not looked at.
    template <class Fn> void ForEachPolygon(int file, int n, Fn&& fn) const;
    // Layer limits of a polyline file; false when the file is too short to have them.
    bool PolylineLayerBox(int file, double& lat1, double& lat2, double& lon1, double& lon2) const;
    // fn(lat1, lat2, lon1, lon2, const float* pairs, int points): pairs are latitude, longitude.
    template <class Fn> void ForEachPolyline(int file, Fn&& fn) const;

private:
    static const float* TrigOf(const std::vector<float>& trig) { return trig.empty() ? nullptr : trig.data(); }

    std::string m_strMapFolder;
    bool m_bLoaded = false;
    std::array<std::array<IndexCell, mapformat::kIndexCells>, mapformat::kPolygonFiles> m_aIndex{};
    std::array<std::vector<float>, mapformat::kPolygonFiles> m_aPolygons;
    std::array<std::vector<float>, mapformat::kPolylineFiles> m_aPolylines;
    std::array<std::vector<float>, mapformat::kPolygonFiles> m_aPolygonTrig;
    std::array<std::vector<float>, mapformat::kPolylineFiles> m_aPolylineTrig;
    std::vector<unsigned char> m_nameRecords;
    std::vector<NameGroup> m_groups;
    std::vector<PlaceName> m_names; // by record number, filled for the records the groups reach
    CElevationTiles m_tiles;
};

namespace mapdata_detail {
// Point count from a float count read from the file, limited to what is left.
inline int PointCount(float floats, size_t available)
{
    if (!(floats > 0.0f)) return 0; // also NaN
    const double points = double(floats) * 0.5;
    const double limit = double(available / 2);
    return int(points < limit ? points : limit);
}
} // namespace mapdata_detail

template <class Fn> void CWorldMapData::ForEachPolygon(int file, int n, Fn&& fn) const
{
    const IndexCell& cell = Cell(file, n);
    if (cell.m_iCount <= 0 || cell.m_iFirst < 0) return;
    const std::vector<float>& data = m_aPolygons[size_t(file)];
    size_t pos = size_t(cell.m_iFirst);
    for (int32_t i = 0; i < cell.m_iCount && pos < data.size(); ++i) {
        const int points = mapdata_detail::PointCount(data[pos], data.size() - pos - 1);
        fn(data.data() + pos + 1, points);
        pos += 1 + size_t(points) * 2;
    }
}

template <class Fn> void CWorldMapData::ForEachPolyline(int file, Fn&& fn) const
{
    const std::vector<float>& data = m_aPolylines[size_t(file)];
    if (data.size() < size_t(mapformat::kPolylineHeaderFloats)) return;
    const float count = data[0];
    size_t pos = mapformat::kPolylineHeaderFloats;
    for (double i = 0; i < double(count) && pos + mapformat::kPolylineRecordFloats <= data.size(); ++i) {
        const int points =
            mapdata_detail::PointCount(data[pos], data.size() - pos - mapformat::kPolylineRecordFloats);
        fn(data[pos + 1], data[pos + 2], data[pos + 3], data[pos + 4], data.data() + pos + mapformat::kPolylineRecordFloats,
           points);
        pos += mapformat::kPolylineRecordFloats + size_t(points) * 2;
    }
}
