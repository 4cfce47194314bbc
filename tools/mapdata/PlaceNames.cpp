/*
 * Builds the list of places named on the map from the city table of libgeonames. Each city's name
 * is read twice, first with the gettext domain bound to a folder without catalogues and then to
 * the real one, and the two lists are paired by city index. The English name is folded to ASCII,
 * the Japanese one converted to code page 932, and both are cut to one byte less than the name
 * field. The passes depend on process-wide state (LANGUAGE, the locale, the domain binding), so
 * their order matters.
 */
#include "tools/mapdata/PlaceNames.h"

#include "platform/CodePage.h"

#include <QString>

#include <clocale>
#include <cstdlib>
#include <geonames/geonames.h>
#include <libintl.h>

namespace placenames {
namespace {

constexpr const char* kDomain = "geonames";
constexpr const char* kLocaleFolder = "/usr/share/locale";

std::string AsciiName(const char* utf8)
{
    // Decomposition turns "é" into "e" plus a combining accent, and the ASCII filter below then
    // drops only the accent. A letter that does not decompose, such as "ø", disappears altogether.
    const QString folded = QString::fromUtf8(utf8).normalized(QString::NormalizationForm_KD);
    std::string out;
    for (QChar c : folded)
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) out += char(c.unicode());
    return out;
}

std::vector<std::string> Names(int count)
{
    std::vector<std::string> names(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        GeonamesCity* city = geonames_get_city(i);
        // The std::string takes its copy of the name before the city is freed.
        names[size_t(i)] = geonames_city_get_name(city);
        geonames_city_free(city);
    }
    return names;
}

} // namespace

int MinZoomForPopulation(unsigned population)
{
    // Limits run from large to small, so the first match is the lowest zoom: 1500000 first meets
    // 1000000 at index 3 and gives 4.
    static const unsigned limits[] = {10000000, 5000000, 2000000, 1000000, 300000, 100000};
    for (int level = 0; level < 6; ++level)
        if (population >= limits[level]) return level + 1;
    return 7;
}

std::string CutCp932(const std::string& text, size_t maxBytes)
{
    size_t at = 0;
    while (at < text.size()) {
        const size_t width = platform::IsCp932LeadByte((unsigned char)text[at]) ? 2 : 1;
        if (at + width > maxBytes) break;
        at += width;
    }
    return text.substr(0, at);
}

std::vector<CMapFileWriter::Place> Load()
{
    // The library translates names through gettext: with its catalogue
    // unbound every name comes back in English, bound it comes back in
    // Japanese where a translation exists.
    setenv("LANGUAGE", "ja", 1);
    // gettext ignores LANGUAGE in the plain "C" locale, so a different one must be active during
    // both passes.
    std::setlocale(LC_ALL, "C.UTF-8");
    const int count = geonames_get_n_cities();
    bindtextdomain(kDomain, "/nonexistent");
    const std::vector<std::string> english = Names(count);
    bindtextdomain(kDomain, kLocaleFolder);
    const std::vector<std::string> japanese = Names(count);
    std::setlocale(LC_ALL, "C");

    std::vector<CMapFileWriter::Place> places;
    places.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        GeonamesCity* city = geonames_get_city(i);
        CMapFileWriter::Place place;
        place.minZoom = MinZoomForPopulation(geonames_city_get_population(city));
        place.longitude = float(geonames_city_get_longitude(city));
        place.latitude = float(geonames_city_get_latitude(city));
        geonames_city_free(city);
        place.english = AsciiName(english[size_t(i)].c_str()).substr(0, mapformat::kNameTextBytes - 1);
        // A name with no Japanese translation is shown in English.
        std::string sjis;
        // The English fallback is ASCII and already cut, so CutCp932 leaves it unchanged.
        if (japanese[size_t(i)] == english[size_t(i)] || !platform::Utf8ToCp932(japanese[size_t(i)], sjis))
            sjis = place.english;
        place.japanese = CutCp932(sjis, mapformat::kNameTextBytes - 1);
        places.push_back(std::move(place));
    }
    return places;
}

} // namespace placenames
