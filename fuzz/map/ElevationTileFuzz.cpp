// Fuzzes one elevation tile: the input is its index file (8000 bytes)
// followed by its data file; samples are taken across the tile with and
// without the block cache.
#include "explorer/map/ElevationTiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Folder()
{
    static const std::string folder = [] {
        const char* base = std::getenv("XDG_RUNTIME_DIR");
        std::filesystem::path p = std::filesystem::path(base ? base : "/tmp") /
                                  ("map-tile-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        // The folder goes with the process (kept apart from the static
        // string, which is gone by the time exit handlers run).
        static const std::string* const removeAtExit = new std::string(p.string());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*removeAtExit, ec);
        });
        return p.string();
    }();
    return folder;
}

void Write(const std::string& path, const uint8_t* bytes, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const size_t indexSize = std::min(size, size_t(8000));
    Write(Folder() + "/e100n40.idx", bytes, indexSize);
    Write(Folder() + "/e100n40.dat", bytes + indexSize, size - indexSize);
    CElevationTiles tiles;
    tiles.OpenTiles(Folder(), "");
    CElevationCache cache;
    unsigned char sample;
    // A few hundred places across the tile and beyond its edges: every
    // block and branch a sample can take, without a read for each degree.
    // (Elevation is a sample read again and turned into metres: once a row.)
    for (double lat = 39.99; lat > -10; lat -= 3.71)
        for (double lon = 100.01; lon < 140; lon += 2.93) {
            tiles.Sample(lon, lat, &sample);
            tiles.Sample(lon, lat, &sample, &cache, 0.01);
            if (lon < 101) tiles.Elevation(lon, lat);
        }
    return 0;
}

extern "C" void MarivaneFuzzSeeds(std::vector<std::string>* seeds)
{
    std::vector<int32_t> index(2000, -1);
    index[0] = 0;
    index[41] = 14400;
    std::string seed(reinterpret_cast<const char*>(index.data()), index.size() * 4);
    seed += std::string(14400, char(20)) + std::string(1000, char(200));
    seeds->push_back(seed);
}
