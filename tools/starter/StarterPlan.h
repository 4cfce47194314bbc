// Which places the starter site file holds and how they are arranged:
//
//   continent / country / "天文台" (the country's observatories) + its cities
//
// Every observatory of the data is taken (records at the same place to
// 100 m with the same elevation are one observatory), and of the cities the national
// capitals, every city of at least minPopulation people and, in Japan, of
// at least minPopulationJapan. The country of a place comes from the
// nearest libgeonames city (one in the same state counts four times
// closer), its continent from the UN geoscheme region of the country.
// Japanese names come from libgeonames where a city of the same name lies
// within 30 km; a folder or site has its Japanese name as name 1 and its
// English one as name 2, or, without a Japanese name, the English one as
// name 1 and the state as name 2. Continents, countries and the places of a
// country follow the collation of the build's language.
#pragma once

#include "sitefile/LocationData.h"
#include "tools/starter/BaseLocations.h"
#include "tools/starter/GeoNames.h"

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace starter {

// A professional observatory that the base list lacks, from the program's
// own list (tools/starter/observatories.tsv).
struct ExtraObservatory {
    std::string name, japanese, state, countryCode, timeZone; // UTF-8
    double latitude = 0, longitude = 0;
    int altitude = 0;
};
// Reads the tab-separated list: name, Japanese name, state, country code,
// latitude, longitude, altitude, zone; '#' starts a comment line. False with
// the line number in error on a malformed line.
bool ParseExtraObservatories(const std::string& text, std::vector<ExtraObservatory>& out, std::string& error);

// The UN geoscheme regions of Stellarium's regions-geoscheme.tab (Earth's):
// region name -> its country codes, in the file's order.
struct GeoRegion {
    std::string name;
    std::vector<std::string> countries;
};
bool ParseRegions(const std::string& text, std::vector<GeoRegion>& out, std::string& error);

struct StarterInput {
    std::vector<BaseLocation> locations;
    std::vector<ExtraObservatory> extra;
    std::vector<GeoCity> cities;
    std::vector<GeoRegion> regions;
    // Metres above sea level at a position, INT_MIN where nothing is known.
    std::function<int(double longitude, double latitude)> elevation;
    // Sets the time difference and daylight-saving code of a zone; false for
    // a zone it does not know.
    std::function<bool(const std::string& zone, CLocationData& data)> applyZone;
    // The site checks, optional. checkPlace looks at a place before it gets
    // its country: it may turn a longitude, set an elevation, or leave the
    // place out (false). chooseZone names the zone a place takes once its
    // country is known (the data's zone, or the zone at its position).
    std::function<bool(const std::string& name, double& longitude, double latitude, int& altitude,
                       const std::string& zone)>
        checkPlace;
    std::function<std::string(const std::string& name, double longitude, double latitude, const std::string& zone,
                              const std::string& countryCode)>
        chooseZone;
    int minPopulation = 200000;
    int minPopulationJapan = 50000;
    // The language whose collation orders the folders and sites: "ja" by
    // name 1 (Japanese where the place has a Japanese name), Japan first
    // among its neighbours; "en" by the English name (name 2 where name 1
    // is Japanese).
    std::string language = "ja";
};

struct StarterNode {
    CLocationData data{20};
    std::vector<StarterNode> children;
};

struct StarterReport {
    int observatories = 0, cities = 0, countries = 0;
    int extraObservatories = 0;   // from the program's own list
    int duplicateObservatories = 0; // records of a place already taken
    int elevationsFromTiles = 0;    // missing (0 m) in the data, taken from the tiles
    int elevationsMissing = 0;      // missing and not on the tiles either: left at 0 m
    int japaneseNames = 0;
    int foldedNames = 0;            // Latin names folded to ASCII
    int cutNames = 0;               // names cut to the label length
    int unknownZones = 0;           // places left out: their zone is unknown
    int noCountry = 0;              // places left out: no country found
    int leftOutByChecks = 0;        // places the site checks left out
};

// The tree below the root folder.
std::vector<StarterNode> BuildStarterTree(const StarterInput& input, StarterReport& report);

} // namespace starter
