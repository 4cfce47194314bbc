// Small map files and elevation tiles written byte by byte for the tests, so
// the readers are checked against the layouts and not against our own writer.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace maptest {

// Little-endian byte appender.
struct Bytes {
    std::string data;
    Bytes& I32(int32_t v);
    Bytes& F32(float v);
    Bytes& Raw(const std::string& text, size_t width); // text padded with 0 bytes to width
    size_t Size() const { return data.size(); }
};

using Ring = std::vector<std::pair<float, float>>; // longitude, latitude
using Line = std::vector<std::pair<float, float>>; // latitude, longitude, as the files hold them

// One polygon file: rings by index cell.
Bytes PolygonData(const std::map<int, std::vector<Ring>>& cells, Bytes& index);
Bytes PolylineFile(const std::vector<Line>& lines, float lat1 = -90, float lat2 = 90, float lon1 = -180,
                   float lon2 = 180);
struct Name {
    int minZoom;
    float lon, lat;
    std::string english, japanese; // Japanese in Shift-JIS
};
Bytes NameFile(const std::vector<Name>& names, float lon1, float lat1, float lon2, float lat2, bool endRecord = true);

// A fresh empty folder for one test.
std::string NewFolder(const std::string& name);
void WriteFile(const std::string& path, const std::string& bytes);

// What a map set holds; unset layers are empty files of the right kind.
struct MapSet {
    std::map<int, std::vector<Ring>> land[3]; // detailed, middle, coarse
    std::map<int, std::vector<Ring>> lakes[3];
    std::vector<Line> borders, prefectures, states;
    float prefectureBox[4] = {20, 46, 122, 154}; // lat1, lat2, lon1, lon2
    float stateBox[4] = {18, 72, -180, -66};
    std::vector<Name> names;
};
void WriteMapSet(const std::string& folder, const MapSet& set);

// Index cell that covers the position (cells 0..539).
int CellOf(double lon, double lat);

// An elevation tile whose cells all hold one block of the given sample
// value; cells listed in sea are -1 entries.
void WriteTile(const std::string& folder, int tile, unsigned char value, const std::vector<int>& sea = {},
               const std::map<int, std::vector<unsigned char>>& blocks = {});

// A QGuiApplication on the offscreen platform, for fonts and painting.
void EnsureGuiApplication();

} // namespace maptest
