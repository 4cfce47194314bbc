// Builds the 36 elevation tiles: ETOPO5 (5 arc-minutes) resampled
// bilinearly to the 30-arc-second grid, replaced by GTOPO30 tiles where the
// user has them. Samples below sea level count as no data, so open sea
// costs nothing and whole sea cells become -1 index entries.
#pragma once

#include "tools/mapdata/MapFileWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CElevationBuilder {
public:
    bool LoadEtopo5(const std::string& path);
    // Reads every GTOPO30 tile (.HDR with its .DEM) in the folder; the count loaded.
    int LoadGtopo30(const std::string& folder);
    // Writes all 36 tiles.
    bool Write(CMapFileWriter& writer, bool verbose);
    const std::string& Error() const { return m_strError; }

    static unsigned char SampleForMetres(double metres);
    // Metres at a point from the sources loaded; false when none covers it.
    bool Metres(double lon, double lat, double& metres, bool& noData) const;

private:
    struct Dem {
        int rows = 0, cols = 0;
        double west = 0, north = 0, step = 0; // centre of the north-west sample, degrees
        int noData = -9999;
        std::vector<int16_t> values;
    };
    std::vector<int16_t> m_etopo; // [2161 rows from 90 S][4320 columns from 0 E]
    int m_iEtopoRows = 0, m_iEtopoCols = 0;
    std::vector<std::unique_ptr<Dem>> m_dems;
    std::string m_strError;
};
