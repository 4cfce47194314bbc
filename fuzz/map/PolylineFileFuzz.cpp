// Fuzzes a polyline file; the same bytes serve as all three polyline layers.
#include "fuzz/map/MapFuzzCommon.h"

#include "explorer/map/MapFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    mapfuzz::EnsureApplication();
    CWorldMapData data;
    for (int file = 0; file < mapformat::kPolylineFiles; ++file) data.SetPolylineFile(file, bytes, size);
    mapfuzz::DrawEverything(data);
    return 0;
}

extern "C" void MarivaneFuzzSeeds(std::vector<std::string>* seeds)
{
    std::string seed;
    mapfuzz::AppendFloats(seed, {2, 20, 46, 122, 154,                        // header
                                 6, 34, 36, 134, 136, 34, 134, 35, 135, 36, 136, // three points
                                 4, 35, 35, -170, 170, 35, -170, 35, 170});   // across the date line
    seeds->push_back(seed);
}
