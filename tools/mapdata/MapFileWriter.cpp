/*
 * Serialises polygons, polylines, place names and elevation tiles into the map's binary files.
 * Each public method builds the complete contents in memory and passes them to Write, which
 * replaces the file and records any error in m_strError. Polygons and tiles are pairs of files,
 * and the second is not attempted if the first fails.
 */
#include "tools/mapdata/MapFileWriter.h"

#include "explorer/map/ElevationTiles.h"
#include "platform/AtomicFile.h"
#include "platform/ByteCodec.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <unistd.h>

namespace {

void PutInt(std::string& out, int32_t v) { platform::PutFixed32(out, uint32_t(v)); }

void PutFloat(std::string& out, float f) { platform::PutFloat(out, f); }

// Gives a field of exactly width bytes: at width 4, "Tokyo" becomes "Tok" and a 0 byte, while
// shorter text is padded with zeros.
void PutText(std::string& out, const std::string& text, size_t width)
{
    std::string field = text.substr(0, width - 1); // room for the ending 0 byte
    field.resize(width, '\0');
    out += field;
}

using platform::WriteAll;

} // namespace

// The name is joined to the folder as it stands, so it must bring its own leading slash, as the
// names from WriteTile do.
bool CMapFileWriter::Write(const std::string& name, const std::string& bytes)
{
    // The file is either the old one or the whole new one, synced, never half a file.
    const std::string path = m_strFolder + name;
    if (const int failed = platform::ReplaceFile(path, [&bytes](int fd) { return WriteAll(fd, bytes); })) {
        m_strError = "cannot write " + path + ": " + std::strerror(failed);
        return false;
    }
    return true;
}

bool CMapFileWriter::WritePolygons(int file, const CellRings& cells)
{
    std::string index, data;
    for (const auto& rings : cells) {
        // Offsets count 4-byte values, not bytes. A ring of 8 floats takes 9 with its length, so
        // the next cell's rings start at 9. Empty cells store 0 and 0.
        PutInt(index, rings.empty() ? 0 : int32_t(data.size() / 4));
        PutInt(index, int32_t(rings.size()));
        for (const auto& ring : rings) {
            // The length counts floats, which is twice the number of points when the ring holds
            // whole pairs.
            PutFloat(data, float(ring.size()));
            for (float v : ring) PutFloat(data, v);
        }
    }
    return Write(mapformat::PolygonIndexName(file), index) && Write(mapformat::PolygonDataName(file), data);
}

bool CMapFileWriter::WritePolylines(int file, const Lines& lines)
{
    // The limits start inverted so that the first line replaces them.
    float minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
    std::string body;
    for (const auto& line : lines) {
        float lat1 = 90, lat2 = -90, lon1 = 360, lon2 = -360;
        for (size_t i = 0; i + 1 < line.size(); i += 2) {
            lat1 = std::min(lat1, line[i]);
            lat2 = std::max(lat2, line[i]);
            lon1 = std::min(lon1, line[i + 1]);
            lon2 = std::max(lon2, line[i + 1]);
        }
        PutFloat(body, float(line.size()));
        PutFloat(body, lat1);
        PutFloat(body, lat2);
        PutFloat(body, lon1);
        PutFloat(body, lon2);
        for (float v : line) PutFloat(body, v);
        minLat = std::min(minLat, lat1);
        maxLat = std::max(maxLat, lat2);
        minLon = std::min(minLon, lon1);
        maxLon = std::max(maxLon, lon2);
    }
    // The file's header holds the box around all lines, known only after the loop, so it is built
    // last and put in front of the body.
    std::string out;
    PutFloat(out, float(lines.size()));
    // Without lines the inverted starting limits would be written, so zeros take their place.
    PutFloat(out, lines.empty() ? 0 : minLat);
    PutFloat(out, lines.empty() ? 0 : maxLat);
    PutFloat(out, lines.empty() ? 0 : minLon);
    PutFloat(out, lines.empty() ? 0 : maxLon);
    return Write(mapformat::PolylineName(file), out + body);
}

bool CMapFileWriter::WriteNames(const std::vector<Place>& places)
{
    std::map<std::pair<int, int>, std::vector<const Place*>> groups;
    for (const Place& p : places) {
        double lon = p.longitude < 0 ? p.longitude + 360.0 : p.longitude;
        // Longitude -75 and latitude 40 become 285 and column 28, band 5, whose box is 280 to 290
        // and 30 to 40. The limits keep longitude 360 and the south pole in the last column and
        // band. The map's key order also sets the order of groups in the file.
        groups[{std::min(35, int(lon / 10)), std::clamp(int(std::floor((90.0 - p.latitude) / 10)), 0, 17)}]
            .push_back(&p);
    }
    std::string out;
    for (const auto& [key, members] : groups) {
        const float lon1 = float(key.first * 10), lat2 = float(90 - key.second * 10);
        // The group header takes 96 bytes, including two zero-filled gaps of 36.
        PutInt(out, 0);
        PutInt(out, int32_t(members.size()));
        PutFloat(out, lon1);
        PutFloat(out, lat2 - 10);
        PutFloat(out, lon1 + 10);
        out.append(36, '\0');
        PutFloat(out, lat2);
        out.append(36, '\0');
        for (const Place* p : members) {
            PutInt(out, 0);
            PutInt(out, p->minZoom);
            PutFloat(out, p->longitude);
            PutFloat(out, p->latitude);
            PutText(out, p->english, mapformat::kNameTextBytes);
            PutText(out, p->japanese, mapformat::kNameTextBytes);
        }
    }
    // A record holding the end mark and zeros closes the file, also when there are no places.
    PutInt(out, mapformat::kNameEndMark);
    out.append(mapformat::kNameRecordBytes - 4, '\0');
    return Write(mapformat::kNameFile, out);
}

bool CMapFileWriter::WriteTile(int tile, const std::vector<int32_t>& index, const std::vector<unsigned char>& data)
{
    std::string idx;
    for (int32_t v : index) PutInt(idx, v);
    const std::string base = "/" + CElevationTiles::TileBaseName(tile);
    // The data goes first, so an index is replaced only after the blocks it points at are in
    // place.
    return Write(base + ".dat", std::string(data.begin(), data.end())) && Write(base + ".idx", idx);
}
