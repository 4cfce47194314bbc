// The explorer core's start on two site files of 10,000 sites each (up to the
// two root items), and the search walk over 100,000 entries with each
// criterion beside its floor: the same criterion as a plain loop over the
// entries already read into memory.
#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/StringTable.h"
#include "explorer/search/SiteSearch.h"
#include "platform/Prompt.h"
#include "platform/Settings.h"
#include "platform/TempFolder.h"
#include "sitefile/LocationFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The values depend on i alone, so each run builds the same data: longitude 135.00 to 135.99,
// latitude 35.00 to 35.76, elevation 0 to 2999. Site 3105, for example, lies at 135.05, 35.25 with
// elevation 105. Criterion() relies on these ranges for searches that find nothing.
CLocationData Site(int i)
{
    CLocationData d(CLocationFile::GetNoteSize());
    d.m_strName1 = "site " + std::to_string(i);
    d.m_strName2 = "second name";
    d.m_Position.Set(135.0 + (i % 100) * 0.01, 35.0 + (i % 77) * 0.01, i % 3000);
    d.m_iTimeDifferenceH = 9;
    return d;
}

// A file of folders of 100 sites each; returns its path.
std::string MakeFile(const std::string& tag, int type, int sites)
{
    // The tag keeps the files of one run apart, and the process id keeps runs going on at the same
    // time apart.
    const std::string path = platform::TempFolder() + "/corebench-" + tag + "-" + std::to_string(getpid()) + ".obs";
    std::remove(path.c_str());
    CLocationFile file;
    std::string name = path;
    file.Open(name, type, CLocationFile::modeEdit);
    file.BeginBatch();
    int previousFolder = -1;
    // The folder count is rounded up: 90,000 sites give 900 folders, and 250 would give three, the
    // last with 50 sites.
    for (int f = 0; f * 100 < sites; ++f) {
        CLocationData folder(CLocationFile::GetNoteSize());
        folder.m_iKind = 1;
        folder.m_strName1 = "folder " + std::to_string(f);
        int rf = -1;
        // The first folder names its parent, record 0, as the target with mode 2; each later one
        // names the folder before it with mode 0. The sites below are chained in the same way, so
        // the record number returned by one call is the target of the next.
        file.AddRecord(previousFolder == -1 ? 0 : previousFolder, &rf, &folder, previousFolder == -1 ? 2 : 0);
        previousFolder = rf;
        int previous = -1;
        for (int s = 0; s < 100 && f * 100 + s < sites; ++s) {
            CLocationData site = Site(f * 100 + s);
            int rs = -1;
            file.AddRecord(previous == -1 ? rf : previous, &rs, &site, previous == -1 ? 2 : 0);
            previous = rs;
        }
    }
    file.EndBatch();
    file.Close(1, 0);
    return path;
}

// SetPrompt is given the address of a member, so a Setup has to outlive all use of the prompt;
// both users therefore hold it in a function-local static. The member is already built when the
// constructor body runs, although it is declared below it.
struct Setup {
    Setup()
    {
        platform::SetPrompt(&silent);
        InstallProgramIdentity();
        platform::SetSettingsFolder(platform::TempFolder() + "/corebench-settings");
    }
    platform::SilentPrompt silent;
};

