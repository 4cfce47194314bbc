/*
 * Finds borders by counting owners, not by geometry. The name table maps region numbers to
 * prefectures, each polygon adds its region's prefecture to the lines it lists, and lines with at
 * least two different prefectures are kept. The three files are read whole first, and offsets
 * found in them are checked against the file size before they are followed. Kept lines are
 * appended in order of line number.
 */
#include "tools/mapdata/PrefectureBorders.h"

#include "explorer/map/MapFormat.h"
#include "platform/ByteCodec.h"

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace prefectures {
namespace {

constexpr size_t kLineHeader = 28;    // offset, point count, left, right, padding, box
constexpr size_t kPolygonHeader = 24; // offset, line count, box
// Degrees in one radian, 180 / pi; the line file holds its coordinates in radians.
constexpr double kRadian = 57.29577951308232;

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

const unsigned char* At(const std::string& bytes, size_t offset)
{
    return reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
}

} // namespace

bool Load(const std::string& folder, std::vector<std::vector<float>>& lines, std::string& error)
{
    std::string lineFile, polygonFile, nameFile;
    if (!ReadFile(folder + "/japan.L", lineFile) || !ReadFile(folder + "/japan.G", polygonFile) ||
        !ReadFile(folder + "/japan.N", nameFile)) {
        error = folder + ": japan.L, japan.G or japan.N missing";
        return false;
    }
    // Region number -> prefecture ("Hokkaido:3" is region 3 of Hokkaido).
    std::map<int, std::string> prefectureOf;
    std::istringstream names(nameFile);
    std::string row;
    while (std::getline(names, row)) {
        const size_t tab = row.find('\t');
        if (tab == std::string::npos) continue;
        // For "Hokkaido:3", a tab and "3", the colon comes before the tab and "Hokkaido" is stored
        // under 3. Without a colon, find gives npos and min picks the tab, so the whole name is
        // kept.
        prefectureOf[std::atoi(row.c_str() + tab + 1)] = row.substr(0, std::min(tab, row.find(':')));
    }

    if (polygonFile.size() < 2 || lineFile.size() < 8) {
        error = folder + ": japan map files too short";
        return false;
    }
    const int polygons = int16_t(platform::DecodeFixed16(At(polygonFile, 0)));
    const int32_t lineCount = mapformat::ReadInt32(At(lineFile, 4));
    // This one check covers the whole header table, so any line number from 1 to lineCount can be
    // looked up later without another. Widening to size_t comes before the multiplication, which
    // could overflow in 32 bits.
    if (lineCount < 0 || 8 + size_t(lineCount) * kLineHeader > lineFile.size()) {
        error = folder + ": japan.L damaged";
        return false;
    }
    // Keyed by line number without its sign, so 12 and -12 meet in one entry. The set counts two
    // regions of the same prefecture once, which keeps borders inside a prefecture out.
    std::map<int32_t, std::set<std::string>> owners;
    for (int p = 0; p < polygons; ++p) {
        const size_t header = 2 + size_t(p) * kPolygonHeader;
        // Once one header runs past the end all later ones do too, hence break; a bad line list
        // spoils only its own polygon, hence continue below.
        if (header + kPolygonHeader > polygonFile.size()) break;
        const int32_t offset = mapformat::ReadInt32(At(polygonFile, header));
        const int32_t count = mapformat::ReadInt32(At(polygonFile, header + 4));
        if (offset < 0 || count < 0 || size_t(offset) + size_t(count) * 4 > polygonFile.size()) continue;
        // Regions are numbered from 1, polygon headers from 0.
        const auto prefecture = prefectureOf.find(p + 1);
        if (prefecture == prefectureOf.end()) continue;
        for (int32_t k = 0; k < count; ++k)
            owners[std::abs(mapformat::ReadInt32(At(polygonFile, size_t(offset) + size_t(k) * 4)))].insert(
                prefecture->second);
    }
    for (const auto& [line, prefectures] : owners) {
        if (prefectures.size() < 2 || line < 1 || line > lineCount) continue;
        const unsigned char* header = At(lineFile, 8 + size_t(line - 1) * kLineHeader);
        const int32_t offset = mapformat::ReadInt32(header);
        const size_t points = platform::DecodeFixed16(header + 4);
        // Each point takes 8 bytes, two floats, and a line needs at least two points.
        if (offset < 0 || size_t(offset) + points * 8 > lineFile.size() || points < 2) continue;
        std::vector<float> out;
        for (size_t k = 0; k < points; ++k) {
            const double lon = mapformat::ReadFloat(At(lineFile, size_t(offset) + k * 8)) * kRadian;
            const double lat = mapformat::ReadFloat(At(lineFile, size_t(offset) + k * 8 + 4)) * kRadian;
            // The file stores longitude first; the result has latitude first.
            out.push_back(float(lat));
            out.push_back(float(lon));
        }
        lines.push_back(std::move(out));
    }
    // Lines are appended to the caller's vector, so it must be empty on entry for this test to
    // mean that nothing was found.
    if (lines.empty()) {
        error = folder + ": no prefecture borders found";
        return false;
    }
    return true;
}

} // namespace prefectures
