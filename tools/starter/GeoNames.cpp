/*
 * Builds the city list by reading libgeonames twice for names, once with its translation catalogue
 * out of reach and once with it bound, and then a third time for the remaining fields. The city
 * index ties the three passes together. A name counts as Japanese when the two readings differ and
 * the second holds Japanese script.
 */
#include "tools/starter/GeoNames.h"

#include "tools/starter/PlaceText.h"

#include <clocale>
#include <cstdlib>
#include <geonames/geonames.h>
#include <libintl.h>

namespace starter {
namespace {

constexpr const char* kDomain = "geonames";
constexpr const char* kLocaleFolder = "/usr/share/locale";

struct Names {
    std::string city, country;
};

// Entry i belongs to library city i. The names are copied into std::string before the city is
// freed, so they outlive it.
std::vector<Names> ReadNames(int count)
{
    std::vector<Names> names(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        GeonamesCity* city = geonames_get_city(i);
        names[size_t(i)] = {geonames_city_get_name(city), geonames_city_get_country(city)};
        geonames_city_free(city);
    }
    return names;
}

} // namespace

std::vector<GeoCity> LoadGeoCities()
{
    // The library translates through gettext: with its catalogue unbound the
    // names come back in English, bound they come back in Japanese where a
    // translation exists.
    setenv("LANGUAGE", "ja", 1);
    // gettext ignores LANGUAGE while the locale is plain "C", so another locale is set for the two
    // name passes and "C" is put back after them. Environment, locale and text domain are
    // process-wide.
    std::setlocale(LC_ALL, "C.UTF-8");
    const int count = geonames_get_n_cities();
    bindtextdomain(kDomain, "/nonexistent");
    const std::vector<Names> english = ReadNames(count);
    bindtextdomain(kDomain, kLocaleFolder);
    const std::vector<Names> japanese = ReadNames(count);
    bindtextdomain(kDomain, "/nonexistent");
    std::setlocale(LC_ALL, "C");

    std::vector<GeoCity> cities;
    cities.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        GeonamesCity* city = geonames_get_city(i);
        GeoCity c;
        const Names& en = english[size_t(i)];
        const Names& ja = japanese[size_t(i)];
        c.key = FoldedKey(en.city);
        // Some translations are romaji ("Toyama-shi"): only Japanese script counts.
        if (ja.city != en.city && HasJapaneseScript(ja.city)) c.japanese = ja.city;
        c.state = geonames_city_get_state(city);
        c.countryCode = geonames_city_get_country_code(city);
        c.country = en.country;
        // An untranslated name comes back equal to the English one and leaves the field empty,
        // which is how users of GeoCity tell that there is none.
        if (ja.country != en.country && HasJapaneseScript(ja.country)) c.countryJapanese = ja.country;
        c.latitude = geonames_city_get_latitude(city);
        c.longitude = geonames_city_get_longitude(city);
        geonames_city_free(city);
        cities.push_back(std::move(c));
    }
    return cities;
}

} // namespace starter
