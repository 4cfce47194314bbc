/*
 * Builds the binary polygon, polyline, name and elevation files byte by byte in memory, then
 * writes them to disk. The layout functions chain calls on a Bytes buffer, and WriteMapSet and
 * WriteTile put the results under the names that mapformat gives. The target folder must exist
 * before either is called, since opening a file for writing creates no directories; NewFolder
 * provides one.
 */
#include "explorer/map/tests/MapFixture.h"

#include "explorer/map/MapFormat.h"

#include <QGuiApplication>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace maptest {

// Shifting the unsigned form keeps the byte order the same on any host: 258 becomes 02 01 00 00,
// and -1 becomes four FF bytes.
Bytes& Bytes::I32(int32_t v)
{
    for (int i = 0; i < 4; ++i) data += char((uint32_t(v) >> (8 * i)) & 0xFF);
    return *this;
}

// Appends the bit pattern of the float, not its rounded value: 1.0f goes out as 00 00 80 3F.
Bytes& Bytes::F32(float v)
{
    int32_t bits;
    std::memcpy(&bits, &v, 4);
    return I32(bits);
}

// Text longer than width is cut by bytes, and text of exactly width bytes gets no closing zero.
Bytes& Bytes::Raw(const std::string& text, size_t width)
{
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    data += field;
    return *this;
}

// Rings are stored as a float count followed by the points. The index gets a start and a ring
// count per cell, with the start counted in 4-byte values: after one ring of 4 points the next
// cell starts at 1 + 8 = 9.
Bytes PolygonData(const std::map<int, std::vector<Ring>>& cells, Bytes& index)
{
    Bytes data;
    std::map<int, std::pair<int32_t, int32_t>> table;
    for (const auto& [cell, rings] : cells) {
        table[cell] = {int32_t(data.Size() / 4), int32_t(rings.size())};
        for (const Ring& ring : rings) {
            data.F32(float(ring.size() * 2));
            for (auto [lon, lat] : ring) data.F32(lon).F32(lat);
        }
    }
    index = Bytes{};
    // Cells without rings get 0, 0. The first stored cell also starts at 0, so only the ring count
    // tells the two apart.
    for (int n = 0; n < 544; ++n) {
        const auto it = table.find(n);
        index.I32(it == table.end() ? 0 : it->second.first).I32(it == table.end() ? 0 : it->second.second);
    }
    return data;
}

Bytes PolylineFile(const std::vector<Line>& lines, float lat1, float lat2, float lon1, float lon2)
{
    Bytes b;
    b.F32(float(lines.size())).F32(lat1).F32(lat2).F32(lon1).F32(lon2);
    for (const Line& line : lines) {
        // The limits start reversed so that the first point replaces them all.
        float minLat = 90, maxLat = -90, minLon = 360, maxLon = -360;
        for (auto [lat, lon] : line) {
            minLat = std::min(minLat, lat);
            maxLat = std::max(maxLat, lat);
            minLon = std::min(minLon, lon);
            maxLon = std::max(maxLon, lon);
        }
        b.F32(float(line.size() * 2)).F32(minLat).F32(maxLat).F32(minLon).F32(maxLon);
        for (auto [lat, lon] : line) b.F32(lat).F32(lon);
    }
    return b;
}

// Header, name records and end record are all 96 bytes. The two 36-byte gaps put lon2 and lat2 at
// offsets 16 and 56, where a name record holds its two texts.
Bytes NameFile(const std::vector<Name>& names, float lon1, float lat1, float lon2, float lat2, bool endRecord)
{
    Bytes b;
    b.I32(0).I32(int32_t(names.size())).F32(lon1).F32(lat1).F32(lon2).Raw("", 36).F32(lat2).Raw("", 36);
    for (const Name& n : names)
        b.I32(0).I32(n.minZoom).F32(n.lon).F32(n.lat).Raw(n.english, 40).Raw(n.japanese, 40);
    if (endRecord) b.I32(-1).Raw("", 92);
    return b;
}

// The process id keeps parallel test runs apart. Within one process, a repeated name deletes the
// earlier folder and its contents.
std::string NewFolder(const std::string& name)
{
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path folder = std::filesystem::path(base ? base : "/tmp") /
                                   ("maptest-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void WriteMapSet(const std::string& folder, const MapSet& set)
{
    for (int f = 0; f < mapformat::kPolygonFiles; ++f) {
        Bytes index;
        // Files 0 to 2 are the land layers and the following ones the lakes, so file 4 takes
        // lakes[1]. PolygonData fills index as a side effect, so it has to run before the index is
        // written.
        const Bytes data = PolygonData(f < 3 ? set.land[f] : set.lakes[f - 3], index);
        WriteFile(folder + mapformat::PolygonIndexName(f), index.data);
        WriteFile(folder + mapformat::PolygonDataName(f), data.data);
    }
    WriteFile(folder + mapformat::PolylineName(0), PolylineFile(set.borders).data);
    WriteFile(folder + mapformat::PolylineName(1),
              PolylineFile(set.prefectures, set.prefectureBox[0], set.prefectureBox[1], set.prefectureBox[2],
                           set.prefectureBox[3])
                  .data);
    WriteFile(folder + mapformat::PolylineName(2),
              PolylineFile(set.states, set.stateBox[0], set.stateBox[1], set.stateBox[2], set.stateBox[3]).data);
    WriteFile(folder + mapformat::kNameFile, NameFile(set.names, 0, -90, 360, 90).data);
}

// Cells run north to south within each 10-degree strip of longitude: 139.7 E, 35.7 N gives 13 * 15
// + 5 = 200. Longitude must be in 0 to below 360 and latitude above -60, or the result lands in
// another strip or outside the index.
int CellOf(double lon, double lat)
{
    const int row = int(lon / 10);
    const int band = int((90 - lat) / 10);
    return row * 15 + band;
}

void WriteTile(const std::string& folder, int tile, unsigned char value, const std::vector<int>& sea,
               const std::map<int, std::vector<unsigned char>>& blocks)
{
    const std::string base = folder + "/" + mapformat::TileColumnName(tile % mapformat::kTileColumns) +
                             mapformat::TileRowName(tile / mapformat::kTileColumns);
    const int entries = mapformat::TileIndexEntries(tile);
    // One shared block of the plain value, then one block per special cell.
    std::string data(mapformat::kBlockBytes, char(value));
    Bytes index;
    for (int e = 0; e < entries; ++e) {
        // Sea is tested first, so a cell listed in both sea and blocks becomes a -1 entry.
        if (std::find(sea.begin(), sea.end(), e) != sea.end()) {
            index.I32(-1);
        } else if (auto it = blocks.find(e); it != blocks.end()) {
            // Offsets here are in bytes, unlike the polygon index. Offset 0 is the shared block,
            // so the first special block starts at kBlockBytes.
            index.I32(int32_t(data.size()));
            std::string block(it->second.begin(), it->second.end());
            block.resize(mapformat::kBlockBytes, char(value));
            data += block;
        } else {
            index.I32(0);
        }
    }
    WriteFile(base + ".idx", index.data);
    WriteFile(base + ".dat", data);
}

void EnsureGuiApplication()
{
    if (QGuiApplication::instance()) return;
    // QGuiApplication keeps referring to argc and argv for its whole life, so they are static, and
    // the application is never deleted.
    static int argc = 1;
    static char name[] = "map_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace maptest
