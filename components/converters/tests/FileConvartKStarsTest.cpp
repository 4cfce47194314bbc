/*
 * Drives the KStars city converter against real SQLite files, checking import, export, refusal of
 * bad input and recovery after a writer that died. Helpers build a "city" table with plain SQLite
 * calls, and the tests pass its path to the converter through the fixture's Import and Export.
 * Results are then read back from the fixture's tree, from the host messages, or from the database
 * by a separate SQLite connection, so the converter is not judged by its own reading. The leftover
 * tests need a strict order: build the database, let a child process die while using it, then run
 * the converter. The last test leaves files aside and checks the mapping between daylight saving
 * codes and KStars rule names.
 */
#include "components/converters/ConvartKStarsFile.h"
#include "components/converters/FileConvartKStars.h"
#include "components/converters/KStarsRules.h"
#include "components/converters/tests/ConvartTestSupport.h"
#include "platform/CodePage.h"

#include <sqlite3.h>

#include <cmath>

#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace {

// One row in the order the INSERT binds it. Positions are texts and not numbers, so a test can
// store any spelling, even one that is no angle. The offset is in hours, as in 9.5 for nine and a
// half, and the elevation is a double so that an infinity can be stored too.
struct City {
    const char* name;
    const char* province;
    const char* country;
    const char* latitude;
    const char* longitude;
    double tz;
    const char* rule;
    double elevation;
};

