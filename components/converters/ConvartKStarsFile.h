// KStars' city database: an SQLite file with the table
//
//   city(id, Name, Province, Country, Latitude, Longitude, TZ, TZRule, Elevation)
//
// Latitude and longitude are degree-minute-second texts ("35:39:10",
// "-139:44:30"; north and east positive), TZ the standard offset in hours,
// TZRule a code of KStars' daylight-saving rules, Elevation metres. The
// user's own cities live in such a file ("mycitydb.sqlite").
//
// An import puts each city into the folders Country/Province (created as
// needed, in the order met) and checks every row before the first entry is
// added; an export adds one row per site, with the innermost folders as
// province and country.
//
// An existing database is opened through SQLite itself, never read or
// rewritten behind its back: a transaction another program left unfinished
// (a hot journal) is rolled back and rows committed to a write-ahead log are
// seen, exactly as KStars would; an append is one SQLite transaction in place,
// so a connection KStars holds stays valid and a killed run leaves the old
// rows. A new or replaced file is built in memory and put in place whole; a
// journal or log left beside it would be applied to the new file, so such a
// leftover refuses the run.
#pragma once

#include "components/converters/ConvartFile.h"
#include "components/converters/ExportTreeWalk.h"

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class CLocationData;
class CLocationFile;
class IMarivaneFileConvartNotify;

class CConvartKStarsFile : public CConvartFile, public CExportWriter {
public:
    ~CConvartKStarsFile() override;

    static constexpr const char* kCreateTable =
        "CREATE TABLE city (id INTEGER DEFAULT NULL PRIMARY KEY AUTOINCREMENT, Name TEXT DEFAULT NULL, "
        "Province TEXT DEFAULT NULL, Country TEXT DEFAULT NULL, Latitude TEXT DEFAULT NULL, "
        "Longitude TEXT DEFAULT NULL, TZ REAL DEFAULT NULL, TZRule TEXT DEFAULT NULL, "
        "Elevation REAL NOT NULL DEFAULT -10)";

    // The run must be open for import. Returns a convart::Result.
    int ImportInto(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record);
    // The run must be open for export: a new or empty file gets the table.
    int ExportFrom(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record);

    bool WriteEntry(const CLocationData& data, int level) override;
    bool WriteEnd() override { return true; }
    bool UsesStoredValues() const override { return true; }

    // "35:39:10", "-139:44:30".
    static std::string FormatDms(int positive, unsigned degrees, unsigned minutes, unsigned seconds);

    // The SQLite journal or write-ahead log beside path that SQLite would
    // apply at its next open ("-journal" of an unfinished transaction, a
    // "-wal" with frames), or "".
    static std::string Leftover(const std::string& path);

    // Longest value any column may hold; longer ones are refused before SQLite
    // builds them (a city name fits in a few dozen bytes).
    static constexpr int kMaxValueBytes = 64 * 1024;

private:
    // A new database in memory; false with the reason.
    bool CreateInMemory(std::string& why);
    // The database at path through SQLite (read-write when write or when the
    // file may be written, so that SQLite can finish a leftover); false with
    // the reason.
    bool OpenDatabase(const std::string& path, bool write, std::string& why);
    // The object named "city" is a table; false with the reason.
    bool HasCityTable(std::string& why);
    void PrepareConnection();
    int AppendInPlace(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record);
    void ReportAfterExport(int result);
    void Close();

    sqlite3* m_pDb = nullptr;
    sqlite3_stmt* m_pInsert = nullptr;
    std::vector<std::string> m_Path; // UTF-8 folder names of the walk
    std::string m_strRefused;
    std::vector<std::string> m_NoRule; // UTF-8 names of sites written without their rule
    long long m_llNoRule = 0;
};
