// Fuzzes the place-name file.
#include "fuzz/map/MapFuzzCommon.h"

#include "explorer/map/MapFormat.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // Must come before any drawing, since Qt needs its application object for text; later runs
    // find it and return at once.
    mapfuzz::EnsureApplication();
    // Local to one run: DrawEverything detaches it from its static map before returning, so no
    // pointer to it is kept.
    CWorldMapData data;
    data.SetNameFile(bytes, size);
    mapfuzz::DrawEverything(data);
    return 0;
}

extern "C" void MarivaneFuzzSeeds(std::vector<std::string>* seeds)
{
    auto record = [](int32_t a, int32_t b, float lon, float lat, const char* en, const char* ja, float lon2 = 0,
                     float lat2 = 0) {
        std::string r(mapformat::kNameRecordBytes, '\0');
        std::memcpy(&r[0], &a, 4);
        std::memcpy(&r[4], &b, 4);
        std::memcpy(&r[8], &lon, 4);
        std::memcpy(&r[12], &lat, 4);
        std::memcpy(&r[16], &lon2, 4);
        std::memcpy(&r[56], &lat2, 4);
        // Copied without the terminator; the zero-filled record supplies the padding.
        std::memcpy(&r[mapformat::kNameEnglishOffset], en, std::strlen(en));
        std::memcpy(&r[mapformat::kNameJapaneseOffset], ja, std::strlen(ja));
        return r;
    };
    std::string seed = record(0, 2, 130, 30, "", "", 140, 40);
    // The explicit length 4 matters, as the bytes start with zeros; read little-endian they are
    // 0x42200000, the float 40.
    seed.replace(56, 4, std::string("\0\0\x20\x42", 4)); // second latitude 40
    seed += record(0, 1, 139.7f, 35.7f, "Tokyo", "\x93\x8c\x8b\x9e");
    seed += record(0, 4, 135.5f, 34.7f, "Osaka", "\x91\xe5\x8d\xe3");
    seed += record(-1, 0, 0, 0, "", "");
    seeds->push_back(seed);
}