// A city database as KStars keeps the user's cities: the table "city" with
// the columns of its published description, positions as D:M:S texts.
void WriteCityDb(const std::string& path, std::initializer_list<City> cities, const char* schema = nullptr)
{
    // The ASSERT macros return from the function they stand in, so this helper must return void. A
    // failure here ends only the helper: it is recorded, and the calling test goes on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // sqlite3_exec runs each statement in the text, so a schema may also insert rows of its own,
    // as the 300 MB case does.
    ASSERT_EQ(sqlite3_exec(db,
                           schema ? schema
                                  : "CREATE TABLE city (id INTEGER DEFAULT NULL PRIMARY KEY AUTOINCREMENT, Name TEXT "
                                    "DEFAULT NULL, Province TEXT DEFAULT NULL, Country TEXT DEFAULT NULL, Latitude "
                                    "TEXT DEFAULT NULL, Longitude TEXT DEFAULT NULL, TZ REAL DEFAULT NULL, TZRule TEXT "
                                    "DEFAULT NULL, Elevation REAL NOT NULL DEFAULT -10)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Ends before the INSERT is prepared, because a schema given by a test may have no table
    // "city" or none that takes these columns, and preparing would then fail the test.
    if (cities.size() == 0) {
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO city (Name, Province, Country, Latitude, Longitude, TZ, TZRule, "
                                 "Elevation) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                 -1, &s, nullptr),
              SQLITE_OK);
    for (const City& c : cities) {
        // A statement that has been stepped must be reset before new values can be bound. On the
        // first pass this does nothing.
        sqlite3_reset(s);
        // SQLITE_STATIC makes SQLite keep the pointer without copying the text. That holds here
        // because the cities outlive the step that reads them. The length -1 means up to the
        // terminating NUL.
        sqlite3_bind_text(s, 1, c.name, -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, c.province, -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 3, c.country, -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 4, c.latitude, -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 5, c.longitude, -1, SQLITE_STATIC);
        // SQLite stores an infinity as a REAL, which is how the infinite offset and elevation get
        // into a file.
        sqlite3_bind_double(s, 6, c.tz);
        sqlite3_bind_text(s, 7, c.rule, -1, SQLITE_STATIC);
        sqlite3_bind_double(s, 8, c.elevation);
        ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has an
    // unfinalized statement.
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// Every row as "Name|Province|Country|Latitude|Longitude|TZ|TZRule|Elevation".
std::vector<std::string> ReadCityDb(const std::string& path)
{
    // Stays empty when the file cannot be opened or has no readable table, so to a caller this
    // looks the same as a table without rows.
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
    sqlite3_stmt* s = nullptr;
    // Ids rise with each insert, so ordering by them gives the rows in the order they were
    // written, and tests can compare whole lists.
    if (sqlite3_prepare_v2(db,
                           "SELECT Name, Province, Country, Latitude, Longitude, TZ, TZRule, Elevation FROM city "
                           "ORDER BY id",
                           -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < 8; ++i) {
                // Asking for text makes SQLite convert the REAL columns, so an offset of 9 reads
                // "9.0" and an elevation of 1350 reads "1350.0". A NULL column gives a null
                // pointer, which becomes an empty field.
                const unsigned char* t = sqlite3_column_text(s, i);
                row += (i ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "");
            }
            rows.push_back(row);
        }
    }
    // Finalizing a null statement is a no-op, so this also serves when the prepare failed.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// What a writer killed mid-transaction leaves beside its database.
enum class Leftover { HotJournal, Wal };

// Leaves the leftover as a writer would that was killed: a child process
// writes and ends without closing its connection. A hot journal comes with
// uncommitted rows ("Uncommitted") already spilled into the main file; a
// log holds a committed row ("InWal") the main file does not.
void LeaveLeftover(const std::string& path, Leftover kind)
{
    // A process of its own is needed because closing a connection in the normal way would roll
    // back the open transaction or fold the log into the main file, and no leftover would remain.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // The long name makes the rows fill pages quickly. Elevation is left out and takes the
        // column's default.
        const char* insert = "INSERT INTO city (Name, Latitude, Longitude, TZ, TZRule) VALUES "
                             "('Uncommitted, with a name long enough to fill pages', '1:0:0', '1:0:0', 0, '--')";
        if (kind == Leftover::Wal) {
            // The INSERT stands outside a transaction and so commits at once, but in WAL mode its
            // pages go to the log. Without a close or a checkpoint they stay there.
            sqlite3_exec(db,
                         "PRAGMA journal_mode = WAL; INSERT INTO city (Name, Latitude, Longitude, TZ, TZRule) "
                         "VALUES ('InWal', '2:0:0', '2:0:0', 0, '--')",
                         nullptr, nullptr, nullptr);
        } else {
            // A cache of one page cannot hold the changes of 2000 inserts, so SQLite has to write
            // changed pages to the main file before any commit. The journal then holds the old
            // pages that are needed to undo them. BEGIN has no COMMIT, which leaves the
            // transaction open when the child ends.
            sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN", nullptr, nullptr, nullptr);
            for (int i = 0; i < 2000; ++i) sqlite3_exec(db, insert, nullptr, nullptr, nullptr);
        }
        ::_exit(0);
    }
    // Waiting until the child is gone also means that its file locks are released before the
    // parent opens the database. The check after it proves that a leftover really exists; without
    // one the tests would pass for the wrong reason.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(CConvartKStarsFile::Leftover(path).empty());
}

// SQLite's own verdict on the file.
std::string IntegrityCheck(const std::string& path)
{
    // SQLite answers with the single row "ok" for a sound file and otherwise with rows describing
    // problems. The callback overwrites the verdict on each row, so the last one is returned.
    // "cannot open" remains if the file could not be opened.
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                // Zero tells sqlite3_exec to go on; any other value would abort the query.
                return 0;
            },
            &verdict, nullptr);
    sqlite3_close(db);
    return verdict;
}

using KStarsTest = ConvartTest;

} // namespace

// Rows become a tree: country, then province, then site. An empty province puts Berlin straight
// under Germany, and with both empty Nowhere lands at the top level. Sendai is the last row but
// joins the Japan folder made for Mitaka, so folders are reused and not repeated.
TEST_F(KStarsTest, ImportBuildsCountryAndProvinceFoldersWithPositionsOffsetsAndRules)
{
    // The angles are spelled in different ways on purpose: with colons, spaces, degree signs, or
    // as a decimal. "138.6" must become 138:36:00, since 0.6 of a degree is 36 minutes.
    WriteCityDb(Path("mycitydb.sqlite"),
                {
                    {"Mitaka", "Tokyo", "Japan", "+35:40:23", "+139:32:17", 9.0, "--", 58},
                    {"Berlin", "", "Germany", "52 31 12", "13 24 18", 1.0, "EU", 34},
                    {"Denver", "Colorado", "USA", "39° 44' 21\"", "-104° 59' 03\"", -7.0, "US", 1609},
                    {"Adelaide", "South Australia", "Australia", "-34:55:44", "138.6", 9.5, "AU", 50},
                    {"Nowhere", "", "", "-0:30:00", "-0:15:00", -3.5, "ZZ", -10},
                    {"Sendai", "Miyagi", "Japan", "38:16:06", "140:52:10", 9.0, "--", 50},
                });
    auto c = Make<CFileConvartKStars>();
    ASSERT_EQ(Import(c.Get(), Path("mycitydb.sqlite")), convart::kDone);
    // Kind 1 is a folder and 0 a site; folder rows stop after the name. Signs are kept apart from
    // the amounts: n, e and plus are 1 for north, east and a positive offset. So "-0:30:00" must
    // give n = 0 with 30 minutes, although its degrees are zero and carry no sign as a number, and
    // an offset of -3.5 gives plus = 0, 3 hours and 30 minutes.
    struct Row {
        int depth, kind;
        const char* name1;
        int n = 0, latD = 0, latM = 0, latS = 0, e = 0, lonD = 0, lonM = 0, lonS = 0, height = 0, plus = 0, hours = 0,
            minutes = 0, dst = 0;
    } rows[] = {
        {0, 1, "Japan"},
        {1, 1, "Tokyo"},
        {2, 0, "Mitaka", 1, 35, 40, 23, 1, 139, 32, 17, 58, 1, 9, 0, 0},
        {1, 1, "Miyagi"},
        {2, 0, "Sendai", 1, 38, 16, 6, 1, 140, 52, 10, 50, 1, 9, 0, 0},
        {0, 1, "Germany"},
        {1, 0, "Berlin", 1, 52, 31, 12, 1, 13, 24, 18, 34, 1, 1, 0, 15},
        {0, 1, "USA"},
        {1, 1, "Colorado"},
        {2, 0, "Denver", 1, 39, 44, 21, 0, 104, 59, 3, 1609, 0, 7, 0, 28},
        {0, 1, "Australia"},
        {1, 1, "South Australia"},
        {2, 0, "Adelaide", 0, 34, 55, 44, 1, 138, 36, 0, 50, 1, 9, 30, 8},
        {0, 0, "Nowhere", 0, 0, 30, 0, 0, 0, 15, 0, -10, 0, 3, 30, 0},
    };
    const auto tree = Tree(0);
    // Has to stop the test on a mismatch, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(tree.size(), std::size(rows));
    for (size_t i = 0; i < tree.size(); ++i) {
        const Row& r = rows[i];
        const TreeEntry& t = tree[i];
        SCOPED_TRACE(r.name1);
        EXPECT_EQ(std::tuple(t.depth, t.kind, t.name1), std::tuple(r.depth, r.kind, std::string(r.name1)));
        if (r.kind) continue;
        EXPECT_EQ(std::tuple(t.n, t.latD, t.latM, t.latS, t.e, t.lonD, t.lonM, t.lonS, t.height),
                  std::tuple(r.n, r.latD, r.latM, r.latS, r.e, r.lonD, r.lonM, r.lonS, r.height));
        EXPECT_EQ(std::tuple(t.plus, t.hours, t.minutes, t.dst), std::tuple(r.plus, r.hours, r.minutes, r.dst));
    }
    // The unknown rule code became 0, with a notice naming the city.
    ASSERT_EQ(hostMessages.size(), 1u);
    EXPECT_NE(hostMessages[0].find("Nowhere"), std::string::npos) << hostMessages[0];
    EXPECT_NE(hostMessages[0].find(" 1 件"), std::string::npos) << hostMessages[0];
}

// A valid row stands before the bad one, so an empty target folder shows that the import does not
// keep the rows that came before a fault.
TEST_F(KStarsTest, BadRowsAreNamedAndNothingIsAdded)
{
    // The expected text is the part of the message that names the faulty field, or, in the case of
    // the name shown as read, the original UTF-8 text, accent and emoji included.
    struct Case {
        const char* what;
        City city;
        const char* expected; // in the message
    } cases[] = {
        {"latitude beyond the pole", {"Pole", "", "X", "95:00:00", "10:00:00", 0, "--", 0}, "緯度"},
        {"longitude that is no angle", {"Bad", "", "X", "10:00:00", "east", 0, "--", 0}, "経度"},
        {"offset beyond 14 hours", {"Far", "", "X", "10:00:00", "10:00:00", 15.5, "--", 0}, "時差"},
        {"elevation in orbit", {"High", "", "X", "10:00:00", "10:00:00", 0, "--", 40000}, "標高"},
        {"offset that is infinite", {"Inf", "", "X", "10:00:00", "10:00:00", HUGE_VAL, "--", 0}, "時差"},
        {"elevation that is infinite", {"Deep", "", "X", "10:00:00", "10:00:00", 0, "--", -HUGE_VAL}, "標高"},
        {"name Shift-JIS cannot hold", {"Caf\xC3\xA9 \xF0\x9F\x94\xAD", "", "X", "1:0:0", "1:0:0", 0, "--", 0}, "名前"},
        {"name shown as read", {"Alcal\xC3\xA1 \xF0\x9F\x94\xAD", "", "X", "1:0:0", "1:0:0", 0, "--", 0},
         "Alcal\xC3\xA1 \xF0\x9F\x94\xAD"},
        {"empty name", {"", "", "X", "1:0:0", "1:0:0", 0, "--", 0}, "名前"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The path is reused by each case, and CREATE TABLE would fail on a database that already
        // has the table, so the old file goes first.
        const std::string path = Path("bad.sqlite");
        ::unlink(path.c_str());
        WriteCityDb(path, {{"Good", "", "X", "1:00:00", "1:00:00", 0, "--", 0}, c.city});
        const int target = NewFolder();
        auto k = Make<CFileConvartKStars>();
        ASSERT_EQ(Import(k.Get(), path, target), convart::kFailed);
        EXPECT_TRUE(Tree(target).empty());
        ASSERT_EQ(hostMessages.size(), 1u);
        // The bad city is the second row, and the message has to count from one.
        EXPECT_NE(hostMessages[0].find("2 件目"), std::string::npos) << hostMessages[0];
        EXPECT_NE(hostMessages[0].find(c.expected), std::string::npos) << hostMessages[0];
    }
}

// The emoji takes four bytes in UTF-8 but must turn into one question mark, and the notice counts
// one name. Without the switch set here, such a name fails the import, as the bad rows test shows.
TEST_F(KStarsTest, ReplacingUnknownCharactersImportsTheNameWithQuestionMarks)
{
    WriteCityDb(Path("emoji.sqlite"), {{"Star \xF0\x9F\x94\xAD", "", "", "1:00:00", "1:00:00", 0, "--", 0}});
    replaceUnknown = true;
    auto k = Make<CFileConvartKStars>();
    ASSERT_EQ(Import(k.Get(), Path("emoji.sqlite")), convart::kDone);
    const auto tree = Tree(0);
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].name1, "Star ?");
    ASSERT_EQ(hostMessages.size(), 1u);
    EXPECT_NE(hostMessages[0].find(" 1 件"), std::string::npos) << hostMessages[0];
}

