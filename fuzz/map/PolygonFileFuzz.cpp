// Fuzzes a polygon index and data file: the input is the index (its first
// 4352 bytes) followed by the data file.
#include "fuzz/map/MapFuzzCommon.h"

#include "explorer/map/MapFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    mapfuzz::EnsureApplication();
    const size_t indexSize = std::min(size, size_t(mapformat::kIndexFileBytes));
    CWorldMapData data;
    // The land files of the three levels: the lakes are drawn by the same
    // code from files of the same form, so giving them the input as well
    // only halved the runs a second.
    for (int level = 0; level < 3; ++level)
        data.SetPolygonFile(CWorldMapData::PolygonFile(CWorldMapData::kLand, level), bytes, indexSize,
                            bytes + indexSize, size - indexSize);
    mapfuzz::DrawEverything(data);
    return 0;
}

extern "C" void MarivaneFuzzSeeds(std::vector<std::string>* seeds)
{
    // Two cells near Japan and one in the south cap, with meridian and parallel markers.
    std::vector<int32_t> index(mapformat::kIndexCells * 2, 0);
    const int japan = 13 * 15 + 5, cap = 541;
    index[size_t(japan) * 2] = 0;
    index[size_t(japan) * 2 + 1] = 2;
    index[size_t(cap) * 2] = 19;
    index[size_t(cap) * 2 + 1] = 1;
    std::string seed(reinterpret_cast<const char*>(index.data()), index.size() * 4);
    mapfuzz::AppendFloats(seed, {8, 130, 30, 140, 30, 140, 40, 130, 40,           // square
                                 8, 131, 31, 999, 35, 135, 999, 999, 31});        // markers
    mapfuzz::AppendFloats(seed, {6, 100, -65, 170, -65, 120, -88});
    seeds->push_back(seed);
}
