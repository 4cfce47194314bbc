// The IANA time zone of a position on the Earth, from the compact lookup file
// the set-up builds (zones/timezones.bin in the program's data folder).
//
// File layout (little-endian):
//   0    8  "MVTZGRD1"
//   8    4  number of zone names Z (at most 32767)
//   12   4  number of nodes N (at most 32767)
//   16   4  size in bytes of the name block
//   20   2304  the top grid: 48 columns (7.5 degrees, from 180 W eastward) by
//        24 rows (7.5 degrees, from 90 N southward), one 16-bit entry each,
//        row by row
//   then N nodes of four 16-bit entries: the quarters of the node's cell,
//        north-west, north-east, south-west, south-east
//   then the name block: Z names, each ending with a 0 byte.
// An entry of 0x8000 + z is zone z; any other entry is a node (below N), a
// node's entries naming only nodes after itself, so every walk ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zonemap {

inline constexpr const char* kFileName = "zones/timezones.bin";

class ZoneMap {
public:
    // false (and why) when the file cannot be read or is no lookup file.
    bool Open(const std::string& path, std::string* error = nullptr);
    bool Load(const std::string& bytes, std::string* error = nullptr);
    bool IsOpen() const { return !top_.empty(); }

    // The zone at a position (degrees, east and north positive); empty when
    // the position is out of range or no file is open. The sea outside any
    // country's waters is an "Etc/GMT+n" zone.
    std::string_view Zone(double longitude, double latitude) const;
    // The same as an index into the zone names, -1 when out of range.
    int ZoneIndex(double longitude, double latitude) const;

    size_t ZoneCount() const { return names_.size(); }
    const std::string& ZoneName(size_t index) const { return names_[index]; }

private:
    std::vector<uint16_t> top_;
    std::vector<uint16_t> nodes_;
    std::vector<std::string> names_;
};

// The lookup file of the program's data folder.
std::string DefaultFile();
// True for the zones of the open sea ("Etc/GMT", "Etc/GMT+5", "Etc/UTC").
bool IsSeaZone(std::string_view zone);

} // namespace zonemap