TEST_F(KStarsTest, FilesThatAreNoCityDatabaseAreRefused)
{
    // With a schema the file is a real database without a usable table; without one the bytes are
    // written as they are. SQLite opens an empty file as a valid database with no tables, so that
    // case has to be refused for the missing table and not for its format.
    struct Case {
        const char* what;
        std::string bytes;
        const char* schema;
    } cases[] = {
        {"a text file", "Name,Latitude\nTokyo,35\n", nullptr},
        {"an empty file", "", nullptr},
        {"a database without the table", "", "CREATE TABLE town (Name TEXT)"},
        // A view could be made to run without end; only a table is read.
        {"a view named city", "",
         "CREATE VIEW city AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT 'a' AS Name, '' "
         "AS Province, '' AS Country, '1:0:0' AS Latitude, '1:0:0' AS Longitude, 0 AS TZ, '--' AS TZRule, 0 AS "
         "Elevation FROM n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("other.sqlite");
        ::unlink(path.c_str());
        if (c.schema) WriteCityDb(path, {}, c.schema);
        else WriteBytes(path, c.bytes);
        const int target = NewFolder();
        auto k = Make<CFileConvartKStars>();
        EXPECT_EQ(Import(k.Get(), path, target), convart::kFailed);
        EXPECT_TRUE(Tree(target).empty());
        EXPECT_EQ(hostMessages.size(), 1u);
    }
}

// Covers the way out and back. One folder level is written as the country and a second as the
// province, so Nobeyama gets both, Berlin only a country and Lima neither.
TEST_F(KStarsTest, ExportWritesRowsKStarsReadsAndAnImportGivesTheSitesBack)
{
    const int japan = Add(0, Folder("Japan"));
    const int nagano = Add(japan, Folder("Nagano"));
    CLocationData nobeyama = Site("Nobeyama", 138.4725, 35.9414, 1350);
    Add(nagano, nobeyama);
    const int germany = Add(0, Folder("Germany"));
    CLocationData berlin = Site("Berlin", 13.405, 52.52, 34);
    berlin.m_iTimeDifferenceH = 1;
    berlin.m_iDstCode = 15;
    Add(germany, berlin);
    CLocationData lima = Site("Lima", -77.0428, -12.0464, 154);
    // The sign is a field of its own: plus = 0 with 5 hours is written as -5.0.
    lima.m_iTimeDifferencePlus = 0;
    lima.m_iTimeDifferenceH = 5;
    lima.m_iDstCode = 16; // KStars has no rule of the Troll station
    Add(0, lima);
    const auto before = Tree(0);

    auto k = Make<CFileConvartKStars>();
    ASSERT_EQ(Export(k.Get(), Path("mycitydb.sqlite")), convart::kDone);
    const auto rows = ReadCityDb(Path("mycitydb.sqlite"));
    // Positions are written in whole seconds: 35.9414 degrees is 35 degrees and 56.484 minutes,
    // and 0.484 of a minute is 29 seconds. Lima's code has no KStars rule, so its row says "--"
    // and the one message names the city.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Nobeyama|Nagano|Japan|35:56:29|138:28:21|9.0|--|1350.0",
                        "Berlin||Germany|52:31:12|13:24:18|1.0|EU|34.0",
                        "Lima|||-12:02:47|-77:02:34|-5.0|--|154.0",
                    }));
    ASSERT_EQ(hostMessages.size(), 1u);
    EXPECT_NE(hostMessages[0].find("Lima"), std::string::npos) << hostMessages[0];

    // A second export adds its rows after the ones there.
    ASSERT_EQ(Export(k.Get(), Path("mycitydb.sqlite"), germany), convart::kDone);
    // Three rows from the first run and one from the Germany folder, which holds only Berlin.
    EXPECT_EQ(ReadCityDb(Path("mycitydb.sqlite")).size(), 4u);

    const int target = NewFolder();
    ASSERT_EQ(Import(k.Get(), Path("mycitydb.sqlite"), target), convart::kDone);
    const auto after = Tree(target);
    // Three folders and four sites, since Berlin is now in the file twice.
    ASSERT_EQ(after.size(), 7u);
    // The indexes pick the sites Nobeyama, Berlin and Lima out of the tree; 0, 1 and 3 are the
    // folders.
    for (const TreeEntry& site : {before[2], before[4], before[5]}) {
        SCOPED_TRACE(site.name1);
        bool found = false;
        // Takes a copy because the depth is changed below. The loop does not stop at the first
        // match, so both copies of Berlin are compared.
        for (TreeEntry e : after) {
            if (e.kind || e.name1 != site.name1) continue;
            found = true;
            // Only the site's own data is compared here, not how deep in the folders it came back.
            e.depth = site.depth;
            TreeEntry expected = site;
            if (expected.dst == 16) expected.dst = 0; // written without its rule
            EXPECT_EQ(e, expected);
        }
        EXPECT_TRUE(found);
    }
}

