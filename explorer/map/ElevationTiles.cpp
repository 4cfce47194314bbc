/*
 * Turns a longitude and latitude into an elevation byte read from tile files. OpenTiles comes
 * first: it loads the indexes into memory and keeps the data files open, and until then every
 * position has no data. Sample then finds the tile, looks up the cell's block offset and reads one
 * byte or, through the caller's cache, the whole block. The mutex covers only the error text, so
 * tiles must not be opened or closed while another thread samples.
 */
#include "explorer/map/ElevationTiles.h"

#include "platform/Drives.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kCdRomMarker = "/Marivane.id";
constexpr const char* kCdRomDataFolder = "/data";

} // namespace

std::string CElevationTiles::TileBaseName(int tile)
{
    // Tile 10 is column 1, row 1: "w140n40".
    return std::string(mapformat::TileColumnName(tile % mapformat::kTileColumns)) +
           mapformat::TileRowName(tile / mapformat::kTileColumns);
}

bool CElevationTiles::OpenTile(int tile, const std::string& folder)
{
    const std::string base = folder + "/" + TileBaseName(tile);
    if (!mapformat::IsRegularFile(base + ".idx") || !mapformat::IsRegularFile(base + ".dat")) return false;
    platform::SharedFile index;
    if (!index.Open(base + ".idx", platform::ShareMode::ReadDenyWrite)) return false;
    platform::SharedFile data;
    if (!data.Open(base + ".dat", platform::ShareMode::ReadDenyWrite)) return false;

    // A short index leaves the missing cells as open sea rather than failing the tile.
    const int entries = mapformat::TileIndexEntries(tile);
    // Four 0xFF bytes decode to -1, and Sample takes a negative offset as no data.
    std::vector<unsigned char> bytes(size_t(entries) * mapformat::kTileIndexEntryBytes, 0xFF);
    const ssize_t got = index.ReadAt(bytes.data(), bytes.size(), 0);
    if (got < 0) return false;
    std::vector<int32_t>& table = m_aIndex[tile];
    table.assign(size_t(entries), -1);
    for (int i = 0; i < entries; ++i)
        table[size_t(i)] = mapformat::ReadInt32(&bytes[size_t(i) * mapformat::kTileIndexEntryBytes]);
    // Handed over only once the index is read, so a failed attempt leaves m_files[tile] as it was.
    m_files[tile] = std::move(data);
    return true;
}

int CElevationTiles::OpenTiles(const std::string& elevationFolder, const std::string& cdromFolder)
{
    CloseTiles();
    for (int t = 0; t < mapformat::kTiles; ++t) {
        m_abAvailable[t] = false;
        bool ok = !elevationFolder.empty() && OpenTile(t, elevationFolder);
        // The choice is made per tile, so one set may mix both folders.
        if (!ok && !cdromFolder.empty()) ok = OpenTile(t, cdromFolder);
        if (ok) {
            m_abAvailable[t] = true;
            ++m_iAvailable;
        }
    }
    return 1;
}

void CElevationTiles::CloseTiles()
{
    // The indexes stay in memory; the cleared flags are what keep Sample away from them.
    for (int t = 0; t < mapformat::kTiles; ++t) {
        m_files[t].Close();
        m_abAvailable[t] = false;
    }
    m_iAvailable = 0;
}

