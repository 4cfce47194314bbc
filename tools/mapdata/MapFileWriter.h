// Writes the world map files and elevation tiles in the byte layouts the map
// reads: little-endian integers and IEEE single floats.
#pragma once

#include "explorer/map/MapFormat.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CMapFileWriter {
public:
    // Rings by index cell, each as longitude, latitude pairs (markers allowed).
    using CellRings = std::array<std::vector<std::vector<float>>, mapformat::kIndexCells>;
    // Polylines as latitude, longitude pairs.
    using Lines = std::vector<std::vector<float>>;
    struct Place {
        int minZoom;
        float longitude, latitude;
        std::string english;  // ASCII
        std::string japanese; // Shift-JIS
    };

    explicit CMapFileWriter(std::string folder) : m_strFolder(std::move(folder)) {}
    bool WritePolygons(int file, const CellRings& cells);
    bool WritePolylines(int file, const Lines& lines);
    // Places grouped by 10-degree cell; each group's box is its cell.
    bool WriteNames(const std::vector<Place>& places);
    // One tile: index entries per whole-degree cell (-1 for open sea) and the blocks they point at.
    bool WriteTile(int tile, const std::vector<int32_t>& index, const std::vector<unsigned char>& data);
    const std::string& Error() const { return m_strError; }

private:
    bool Write(const std::string& name, const std::string& bytes);
    std::string m_strFolder;
    std::string m_strError;
};
