/*
 * Exchanges sites with KStars databases, SQLite files holding a table named city. An import checks
 * and converts the rows in rowid order and files each site under folders for its country and
 * province. An export lets CExportTreeWalk feed WriteEntry, which remembers the folders it passes
 * and inserts one row per site. A target without content gets a database built in memory and
 * written through the run's working copy, while a file with content receives its rows in one
 * transaction of its own. The connection and the insert statement are shared by these steps, so
 * both must be ready before the walk starts.
 */
#include "components/converters/ConvartKStarsFile.h"

#include "components/converters/ConvartEntry.h"
#include "components/converters/ConvartFields.h"
#include "components/converters/ConvartModule.h"
#include "components/converters/ConvartReport.h"
#include "components/converters/ConvartResources.h"
#include "components/converters/ImportBatch.h"
#include "components/converters/KStarsRules.h"
#include "components/converters/MarivaneFileConvart.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "sitefile/LocationFile.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <unistd.h>
#include <unordered_map>

namespace {

// The import reads the columns by number, so both queries must keep the same eight in the same
// order.
constexpr const char* kSelect =
    "SELECT Name, Province, Country, Latitude, Longitude, TZ, TZRule, Elevation FROM city ORDER BY rowid";
// Files of older KStars versions have no elevation column.
constexpr const char* kSelectWithoutElevation =
    "SELECT Name, Province, Country, Latitude, Longitude, TZ, TZRule, NULL FROM city ORDER BY rowid";
// WriteEntry binds by the numbers ?1 to ?8, so this list and its binds have to change together.
constexpr const char* kInsert = "INSERT INTO city (Name, Province, Country, Latitude, Longitude, TZ, TZRule, Elevation) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
// The names listed in a notice; the count says how many there were.
constexpr size_t kNamesShown = 10;

// An SQL NULL gives a null pointer and becomes an empty text. The byte count is asked after the
// text, because fetching the text may convert the value and change its length.
std::string ColumnText(sqlite3_stmt* s, int column)
{
    const unsigned char* text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(s, column)))
                : std::string();
}

// A number column: a stored number is taken as it is (SQLite's text of a
// REAL is its slow printf), a text one must be a plain decimal.
bool ColumnNumber(sqlite3_stmt* s, int column, double* value)
{
    // The type is asked before any text is fetched, since a conversion leaves the reported type
    // undefined.
    const int type = sqlite3_column_type(s, column);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        *value = sqlite3_column_double(s, column);
        // A REAL can hold an infinity, which the callers could neither round nor split into hours
        // and minutes.
        return std::isfinite(*value);
    }
    // A NULL arrives here as an empty text and is refused, as the strict form needs at least one
    // digit.
    return convart::ParseStrictDecimal(ColumnText(s, column), value);
}

// A zero byte counts too, which keeps NUL free as the separator in the folder keys of ImportInto.
// The cast matters where char is signed: a UTF-8 byte such as 0xE3 would be negative there and
// pass for a control byte.
bool HasControlByte(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// "+35° 39' 10\"", "35 39 10", "-139:44:30", "35.6581", "139:44:30E" as the
// D:M:S form ParseAngle reads.
std::string NormalizeDms(std::string_view text)
{
    text = convart::Trim(text);
    std::string out;
    std::string number;
    // Moves the collected number to the output, with a colon unless it comes first or follows the
    // sign. For "+35° 39' 10\"" the degree sign flushes 35, the blank after it finds nothing to
    // flush, and the result is "+35:39:10".
    auto flush = [&] {
        if (number.empty()) return;
        if (!out.empty() && out.back() != '-' && out.back() != '+') out.push_back(':');
        out += number;
        number.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || c == '.') {
            number.push_back(c);
        } else if ((c == '-' || c == '+') && out.empty() && number.empty()) {
            // A sign is taken only before everything else; a later one falls through to the last
            // branch, which gives the text back unchanged.
            out.push_back(c);
        } else if (c == ' ' || c == ':' || c == '\'' || c == '"') {
            flush();
        } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xB0') { // the degree sign
            flush();
            // The degree sign is two bytes in UTF-8, and the second is skipped here.
            ++i;
        } else if (i + 1 == text.size() && std::strchr("NSEWnsew", c)) {
            flush();
            // The letter follows the last number without a colon, so "139:44:30 E" becomes
            // "139:44:30E".
            out.push_back(c);
            return out;
        } else {
            return std::string(text); // ParseAngle refuses it and the row is named
        }
    }
    // The last number may have no mark behind it and is then still waiting.
    flush();
    return out;
}

