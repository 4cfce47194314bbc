// What the window compares sites with: the rules table the program loaded,
// the zones each of its codes stands for, the zone lookup file and the
// elevation tiles. Opened on first use and kept for the window's life; the
// map's zone question, the check dialog and the import wizard share it.
#pragma once

#include "astro/DaylightSavingTimeData.h"
#include "astro/SiteZone.h"
#include "explorer/checks/SiteChecks.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CElevationTiles;
class CLocationData;

class CSiteWorld {
public:
    CSiteWorld();
    ~CSiteWorld();
    CSiteWorld(const CSiteWorld&) = delete;
    CSiteWorld& operator=(const CSiteWorld&) = delete;

    // The window's one world (the rules file is CTimeEx's default file).
    static CSiteWorld& Shared();

    // Opens the zones when they are not open yet; false (ZoneError says why)
    // when the lookup file or the rules file's zone list cannot be read.
    bool OpenZones();
    const std::string& ZoneError() const { return m_zoneError; }
    // Closes everything: the next use opens it again (after the rules file
    // was rebuilt, or for a test that changed the files).
    void Reset();

    // The zone at a position; nullopt when the zones are not open or the
    // position is out of range.
    std::optional<sitezone::Answer> Find(double longitude, double latitude);
    // The zones and rules alone (no elevation check).
    sitecheck::Context ZoneContext();
    // The context for the checks: the zones when they open, the elevation
    // tiles of elevationFolder (or the program's) when there are any. The
    // tiles stay open until ReleaseTiles.
    sitecheck::Context Context(const std::string& elevationFolder);
    void ReleaseTiles();
    const std::vector<CDaylightSavingTimeData>& Rules() const { return m_rules; }

    // A rule's name as the window shows it.
    QString RuleName(int code) const;

private:
    std::vector<CDaylightSavingTimeData> m_rules;
    std::unique_ptr<sitezone::SiteZones> m_zones;
    std::unique_ptr<CElevationTiles> m_tiles;
    std::string m_zoneError;
    bool m_tried = false;
};

// "UTC+09:00" for a time difference in seconds east.
QString FormatUtcOffset(int seconds);

// After a site's position changed on the map: when the zone there keeps
// another UTC offset or rule than the site, asks (naming the zone) whether the
// site takes them too and sets them in site on Yes. True when site changed.
bool AskTakeZone(CLocationData& site);
