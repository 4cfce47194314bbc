// GMT's binned GSHHG files: shorelines and borders cut into square bins,
// each point a 16-bit offset from its bin's south-west corner. Shoreline
// pieces are closed into polygons inside their bin by walking the bin's edge,
// so every polygon stays within one map index cell and its edges along the
// bin follow meridians and parallels.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CGshhgBins {
public:
    bool Load(const std::string& path);
    const std::string& Error() const { return m_strError; }
    std::string Version() const { return m_strVersion; }

    // Polygons of the areas at `level` or above (1 land, 2 lakes), as
    // longitude, latitude pairs with the map files' meridian and parallel
    // markers on edges that run along a bin side. cell is the map index cell.
    // Islands and lakes that lie wholly inside a bin and span less than
    // minExtent degrees are left out: they would not fill a pixel at the
    // magnifications that use this level of detail.
    void Polygons(int level, double minExtent,
                  const std::function<void(int cell, const std::vector<float>& ring)>& emit) const;
    // Border lines of one level (1 national, 2 internal), as latitude, longitude pairs.
    void Lines(int level, const std::function<void(const std::vector<float>& line)>& emit) const;

    static int CellOfBin(double lonWest, double latSouth);

private:
    bool m_bBorders = false;
    double m_dBinSize = 0; // degrees
    int m_iBinsX = 0;
    std::vector<int32_t> m_firstSegment;
    std::vector<int16_t> m_segmentCount;
    std::vector<int16_t> m_nodeLevels;
    std::vector<int32_t> m_segmentInfo; // shorelines: points, level, entry and exit sides
    std::vector<int16_t> m_segmentPoints; // borders: point count
    std::vector<int16_t> m_segmentLevel;  // borders: level
    std::vector<int32_t> m_firstPoint;
    std::vector<uint16_t> m_dx, m_dy;
    std::string m_strError;
    std::string m_strVersion;
};
