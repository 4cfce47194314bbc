// Stellarium's base location list (data/base_locations.bin.gz, unpacked):
// a big-endian stream of a 32-bit count, then per location a key text and
// the fields below. Texts are a 32-bit byte length (0xFFFFFFFF: none) and
// that many bytes of UTF-16BE; the role is one UTF-16 unit; latitude and
// longitude are 64-bit IEEE doubles; the stream ends each location with a
// one-byte flag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace starter {

struct BaseLocation {
    std::string name;   // UTF-8
    std::string state;  // province or state; for an observatory often the mountain
    std::string region; // UN geoscheme subregion ("Eastern Asia")
    char16_t role = 0;  // 'O' observatory, 'C' capital, 'R' regional capital, 'N' other
    int32_t population = 0;
    double latitude = 0;  // degrees north
    double longitude = 0; // degrees east
    int32_t altitude = 0; // metres
    int32_t lightPollution = 0;
    std::string timeZone; // IANA name
    std::string planet;
};

// Reads the whole stream. False with error set (the byte offset and what
// was expected there) when it is cut short or holds what cannot be a text;
// out then holds the locations read before the fault.
bool ReadBaseLocations(std::string_view bytes, std::vector<BaseLocation>& out, std::string& error);

} // namespace starter
