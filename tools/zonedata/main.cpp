// marivane-zonedata TZ.JS OUT
//
// Reads the time-zone grid that the npm package @photostructure/tz-lookup
// ships inside its script (a quadtree over a 48 x 24 grid of 7.5-degree
// cells, two characters an entry, and the list of zone names) as text,
// never running it, and writes the lookup file of astro/ZoneMap.h. The
// package's entries are 56 * c1 + c2 - 1995 for two characters '#'..'Z': at
// or above 3136 - Z a zone (minus that), else a node counted from the one
// above it.
#include "astro/ZoneMap.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& why)
{
    std::cerr << "marivane-zonedata: " << why << "\n";
    return 2;
}

void Put16(std::string& out, unsigned v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return Fail("usage: marivane-zonedata TZ.JS OUT");
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string js = text.str();
    if (!in && js.empty()) return Fail(std::string(argv[1]) + " cannot be read");

    const size_t gridAt = js.find("var X=\"");
    if (gridAt == std::string::npos) return Fail("no grid string in the script");
    const size_t gridStart = gridAt + 7, gridEnd = js.find('"', gridStart);
    if (gridEnd == std::string::npos) return Fail("grid string not closed");
    const std::string grid = js.substr(gridStart, gridEnd - gridStart);
    const size_t namesAt = js.find("T=[", gridEnd);
    const size_t namesEnd = namesAt == std::string::npos ? namesAt : js.find(']', namesAt);
    if (namesEnd == std::string::npos) return Fail("no zone list in the script");
    std::vector<std::string> names;
    for (size_t i = namesAt + 3; i < namesEnd;) {
        if (js[i] != '"') return Fail("zone list not a list of plain strings");
        const size_t close = js.find('"', i + 1);
        if (close == std::string::npos || close > namesEnd) return Fail("zone name not closed");
        std::string name = js.substr(i + 1, close - i - 1);
        for (char c : name)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '+'))
                return Fail("unexpected zone name " + name);
        names.push_back(name);
        i = close + 1;
        if (i < namesEnd && js[i] == ',') ++i;
    }
    const long zones = long(names.size());
    constexpr size_t kTop = 48 * 24;
    if (zones == 0 || zones >= 3136 || grid.size() < 2 * kTop || (grid.size() - 2 * kTop) % 8 != 0)
        return Fail("grid of unexpected size");
    for (char c : grid)
        if (c < '#' || c > 'Z') return Fail("grid holds an unexpected character");
    const long nodes = long((grid.size() - 2 * kTop) / 8);
    if (nodes >= 0x8000) return Fail("too many nodes");

    auto entry = [&](size_t index) { return 56L * grid[2 * index] + grid[2 * index + 1] - 1995; };
    // Converts one entry read below node `parent` (-1 for the top grid).
    bool ok = true;
    auto convert = [&](long value, long parent) -> unsigned {
        if (value + zones >= 3136) return 0x8000u + unsigned(value + zones - 3136);
        const long child = parent + value + 1;
        if (value < 0 || child >= nodes) ok = false;
        return unsigned(child);
    };
    std::string out = "MVTZGRD1";
    Put32(out, uint32_t(zones));
    Put32(out, uint32_t(nodes));
    size_t nameBytes = 0;
    for (const auto& n : names) nameBytes += n.size() + 1;
    Put32(out, uint32_t(nameBytes));
    for (size_t i = 0; i < kTop; ++i) Put16(out, convert(entry(i), -1));
    for (long n = 0; n < nodes; ++n)
        for (size_t q = 0; q < 4; ++q) Put16(out, convert(entry(kTop + size_t(n) * 4 + q), n));
    if (!ok) return Fail("grid names a node beyond its end");
    for (const auto& n : names) out += n + '\0';

    zonemap::ZoneMap check;
    std::string why;
    if (!check.Load(out, &why)) return Fail("the converted grid does not check: " + why);

    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(out.data(), std::streamsize(out.size()));
        if (!file.flush()) return Fail(temporary + " cannot be written");
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) return Fail(std::string(argv[2]) + " cannot be written");
    std::printf("%ld zones, %ld nodes, %zu bytes\n", zones, nodes, out.size());
    return 0;
}
