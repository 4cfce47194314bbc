/*
 * Finds the time zone of a position by descending from a coarse grid through quartered cells until
 * an entry names a zone. Open reads a plain file whole and passes it to Load, which checks sizes,
 * entries and names before it fills the three tables the lookups share. Load has then proved each
 * entry in range and each step down to lead to a later node, so the lookups index without checks
 * of their own. Until a load succeeds they give an empty name or -1.
 */
#include "astro/ZoneMap.h"

#include "platform/Paths.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace zonemap {
namespace {

constexpr size_t kHeader = 20;
constexpr int kColumns = 48, kRows = 24;
constexpr size_t kTop = size_t(kColumns) * kRows;
constexpr uint16_t kLeaf = 0x8000;
constexpr size_t kMaxFile = 16u << 20;

uint32_t Le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

bool Fail(std::string* error, const char* why)
{
    if (error) *error = why;
    return false;
}

} // namespace

bool ZoneMap::Open(const std::string& path, std::string* error)
{
    // Only a plain file: a pipe without a writer would never answer.
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return Fail(error, "cannot be opened");
    if (!S_ISREG(st.st_mode)) return Fail(error, "not a plain file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, "cannot be opened");
    std::string bytes;
    char buffer[65536];
    // The last block usually comes up short, which makes read fail; gcount still holds its bytes,
    // and the pass after it reads nothing and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, size_t(in.gcount()));
        if (bytes.size() > kMaxFile) return Fail(error, "too large for a lookup file");
    }
    if (in.bad()) return Fail(error, "cannot be read");
    return Load(bytes, error);
}

bool ZoneMap::Load(const std::string& bytes, std::string* error)
{
    // Cleared first, so a failed load leaves no map open, not even the one before.
    top_.clear();
    nodes_.clear();
    names_.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < kHeader + 2 * kTop || bytes.compare(0, 8, "MVTZGRD1") != 0)
        return Fail(error, "not a zone lookup file");
    const uint32_t zones = Le32(p + 8), nodes = Le32(p + 12), nameBytes = Le32(p + 16);
    // The sum is formed in 64 bits, so large counts cannot wrap round to the real size; an exact
    // match also rules out trailing bytes.
    if (zones == 0 || zones >= kLeaf || nodes >= kLeaf ||
        uint64_t(kHeader) + 2 * kTop + 8 * uint64_t(nodes) + nameBytes != bytes.size())
        return Fail(error, "zone lookup file damaged (sizes)");
    std::vector<uint16_t> top(kTop), tree(size_t(nodes) * 4);
    for (size_t i = 0; i < kTop; ++i) top[i] = Le16(p + kHeader + 2 * i);
    const unsigned char* n = p + kHeader + 2 * kTop;
    for (size_t i = 0; i < tree.size(); ++i) tree[i] = Le16(n + 2 * i);
    // `after` is the node that holds the entry, or -1 for the grid, so node 0 can be named from
    // the grid alone.
    auto valid = [&](uint16_t v, long after) {
        return v >= kLeaf ? uint32_t(v - kLeaf) < zones : (long(v) > after && v < nodes);
    };
    for (uint16_t v : top)
        if (!valid(v, -1)) return Fail(error, "zone lookup file damaged (grid)");
    for (size_t i = 0; i < tree.size(); ++i)
        if (!valid(tree[i], long(i / 4))) return Fail(error, "zone lookup file damaged (nodes)");
    std::vector<std::string> names;
    const char* s = bytes.data() + kHeader + 2 * kTop + 8 * size_t(nodes);
    const char* end = bytes.data() + bytes.size();
    while (s < end) {
        const char* z = static_cast<const char*>(std::memchr(s, 0, size_t(end - s)));
        if (!z) return Fail(error, "zone lookup file damaged (names)");
        names.emplace_back(s, size_t(z - s));
        s = z + 1;
    }
    if (names.size() != zones) return Fail(error, "zone lookup file damaged (name count)");
    top_ = std::move(top);
    nodes_ = std::move(tree);
    names_ = std::move(names);
    return true;
}

std::string_view ZoneMap::Zone(double longitude, double latitude) const
{
    // Written as a negated range test so that NaN, which fails each comparison, is turned away
    // too.
    if (top_.empty() || !(latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0))
        return {};
    if (latitude >= 90.0) return "Etc/GMT";
    return names_[size_t(ZoneIndex(longitude, latitude))];
}

int ZoneMap::ZoneIndex(double longitude, double latitude) const
{
    if (top_.empty() || !(latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0))
        return -1;
    if (latitude >= 90.0) {
        // The pole itself: the zone of universal time, when the file names it.
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == "Etc/GMT") return int(i);
        latitude = 89.999999;
    }
    // Scaled so that 180 E still falls in the last column and 90 S in the last row.
    double x = 48.0 * (180.0 + longitude) / 360.00000000000006;
    double y = 24.0 * (90.0 - latitude) / 180.00000000000003;
    // Longitude 139.75, latitude 35.7 gives x 42.63 and y 7.24: column 42, row 7, entry 7 * 48 +
    // 42 = 378.
    int column = int(x), row = int(y);
    uint16_t v = top_[size_t(row) * kColumns + size_t(column)];
    while (v < kLeaf) {
        // The fraction within the cell, doubled, picks the quarter: x 42.63 becomes 1.27 and y
        // 7.24 becomes 0.48, so column 1, row 0, the north-east entry. Both are worked out before
        // row and column change, as they need the old cell.
        y = std::fmod(2.0 * (y - row), 2.0);
        x = std::fmod(2.0 * (x - column), 2.0);
        row = int(y);
        column = int(x);
        v = nodes_[size_t(v) * 4 + size_t(row) * 2 + size_t(column)];
    }
    return int(v - kLeaf);
}

std::string DefaultFile() { return platform::JoinPath(platform::ProgramDataFolder(), kFileName); }

bool IsSeaZone(std::string_view zone)
{
    return zone == "Etc/GMT" || zone == "Etc/UTC" || zone.rfind("Etc/GMT+", 0) == 0 || zone.rfind("Etc/GMT-", 0) == 0;
}

} // namespace zonemap
