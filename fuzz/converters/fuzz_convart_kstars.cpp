/*
 * Runs the KStars converter on arbitrary bytes, which ConvartFuzzOne saves as a .sqlite file for
 * import and export. Random bytes seldom form a database, so the seed is a real one, built in
 * memory and taken as a file image.
 */
#include "components/converters/FileConvartKStars.h"
#include "fuzz/converters/ConvartFuzz.h"

#include <sqlite3.h>

#include <string>
#include <vector>

static mvcom::ComPtr<IMarivaneFileConvart> Make()
{
    return mvcom::ComPtr<IMarivaneFileConvart>::Adopt(new CFileConvartKStars);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ConvartFuzzOne(&Make, ".sqlite", data, size);
}

// A small city database as KStars keeps the user's cities.
extern "C" void MarivaneFuzzSeeds(std::vector<std::string>* seeds)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) return;
    // The rows differ in what a reader must handle: a zone rule of '--' against 'EU', and a filled
    // against an empty province.
    sqlite3_exec(db,
                 "CREATE TABLE city (id INTEGER DEFAULT NULL PRIMARY KEY AUTOINCREMENT, Name TEXT, Province TEXT, "
                 "Country TEXT, Latitude TEXT, Longitude TEXT, TZ REAL, TZRule TEXT, Elevation REAL NOT NULL DEFAULT "
                 "-10);"
                 "INSERT INTO city (Name, Province, Country, Latitude, Longitude, TZ, TZRule, Elevation) VALUES "
                 "('Mitaka', 'Tokyo', 'Japan', '35:40:23', '139:32:17', 9, '--', 58),"
                 "('Berlin', '', 'Germany', '52:31:12', '13:24:18', 1, 'EU', 34);",
                 nullptr, nullptr, nullptr);
    sqlite3_int64 size = 0;
    // With flags 0 the image is a separate copy that the caller must release with sqlite3_free,
    // which accepts null.
    unsigned char* image = sqlite3_serialize(db, "main", &size, 0);
    if (image) seeds->push_back(std::string(reinterpret_cast<const char*>(image), size_t(size)));
    sqlite3_free(image);
    sqlite3_close(db);
}