int CElevationTiles::Sample(double longitude, double latitude, unsigned char* sample, CElevationCache* cache,
                            double step)
{
    *sample = mapformat::kNoData;
    // NaN has to go first: it would pass the range comparisons below and then be converted to int.
    if (!std::isfinite(longitude) || !std::isfinite(latitude)) return 1;
    if (latitude > 84.0) return 1;
    // The pole itself would give y = 180, one row past the last; the nudge puts it in row 179.
    if (latitude == -90.0) latitude = -89.999;
    double x = longitude + 180.0;
    // 180 E becomes x = 0, the same meridian as 180 W.
    if (x >= 360.0) x -= 360.0;
    const double y = 90.0 - latitude;
    // Positions outside the globe's range (a caller's bad input) have no data.
    if (x < 0.0 || x >= 360.0 || y < 0.0 || y >= 180.0) return 1;
    // For 139.75 E, 35.5 N, x = 319.75 and y = 54.5, so u = 319, v = 54. That is tile 7 + 9 * 1 =
    // 16, index entry 39 + 40 * 4 = 199.
    const int u = int(x), v = int(y);
    const int tile = mapformat::TileOf(u, v);
    if (!m_abAvailable[tile]) return 1;
    const int32_t offset =
        m_aIndex[tile][size_t(mapformat::TileIndexEntry(u % mapformat::kTileColumnDegrees, v % mapformat::kTileRowDegrees))];
    if (offset < 0) {
        if (cache) cache->Invalidate();
        return 1;
    }
    // In the same example c = 90 and r = 60, so the byte lies 120 * 60 + 90 = 7290 into the block.
    const int c = int((x - u) * mapformat::kBlockSide);
    const int r = int((y - v) * mapformat::kBlockSide);
    const int64_t within = int64_t(mapformat::kBlockSide) * r + c;
    platform::SharedFile& file = m_files[tile];

    // The default step of 1.0 takes this path even when a cache is passed.
    if (!cache || step > 0.05) {
        unsigned char byte = mapformat::kNoData;
        const ssize_t got = file.ReadAt(&byte, 1, int64_t(offset) + within);
        if (got < 0) {
            SetError(tile, file.LastError());
            return 0;
        }
        *sample = got == 1 ? byte : mapformat::kNoData; // beyond the end of a short file: no data
        return 1;
    }
    // The key is the cell alone, not the set of tiles, so a cache kept across OpenTiles must be
    // invalidated by its owner.
    if (!cache->m_iValid || cache->m_iU != u || cache->m_iV != v) {
        const ssize_t got = file.ReadAt(cache->m_aucBlock, sizeof cache->m_aucBlock, offset);
        if (got < 0) {
            // The failed read may have touched the buffer, so the old block can no longer be
            // trusted.
            cache->Invalidate();
            SetError(tile, file.LastError());
            return 0;
        }
        // Without the fill, bytes of the previously cached cell would show through after a short
        // read.
        if (size_t(got) < sizeof cache->m_aucBlock)
            std::memset(cache->m_aucBlock + got, mapformat::kNoData, sizeof cache->m_aucBlock - size_t(got));
        cache->m_iValid = 1;
        cache->m_iU = u;
        cache->m_iV = v;
    }
    *sample = cache->m_aucBlock[within];
    return 1;
}

void CElevationTiles::SetError(int tile, int error)
{
    // The text is built before locking, so the lock is held only for the move.
    std::string text = TileBaseName(tile) + ".dat: " + platform::SystemErrorText(error);
    std::lock_guard<std::mutex> lock(m_errorLock);
    m_strError = std::move(text);
}

std::string CElevationTiles::ErrorText() const
{
    std::lock_guard<std::mutex> lock(m_errorLock);
    return m_strError;
}

int CElevationTiles::Elevation(double longitude, double latitude)
{
    unsigned char sample = mapformat::kNoData;
    // A result of 0 is ambiguous: sample 10 also gives 40 * 10 - 400 = 0.
    if (!Sample(longitude, latitude, &sample) || sample == mapformat::kNoData) return 0;
    return SampleToMetres(sample);
}

std::string CElevationTiles::FindCdRomDataFolder(const std::vector<std::string>& mountPoints)
{
    // The first match in list order wins; the data folder itself is not checked.
    for (const std::string& root : mountPoints)
        if (mapformat::IsRegularFile(root + kCdRomMarker)) return root + kCdRomDataFolder;
    return {};
}

std::string CElevationTiles::FindCdRomDataFolder()
{
    return FindCdRomDataFolder(platform::CdRomMountPoints());
}
