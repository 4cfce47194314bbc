/*
 * Turns base locations, extra observatories, cities and regions into a sorted tree of continent,
 * country, observatories and cities. Two parsers read the tab-separated inputs. BuildStarterTree
 * brings both kinds of location into the common form Place, drops duplicate observatories, then
 * gives each remaining place a country, time zone, elevation, names and continent before it goes
 * into a country bucket. The buckets become folders at the end, sorted through NameOrder. Places
 * that fall out on the way are mostly counted in the report instead of raising an error.
 */
#include "tools/starter/StarterPlan.h"

#include "platform/QtCodePage.h"
#include "tools/starter/PlaceText.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <unordered_map>

namespace starter {
namespace {

// Counted in Shift-JIS bytes, so a label holds 60 ASCII letters or 30 two-byte characters.
constexpr size_t kLabelBytes = 60;
// Records of one observatory: the same place to 100 m, and the same
// elevation where both give one. Telescopes on one mountain stay apart.
constexpr double kSameObservatoryKm = 0.1;
// Much wider than kSameObservatoryKm: an extra record placed 1 km from a base observatory still
// counts as already known.
constexpr double kExtraKnownKm = 2.0;
constexpr double kSameNameKm = 30.0;
constexpr double kPrefixNameKm = 5.0;

// The region strings are compared exactly with the names in BaseLocation and GeoRegion. The
// position in the list is the continent's number everywhere below.
struct Continent {
    const char* japanese;
    const char* english;
    std::vector<std::string> regions;
};
const std::vector<Continent>& Continents()
{
    static const std::vector<Continent> list = {
        {"アジア", "Asia",
         {"Eastern Asia", "South-eastern Asia", "Southern Asia", "Central Asia", "Western Asia", "Northern Asia"}},
        {"ヨーロッパ", "Europe", {"Northern Europe", "Western Europe", "Southern Europe", "Eastern Europe"}},
        {"北アメリカ", "North America", {"Northern America", "Central America", "Caribbean"}},
        {"南アメリカ", "South America", {"Southern America"}},
        {"アフリカ", "Africa",
         {"Northern Africa", "Western Africa", "Central Africa", "Eastern Africa", "Southern Africa"}},
        {"オセアニア", "Oceania", {"Australasia", "Melanesia", "Micronesia", "Polynesia"}},
        {"南極", "Antarctica", {"Antarctica"}},
    };
    return list;
}

int ContinentOfRegion(const std::string& region)
{
    const auto& list = Continents();
    for (size_t i = 0; i < list.size(); ++i)
        if (std::find(list[i].regions.begin(), list[i].regions.end(), region) != list[i].regions.end()) return int(i);
    return -1;
}

// Treats the surface as flat between the two points, with longitude shrunk by the cosine of the
// middle latitude, which is accurate enough over short distances. One degree of latitude gives
// about 111.2 km.
double DistanceKm(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double kRad = M_PI / 180.0;
    double dLon = std::fabs(lon1 - lon2);
    // Takes the short way round the 180th meridian: 179.5 and -179.5 differ by 359, which becomes
    // 1.
    if (dLon > 180) dLon = 360 - dLon;
    const double x = dLon * kRad * std::cos((lat1 + lat2) / 2 * kRad);
    const double y = (lat1 - lat2) * kRad;
    return 6371.0 * std::sqrt(x * x + y * y);
}

// libgeonames' cities in one-degree cells, for the nearest-city questions.
class CityGrid {
public:
    // Stores indices into the caller's vector and a reference to it, so the vector must outlive
    // the grid and stay unchanged.
    explicit CityGrid(const std::vector<GeoCity>& cities) : cities_(cities)
    {
        for (size_t i = 0; i < cities.size(); ++i) cells_[Key(Cell(cities[i].latitude), Cell(cities[i].longitude))].push_back(i);
    }
    // Visits every city within `reach` degrees of cells around the position.
    template <class F> void Near(double lat, double lon, int reach, F&& visit) const
    {
        // Reach counts cells, not kilometres: 1 visits 3 x 3 cells and 2 visits 5 x 5. Visitors
        // that need a true limit have to measure the distance themselves.
        const int la = Cell(lat), lo = Cell(lon);
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                // Columns wrap at the 180th meridian: from cell 179, dx = 1 gives 180, which
                // becomes -180. Rows need no wrapping, since a latitude past the pole finds no
                // cell.
                int x = lo + dx;
                if (x < -180) x += 360;
                if (x >= 180) x -= 360;
                auto it = cells_.find(Key(la + dy, x));
                if (it == cells_.end()) continue;
                for (size_t i : it->second) visit(cities_[i]);
            }
    }

private:
    // floor, not truncation, which would put -0.5 and 0.5 into the same cell 0.
    static int Cell(double degrees) { return int(std::floor(degrees)); }
    // Longitude cells stay far below 1000 in size, so two cells cannot share a key: (35, 139)
    // gives 35139 and (-1, 5) gives -995.
    static long Key(int lat, int lon) { return long(lat) * 1000 + lon; }
    const std::vector<GeoCity>& cities_;
    std::unordered_map<long, std::vector<size_t>> cells_;
};

// The common form of base locations and extra observatories. An empty countryCode or japanese
// means that it still has to be looked up, and an altitude of 0 means unknown.
struct Place {
    std::string english, japanese, state, region, zone, countryCode;
    double latitude = 0, longitude = 0;
    int altitude = 0;
    bool observatory = false;
    bool complete = false; // an observatory record with an elevation and a state
    bool bigCity = false;  // a capital or a city taken in every country
};

// What one country collects within one continent. The names are filled in when its first place
// arrives.
struct CountryBucket {
    std::string english, japanese;
    std::vector<StarterNode> observatories, cities;
};

// Keeps empty fields, so columns do not shift: "a", two tabs and "b" give three fields. An empty
// line gives one empty field.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// The whole text must be a number, so "12m" fails, and NaN fails both range comparisons. strtod
// expects the decimal point of the current C locale.
bool ParseNumber(const std::string& text, double lo, double hi, double& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && out >= lo && out <= hi;
}

// The English name of an entry: name 2 when name 1 is Japanese.
const std::string& EnglishName(const StarterNode& n)
{
    const std::string& first = n.data.m_strName1;
    // Relies on the way names are stored: a Latin name has been folded to ASCII, whereas kana and
    // kanji in Shift-JIS start with a byte of 0x80 or more.
    return !first.empty() && static_cast<unsigned char>(first[0]) >= 0x80 ? n.data.m_strName2 : first;
}

// Orders entries by the name a reader of the language sees first, with the
// language's collation (ICU's, through QCollator).
class NameOrder {
public:
    // Any language other than "ja" gets English collation and English names as keys.
    explicit NameOrder(const std::string& language)
        : japanese_(language == "ja"),
          collator_(QLocale(japanese_ ? QLocale::Japanese : QLocale::English, japanese_ ? QLocale::Japan
                                                                                        : QLocale::UnitedStates))
    {
        collator_.setCaseSensitivity(Qt::CaseInsensitive);
    }
    bool Japanese() const { return japanese_; }
    QString Key(const StarterNode& n) const
    {
        return platform::Cp932ToQString(japanese_ ? n.data.m_strName1 : EnglishName(n));
    }
    // Works out each key once instead of at every comparison, sorts pairs of key and index, then
    // moves the items into their new order. Entries whose keys compare equal keep their earlier
    // order.
    template <class T, class KeyOf> void Sort(std::vector<T>& list, KeyOf keyOf) const
    {
        std::vector<std::pair<QString, size_t>> keys;
        keys.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) keys.emplace_back(keyOf(list[i]), i);
        std::stable_sort(keys.begin(), keys.end(),
                         [this](const auto& a, const auto& b) { return collator_.compare(a.first, b.first) < 0; });
        std::vector<T> sorted;
        sorted.reserve(list.size());
        for (const auto& k : keys) sorted.push_back(std::move(list[k.second]));
        list = std::move(sorted);
    }

private:
    bool japanese_;
    QCollator collator_;
};

} // namespace

