// The cities of libgeonames with their country and, where its translations
// have one, their Japanese name; the starter takes countries and Japanese
// names from here.
#pragma once

#include <string>
#include <vector>

namespace starter {

struct GeoCity {
    std::string key;         // the English name folded for matching (FoldedKey)
    std::string japanese;    // UTF-8; empty when there is no translation
    std::string state;       // UTF-8, English
    std::string countryCode; // ISO 3166 alpha-2
    std::string country;     // English
    std::string countryJapanese; // empty when there is no translation
    double latitude = 0;
    double longitude = 0;
};

// Every city of the library; the library's data and translations are
// linked in and installed with it.
std::vector<GeoCity> LoadGeoCities();

} // namespace starter
