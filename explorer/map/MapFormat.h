// Byte layouts of the world map files and elevation tiles: the one place that
// names their sizes, so the loader, the builder and the tests cannot drift.
#pragma once

#include "platform/ByteCodec.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace mapformat {

// Polygon layers: earth01..03 land (detailed, middle, coarse), earth04..06 lakes.
inline constexpr int kPolygonFiles = 6;
inline constexpr int kIndexCells = 544;
inline constexpr int kIndexCellBytes = 8;
inline constexpr int kIndexFileBytes = kIndexCells * kIndexCellBytes; // 4352
// Polyline layers: earth07 national borders, earth08 Japanese prefectures, earth09 U.S. states.
inline constexpr int kPolylineFiles = 3;
inline constexpr int kPolylineHeaderFloats = 5;
inline constexpr int kPolylineRecordFloats = 5;
// Marker values that make an edge follow a meridian (longitude) or a parallel (latitude).
inline constexpr float kFollowMarker = 999.0f;
// Place names (earth10).
inline constexpr int kNameRecordBytes = 96;
inline constexpr int kNameEnglishOffset = 16;
inline constexpr int kNameJapaneseOffset = 56;
inline constexpr int kNameTextBytes = 40;
inline constexpr int32_t kNameEndMark = -1;

// File names, appended to the map data folder.
inline const char* PolygonIndexName(int file) // file 0..5 -> "/earth01.idx"...
{
    static const char* names[kPolygonFiles] = {"/earth01.idx", "/earth02.idx", "/earth03.idx",
                                               "/earth04.idx", "/earth05.idx", "/earth06.idx"};
    return names[file];
}
inline const char* PolygonDataName(int file)
{
    static const char* names[kPolygonFiles] = {"/earth01.dat", "/earth02.dat", "/earth03.dat",
                                               "/earth04.dat", "/earth05.dat", "/earth06.dat"};
    return names[file];
}
inline const char* PolylineName(int file) // 0..2 -> earth07..09
{
    static const char* names[kPolylineFiles] = {"/earth07.dat", "/earth08.dat", "/earth09.dat"};
    return names[file];
}
inline constexpr const char* kNameFile = "/earth10.dat";

// Index cell n covers this box; cells 540..543 are the quarters of the south cap.
inline void CellBox(int n, double& lon1, double& lon2, double& lat1, double& lat2)
{
    if (n < 540) {
        const int row = n / 15, band = n % 15;
        lon1 = 10.0 * row;
        lon2 = lon1 + 10.0;
        lat1 = 80.0 - 10.0 * band;
        lat2 = lat1 + 10.0;
    } else {
        lon1 = 90.0 * (n - 540);
        lon2 = lon1 + 90.0;
        lat1 = -89.0;
        lat2 = -60.0;
    }
}

// Elevation tiles: 9 columns of 40 degrees from 180 W, 4 rows from the north
// pole (50, 50, 50 and 30 degrees); one index entry per whole-degree cell,
// one block of 120 x 120 samples (30 seconds of arc each) per cell with data.
inline constexpr int kTiles = 36;
inline constexpr int kTileColumns = 9;
inline constexpr int kTileRows = 4;
inline constexpr int kTileColumnDegrees = 40;
inline constexpr int kTileRowDegrees = 50;     // rows 0..2
inline constexpr int kTileLastRowDegrees = 30; // row 3, 60 S to 90 S
inline constexpr int kTileIndexEntryBytes = 4;
inline constexpr int kBlockSide = 120;
inline constexpr int kBlockBytes = kBlockSide * kBlockSide; // 14400
inline constexpr uint8_t kNoData = 255;
inline constexpr int kColorTableSize = 229;
inline constexpr int TileRowDegrees(int row) { return row == kTileRows - 1 ? kTileLastRowDegrees : kTileRowDegrees; }
// Entries of a tile's index file: 2000 (8000 bytes) in rows 0..2, 1200 (4800 bytes) in row 3.
inline constexpr int TileIndexEntries(int tile) { return kTileColumnDegrees * TileRowDegrees(tile / kTileColumns); }
// Position of cell (u, v) in a tile's index: u degrees east of its west edge, v south of its north edge.
inline constexpr int TileIndexEntry(int u, int v) { return u + kTileColumnDegrees * v; }
// Tile of a whole-degree cell counted from 180 W (u, 0..359) and from the north pole (v, 0..179).
inline constexpr int TileOf(int u, int v) { return u / kTileColumnDegrees + kTileColumns * (v / kTileRowDegrees); }
inline const char* TileColumnName(int column)
{
    static const char* names[kTileColumns] = {"w180", "w140", "w100", "w060", "w020",
                                              "e020", "e060", "e100", "e140"};
    return names[column];
}
inline const char* TileRowName(int row)
{
    static const char* names[kTileRows] = {"n90", "n40", "s10", "s60"};
    return names[row];
}

// Map files and tiles are plain files; a pipe, a device or a folder in their
// place is not opened (opening a pipe would wait for a writer).
inline bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Little-endian readers over a byte buffer whose bounds the caller has checked.
inline int32_t ReadInt32(const unsigned char* p) { return platform::DecodeFixedI32(p); }
inline float ReadFloat(const unsigned char* p) { return platform::DecodeFloat(p); }

} // namespace mapformat