// Stops at the first bad line and names its number, which counts comments and blank lines too.
// Entries from earlier lines stay in out.
bool ParseExtraObservatories(const std::string& text, std::vector<ExtraObservatory>& out, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = SplitTabs(line);
        ExtraObservatory o;
        double altitude = 0;
        // The field count is tested first, so the indexing after it is valid. The Japanese name
        // and the state may be empty. The altitude must be a whole number: 1200 passes, 1200.5 is
        // refused.
        if (f.size() != 8 || f[0].empty() || f[3].size() != 2 || f[7].empty() ||
            !ParseNumber(f[4], -90, 90, o.latitude) || !ParseNumber(f[5], -180, 180, o.longitude) ||
            !ParseNumber(f[6], -500, 9999, altitude) || altitude != std::floor(altitude)) {
            error = "line " + std::to_string(number) + ": expected name, Japanese name, state, country code, "
                    "latitude, longitude, altitude and zone, tab-separated";
            return false;
        }
        o.name = f[0];
        o.japanese = f[1];
        o.state = f[2];
        o.countryCode = f[3];
        o.altitude = int(altitude);
        o.timeZone = f[7];
        out.push_back(std::move(o));
    }
    return true;
}

bool ParseRegions(const std::string& text, std::vector<GeoRegion>& out, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = SplitTabs(line);
        if (f.size() < 3) {
            error = "line " + std::to_string(number) + ": expected code, body, region and countries";
            return false;
        }
        // Rows for other bodies are skipped, but only after the field count has been checked, so a
        // short row is an error whatever its body.
        if (f[1] != "Earth") continue;
        GeoRegion region;
        region.name = f[2];
        if (f.size() > 3) {
            std::istringstream codes(f[3]);
            // Empty codes are dropped: "JP,,KR" gives two countries. A row without a fourth field
            // still makes a region, with no countries.
            for (std::string code; std::getline(codes, code, ',');)
                if (!code.empty()) region.countries.push_back(code);
        }
        out.push_back(std::move(region));
    }
    return true;
}

