// Site file operations on a file of 100,000 sites in 1,000 folders, each
// beside the raw pread/pwrite calls it makes (the floor of this design) and
// SQLite doing the same work on an equivalent table.
#include "explorer/resources/StringTable.h"
#include "platform/Prompt.h"
#include "platform/TempFolder.h"
#include "sitefile/LocationFile.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// 1,000 folders of 100 sites, together with the root, give the 101,001 records that RawFile allows
// for.
constexpr int kFolders = 1000;
constexpr int kSitesPerFolder = 100;

// The result depends on i alone, so runs are comparable. Site 203, the fourth site of the third
// folder, gets longitude 135.03, latitude 35.49 and elevation 203.
CLocationData makeSite(int i)
{
    CLocationData d(CLocationFile::GetNoteSize());
    d.m_iKind = 0;
    d.m_strName1 = "site " + std::to_string(i);
    d.m_strName2 = "second name";
    d.m_Position.Set(135.0 + (i % 100) * 0.01, 35.0 + (i % 77) * 0.01, i % 3000);
    d.m_iTimeDifferenceH = 9;
    d.m_iDstCode = 0;
    return d;
}

// One file, open for editing, serves all the benchmarks of the real format. The vectors hold the
// record numbers that AddRecord returned, in creation order, so sites[f * 100 + s] is site s of
// folder f. Benchmarks that add records leave them in the file for those that run later.
struct Fixture {
    std::string path;
    CLocationFile file;
    std::vector<int> folders;
    std::vector<int> sites;

    Fixture()
    {
        InstallProgramIdentity();
        path = platform::TempFolder() + "/bench-" + std::to_string(getpid()) + ".obs";
        std::remove(path.c_str());
        std::string name = path;
        file.Open(name, 0, CLocationFile::modeEdit);
        int previousFolder = 0;
        for (int f = 0; f < kFolders; ++f) {
            CLocationData folder(CLocationFile::GetNoteSize());
            folder.m_iKind = 1;
            folder.m_strName1 = "folder " + std::to_string(f);
            int rf = -1;
            // The first folder goes under record 0 with mode 2, the others after the folder before
            // them with mode 0.
            file.AddRecord(previousFolder, &rf, &folder, f == 0 ? 2 : 0);
            previousFolder = rf;
            folders.push_back(rf);
            int previous = -1;
            for (int s = 0; s < kSitesPerFolder; ++s) {
                CLocationData site = makeSite(f * kSitesPerFolder + s);
                int rs = -1;
                // The first site names its folder as the target with mode 1; the others follow the
                // site before them with mode 0.
                file.AddRecord(previous == -1 ? rf : previous, &rs, &site, previous == -1 ? 1 : 0);
                previous = rs;
                sites.push_back(rs);
            }
        }
    }
    ~Fixture()
    {
        // The file is closed before its name is removed. As the fixture is a static object, this
        // happens at program exit.
        file.Close(0, 0);
        std::remove(path.c_str());
    }
};

Fixture& fixture()
{
    // Built at the first call, which the benchmarks make before their timed loops. The prompt must
    // be set by then, as main() does before running anything.
    static Fixture f;
    return f;
}

// A plain file of the same size for the raw calls.
struct RawFile {
    int fd;
    long long records;
    RawFile()
    {
        const std::string path = platform::TempFolder() + "/bench-raw-" + std::to_string(getpid()) + ".bin";
        // The name is removed straight after opening, so the file lives just as long as the
        // descriptor and nothing is left behind even if the run is broken off.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ::unlink(path.c_str());
        records = 101001;
        // Each write covers 1,024 records of 175 bytes. The loop goes on until 110 + 101,001 * 175
        // = 17,675,285 bytes are covered, which takes 99 writes and ends a little beyond that. The
        // raw reads thus meet written data and not the end of the file. A failing write ends the
        // filling.
        std::vector<char> zero(175 * 1024, 1);
        for (long long off = 0; off < 110 + records * 175; off += (long long)zero.size())
            if (::pwrite(fd, zero.data(), zero.size(), off) < 0) break;
    }
    ~RawFile() { ::close(fd); }
};

RawFile& raw()
{
    static RawFile r;
    return r;
}

// Shared by all raw calls; the largest of them moves 175 bytes, which must stay within this size.
// Writes send whatever the last read left here, since only the cost of the call matters.
char g_buffer[256];

// Record r starts at 110 + 175 * r, after a header of 110 bytes: record 500 is at 87,610. The
// first 16 bytes of a record are its links, and the other 159, at offset 16, its data. The LL
// constant makes the product 64 bits wide.
inline void rawRead(int record, size_t size, int offset = 0)
{
    benchmark::DoNotOptimize(::pread(raw().fd, g_buffer, size, 110 + 175LL * record + offset));
}
// The same addressing as rawRead. A negative offset on record 0 reaches into the header: -108
// gives byte 2.
inline void rawWrite(int record, size_t size, int offset = 0)
{
    benchmark::DoNotOptimize(::pwrite(raw().fd, g_buffer, size, 110 + 175LL * record + offset));
}

