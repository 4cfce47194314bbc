// The 36 elevation tiles: the data files stay open, the indexes live in
// memory, and a sample costs one positioned read (or one block per cell with
// the caller's cache).
#pragma once

#include "explorer/map/ElevationCache.h"
#include "platform/SharedFile.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CElevationTiles {
public:
    // Opens every tile found in the elevation folder or, failing that, in the
    // CD-ROM folder (empty: not tried). Always 1.
    int OpenTiles(const std::string& elevationFolder, const std::string& cdromFolder);
    void CloseTiles();
    int AvailableTiles() const { return m_iAvailable; }
    bool IsTileAvailable(int tile) const { return tile >= 0 && tile < mapformat::kTiles && m_abAvailable[tile]; }

    // *sample gets the byte for the position, or 255 for no data. Result 0 only
    // on a file error (then ErrorText() says what failed). With a cache and a
    // step of at most 0.05 degrees whole blocks are read into the cache.
    int Sample(double longitude, double latitude, unsigned char* sample, CElevationCache* cache = nullptr,
               double step = 1.0);
    // Metres above sea level; no data (or a read error) gives 0.
    int Elevation(double longitude, double latitude);
    // The last file error; a copy, as the drawing thread and the window read the same tiles.
    std::string ErrorText() const;

    // The data folder of the first mounted CD-ROM whose root holds the data
    // disc's marker file; empty when there is none.
    static std::string FindCdRomDataFolder();
    static std::string FindCdRomDataFolder(const std::vector<std::string>& mountPoints);
    // "w180n90" etc. for tile t.
    static std::string TileBaseName(int tile);

    static int SampleToMetres(unsigned char sample) { return 40 * int(sample) - 400; }

private:
    bool OpenTile(int tile, const std::string& folder);
    void SetError(int tile, int error);

    std::array<bool, mapformat::kTiles> m_abAvailable{};
    std::array<platform::SharedFile, mapformat::kTiles> m_files;
    std::array<std::vector<int32_t>, mapformat::kTiles> m_aIndex;
    int m_iAvailable = 0;
    mutable std::mutex m_errorLock;
    std::string m_strError;
};
