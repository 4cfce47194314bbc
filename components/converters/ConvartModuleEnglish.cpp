// English forms of the converter module's texts, by the same numbers.
#include "components/converters/ConvartModuleEnglish.h"

#include "components/converters/ConvartResources.h"
#include "platform/Strings.h"

namespace convart {

// Called once, from inside the guarded first lookup in LoadModuleString, directly after the
// built-in texts have been registered. It has no guard of its own against a second run, so other
// code should go through LoadModuleString instead of calling it.
void RegisterEnglishModuleStrings()
{
    platform::RegisterTranslation(
        platform::kLanguageEnglish, kModuleStrings,
        {
            {IDS_PROJNAME, "Marvfcnv"},
            {IDS_DESC_TARVO95, "Observatory Infomation File Convart Class for Tarvo95"},
            {IDS_FILTER_TARVO95, "Tarvo for Windows 95 site files (*.dat) |*.dat||"},
            {IDS_NAME_TARVO95, "Tarvo for Windows 95"},
            {IDS_DESC_THESKY, "Observatory Infomation File Convart Class for The Sky for Win32 Version 1.0"},
            {IDS_NAME_THESKY, "The Sky for Win32 Version 1.0"},
            {IDS_FILTER_THESKY, "The Sky for Win32 Version 1.0 site files (*.loc) |*.loc||"},
            {IDS_DESC_STELLANAV,
             "Observatory Infomation File Convart Class for StellaNavigator for Windows 95 / Version 5"},
            {IDS_NAME_STELLANAV, "Stella Navigator for Windows 95 / Version 5"},
            {IDS_FILTER_STELLANAV, "Stella Navigator for Windows 95 / Version 5 site files (*.obs) |*.obs||"},
            {IDS_DESC_CSV, "Observatory Infomation File Convart Class for CSV"},
            {IDS_NAME_CSV, "CSV (text)"},
            {IDS_FILTER_CSV, "CSV site files (*.csv) |*.csv||"},
            {IDS_SCAN_STELLANAV, "Checking the Stella Navigator for Windows 95 / Version 5 site file for errors..."},
            {IDS_THESKY_JAPAN,
             "The Japanese edition of The Sky for Win32 Version 1.0 sorts its data so that only prefecture names "
             "or Antarctica may come first: \"JAPAN.loc\" cannot be the name of an export file."},
            {IDS_DESC_TEXT, "Observatory Infomation File Convart Class for Text"},
            {IDS_FILTER_TEXT, "Text site files (*.txt) |*.txt||"},
            {IDS_NAME_TEXT, "Text"},
            {IDS_SCAN_TEXT, "Checking the text site file for errors..."},
            {IDS_VALUE_DOES_NOT_FIT,
             "A value of the site \"%s\" does not fit this format's fields.\n\n"
             "The export was stopped. The output file was not changed."},
            {IDS_THESKY_TOO_MANY,
             "A The Sky for Win32 Version 1.0 site file holds at most 65535 sites.\n\n"
             "The export was stopped. The output file was not changed."},
            {IDS_FILE_ERROR, "%s\n\nThe file cannot be accessed.\n%s"},
            {IDS_NOT_REGULAR_FILE, "%s\n\nThis is not a regular file and cannot be converted."},
            {IDS_FILE_TOO_LARGE, "%s\n\nThe file is too large (%s bytes at most)."},
            {IDS_SAME_AS_SITE_FILE, "%s\n\nSites cannot be exported into the site file they come from."},
            {IDS_CANNOT_REPLACE,
             "%s\n\nNo new file can be made in the output folder, so the file cannot be replaced. "
             "The file was not changed.\n%s"},
            {IDS_IMPORT_BAD_LINE,
             "%s\n\nLine %s, site \"%s\": the %s is not valid: \"%s\"\n\n"
             "The import was stopped. Nothing was added to the site file."},
            {IDS_IMPORT_BAD_RECORD,
             "%s\n\nRecord %s (site \"%s\"): the %s is not valid: \"%s\"\n\n"
             "The import was stopped. Nothing was added to the site file."},
            {IDS_IMPORT_NOTHING, "%s\n\nNo sites were found. The file is not in this format, or it is damaged."},
            {IDS_COPY_FAILED, "%s\n\nA working copy cannot be made.\n%s"},
            {IDS_CSV_OTHER_COLUMNS,
             "%s\n\nThis file's header row differs from the columns written, so nothing can be added to it. "
             "Its header row is:\n%s"},
            {IDS_DESC_STELLARIUM, "Observatory Infomation File Convart Class for Stellarium"},
            {IDS_NAME_STELLARIUM, "Stellarium locations"},
            {IDS_FILTER_STELLARIUM, "Stellarium locations (*.txt) |*.txt||"},
            {IDS_STELLARIUM_SKIPPED, "%s\n\n%s sites on bodies other than the Earth were not imported."},
            {IDS_STELLARIUM_NO_RULE,
             "%s\n\n%s sites in time zones whose daylight-saving rule is not in the rules table were imported "
             "with their standard offset only (no daylight saving)."},
            {IDS_FIELD_NAME1, "name"},
            {IDS_FIELD_NAME2, "second name"},
            {IDS_FIELD_LONGITUDE, "longitude"},
            {IDS_FIELD_LATITUDE, "latitude"},
            {IDS_FIELD_ELEVATION, "elevation"},
            {IDS_FIELD_TIME_DIFFERENCE, "offset from UTC"},
            {IDS_FIELD_DST_CODE, "daylight-saving code"},
            {IDS_FIELD_NOTES, "notes"},
            {IDS_FIELD_POSITION_LINE, "position line"},
            {IDS_FIELD_HEMISPHERE, "hemisphere"},
            {IDS_FIELD_URL, "link"},
            {IDS_FIELD_CSV_HEADER, "header row"},
            {IDS_FIELD_CSV_SYNTAX, "CSV syntax (quotes, number of columns)"},
            {IDS_FIELD_KIND, "kind"},
            {IDS_FIELD_PATH, "folder path"},
            {IDS_FIELD_TIME_ZONE, "time zone"},
            {IDS_FIELD_COUNTRY, "country"},
            {IDS_FIELD_PROVINCE, "province"},
            {IDS_FIELD_DST_RULE, "daylight-saving rule"},
            {IDS_DESC_JSON, "Observatory Infomation File Convart Class for JSON"},
            {IDS_NAME_JSON, "JSON (Marivane)"},
            {IDS_FILTER_JSON, "JSON site files (*.json) |*.json||"},
            {IDS_JSON_REFUSED, "%s\n\n%s\n\nThe import was stopped. Nothing was added to the site file."},
            {IDS_DESC_KSTARS, "Observatory Infomation File Convart Class for KStars"},
            {IDS_NAME_KSTARS, "KStars city database"},
            {IDS_FILTER_KSTARS, "KStars city databases (*.sqlite) |*.sqlite||"},
            {IDS_KSTARS_NOT_CITY_DB, "%s\n\nThis is not a KStars city database (an SQLite file with a city table).\n%s"},
            {IDS_KSTARS_UNKNOWN_RULE,
             "%s\n\n%s cities whose daylight-saving rule code is not in the rules table were imported without "
             "daylight saving (code 0):\n%s"},
            {IDS_KSTARS_NO_RULE,
             "%s\n\n%s sites whose daylight-saving code has no KStars rule were written without a rule (--):\n%s"},
            {IDS_REPLACED_UNKNOWN,
             "%s\n\nIn %s names, characters Shift-JIS cannot hold were replaced by \"?\"."},
            {IDS_FIELD_NAME_CHARACTERS, "name (characters Shift-JIS cannot hold)"},
            {IDS_KSTARS_LEFTOVER,
             "%s\n\nSQLite left %s beside this database: another program's last write was not finished. "
             "A file put in its place would get that leftover applied at SQLite's next open. Open the database "
             "once with KStars or sqlite3 so that SQLite finishes it, then try again. Nothing was written."},
            {IDS_KSTARS_CANNOT_OPEN, "%s\n\nSQLite could not open this database (%s). Nothing was written."},
            {IDS_KSTARS_TRIGGERS,
             "%s\n\nThe city table of this database has triggers (%s), which adding rows would run. "
             "Nothing was written."},
            {IDS_KSTARS_NO_CITY_TABLE, "no table \"city\""},
            {IDS_OUT_OF_MEMORY, "out of memory"},
        });
}

} // namespace convart