// ---- SQLite on an equivalent table ----

struct Sql {
    // The statements are prepared once and kept, so the benchmarks that use them time binding and
    // stepping, not the parsing of SQL.
    sqlite3* db = nullptr;
    sqlite3_stmt* byId = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* update = nullptr;
    Sql()
    {
        // The database is in memory, so its figures contain no file calls, unlike those of the
        // other two.
        sqlite3_open(":memory:", &db);
        exec("PRAGMA synchronous=OFF");
        exec("CREATE TABLE sites(id INTEGER PRIMARY KEY, parent INTEGER, kind INTEGER, name1 TEXT, name2 TEXT, "
             "lon REAL, lat REAL, elevation INTEGER, tdiff INTEGER, dst INTEGER, url TEXT, notes BLOB)");
        // The recursive count and the deletion by parent look rows up through this index; without
        // it each lookup would scan the table. Keeping it up to date is part of the cost of each
        // insert.
        exec("CREATE INDEX sites_parent ON sites(parent)");
        // The root has id 0, so the automatic ids of the rows that follow start at 1.
        exec("INSERT INTO sites(id, parent, kind, name1) VALUES (0, NULL, 1, 'root')");
        // One transaction around the filling; otherwise each of the 101,000 inserts would be
        // committed on its own.
        exec("BEGIN");
        sqlite3_prepare_v2(db,
                           "INSERT INTO sites(parent, kind, name1, name2, lon, lat, elevation, tdiff, dst, url, notes) "
                           "VALUES (?, ?, ?, 'second name', 135.5, 35.5, 100, 32400, 0, '', zeroblob(20))",
                           -1, &insert, nullptr);
        for (int f = 0; f < kFolders; ++f) {
            sqlite3_bind_int(insert, 1, 0);
            sqlite3_bind_int(insert, 2, 1);
            // SQLITE_STATIC tells SQLite not to copy the text, which is right for a literal
            // because it lasts as long as the program.
            sqlite3_bind_text(insert, 3, "folder", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            // A statement has to be reset after a step before new values can be bound to it.
            sqlite3_reset(insert);
            // Taken before the sites are inserted, because each insert changes the last row id.
            const long long folder = sqlite3_last_insert_rowid(db);
            for (int s = 0; s < kSitesPerFolder; ++s) {
                sqlite3_bind_int64(insert, 1, folder);
                sqlite3_bind_int(insert, 2, 0);
                sqlite3_bind_text(insert, 3, "site", -1, SQLITE_STATIC);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
        }
        exec("COMMIT");
        sqlite3_prepare_v2(db, "SELECT * FROM sites WHERE id = ?", -1, &byId, nullptr);
        sqlite3_prepare_v2(db, "UPDATE sites SET name1 = ?, elevation = ? WHERE id = ?", -1, &update, nullptr);
    }
    void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    // Returns the first column of the first row, or -1 when the step gives no row. The statement
    // is compiled and finalized on each call, so that time is included in what a caller measures.
    long long scalar(const std::string& sql)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        long long v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        return v;
    }
};

Sql& sql()
{
    static Sql s;
    return s;
}

// ---- read one entry ----

void BM_ReadRecord(benchmark::State& state)
{
    auto& f = fixture();
    CLocationData d(CLocationFile::GetNoteSize());
    CLocationDataPtr p;
    size_t i = 0;
    for (auto _ : state) {
        f.file.ReadRecord(f.sites[i], &p, &d);
        // Stepping by 7919, which has no common factor with 100,000, visits each site once before
        // any repeats, in scattered order: 0, 7919, and at the thirteenth step 102,947 - 100,000 =
        // 2,947. The raw and SQLite versions use the same step.
        i = (i + 7919) % f.sites.size();
    }
}
void BM_ReadRecord_RawPread(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        // One call fetches the whole record, links and data together.
        rawRead(i, 175);
        i = (i + 7919) % 100000;
    }
}
void BM_ReadRecord_SQLite(benchmark::State& state)
{
    auto& s = sql();
    int i = 0;
    for (auto _ : state) {
        // Ids 1 to 100,000 are read, folders among them; the root, id 0, is left out.
        sqlite3_bind_int(s.byId, 1, 1 + i);
        sqlite3_step(s.byId);
        // Column 3, counted from 0, is name1. Fetching it makes SQLite deliver a value and not
        // just find the row.
        benchmark::DoNotOptimize(sqlite3_column_text(s.byId, 3));
        sqlite3_reset(s.byId);
        i = (i + 7919) % 100000;
    }
}