// A text from the file as a message shows it: control characters as "?",
// at most 80 bytes, cut between characters.
std::string Quoted(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (text.size() > 80) {
        // Bytes of the form 10xxxxxx continue a character, so the cut steps back to the byte that
        // starts it. With a three-byte character at 79 to 81 the cut moves from 80 to 79 and the
        // character is dropped whole.
        size_t cut = 80;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut) + "...";
    }
    return text;
}

// names may hold fewer entries than count says: with 12 sites and 10 names kept, the list ends in
// " ...".
std::string JoinNames(const std::vector<std::string>& names, long long count)
{
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : "、") + name;
    if (count > static_cast<long long>(names.size())) text += " ...";
    return text;
}

} // namespace

CConvartKStarsFile::~CConvartKStarsFile() { Close(); }

// Can be called again at no cost, as both pointers are cleared. The statement goes first because
// sqlite3_close refuses a connection that still has one; for the same reason a method must
// finalize its own local statements before it calls this.
void CConvartKStarsFile::Close()
{
    if (m_pInsert) sqlite3_finalize(m_pInsert);
    m_pInsert = nullptr;
    if (m_pDb) sqlite3_close(m_pDb);
    m_pDb = nullptr;
}

// Must run right after an open and before the first statement, so that the settings hold when the
// schema is first read.
void CConvartKStarsFile::PrepareConnection()
{
    // The file's schema is not ours: none of its triggers, views or unsafe
    // functions run, and no value grows past what a city row can hold.
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // A stored row or value above the limit makes sqlite3_step fail, and ImportInto then reports
    // that row as unreadable.
    sqlite3_limit(m_pDb, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    // KStars writing at the same moment is waited for briefly, then refused.
    sqlite3_busy_timeout(m_pDb, 2000);
}

// The database lives only as long as the connection, so its image has to be taken before Close.
bool CConvartKStarsFile::CreateInMemory(std::string& why)
{
    Close();
    if (sqlite3_open_v2(":memory:", &m_pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        why = m_pDb ? std::string(sqlite3_errmsg(m_pDb)) : convart::LoadModuleString(convart::IDS_OUT_OF_MEMORY);
        return false;
    }
    PrepareConnection();
    return true;
}

bool CConvartKStarsFile::OpenDatabase(const std::string& path, bool write, std::string& why)
{
    Close();
    // An import also opens for writing where it may, because recovering a leftover journal needs
    // write access. There is no create flag: a file that has vanished is an error and not a new
    // empty database.
    const int flags = write || ::access(path.c_str(), W_OK) == 0 ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(path.c_str(), &m_pDb, flags, nullptr) != SQLITE_OK) {
        // SQLite normally returns a handle even when the open fails. It carries the message and is
        // released by the next Close; without memory for it there is none.
        why = m_pDb ? std::string(sqlite3_errmsg(m_pDb)) : convart::LoadModuleString(convart::IDS_OUT_OF_MEMORY);
        return false;
    }
    PrepareConnection();
    return true;
}

bool CConvartKStarsFile::HasCityTable(std::string& why)
{
    // A view or anything else of that name could run without end. Reading the
    // schema is the first read: SQLite finishes any leftover here.
    sqlite3_stmt* s = nullptr;
    bool table = false;
    // Starts as an error so that a failed prepare is told apart from a query that ran. Only the
    // latter may say that the city table is missing; otherwise SQLite's own message is shown.
    int step = SQLITE_ERROR;
    if (sqlite3_prepare_v2(m_pDb, "SELECT type FROM sqlite_schema WHERE name = 'city' COLLATE NOCASE", -1, &s,
                           nullptr) == SQLITE_OK &&
        (step = sqlite3_step(s)) == SQLITE_ROW)
        table = ColumnText(s, 0) == "table";
    if (!table)
        why = step == SQLITE_ROW || step == SQLITE_DONE ? convart::LoadModuleString(convart::IDS_KSTARS_NO_CITY_TABLE)
                                                        : std::string(sqlite3_errmsg(m_pDb));
    // Comes after why has been filled, since a further call may replace the connection's message.
    // A null statement is accepted.
    sqlite3_finalize(s);
    return table;
}

std::string CConvartKStarsFile::Leftover(const std::string& path) { return platform::SqliteLeftoverBeside(path); }

std::string CConvartKStarsFile::FormatDms(int positive, unsigned degrees, unsigned minutes, unsigned seconds)
{
    // Zero gets no sign, whichever side the flag names. Degrees are not padded: flag 0 with 139,
    // 44 and 30 gives "-139:44:30", and all zeros give "0:00:00".
    std::string out = positive || degrees + minutes + seconds == 0 ? "" : "-";
    out += std::to_string(degrees);
    out.push_back(':');
    convart::AppendZeroFilled(out, minutes, 2);
    out.push_back(':');
    convart::AppendZeroFilled(out, seconds, 2);
    return out;
}

int CConvartKStarsFile::ImportInto(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record)
{
    using namespace convart;
    // The run checked the file; SQLite takes its own locks from here.
    Finish(1);
    std::string why;
    if (!OpenDatabase(GetFileName(), false, why)) {
        ShowMessage(FormatModuleString(IDS_KSTARS_CANNOT_OPEN, {GetFileName(), why}));
        return kFailed;
    }
    if (!HasCityTable(why)) {
        ShowMessage(FormatModuleString(IDS_KSTARS_NOT_CITY_DB, {GetFileName(), why}));
        Close();
        return kFailed;
    }
    sqlite3_stmt* s = nullptr;
    // The second query is tried after any failure of the first, so when both fail the message
    // shown belongs to the second.
    if (sqlite3_prepare_v2(m_pDb, kSelect, -1, &s, nullptr) != SQLITE_OK &&
        sqlite3_prepare_v2(m_pDb, kSelectWithoutElevation, -1, &s, nullptr) != SQLITE_OK) {
        ShowMessage(FormatModuleString(IDS_KSTARS_NOT_CITY_DB, {GetFileName(), sqlite3_errmsg(m_pDb)}));
        Close();
        return kFailed;
    }
    struct City {
        // Either may be empty, and then no folder is made for that level.
        std::string country, province; // Shift-JIS
        CLocationData data{CLocationFile::GetNoteSize()};
    };

    // Adding: a folder for the country and one for the province under it,
    // made the first time they are named.
    int result = kDone;
    FolderEnds ends(file);
    auto add = [&](int parent, CLocationData& data, int* added) { return ends.Add(parent, data, added); };
    // Folders by their names from the target (joined with NUL, which no name holds).
    std::map<std::string, int> folders;
    CLocationData folder(CLocationFile::GetNoteSize());
    auto folderOf = [&](int parent, const std::string& key, const std::string& name, int* out) {
        // The map starts empty on each run, so only folders made by this run are found again;
        // those already below the target are not looked up here.
        auto it = folders.find(key);
        if (it == folders.end()) {
            ResetEntry(folder, 1);
            folder.m_strName1 = name;
            int added = -1;
            if (!add(parent, folder, &added)) return false;
            it = folders.emplace(key, added).first;
        }
        *out = it->second;
        return true;
    };
    long long done = 0, scale = 1;
    // Adds one city below its folders. On false the caller must stop, and result tells why:
    // kFailed when an entry could not be added, kCancelled when Progress returned 0. A province
    // without a country goes straight under the target record.
    auto addCity = [&](City& c) {
        int parent = int(record);
        if (!c.country.empty() && !folderOf(parent, c.country, c.country, &parent)) {
            result = kFailed;
            return false;
        }
        // The key includes the country, so provinces of the same name in two countries get a
        // folder each. A country's own key holds no NUL and cannot collide with them.
        if (!c.province.empty() &&
            !folderOf(parent, c.country + '\0' + c.province, c.province, &parent)) {
            result = kFailed;
            return false;
        }
        int added = -1;
        if (!add(parent, c.data, &added)) {
            result = kFailed;
            return false;
        }
        if (!notify->Progress(int(++done * 100 / scale), c.data.m_strName1)) {
            result = kCancelled;
            return false;
        }
        return true;
    };

    // When the run's batch can be taken back, each city is added as soon as
    // it is read and a faulty row takes back what was added; otherwise every
    // row is read and checked first. A deque: a city once read never moves.
    const bool onePass = CanTakeBackImport();
    if (onePass) {
        sqlite3_stmt* count = nullptr;
        // One pass needs the total before the rows have been read. scale is a divisor, so an empty
        // table still leaves it at 1.
        if (sqlite3_prepare_v2(m_pDb, "SELECT count(*) FROM city", -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            scale = std::max<long long>(sqlite3_column_int64(count, 0), 1);
        sqlite3_finalize(count);
    }
    // Filled only when the rows are checked first; in one pass current is used again for each row.
    std::deque<City> cities;
    City current;
    long long read = 0;
    std::vector<std::string> unknownRule;
    long long unknownCount = 0, row = 0;
    ImportError error;
    std::string sjis;
    int step = SQLITE_ROW;
    while (!error.set && (step = sqlite3_step(s)) == SQLITE_ROW) {
        ++row;
        const std::string name1 = ColumnText(s, 0);
        // The message names the row as the database holds it (UTF-8), not as
        // Shift-JIS would have kept it ("Alcal?? de Henares").
        auto fault = [&](unsigned field, std::string_view found) {
            // The first fault is the one reported.
            if (error.set) return;
            error.utf8 = true;
            error.Set(true, row, name1, field, found);
        };
        City& c = onePass ? current : cities.emplace_back();
        CLocationData& d = c.data;
        // In one pass the entry still holds the previous site, whose values must not leak into a
        // row that leaves one out.
        ResetEntry(d, 0);
        // Reads a name column, trimmed and turned into Shift-JIS. The fit is tested on the
        // converted text because that is what gets stored, while the fault shows the original
        // UTF-8.
        auto name = [&](int column, std::string& out, unsigned field) {
            const std::string text = ColumnText(s, column);
            const std::string_view utf8 = Trim(text);
            if (HasControlByte(utf8) || !ToCp932Text(utf8, sjis) || !NameFits(sjis)) {
                fault(field, utf8);
                return false;
            }
            out = sjis;
            return true;
        };
        if (!name(0, d.m_strName1, IDS_FIELD_NAME1) || !name(1, c.province, IDS_FIELD_PROVINCE) ||
            !name(2, c.country, IDS_FIELD_COUNTRY))
            break;
        // Only the site's own name is required; province and country may be empty.
        if (d.m_strName1.empty()) {
            fault(IDS_FIELD_NAME1, "");
            break;
        }
        CLocationOnEarth& p = d.m_Position;
        const std::string latitude = ColumnText(s, 3), longitude = ColumnText(s, 4);
        if (!ParseAngle(NormalizeDms(latitude), 90, 'N', 'S', &p.m_iLatitudeN, &p.m_uiLatitudeD, &p.m_uiLatitudeM,
                        &p.m_uiLatitudeS)) {
            // The message quotes the column as stored, not its normalized form.
            fault(IDS_FIELD_LATITUDE, latitude);
            break;
        }
        if (!ParseAngle(NormalizeDms(longitude), 180, 'E', 'W', &p.m_iLongitudeE, &p.m_uiLongitudeD,
                        &p.m_uiLongitudeM, &p.m_uiLongitudeS)) {
            fault(IDS_FIELD_LONGITUDE, longitude);
            break;
        }
        // NULL also stands in for the column older files lack; the height then stays as ResetEntry
        // left it.
        if (sqlite3_column_type(s, 7) != SQLITE_NULL) {
            double metres = 0;
            // The value is tested before rounding, so the margin of 1 lets through a fraction just
            // past a limit that may round back to it.
            if (!ColumnNumber(s, 7, &metres) || metres < kMinElevation - 1 || metres > kMaxElevation + 1) {
                fault(IDS_FIELD_ELEVATION, ColumnText(s, 7));
                break;
            }
            p.m_iLandHeight = int(std::lround(metres));
        }
        double hours = 0;
        // The largest difference is kMaxHours and 59 minutes, and 59.0 / 60 is those minutes in
        // hours.
        if (!ColumnNumber(s, 5, &hours) || std::fabs(hours) > kMaxHours + 59.0 / 60) {
            fault(IDS_FIELD_TIME_DIFFERENCE, ColumnText(s, 5));
            break;
        }
        // Rounding to whole minutes before the split absorbs the error of decimal hours: -3.5
        // gives -210, hence minus, 3 hours and 30 minutes, and 5.75 gives 345, hence 5 hours and
        // 45. Zero counts as plus.
        const long minutes = std::lround(hours * 60);
        d.m_iTimeDifferencePlus = minutes >= 0 ? 1 : 0;
        d.m_iTimeDifferenceH = int(std::labs(minutes) / 60);
        d.m_iTimeDifferenceM = int(std::labs(minutes) % 60);
        const std::string rule(Trim(ColumnText(s, 6)));
        const int code = kstars::DstCodeFor(rule, int(minutes));
        // A rule without a code does not stop the import. The site gets code 0, and the notice at
        // the end counts it and names the first few.
        if (code < 0) {
            if (unknownRule.size() < kNamesShown) unknownRule.push_back(std::string(Trim(name1)));
            ++unknownCount;
        }
        d.m_iDstCode = code < 0 ? 0 : code;
        // A result other than 0 is the id of the field at fault.
        if (unsigned field = CheckSiteValues(d)) {
            fault(field, latitude + " " + longitude);
            break;
        }
        ++read;
        if (onePass && !addCity(c)) break;
    }
    // A break out of the loop has either set error or changed result, so what is left here is a
    // step that SQLite could not finish. After four good rows the fault is reported for row 5.
    if (!error.set && step != SQLITE_DONE && result == kDone) {
        // A damaged database: the row that could not be read is named.
        error.Set(true, row + 1, "", IDS_FIELD_CSV_SYNTAX, platform::Utf8ToCp932Lossy(sqlite3_errmsg(m_pDb)));
    }
    sqlite3_finalize(s);
    Close();
    if (error.set) {
        // Without one pass nothing has been added yet; the cities are still in the deque.
        if (onePass) TakeBackImport();
        ReportImportError(error, GetFileName());
        return kFailed;
    }
    if (read == 0 && result == kDone) {
        ShowMessage(FormatModuleString(IDS_IMPORT_NOTHING, {GetFileName()}));
        return kFailed;
    }
    if (!onePass) {
        // An empty table has returned above, so this divisor is at least 1.
        scale = static_cast<long long>(cities.size());
        for (City& c : cities)
            if (!addCity(c)) break;
    }
    if (result == kDone && unknownCount)
        ShowMessage(FormatModuleString(IDS_KSTARS_UNKNOWN_RULE,
                                       {GetFileName(), std::to_string(unknownCount), JoinNames(unknownRule, unknownCount)}),
                    false);
    return result;
}

// Folders write no row and only extend m_Path for the sites below them. On false m_strRefused
// holds the name of an entry whose values were refused, but stays as it was when the insert itself
// failed.
bool CConvartKStarsFile::WriteEntry(const CLocationData& data, int level)
{
    if (level < 0) level = 0;
    // m_Path holds the folders above the current entry. Cutting it to level drops those the walk
    // has left: a step from level 2 back to level 1 keeps one name.
    if (m_Path.size() > size_t(level)) m_Path.resize(size_t(level));
    std::string name;
    if (!convart::ToUtf8(data.m_strName1, name)) {
        m_strRefused = data.m_strName1;
        return false;
    }
    if (data.IsFolder()) {
        m_Path.push_back(name);
        return true;
    }
    if (convart::CheckSiteValues(data)) {
        m_strRefused = data.m_strName1;
        return false;
    }
    // The innermost folder is the province, the one above it the country; a
    // site in one folder only has that folder as its country.
    std::string country, province;
    // Folders further out are not written: under Europe, France and Brittany a site gets the
    // country France and the province Brittany.
    if (m_Path.size() >= 2) {
        country = m_Path[m_Path.size() - 2];
        province = m_Path.back();
    } else if (m_Path.size() == 1) {
        country = m_Path.back();
    }
    const char* rule = convart::kstars::RuleFor(data.m_iDstCode);
    if (!rule) {
        // The names stop at kNamesShown while the count goes on, which is how JoinNames knows that
        // some are missing.
        if (m_NoRule.size() < kNamesShown) m_NoRule.push_back(name);
        ++m_llNoRule;
        rule = convart::kstars::kNoRule;
    }
    const CLocationOnEarth& p = data.m_Position;
    const std::string latitude = FormatDms(p.m_iLatitudeN, p.m_uiLatitudeD, p.m_uiLatitudeM, p.m_uiLatitudeS);
    const std::string longitude = FormatDms(p.m_iLongitudeE, p.m_uiLongitudeD, p.m_uiLongitudeM, p.m_uiLongitudeS);
    // Minutes become a fraction and the sign covers the whole: minus, 3 and 30 give -3.5, which
    // the import rounds back to the same minutes.
    double hours = data.m_iTimeDifferenceH + data.m_iTimeDifferenceM / 60.0;
    if (!data.m_iTimeDifferencePlus) hours = -hours;
    sqlite3_stmt* s = m_pInsert;
    // One prepared insert serves every site, and SQLite takes new values only after a reset. The
    // binds below set all eight, so nothing stays from the previous site.
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, name.data(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, province.data(), int(province.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, country.data(), int(country.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 4, latitude.data(), int(latitude.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 5, longitude.data(), int(longitude.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(s, 6, hours);
    // Bound without a copy, unlike the local strings above, so the rule text must stay valid until
    // the next bind or the finalize.
    sqlite3_bind_text(s, 7, rule, -1, SQLITE_STATIC);
    sqlite3_bind_double(s, 8, double(p.m_iLandHeight));
    return sqlite3_step(s) == SQLITE_DONE;
}

int CConvartKStarsFile::ExportFrom(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record)
{
    using namespace convart;
    // OpenExport leaves the size at 0 for a new file and for a replacing export, so only an append
    // to a file with content goes this way.
    if (GetSize() > 0) return AppendInPlace(notify, file, record);

    // A new, emptied or replaced file: built in memory, put in place whole.
    const std::string leftover = Leftover(GetFileName());
    std::string why;
    // SQLite finds a journal by the database's name, so one left from the old file could be
    // applied to the new one.
    if (!leftover.empty()) {
        ShowMessage(FormatModuleString(IDS_KSTARS_LEFTOVER, {GetFileName(), leftover}));
        Finish(0);
        return kFailed;
    }
    if (!CreateInMemory(why) || sqlite3_exec(m_pDb, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_pDb, kInsert, -1, &m_pInsert, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_pDb, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // With a connection the message is that of the step that failed; why is needed only when
        // there is none.
        ShowMessage(FormatModuleString(IDS_KSTARS_CANNOT_OPEN, {GetFileName(), m_pDb ? sqlite3_errmsg(m_pDb) : why}));
        Close();
        Finish(0);
        return kFailed;
    }
    int result = CExportTreeWalk::Run(file, int(record), notify, *this);
    if (result == kDone) {
        sqlite3_finalize(m_pInsert);
        m_pInsert = nullptr;
        sqlite3_int64 size = 0;
        unsigned char* image = nullptr;
        // The image is taken after the commit, so it holds all the rows. With flags 0 it is a
        // separate copy, which sqlite3_free releases below.
        if (sqlite3_exec(m_pDb, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK ||
            !(image = sqlite3_serialize(m_pDb, "main", &size, 0)))
            result = kFailed;
        CBufferedFile& out = File();
        if (result == kDone) {
            out.Seek(0);
            if (::ftruncate(out.Raw().Descriptor(), 0) != 0 || !out.Write(image, size_t(size)) || !out.Flush())
                result = kFailed;
        }
        sqlite3_free(image);
    }
    Close();
    if (!Finish(result == kDone) && result == kDone) result = kFailed;
    // Comes after Finish, so that kDone already means the file is in place.
    ReportAfterExport(result);
    return result;
}

int CConvartKStarsFile::AppendInPlace(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record)
{
    using namespace convart;
    // The run checked the target; its working copy and lock go, and SQLite
    // writes the file under its own locks and journal.
    const std::string path = GetFileName();
    // Passing 0 is no sign of failure here: with 1 the working copy would be renamed over the
    // file.
    Finish(0);
    std::string why;
    if (!OpenDatabase(path, true, why)) {
        ShowMessage(FormatModuleString(IDS_KSTARS_CANNOT_OPEN, {path, why}));
        Close();
        return kFailed;
    }
    // BEGIN IMMEDIATE takes the write lock first, so that no other writer
    // slips in between the checks and the rows.
    const bool begun = sqlite3_exec(m_pDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!begun) {
        ShowMessage(FormatModuleString(IDS_KSTARS_CANNOT_OPEN, {path, sqlite3_errmsg(m_pDb)}));
        Close();
        return kFailed;
    }
    // From here an early return needs no rollback of its own, because closing the connection
    // undoes the open transaction.
    if (!HasCityTable(why)) {
        ShowMessage(FormatModuleString(IDS_KSTARS_NOT_CITY_DB, {path, why}));
        Close();
        return kFailed;
    }
    // Rows added behind a trigger's back would leave whatever it keeps wrong.
    sqlite3_stmt* s = nullptr;
    std::string triggers;
    // An aggregate without GROUP BY gives one row even when no trigger exists. Its value is then
    // NULL and reads as an empty text, so a missing row can only mean an error.
    if (sqlite3_prepare_v2(m_pDb,
                           "SELECT group_concat(name, ', ') FROM sqlite_schema WHERE type = 'trigger' AND "
                           "tbl_name = 'city' COLLATE NOCASE",
                           -1, &s, nullptr) != SQLITE_OK ||
        sqlite3_step(s) != SQLITE_ROW) {
        why = sqlite3_errmsg(m_pDb);
        sqlite3_finalize(s);
        ShowMessage(FormatModuleString(IDS_KSTARS_NOT_CITY_DB, {path, why}));
        Close();
        return kFailed;
    }
    triggers = ColumnText(s, 0);
    sqlite3_finalize(s);
    if (!triggers.empty()) {
        // The trigger names come from the file, hence the cleaning and the cut.
        ShowMessage(FormatModuleString(IDS_KSTARS_TRIGGERS, {path, Quoted(triggers)}));
        Close();
        return kFailed;
    }
    if (sqlite3_prepare_v2(m_pDb, kInsert, -1, &m_pInsert, nullptr) != SQLITE_OK) {
        ShowMessage(FormatModuleString(IDS_KSTARS_NOT_CITY_DB, {path, sqlite3_errmsg(m_pDb)}));
        Close();
        return kFailed;
    }
    int result = CExportTreeWalk::Run(file, int(record), notify, *this);
    sqlite3_finalize(m_pInsert);
    m_pInsert = nullptr;
    if (result == kDone && sqlite3_exec(m_pDb, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ShowMessage(FormatModuleString(IDS_KSTARS_CANNOT_OPEN, {path, sqlite3_errmsg(m_pDb)}));
        result = kFailed;
    }
    // Anything short of the commit leaves the rows that were there.
    if (result != kDone) sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
    Close();
    ReportAfterExport(result);
    return result;
}

// A refused value is named whatever the result, while the notice about missing rules is for rows
// that were really written.
void CConvartKStarsFile::ReportAfterExport(int result)
{
    using namespace convart;
    if (!m_strRefused.empty())
        ShowMessage(FormatModuleString(IDS_VALUE_DOES_NOT_FIT, {platform::Cp932ToUtf8Lossy(m_strRefused)}));
    if (result == kDone && m_llNoRule)
        ShowMessage(FormatModuleString(IDS_KSTARS_NO_RULE,
                                       {GetFileName(), std::to_string(m_llNoRule), JoinNames(m_NoRule, m_llNoRule)}),
                    false);
}
