// Outlines of a country's subdivisions from DCW-GMT (dcw-gmt.nc), used to
// tell which border lines lie inside the country.
#pragma once

#include <string>
#include <vector>

class CDcwRegions {
public:
    // Loads every subdivision whose variable names start with the country code (e.g. "US").
    bool Load(const std::string& path, const std::string& country);
    // True when the point (longitude 0..360 or -180..180) lies inside any subdivision.
    bool Contains(double lon, double lat) const;
    size_t Count() const { return m_parts.size(); }
    const std::string& Error() const { return m_strError; }
    std::string Version() const { return m_strVersion; }

private:
    struct Part {
        double minLon, maxLon, minLat, maxLat;
        std::vector<double> lon, lat;
    };
    std::vector<Part> m_parts;
    std::string m_strError;
    std::string m_strVersion;
};
