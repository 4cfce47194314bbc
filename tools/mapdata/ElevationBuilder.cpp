/*
 * Merges two elevation sources into one-byte samples and writes them tile by tile. The loaders
 * fill the source grids; Write then asks Metres for the centre of each sample, encodes the answer
 * with SampleForMetres and hands the finished tile to the writer. The loaders must run before
 * Write, because a point that no source covers is stored as no data.
 */
#include "tools/mapdata/ElevationBuilder.h"

#include "tools/mapdata/NetCdfFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

// Encodes height in 40 m steps offset by 400 m, rounded to nearest: 0 m gives 10 and 100 m gives
// 13 (12.5 rounded up). Heights from 9760 m up share the top value 254. Negative heights return
// the no-data marker before any arithmetic.
unsigned char CElevationBuilder::SampleForMetres(double metres)
{
    if (metres < 0) return mapformat::kNoData;
    const double b = std::floor((metres + 400.0) / 40.0 + 0.5);
    return (unsigned char)std::min(254.0, b);
}

bool CElevationBuilder::LoadEtopo5(const std::string& path)
{
    CNetCdfFile file;
    if (!file.Open(path)) {
        m_strError = file.Error();
        return false;
    }
    const std::vector<double> x = file.Doubles("ETOPO05_X"), y = file.Doubles("ETOPO05_Y");
    m_etopo = file.Shorts("ROSE");
    // A missing variable arrives as an empty vector, so this test catches it too. Latitudes must
    // ascend because Metres counts rows from the south.
    if (x.size() < 2 || y.size() < 2 || m_etopo.size() != x.size() * y.size() || y.front() > y.back()) {
        m_strError = path + ": not the ETOPO5 grid";
        // Metres takes an empty grid to mean that ETOPO5 is not loaded, so rejected data must not
        // stay here.
        m_etopo.clear();
        return false;
    }
    m_iEtopoCols = int(x.size());
    m_iEtopoRows = int(y.size());
    return true;
}

// A header or data file that cannot be used is skipped, not treated as an error, and an unreadable
// folder gives a count of 0.
int CElevationBuilder::LoadGtopo30(const std::string& folder)
{
    std::error_code error;
    int loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext) c = char(std::toupper((unsigned char)c));
        if (ext != ".HDR") continue;
        std::ifstream header(entry.path());
        std::map<std::string, std::string> keys;
        std::string key, value;
        while (header >> key >> value) {
            for (char& c : key) c = char(std::toupper((unsigned char)c));
            keys[key] = value;
        }
        auto dem = std::make_unique<Dem>();
        // at() throws on a missing key and stoi or stod on text that is no number; either way this
        // tile is skipped. NODATA is optional and keeps its default of -9999.
        try {
            dem->rows = std::stoi(keys.at("NROWS"));
            dem->cols = std::stoi(keys.at("NCOLS"));
            dem->west = std::stod(keys.at("ULXMAP"));
            dem->north = std::stod(keys.at("ULYMAP"));
            dem->step = std::stod(keys.at("XDIM"));
            if (keys.count("NODATA")) dem->noData = std::stoi(keys["NODATA"]);
        } catch (...) {
            continue;
        }
        // The size limits hold the byte buffer below to 800 MB at most, and the negated comparison
        // also rejects a NaN step.
        if (dem->rows <= 0 || dem->cols <= 0 || dem->rows > 20000 || dem->cols > 20000 || !(dem->step > 0)) continue;
        // Without a BYTEORDER key the samples are read as big-endian; only the value "I" selects
        // little-endian.
        const bool bigEndian = keys.count("BYTEORDER") == 0 || keys["BYTEORDER"] != "I";
        std::filesystem::path demPath = entry.path();
        // The data file's extension follows the header's case: .hdr pairs with .dem, other
        // spellings with .DEM.
        demPath.replace_extension(entry.path().extension() == ".hdr" ? ".dem" : ".DEM");
        std::ifstream in(demPath, std::ios::binary);
        std::vector<unsigned char> bytes(size_t(dem->rows) * size_t(dem->cols) * 2);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) continue;
        dem->values.resize(bytes.size() / 2);
        // Combining the bytes by shifts works the same on any host: big-endian 0x01 0x2C gives
        // 300.
        for (size_t i = 0; i < dem->values.size(); ++i)
            dem->values[i] = bigEndian ? int16_t(bytes[2 * i] << 8 | bytes[2 * i + 1])
                                       : int16_t(bytes[2 * i + 1] << 8 | bytes[2 * i]);
        m_dems.push_back(std::move(dem));
        ++loaded;
    }
    return loaded;
}