// The target is a text file under a database name. The export must fail, keep its bytes and leave
// no temporary file behind.
TEST_F(KStarsTest, AFailedExportLeavesAnotherFileAsItWas)
{
    Add(0, Site("Mitaka"));
    WriteBytes(Path("notes.sqlite"), "not a database at all\n");
    auto k = Make<CFileConvartKStars>();
    EXPECT_EQ(Export(k.Get(), Path("notes.sqlite")), convart::kFailed);
    EXPECT_EQ(ReadBytes(Path("notes.sqlite")), "not a database at all\n");
    EXPECT_TRUE(ObsTempFiles().empty());
}

// A killed writer's journal or log is finished by SQLite itself before a run
// reads or adds rows: an import sees exactly the committed rows, an append
// keeps them and adds its own, and a file put in place whole is refused while
// a leftover that SQLite would apply to it lies beside it.
TEST_F(KStarsTest, LeftoversOfAKilledWriterAreFinishedBySQLiteNeverOverwritten)
{
    const int source = Add(0, Folder("source"));
    Add(source, Site("Mitaka"));
    struct Case {
        Leftover kind;
        std::vector<std::string> committed; // the names SQLite reads after finishing the leftover
    } cases[] = {
        {Leftover::HotJournal, {"Orig1", "Orig2", "Orig3"}},
        {Leftover::Wal, {"Orig1", "Orig2", "Orig3", "InWal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind == Leftover::Wal ? "write-ahead log" : "hot journal");
        const std::string path = Path("mycitydb.sqlite");
        // The side files must go together with the database. An old journal or log left in place
        // could otherwise be taken for one belonging to the new file.
        auto fresh = [&] {
            for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
            WriteCityDb(path, {{"Orig1", "", "", "1:0:0", "1:0:0", 0, "--", 1},
                               {"Orig2", "", "", "1:0:0", "1:0:0", 0, "--", 1},
                               {"Orig3", "", "", "1:0:0", "1:0:0", 0, "--", 1}});
            LeaveLeftover(path, c.kind);
        };
        // Keeps the text before the first bar, which is the name column.
        auto names = [&] {
            std::vector<std::string> out;
            for (const std::string& row : ReadCityDb(path)) out.push_back(row.substr(0, row.find('|')));
            return out;
        };
        auto k = Make<CFileConvartKStars>();

        fresh();
        const int target = NewFolder();
        // Reading is enough to need the recovery: the journal case must give three names, with the
        // uncommitted rows undone, and the log case four, with "InWal" included.
        ASSERT_EQ(Import(k.Get(), path, target), convart::kDone);
        std::vector<std::string> imported;
        for (const TreeEntry& e : Tree(target)) imported.push_back(e.name1);
        EXPECT_EQ(imported, c.committed);

        fresh();
        exportMode = convart::kExportAppend;
        ASSERT_EQ(Export(k.Get(), path, source), convart::kDone);
        std::vector<std::string> expected = c.committed;
        expected.push_back("Mitaka");
        // The committed rows come first and the new one last. An append that ignored the leftover
        // would lose "InWal" or keep uncommitted rows.
        EXPECT_EQ(names(), expected);
        EXPECT_EQ(IntegrityCheck(path), "ok");
        EXPECT_EQ(CConvartKStarsFile::Leftover(path), "");

        fresh();
        // Read as plain bytes, because opening the file through SQLite could finish the leftover
        // and change what the refused export is meant to find.
        const std::string before = ReadBytes(path);
        exportMode = convart::kExportReplace;
        EXPECT_EQ(Export(k.Get(), path, source), convart::kFailed);
        exportMode = convart::kExportAppend;
        ASSERT_EQ(hostMessages.size(), 1u);
        EXPECT_NE(hostMessages[0].find(CConvartKStarsFile::Leftover(path)), std::string::npos) << hostMessages[0];
        // The file and its leftover stay for SQLite to finish.
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_FALSE(CConvartKStarsFile::Leftover(path).empty());
        EXPECT_TRUE(ObsTempFiles().empty());
    }
}

// An append never runs the target's triggers, and a hostile schema cannot make
// a read build huge values: fields are bounded before SQLite makes them, and a
// message quotes only the start of a value.
TEST_F(KStarsTest, TriggersAndHugeGeneratedValuesAreRefused)
{
    Add(0, Site("Mitaka"));
    const std::string path = Path("hostile.sqlite");
    WriteCityDb(path, {{"Orig1", "", "", "1:0:0", "1:0:0", 0, "--", 1}, {"Orig2", "", "", "1:0:0", "1:0:0", 0, "--", 1}});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The trigger deletes all rows but the new one, so an append that ran it would leave one row
    // of three. It names the table "City" while the table is "city"; SQLite ignores case in names,
    // so the trigger still belongs to it and must be found.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER keep_one AFTER INSERT ON City BEGIN DELETE FROM city WHERE id <> NEW.id; END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string before = ReadBytes(path);
    auto k = Make<CFileConvartKStars>();
    EXPECT_EQ(Export(k.Get(), path), convart::kFailed);
    ASSERT_EQ(hostMessages.size(), 1u);
    EXPECT_NE(hostMessages[0].find("keep_one"), std::string::npos) << hostMessages[0];
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(ReadCityDb(path).size(), 2u);

    // A generated column that would build a 300 MB name.
    const std::string huge = Path("huge.sqlite");
    // The list of cities is empty because the schema inserts the row itself. A VIRTUAL column is
    // computed when it is read and not stored, so the file stays small while reading Name would
    // build 300,000,000 characters.
    WriteCityDb(huge, {},
                "CREATE TABLE city (id INTEGER PRIMARY KEY, Name TEXT GENERATED ALWAYS AS (printf('%.*c', 300000000, "
                "'x')) VIRTUAL, Province TEXT, Country TEXT, Latitude TEXT, Longitude TEXT, TZ REAL, TZRule TEXT, "
                "Elevation REAL); INSERT INTO city (Latitude, Longitude, TZ, TZRule, Elevation) VALUES ('1:0:0', "
                "'1:0:0', 0, '--', 0)");
    const int target = NewFolder();
    EXPECT_EQ(Import(k.Get(), huge, target), convart::kFailed);
    EXPECT_TRUE(Tree(target).empty());
    ASSERT_EQ(hostMessages.size(), 1u);
    // The limit is in bytes and shows that the huge value did not get into the message.
    EXPECT_LT(hostMessages[0].size(), 1000u);
}

// A rule name alone does not settle the code, so DstCodeFor takes the offset in minutes as well.
// For each code with a rule the test tries offsets from -840 to 840 in steps of 15 and needs one
// that leads back to the code.
TEST(KStarsRules, EveryCodeWithAKStarsRuleMapsBackToItself)
{
    for (int code = 0; code < 40; ++code) {
        const char* rule = convart::kstars::RuleFor(code);
        // Codes without a rule cannot make the round trip. Code 0 is checked on its own below.
        if (!rule || code == 0) continue;
        bool back = false;
        for (int offset = -14 * 60; offset <= 14 * 60 && !back; offset += 15)
            back = convart::kstars::DstCodeFor(rule, offset) == code;
        EXPECT_TRUE(back) << code << " " << rule;
    }
    EXPECT_EQ(convart::kstars::DstCodeFor("--", 540), 0);
    // A known rule at an offset where it has no code gives -1, which keeps it apart from 0, the
    // answer for "--". Berlin's "EU" at 60 minutes gives 15, but at 540 minutes there is no match.
    EXPECT_EQ(convart::kstars::DstCodeFor("EU", 540), -1);
}