std::vector<StarterNode> BuildStarterTree(const StarterInput& input, StarterReport& report)
{
    const CityGrid grid(input.cities);
    std::unordered_map<std::string, const GeoCity*> firstOfCountry;
    // emplace leaves an existing entry alone, so the first city listed for a country supplies the
    // folder names later.
    for (const GeoCity& c : input.cities) firstOfCountry.emplace(c.countryCode, &c);
    auto regionOf = [&](const std::string& name) -> const GeoRegion* {
        for (const GeoRegion& r : input.regions)
            if (r.name == name) return &r;
        return nullptr;
    };

    // The country of a place: the nearest city, one of the same state
    // counting four times closer; a region of one country needs no city.
    auto countryOf = [&](const Place& p) -> std::string {
        // The wide search of 17 x 17 cells runs only when the 5 x 5 cells around the place hold no
        // city with a country code.
        for (int reach : {2, 8}) {
            double best = 1e18;
            std::string code;
            grid.Near(p.latitude, p.longitude, reach, [&](const GeoCity& c) {
                double d = DistanceKm(p.latitude, p.longitude, c.latitude, c.longitude);
                // A city of the same state 40 km away scores 10 and beats one across the border at
                // 12 km.
                if (!p.state.empty() && c.state == p.state) d /= 4;
                if (d < best) {
                    best = d;
                    code = c.countryCode;
                }
            });
            if (!code.empty()) return code;
        }
        const GeoRegion* r = regionOf(p.region);
        return r && r->countries.size() == 1 ? r->countries[0] : std::string();
    };
    // The Japanese name of a place: a libgeonames city of the same name
    // within 30 km, the same name without its romaji ending ("Gifu-shi" is
    // "Gifu City"), or, in Japan, a city within 5 km whose name begins the
    // place's ("Ageoshimo" lies in Ageo); the nearest of the best kind.
    auto japaneseOf = [&](const Place& p) -> std::string {
        const std::string key = FoldedKey(p.english);
        const std::string core = CoreKey(key);
        std::string found;
        // Lower is better: 0 is the same key, 1 the same core, 2 a leading part, and 3 stands for
        // no match.
        int bestKind = 3;
        double best = 0;
        grid.Near(p.latitude, p.longitude, 1, [&](const GeoCity& c) {
            if (c.japanese.empty()) return;
            const double d = DistanceKm(p.latitude, p.longitude, c.latitude, c.longitude);
            if (d >= kSameNameKm) return;
            const std::string cityCore = CoreKey(c.key);
            // The leading-part rule asks for at least four letters, which keeps very short city
            // names from matching by chance: "ageo" may open "ageoshimo", a three-letter name may
            // not.
            int kind = 3;
            if (c.key == key) kind = 0;
            else if (!core.empty() && cityCore == core) kind = 1;
            else if (p.countryCode == "JP" && c.countryCode == "JP" && d < kPrefixNameKm && cityCore.size() >= 4 &&
                     core.size() > cityCore.size() && core.compare(0, cityCore.size(), cityCore) == 0)
                kind = 2;
            // Kind outranks distance: an equal key 20 km away replaces an equal core at 3 km, and
            // distance decides between equal kinds. The starting value of best is never compared,
            // as no accepted kind equals the initial 3.
            if (kind > 2 || kind > bestKind || (kind == bestKind && d >= best)) return;
            bestKind = kind;
            best = d;
            found = c.japanese;
        });
        return found;
    };

    // Observatories first, the best-described record of a place first.
    std::vector<Place> observatories, cities;
    for (const BaseLocation& b : input.locations) {
        if (b.planet != "Earth") continue;
        Place p;
        p.english = b.name;
        p.state = b.state;
        p.region = b.region;
        p.zone = b.timeZone;
        p.latitude = b.latitude;
        p.longitude = b.longitude;
        p.altitude = b.altitude;
        p.observatory = b.role == u'O';
        p.complete = b.altitude != 0 && !b.state.empty();
        if (p.observatory) {
            observatories.push_back(std::move(p));
        } else if (b.role == u'C' || b.population >= std::min(input.minPopulation, input.minPopulationJapan)) {
            // The country is not known yet, so the lower of the two limits admits a city here and
            // bigCity remembers whether it also meets the general one. With limits of 500000 and
            // 50000, a town of 80000 gets this far but is dropped later unless it turns out to lie
            // in Japan.
            p.bigCity = b.role == u'C' || b.population >= input.minPopulation;
            cities.push_back(std::move(p));
        }
    }
    // The loop below keeps the first record of a place, so this order decides which duplicate
    // survives: complete ones first, then by name.
    std::stable_sort(observatories.begin(), observatories.end(), [](const Place& a, const Place& b) {
        return a.complete != b.complete ? a.complete : a.english < b.english;
    });
    std::vector<Place> kept;
    for (Place& p : observatories) {
        const bool seen = std::any_of(kept.begin(), kept.end(), [&](const Place& k) {
            // An unknown altitude matches any other. At one spot 2400 and 0 merge, while 2400 and
            // 2450 remain two observatories.
            return DistanceKm(p.latitude, p.longitude, k.latitude, k.longitude) < kSameObservatoryKm &&
                   (p.altitude == k.altitude || p.altitude == 0 || k.altitude == 0);
        });
        if (seen) ++report.duplicateObservatories;
        else kept.push_back(std::move(p));
    }
    // Marks where the base observatories end. Extras are compared with those alone, so two extras
    // close to each other are both kept. The iterators are taken anew in each pass because
    // push_back may move the vector's storage.
    const size_t fromBase = kept.size();
    for (const ExtraObservatory& e : input.extra) {
        const bool known = std::any_of(kept.begin(), kept.begin() + long(fromBase), [&](const Place& k) {
            return DistanceKm(e.latitude, e.longitude, k.latitude, k.longitude) < kExtraKnownKm;
        });
        if (known) {
            ++report.duplicateObservatories;
            continue;
        }
        Place p;
        p.english = e.name;
        p.japanese = e.japanese;
        p.state = e.state;
        p.zone = e.timeZone;
        p.countryCode = e.countryCode;
        p.latitude = e.latitude;
        p.longitude = e.longitude;
        p.altitude = e.altitude;
        p.observatory = true;
        kept.push_back(std::move(p));
        ++report.extraObservatories;
    }
    for (Place& c : cities) kept.push_back(std::move(c));

    // One map per entry of Continents(), with the same index, keyed by country code.
    std::vector<std::map<std::string, CountryBucket>> continents(Continents().size());
    for (Place& p : kept) {
        if (input.checkPlace && !input.checkPlace(p.english, p.longitude, p.latitude, p.altitude, p.zone)) {
            ++report.leftOutByChecks;
            continue;
        }
        // An extra observatory brings its own code and skips the search. The code has to be
        // settled before the zone choice, the name search and the continent, which all use it.
        if (p.countryCode.empty()) p.countryCode = countryOf(p);
        if (p.countryCode.empty()) {
            ++report.noCountry;
            continue;
        }
        // The second half of the population rule: a city admitted by the lower limit alone stays
        // only in Japan. Such places are dropped without being counted in the report.
        if (!p.observatory && !p.bigCity && p.countryCode != "JP") continue;

        StarterNode node;
        CLocationData& d = node.data;
        d.m_iKind = 0;
        if (input.chooseZone) p.zone = input.chooseZone(p.english, p.longitude, p.latitude, p.zone, p.countryCode);
        // applyZone is called without a test, so the input must supply it; checkPlace, chooseZone
        // and elevation may be left unset.
        if (!input.applyZone(p.zone, d)) {
            ++report.unknownZones;
            continue;
        }
        int altitude = p.altitude;
        if (altitude == 0) {
            // INT_MIN stands for no sample. A sample of zero or less is not used either: the
            // altitude stays 0 and the place counts as one with a missing elevation.
            const int sampled = input.elevation ? input.elevation(p.longitude, p.latitude) : INT_MIN;
            if (sampled != INT_MIN && sampled > 0) {
                altitude = sampled;
                ++report.elevationsFromTiles;
            } else {
                ++report.elevationsMissing;
            }
        }
        // Longitude comes first here and in the input's callbacks, whereas DistanceKm and Near
        // take latitude first.
        d.m_Position.Set(p.longitude, p.latitude, altitude);

        if (p.japanese.empty()) p.japanese = japaneseOf(p);
        const SiteName english = ToSiteName(p.english, kLabelBytes);
        report.foldedNames += english.folded;
        report.cutNames += english.cut;
        // With a Japanese name the English one moves to the second field; without it the English
        // name comes first and the state fills the second. EnglishName depends on this
        // arrangement.
        if (!p.japanese.empty()) {
            const SiteName japanese = ToSiteName(p.japanese, kLabelBytes);
            d.m_strName1 = japanese.text;
            d.m_strName2 = english.text;
            ++report.japaneseNames;
        } else {
            const SiteName state = ToSiteName(p.state, kLabelBytes);
            report.foldedNames += state.folded;
            d.m_strName1 = english.text;
            d.m_strName2 = state.text;
        }

        // The continent of the place's own region when the country lies in
        // it (Russia has two), otherwise the first region that lists it.
        int continent = -1;
        if (const GeoRegion* own = regionOf(p.region);
            own && std::count(own->countries.begin(), own->countries.end(), p.countryCode))
            continent = ContinentOfRegion(own->name);
        // Ends as soon as a continent is found. A region whose name is not in the Continents()
        // table yields -1, and the search goes on with the next one.
        for (size_t r = 0; continent < 0 && r < input.regions.size(); ++r)
            if (std::count(input.regions[r].countries.begin(), input.regions[r].countries.end(), p.countryCode))
                continent = ContinentOfRegion(input.regions[r].name);
        // Last resort: the name of the place's region alone, even though no usable region lists
        // the country.
        if (continent < 0) continent = ContinentOfRegion(p.region);
        if (continent < 0) {
            ++report.noCountry;
            continue;
        }
        // The lookup creates the bucket, so it comes after the last check that can drop a place;
        // every bucket therefore receives an entry and no empty country folder appears.
        CountryBucket& bucket = continents[size_t(continent)][p.countryCode];
        // An empty name marks a fresh bucket. A country without a city in the list takes the
        // region of its first place as its folder name.
        if (bucket.english.empty()) {
            auto first = firstOfCountry.find(p.countryCode);
            if (first != firstOfCountry.end()) {
                bucket.english = first->second->country;
                bucket.japanese = first->second->countryJapanese;
            } else {
                bucket.english = p.region;
            }
        }
        (p.observatory ? bucket.observatories : bucket.cities).push_back(std::move(node));
        ++(p.observatory ? report.observatories : report.cities);
    }

    // Kind 1 marks a folder, where the places above have 0. Without a Japanese name the English
    // one takes the first field and the second stays empty, so sorting by the first name still has
    // a key.
    auto folder = [](const std::string& japanese, const std::string& english) {
        StarterNode node;
        node.data.m_iKind = 1;
        const std::string name2 = ToSiteName(english, kLabelBytes).text;
        node.data.m_strName1 = japanese.empty() ? name2 : ToSiteName(japanese, kLabelBytes).text;
        node.data.m_strName2 = japanese.empty() ? std::string() : name2;
        return node;
    };
    const NameOrder order(input.language);
    auto key = [&order](const StarterNode& n) { return order.Key(n); };
    std::vector<StarterNode> tree;
    for (size_t c = 0; c < continents.size(); ++c) {
        if (continents[c].empty()) continue;
        StarterNode continent = folder(Continents()[c].japanese, Continents()[c].english);
        std::vector<StarterNode> countries;
        // Holds Japan back from the sort of the other countries, so that it can be placed ahead of
        // them.
        std::optional<StarterNode> japan;
        for (auto& [code, bucket] : continents[c]) {
            StarterNode country = folder(bucket.japanese, bucket.english);
            if (!bucket.observatories.empty()) {
                // Observatories get a subfolder that comes first in the country, and the cities
                // follow directly beside it. The subfolder is left out when there are none.
                StarterNode observatoryFolder = folder("天文台", "Observatories");
                order.Sort(bucket.observatories, key);
                observatoryFolder.children = std::move(bucket.observatories);
                country.children.push_back(std::move(observatoryFolder));
            }
            order.Sort(bucket.cities, key);
            for (StarterNode& city : bucket.cities) country.children.push_back(std::move(city));
            // Japan comes first in a Japanese list: the program's users live there.
            if (order.Japanese() && code == "JP") japan = std::move(country);
            else countries.push_back(std::move(country));
            // Counts folders, so a country with places on two continents counts twice.
            ++report.countries;
        }
        order.Sort(countries, key);
        if (japan) continent.children.push_back(std::move(*japan));
        for (StarterNode& country : countries) continent.children.push_back(std::move(country));
        tree.push_back(std::move(continent));
    }
    // The continents too end up in the collation order of their names, not in the order of the
    // table.
    order.Sort(tree, key);
    return tree;
}

} // namespace starter