bool CElevationBuilder::Metres(double lon, double lat, double& metres, bool& noData) const
{
    noData = false;
    // The first tile that covers the point wins, in load order. If its sample is no data the
    // answer is still true with noData set, and ETOPO5 is not consulted.
    for (const auto& dem : m_dems) {
        // west and north are the centre of the first sample, so rounding picks the nearest one.
        const long col = std::lround((lon - dem->west) / dem->step);
        const long row = std::lround((dem->north - lat) / dem->step);
        if (col < 0 || row < 0 || col >= dem->cols || row >= dem->rows) continue;
        const int16_t v = dem->values[size_t(row) * size_t(dem->cols) + size_t(col)];
        noData = v == dem->noData;
        metres = v;
        return true;
    }
    if (m_etopo.empty()) return false;
    // With 4320 columns there are 12 per degree, so longitude -0.5 wraps to 359.5 and column 4314.
    // Rows include both poles, hence one interval fewer than rows.
    double fx = std::fmod(lon + 360.0, 360.0) * (m_iEtopoCols / 360.0);
    double fy = (lat + 90.0) * ((m_iEtopoRows - 1) / 180.0);
    const int x0 = std::min(m_iEtopoCols - 1, int(fx));
    // Stopping at the last row but one keeps y0 + 1 in range; at the north pole fy becomes 1 and
    // the top row gets the full weight.
    const int y0 = std::clamp(int(fy), 0, m_iEtopoRows - 2);
    // The column after the last is the first, so interpolation runs on across the 0 meridian.
    const int x1 = (x0 + 1) % m_iEtopoCols;
    fx -= x0;
    fy -= y0;
    auto at = [&](int y, int x) { return double(m_etopo[size_t(y) * size_t(m_iEtopoCols) + size_t(x)]); };
    metres = (at(y0, x0) * (1 - fx) + at(y0, x1) * fx) * (1 - fy) + (at(y0 + 1, x0) * (1 - fx) + at(y0 + 1, x1) * fx) * fy;
    return true;
}

bool CElevationBuilder::Write(CMapFileWriter& writer, bool verbose)
{
    constexpr int side = mapformat::kBlockSide;
    for (int tile = 0; tile < mapformat::kTiles; ++tile) {
        const int column = tile % mapformat::kTileColumns, row = tile / mapformat::kTileColumns;
        const int west = -180 + mapformat::kTileColumnDegrees * column, north = 90 - mapformat::kTileRowDegrees * row;
        const int rows = mapformat::TileRowDegrees(row);
        // Entries stay -1 unless a block is stored for their cell.
        std::vector<int32_t> index(size_t(mapformat::TileIndexEntries(tile)), -1);
        std::vector<unsigned char> data, block(size_t(mapformat::kBlockBytes));
        for (int v = 0; v < rows; ++v) {
            // Nothing is ever looked up north of 84 N.
            if (north - v - 1 >= 84) continue;
            for (int u = 0; u < mapformat::kTileColumnDegrees; ++u) {
                bool any = false;
                for (int r = 0; r < side; ++r) {
                    const double lat = north - v - (r + 0.5) / side;
                    for (int c = 0; c < side; ++c) {
                        const double lon = west + u + (c + 0.5) / side;
                        double metres = 0;
                        bool noData = true;
                        const bool covered = Metres(lon, lat, metres, noData);
                        const unsigned char b = covered && !noData ? SampleForMetres(metres) : mapformat::kNoData;
                        block[size_t(r * side + c)] = b;
                        any = any || b != mapformat::kNoData;
                    }
                }
                // A cell with no data in any sample stores no block and keeps its -1.
                if (!any) continue;
                // The entry is a byte offset into data, taken before the block is appended: 0 for
                // the first block, kBlockBytes for the second.
                index[size_t(mapformat::TileIndexEntry(u, v))] = int32_t(data.size());
                data.insert(data.end(), block.begin(), block.end());
            }
        }
        // The first failed tile ends the run; tiles written before it stay on disk.
        if (!writer.WriteTile(tile, index, data)) {
            m_strError = writer.Error();
            return false;
        }
        if (verbose)
            std::fprintf(stderr, "tile %d/36: %zu blocks\n", tile + 1, data.size() / mapformat::kBlockBytes);
    }
    return true;
}
