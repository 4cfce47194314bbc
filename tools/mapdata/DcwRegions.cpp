/*
 * Reads a country's subdivision outlines from a netCDF file into a flat list of polygon parts and
 * then tests points against them. Load decodes the packed coordinates and gives each part its own
 * bounding box; Contains uses that box to skip the edge loop for distant parts. Until Load has
 * stored a part, Contains returns false for every point.
 */
#include "tools/mapdata/DcwRegions.h"

#include "tools/mapdata/NetCdfFile.h"

#include <algorithm>

bool CDcwRegions::Load(const std::string& path, const std::string& country)
{
    CNetCdfFile file;
    if (!file.Open(path)) {
        m_strError = file.Error();
        return false;
    }
    m_strVersion = file.TextAttribute("", "version");
    for (const std::string& name : file.Variables()) {
        // Subdivisions are "<country><code>_lon", e.g. "USCA_lon"; the country itself is "<country>_lon".
        if (name.size() != country.size() + 6 || name.compare(0, country.size(), country) != 0 ||
            name.compare(name.size() - 4, 4, "_lon") != 0)
            continue;
        const std::string base = name.substr(0, name.size() - 4);
        const std::vector<uint16_t> x = file.UShorts(base + "_lon"), y = file.UShorts(base + "_lat");
        if (x.size() != y.size()) continue;
        const double lonMin = file.DoubleAttribute(base + "_lon", "min", 0), lonScale = file.DoubleAttribute(base + "_lon", "scale", 1);
        const double latMin = file.DoubleAttribute(base + "_lat", "min", 0), latScale = file.DoubleAttribute(base + "_lat", "scale", 1);
        // The box starts inverted, so the first point sets all four limits.
        Part part{1e9, -1e9, 1e9, -1e9, {}, {}};
        // Parts with fewer than three points enclose no area and are dropped. The reset runs
        // either way, so a dropped part leaves nothing behind.
        auto flush = [&] {
            if (part.lon.size() >= 3) m_parts.push_back(part);
            part = Part{1e9, -1e9, 1e9, -1e9, {}, {}};
        };
        for (size_t i = 0; i < x.size(); ++i) {
            if (x[i] == 65535 && y[i] == 65535) { // break between parts
                flush();
                continue;
            }
            // The scale divides: with min 10 and scale 100, a stored 250 becomes 12.5 degrees.
            const double lon = lonMin + x[i] / lonScale, lat = latMin + y[i] / latScale;
            part.lon.push_back(lon);
            part.lat.push_back(lat);
            part.minLon = std::min(part.minLon, lon);
            part.maxLon = std::max(part.maxLon, lon);
            part.minLat = std::min(part.minLat, lat);
            part.maxLat = std::max(part.maxLat, lat);
        }
        // The last part needs no break after it, so it is stored here.
        flush();
    }
    if (m_parts.empty()) {
        m_strError = path + ": no subdivisions of " + country;
        return false;
    }
    return true;
}

bool CDcwRegions::Contains(double lon, double lat) const
{
    for (const Part& part : m_parts) {
        // Query and outline may use different longitude ranges: -100 meets a part stored around
        // 260 through the +360 shift.
        for (double shift : {0.0, 360.0, -360.0}) {
            const double x = lon + shift;
            if (x < part.minLon || x > part.maxLon || lat < part.minLat || lat > part.maxLat) continue;
            bool inside = false;
            const size_t n = part.lon.size();
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                // One strict and one non-strict side count a vertex at exactly this latitude once,
                // and the division is reached only when the two latitudes differ.
                if ((part.lat[i] > lat) != (part.lat[j] > lat) &&
                    x < (part.lon[j] - part.lon[i]) * (lat - part.lat[i]) / (part.lat[j] - part.lat[i]) + part.lon[i])
                    inside = !inside;
            }
            if (inside) return true;
        }
    }
    return false;
}