// ---- add one site (first child of a folder) ----

void BM_AddRecord(benchmark::State& state)
{
    auto& f = fixture();
    CLocationData d = makeSite(1);
    int r;
    // Mode 1 makes the new site the first child of the folder. Each iteration leaves one more
    // record in the shared file.
    for (auto _ : state) f.file.AddRecord(f.folders[500], &r, &d, 1);
}
void BM_AddRecord_RawCalls(benchmark::State& state)
{
    // The record number runs from 100,000 to 100,900 and starts again, so the writes stay within
    // the 101,001 records of the raw file however many iterations are run.
    int r = 100000;
    for (auto _ : state) {
        // The eleven calls, four reads and seven writes, stand for one AddRecord. A change to how
        // the file class adds a record has to be repeated here, or this is no longer its floor.
        rawWrite(r, 16);      // take the record
        rawWrite(0, 8, -108); // header fields
        rawWrite(r, 159, 16); // data area
        rawRead(r, 16);       // URL: its links
        rawWrite(r, 16);      // URL: none
        rawRead(500, 16);     // target
        rawRead(r, 16);       // new entry
        rawRead(501, 16);     // old first child
        rawWrite(501, 16);
        rawWrite(r, 16);
        rawWrite(500, 16);
        r = r < 100900 ? r + 1 : 100000;
    }
}
void BM_AddRecord_SQLite(benchmark::State& state)
{
    auto& s = sql();
    for (auto _ : state) {
        // No transaction is open here, so each insert is committed by itself.
        sqlite3_bind_int(s.insert, 1, 500);
        sqlite3_bind_int(s.insert, 2, 0);
        sqlite3_bind_text(s.insert, 3, "site", -1, SQLITE_STATIC);
        sqlite3_step(s.insert);
        sqlite3_reset(s.insert);
    }
}

// ---- update one site ----

void BM_UpdateRecord(benchmark::State& state)
{
    auto& f = fixture();
    CLocationData d = makeSite(2);
    size_t i = 0;
    for (auto _ : state) {
        // The same data is written to each site in turn, so the number of records does not change.
        f.file.UpdateRecord(f.sites[i], &d);
        i = (i + 7919) % f.sites.size();
    }
}
void BM_UpdateRecord_RawCalls(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        // An update writes the data area, then reads the links and writes them back: three calls.
        rawWrite(i, 159, 16);
        rawRead(i, 16);
        rawWrite(i, 16);
        i = (i + 7919) % 100000;
    }
}
void BM_UpdateRecord_SQLite(benchmark::State& state)
{
    auto& s = sql();
    int i = 0;
    for (auto _ : state) {
        // The parameters are numbered in the order of the question marks: name, elevation, then
        // the id to change.
        sqlite3_bind_text(s.update, 1, "renamed", -1, SQLITE_STATIC);
        sqlite3_bind_int(s.update, 2, i % 3000);
        sqlite3_bind_int(s.update, 3, 1 + i);
        sqlite3_step(s.update);
        sqlite3_reset(s.update);
        i = (i + 7919) % 100000;
    }
}

// ---- count the root's subtree ----

void BM_CountSubtree(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(f.file.GetRecordCount(0, 1));
}
void BM_CountSubtree_RawPread(benchmark::State& state)
{
    // Counted once, before the timing, on the real file, so that the raw loop makes one 16-byte
    // read, the size of the links, for each entry counted. The step of 7919 spreads the reads over
    // the file.
    const int n = fixture().file.GetRecordCount(0, 1);
    for (auto _ : state)
        for (int r = 0; r < n; ++r) rawRead((r * 7919) % 101001, 16);
}
void BM_CountSubtree_SQLite(benchmark::State& state)
{
    // The query starts at id 0 and keeps adding the rows whose parent was already found, so the
    // root is included in the count.
    auto& s = sql();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.scalar("WITH RECURSIVE t(id) AS (SELECT 0 UNION ALL SELECT sites.id FROM sites "
                                          "JOIN t ON sites.parent = t.id) SELECT count(*) FROM t"));
}

// The whole-file check a file being edited passes before its first change.
void BM_CheckFile(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(f.file.CheckFile().ok);
}

// ---- copy a folder of 1,000 sites, and delete it ----

int makeBigFolder()
{
    auto& f = fixture();
    static int folder = -1;
    // The folder is made once; later calls return the same record number, so copying and deleting
    // work on the same 1,000 sites. Both callers ask for it before their timed loops.
    if (folder != -1) return folder;
    CLocationData d(CLocationFile::GetNoteSize());
    d.m_iKind = 1;
    d.m_strName1 = "big";
    f.file.AddRecord(0, &folder, &d, 2);
    int previous = -1;
    for (int s = 0; s < 1000; ++s) {
        CLocationData site = makeSite(s);
        int r;
        f.file.AddRecord(previous == -1 ? folder : previous, &r, &site, previous == -1 ? 1 : 0);
        previous = r;
    }
    return folder;
}