void BM_OpenDocument(benchmark::State& state)
{
    // Google Benchmark may call this function several times while it looks for an iteration count.
    // The statics make the set-up and the two files a one-time cost, paid before the timed loop.
    static Setup setup;
    static const std::string standard = MakeFile("std", 0, 10000), favorite = MakeFile("fav", 1, 10000);
    std::string folder, name;
    // The document is given no path, so the default names have to be set before it is created.
    // Folder and name are passed apart: rfind cuts "/tmp/corebench-std-42.obs" down to
    // "corebench-std-42.obs".
    CLocationFile::SetDefaultObsFileName(platform::TempFolder(), standard.substr(standard.rfind('/') + 1));
    CLocationFile::SetDefaultObsFileNameFavorite(platform::TempFolder(), favorite.substr(favorite.rfind('/') + 1));
    for (auto _ : state) {
        auto doc = std::make_unique<CMarivaneDoc>(true);
        doc->OnNewDocument();
        benchmark::DoNotOptimize(doc->GetItem(1));
        state.PauseTiming();
        // Closing (and the settings' save) belongs to the end of a run, not its start.
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

struct SearchData {
    std::string paths[2];
    CLocationFile files[2];
    std::vector<CLocationData> entries; // the floor's copy in memory
    SearchData()
    {
        static Setup setup;
        // 90,000 and 9,000 sites with their 900 and 90 folders make 99,990 entries, which is the
        // 100,000 in round numbers.
        paths[0] = MakeFile("s100k", 0, 90000);
        paths[1] = MakeFile("f100k", 1, 9000);
        for (int t = 0; t < 2; ++t) {
            std::string name = paths[t];
            // The index t is also the file type, so the order of paths must match the types given
            // to MakeFile: 0, then 1.
            files[t].Open(name, t, CLocationFile::modeRead);
            CLocationDataPtr p;
            for (int r = 0; r < files[t].GetSlotCount(); ++r) {
                CLocationData d(CLocationFile::GetNoteSize());
                // Slots for which ReadData returns false are left out of the copy. The entry is
                // moved into the vector, which is why each round builds a new one.
                if (files[t].ReadData(r, &d, &p)) entries.push_back(std::move(d));
            }
        }
    }
};

SearchData& Data()
{
    // Built at the first call and then shared by the three search benchmarks. Each of them calls
    // Data() ahead of its timed loop, so building the files is not measured.
    static SearchData data;
    return data;
}

// 0 text (part of a name, never found), 1 elevation above any site, 2 near-by
// with a distance nothing is within.
SearchCriteria Criterion(int which)
{
    // Each case sets one criterion and picks a value no site can meet, so a search has to go
    // through all entries instead of ending at an early hit.
    SearchCriteria c;
    switch (which) {
    case 0:
        c.byText = true;
        c.text = "no such name";
        c.wholeName = false;
        break;
    case 1:
        c.byHeight = true;
        // The highest elevation Site() gives is 2999.
        c.height = 9999;
        break;
    default:
        c.byNear = true;
        c.nearKm = 1;
        c.haveOrigin = true;
        // The sites lie around 135 east, 35 north, thousands of kilometres from this origin, so
        // none comes within 1 km.
        c.origin.Set(0.0, 0.0, 0);
        break;
    }
    return c;
}

// range(1): 1 with progress reports (the dialog's walk, which counts both
// files first), 0 without (the command line's).
void BM_SearchWalk(benchmark::State& state)
{
    SearchData& d = Data();
    const SearchCriteria c = Criterion(int(state.range(0)));
    // The callback does no work, so the difference between the two settings of range(1) is what
    // reporting costs the walk itself.
    const CSiteSearchWalk::Progress progress = [](int, const CLocationData&) { return true; };
    for (auto _ : state) {
        // A new walk for each round, so that nothing one walk has counted or remembered shortens
        // the next.
        CSiteSearchWalk walk(&d.files[0], &d.files[1]);
        SearchPosition found;
        benchmark::DoNotOptimize(walk.Run({0, 0}, c, found, state.range(1) ? progress : nullptr));
    }
    state.counters["entries"] = double(d.entries.size());
}
BENCHMARK(BM_SearchWalk)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_SearchFloor(benchmark::State& state)
{
    SearchData& d = Data();
    const SearchCriteria c = Criterion(int(state.range(0)));
    for (auto _ : state) {
        int matches = 0;
        for (const CLocationData& e : d.entries) {
            bool met;
            // The text is compared for folders as well as sites, while height and distance leave
            // folders out. The second name is compared only when the first does not match.
            if (c.byText)
                met = CSiteSearchWalk::TextMatches(e.m_strName1, c.text, c.wholeName) ||
                      CSiteSearchWalk::TextMatches(e.m_strName2, c.text, c.wholeName);
            else if (c.byHeight)
                met = !e.IsFolder() && e.m_Position.m_iLandHeight >= c.height;
            else
                met = !e.IsFolder() && CSiteSearchWalk::DistanceKm(c.origin, e.m_Position) <= c.nearKm;
            matches += met;
        }
        // Without a use of the result the compiler would be free to drop the loop.
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_SearchFloor)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same loop with the reading included: every record read once, in file
// order, and tested.
void BM_SearchReadAndTest(benchmark::State& state)
{
    SearchData& d = Data();
    const SearchCriteria c = Criterion(int(state.range(0)));
    // One entry object serves all records, so constructing it is not part of the time per record.
    CLocationData e(CLocationFile::GetNoteSize());
    CLocationDataPtr p;
    for (auto _ : state) {
        int matches = 0;
        for (auto& file : d.files)
            for (int r = 0; r < file.GetSlotCount(); ++r) {
                if (!file.ReadData(r, &e, &p)) continue;
                if (c.byText)
                    matches += CSiteSearchWalk::TextMatches(e.m_strName1, c.text, c.wholeName) ||
                               CSiteSearchWalk::TextMatches(e.m_strName2, c.text, c.wholeName);
                else if (c.byHeight)
                    matches += !e.IsFolder() && e.m_Position.m_iLandHeight >= c.height;
                else
                    matches += !e.IsFolder() && CSiteSearchWalk::DistanceKm(c.origin, e.m_Position) <= c.nearKm;
            }
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_SearchReadAndTest)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

// This supplies main(), which leaves no place for set-up code there; the function-local statics
// above do that work at first use.
BENCHMARK_MAIN();
