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
// province and country. The file is read and written as a whole in memory:
// SQLite never opens the foreign file itself, so neither its locks nor its
// journals meet the run's own.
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

private:
    // Opens the file's bytes as a database in memory; false with the reason.
    bool Load(std::string bytes, bool readOnly, std::string& why);
    void Close();

    sqlite3* m_pDb = nullptr;
    sqlite3_stmt* m_pInsert = nullptr;
    std::vector<std::string> m_Path; // UTF-8 folder names of the walk
    std::string m_strRefused;
    std::vector<std::string> m_NoRule; // UTF-8 names of sites written without their rule
    long long m_llNoRule = 0;
};