void BM_CopyFolder1000(benchmark::State& state)
{
    auto& f = fixture();
    const int folder = makeBigFolder();
    int copy = -1;
    for (auto _ : state) {
        f.file.CopyRecord(folder, 0, 2, &f.file, &copy);
        // The copy is deleted with the clock stopped, so each round starts with the source folder
        // alone and the file does not collect copies.
        state.PauseTiming();
        f.file.DeleteRecord(copy);
        state.ResumeTiming();
    }
}
void BM_DeleteFolder1000(benchmark::State& state)
{
    auto& f = fixture();
    const int folder = makeBigFolder();
    int copy = -1;
    for (auto _ : state) {
        // The mirror image of the copy benchmark: here the copy is made with the clock stopped and
        // its deletion is timed.
        state.PauseTiming();
        f.file.CopyRecord(folder, 0, 2, &f.file, &copy);
        state.ResumeTiming();
        f.file.DeleteRecord(copy);
    }
}
void BM_CopyFolder1000_RawCalls(benchmark::State& state)
{
    for (auto _ : state) {
        for (int s = 0; s < 1001; ++s) {
            // 1,001 records are the folder and its 1,000 sites. Sources 100 to 1,100 and targets
            // 100,000 to 101,000 do not overlap, and the last target is the last record of the raw
            // file.
            const int from = 100 + s, to = 100000 + s;
            rawRead(from, 175);
            rawWrite(to, 16);
            rawWrite(0, 8, -108);
            rawWrite(to, 159, 16);
            rawRead(to, 16);
            rawWrite(to, 16);
            // Linking the new record behind the one before it: the links of both are read and then
            // written.
            rawRead(to - 1, 16);
            rawRead(to, 16);
            rawWrite(to, 16);
            rawWrite(to - 1, 16);
        }
    }
}
void BM_DeleteFolder1000_RawCalls(benchmark::State& state)
{
    for (auto _ : state) {
        for (int s = 0; s < 1001; ++s) {
            rawRead(100000 + s, 16);
            rawWrite(100000 + s, 16);
        }
        // The header is written once, after all the records, which makes 2 * 1,001 + 1 = 2,003
        // calls for a deletion.
        rawWrite(0, 8, -108);
    }
}
void BM_CopyFolder1000_SQLite(benchmark::State& state)
{
    auto& s = sql();
    for (auto _ : state) {
        s.exec("BEGIN");
        s.exec("INSERT INTO sites(parent, kind, name1) VALUES (0, 1, 'copy')");
        s.exec("INSERT INTO sites(parent, kind, name1, name2, lon, lat, elevation, tdiff, dst, url, notes) "
               "SELECT last_insert_rowid(), kind, name1, name2, lon, lat, elevation, tdiff, dst, url, notes "
               "FROM sites WHERE parent = 5 LIMIT 1000");
        s.exec("COMMIT");
        state.PauseTiming();
        // The rows below the newest folder go first. The second statement looks that folder up
        // again as the highest id of kind 1; in the opposite order the lookup would find a
        // different folder.
        s.exec("DELETE FROM sites WHERE parent = (SELECT max(id) FROM sites WHERE kind = 1)");
        s.exec("DELETE FROM sites WHERE id = (SELECT max(id) FROM sites WHERE kind = 1)");
        state.ResumeTiming();
    }
}


} // namespace

// By default the benchmarks run in the order of registration, and the stores live on between them.
// Reading comes first and meets them as they were built; counting and checking come after the
// additions and include those records.
BENCHMARK(BM_ReadRecord);
BENCHMARK(BM_ReadRecord_RawPread);
BENCHMARK(BM_ReadRecord_SQLite);
BENCHMARK(BM_AddRecord);
BENCHMARK(BM_AddRecord_RawCalls);
BENCHMARK(BM_AddRecord_SQLite);
BENCHMARK(BM_UpdateRecord);
BENCHMARK(BM_UpdateRecord_RawCalls);
BENCHMARK(BM_UpdateRecord_SQLite);
BENCHMARK(BM_CountSubtree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountSubtree_RawPread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountSubtree_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFolder1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyFolder1000_RawCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyFolder1000_SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteFolder1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteFolder1000_RawCalls)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Static and built before the fixture, so it is destroyed after it and is still there when the
    // fixture closes its file at exit.
    static platform::SilentPrompt prompt;
    platform::SetPrompt(&prompt);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
