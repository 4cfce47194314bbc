// Conversion speed: sites per second of the text, CSV, The Sky, JSON and KStars converters,
// beside plain buffered reading and writing of the same bytes in the same run.
// The goal is to stay within three times the plain I/O. Every import and export
// row carries its floor (floor_ms: the plain copy of the foreign file, measured
// in the same run just before it) and its ratio to it (x_floor, by the CPU time
// of the process; x_floor_real by the clock on the wall). A conversion writes
// other bytes than it reads (a site with a link takes two 175-byte records of a
// site file), so each row also carries the plain I/O of what it really moves:
// io_floor_ms reads the input and writes as many bytes as the conversion wrote,
// x_io_floor and x_io_floor_real are the ratios to that.
#include "components/converters/ComPtr.h"
#include "components/converters/FileConvartCSV.h"
#include "components/converters/FileConvartJson.h"
#include "components/converters/FileConvartKStars.h"
#include "components/converters/FileConvartText.h"
#include "components/converters/FileConvartTheSky32V1.h"
#include "components/converters/host/FileConvartNotify.h"
#include "platform/Prompt.h"
#include "platform/TempFolder.h"
#include "sitefile/LocationFile.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTextSites = 100000;
constexpr int kTextFolders = 1000;
constexpr int kTheSkySites = 60000;

std::string Folder()
{
    static const std::string folder = [] {
        std::string f = std::filesystem::temp_directory_path().string() + "/marivane-convart-bench-" +
                        std::to_string(::getpid());
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

struct Cleanup {
    ~Cleanup() { std::filesystem::remove_all(Folder()); }
} g_cleanup;

void Identity()
{
    static bool done = [] {
        CLocationFileInfo info;
        CLocationFile::InitializeConstData(&info);
        return true;
    }();
    (void)done;
}

// A site file with the given sites spread over the given folders (0: all under the root).
std::string MakeSiteFile(const std::string& name, int sites, int folders)
{
    Identity();
    std::string path = Folder() + "/" + name;
    std::filesystem::remove(path);
    CLocationFile file;
    std::string open = path;
    if (!(file.Open(open, CLocationFile::typeStandard, CLocationFile::modeEdit) & CLocationFile::resultOpen)) return {};
    CLocationData folder(CLocationFile::GetNoteSize());
    folder.m_iKind = 1;
    CLocationData site(CLocationFile::GetNoteSize());
    site.m_iKind = 0;
    site.m_strName2 = "second name";
    site.m_strUrl = "http://example.org/site";
    int parent = 0, last = -1;
    for (int i = 0; i < sites; ++i) {
        if (folders && i % (sites / folders) == 0) {
            folder.m_strName1 = "Folder " + std::to_string(i);
            file.AddRecord(0, &parent, &folder, CLocationFile::posLastChild);
            last = -1;
        }
        site.m_strName1 = "Site number " + std::to_string(i);
        site.m_Position.Set(double(i % 360) - 179.5, double(i % 180) - 89.5, i % 4000);
        site.m_iTimeDifferenceH = i % 13;
        site.m_iTimeDifferenceM = (i % 4) * 15;
        int added = -1;
        if (last < 0) file.AddRecord(parent, &added, &site, CLocationFile::posLastChild);
        else file.AddRecord(last, &added, &site, CLocationFile::posNextSibling);
        last = added;
    }
    file.Close(1, 0);
    return path;
}

// Exports a site file once to get a foreign file of the format.
std::string MakeForeignFile(IMarivaneFileConvart* c, const std::string& siteFile, const std::string& name)
{
    CLocationFile file;
    std::string open = siteFile;
    file.Open(open, CLocationFile::typeStandard, CLocationFile::modeRead);
    std::string path = Folder() + "/" + name;
    std::filesystem::remove(path);
    CFileConvartNotify notify(&file, 0);
    int result = c->Export(&notify, path);
    file.Close(0, 0);
    return result == 0 ? path : std::string();
}

const std::string& TextSiteFile()
{
    static std::string p = MakeSiteFile("text-sites.obs", kTextSites, kTextFolders);
    return p;
}
const std::string& TheSkySiteFile()
{
    static std::string p = MakeSiteFile("thesky-sites.obs", kTheSkySites, 0);
    return p;
}
const std::string& TextFile()
{
    static std::string p = [] {
        auto c = mvcom::ComPtr<IMarivaneFileConvart>::Adopt(new CFileConvartText);
        return MakeForeignFile(c.Get(), TextSiteFile(), "sites.txt");
    }();
    return p;
}
// The CSV file of the same 100,000 sites in 1,000 folders.
const std::string& CsvFile()
{
    static std::string p = [] {
        auto c = mvcom::ComPtr<IMarivaneFileConvart>::Adopt(new CFileConvartCSV);
        return MakeForeignFile(c.Get(), TextSiteFile(), "sites.csv");
    }();
    return p;
}
const std::string& TheSkyFile()
{
    static std::string p = [] {
        auto c = mvcom::ComPtr<IMarivaneFileConvart>::Adopt(new CFileConvartTheSky32V1);
        return MakeForeignFile(c.Get(), TheSkySiteFile(), "sites.loc");
    }();
    return p;
}

// The JSON and KStars files of the same 100,000 sites in 1,000 folders.
const std::string& JsonFile()
{
    static std::string p = [] {
        auto c = mvcom::ComPtr<IMarivaneFileConvart>::Adopt(new CFileConvartJson);
        return MakeForeignFile(c.Get(), TextSiteFile(), "sites.json");
    }();
    return p;
}
const std::string& KStarsFile()
{
    static std::string p = [] {
        auto c = mvcom::ComPtr<IMarivaneFileConvart>::Adopt(new CFileConvartKStars);
        return MakeForeignFile(c.Get(), TextSiteFile(), "mycitydb.sqlite");
    }();
    return p;
}

// The plain buffered copy of a file: what any conversion of it stands on.
void CopyPlain(const std::string& from, const std::string& to)
{
    static std::vector<char> buffer(64 * 1024);
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    size_t n;
    while (in && out && (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) std::fwrite(buffer.data(), 1, n, out);
    if (in) std::fclose(in);
    if (out) std::fclose(out);
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Times of one piece of work: CPU and wall seconds.
struct Times {
    double cpu = 0, wall = 0;
};

// The median CPU and wall times of seven runs of work (the rows beside it
// are means over their iterations, not best cases).
template <class Work>
Times MedianOfSeven(const Work& work)
{
    std::vector<double> cpu, wall;
    for (int i = 0; i < 7; ++i) {
        const double c = CpuSeconds(), w = WallSeconds();
        work();
        cpu.push_back(CpuSeconds() - c);
        wall.push_back(WallSeconds() - w);
    }
    std::nth_element(cpu.begin(), cpu.begin() + 3, cpu.end());
    std::nth_element(wall.begin(), wall.begin() + 3, wall.end());
    return {cpu[3], wall[3]};
}

// The floor of a file, measured now: plain copies of it.
Times Floor(const std::string& foreign)
{
    const std::string out = Folder() + "/floor.out";
    const Times t = MedianOfSeven([&] { CopyPlain(foreign, out); });
    std::filesystem::remove(out);
    return t;
}

// Reads a file with a buffered stream and writes outBytes bytes to a new file.
void ReadAndWrite(const std::string& from, const std::string& to, int64_t outBytes)
{
    static std::vector<char> buffer(64 * 1024);
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    size_t n;
    while (in && (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) benchmark::DoNotOptimize(buffer.data());
    for (int64_t left = outBytes; out && left > 0; left -= int64_t(buffer.size()))
        std::fwrite(buffer.data(), 1, size_t(std::min<int64_t>(left, int64_t(buffer.size()))), out);
    if (in) std::fclose(in);
    if (out) std::fclose(out);
}

// The I/O floor of a conversion that reads input and writes outBytes.
Times IoFloor(const std::string& input, int64_t outBytes)
{
    const std::string out = Folder() + "/io-floor.out";
    const Times t = MedianOfSeven([&] { ReadAndWrite(input, out, outBytes); });
    std::filesystem::remove(out);
    return t;
}

// Puts the floors and the ratios to them beside a row whose iterations took spent.
void ReportFloor(benchmark::State& state, const Times& floor, const Times& spent, const Times& ioFloor = {})
{
    if (state.iterations() == 0 || floor.cpu <= 0 || floor.wall <= 0) return;
    const double n = double(state.iterations());
    state.counters["floor_ms"] = floor.cpu * 1e3;
    state.counters["x_floor"] = spent.cpu / n / floor.cpu;
    state.counters["x_floor_real"] = spent.wall / n / floor.wall;
    if (ioFloor.cpu <= 0 || ioFloor.wall <= 0) return;
    state.counters["io_floor_ms"] = ioFloor.cpu * 1e3;
    state.counters["x_io_floor"] = spent.cpu / n / ioFloor.cpu;
    state.counters["x_io_floor_real"] = spent.wall / n / ioFloor.wall;
}

template <class T>
void Import(benchmark::State& state, const std::string& foreign, int sites)
{
    if (foreign.empty()) {
        state.SkipWithError("no input file");
        return;
    }
    auto c = mvcom::ComPtr<IMarivaneFileConvart>::Adopt(new T);
    const Times floor = Floor(foreign);
    Times spent;
    int64_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CLocationFile file;
        std::string name = "BenchImport.obs";
        file.Open(name, CLocationFile::typeStandard, CLocationFile::modeTempByName);
        CFileConvartNotify notify(&file, 0);
        const double c0 = CpuSeconds(), w0 = WallSeconds();
        state.ResumeTiming();
        const int result = c->Import(&notify, foreign);
        state.PauseTiming();
        spent.cpu += CpuSeconds() - c0;
        spent.wall += WallSeconds() - w0;
        if (result != 0) {
            for (const std::string& m : notify.Messages()) std::fprintf(stderr, "%s\n", m.c_str());
            state.SkipWithError("import failed");
            file.Close(0, 0);
            std::remove(name.c_str());
            break;
        }
        file.Close(0, 0);
        std::error_code ec;
        written = int64_t(std::filesystem::file_size(name, ec));
        std::remove(name.c_str());
        state.ResumeTiming();
    }
    ReportFloor(state, floor, spent, written > 0 ? IoFloor(foreign, written) : Times{});
    state.SetItemsProcessed(state.iterations() * sites);
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(foreign)));
}

template <class T>
void Export(benchmark::State& state, const std::string& siteFile, const std::string& foreign, int sites)
{
    if (siteFile.empty() || foreign.empty()) {
        state.SkipWithError("no site file");
        return;
    }
    auto c = mvcom::ComPtr<IMarivaneFileConvart>::Adopt(new T);
    const Times floor = Floor(foreign);
    Times spent;
    CLocationFile file;
    std::string open = siteFile;
    file.Open(open, CLocationFile::typeStandard, CLocationFile::modeRead);
    const std::string out = Folder() + "/export.out";
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(out);
        const double c0 = CpuSeconds(), w0 = WallSeconds();
        state.ResumeTiming();
        CFileConvartNotify notify(&file, 0);
        if (c->Export(&notify, out) != 0) state.SkipWithError("export failed");
        state.PauseTiming();
        spent.cpu += CpuSeconds() - c0;
        spent.wall += WallSeconds() - w0;
        bytes = int64_t(std::filesystem::file_size(out));
        state.ResumeTiming();
    }
    file.Close(0, 0);
    ReportFloor(state, floor, spent, IoFloor(siteFile, bytes));
    state.SetItemsProcessed(state.iterations() * sites);
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Reads a file with a buffered stream and writes the same bytes to a new file:
// the floor any conversion of that file stands on.
void PlainCopy(benchmark::State& state, const std::string& foreign, int sites)
{
    if (foreign.empty()) {
        state.SkipWithError("no input file");
        return;
    }
    const std::string out = Folder() + "/plain.out";
    for (auto _ : state) CopyPlain(foreign, out);
    state.SetItemsProcessed(state.iterations() * sites);
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(foreign)));
}

void BM_TextImport(benchmark::State& s) { Import<CFileConvartText>(s, TextFile(), kTextSites + kTextFolders); }
void BM_TextExport(benchmark::State& s) { Export<CFileConvartText>(s, TextSiteFile(), TextFile(), kTextSites + kTextFolders); }
void BM_TextPlainIO(benchmark::State& s) { PlainCopy(s, TextFile(), kTextSites + kTextFolders); }
void BM_CsvImport(benchmark::State& s) { Import<CFileConvartCSV>(s, CsvFile(), kTextSites + kTextFolders); }
void BM_CsvExport(benchmark::State& s) { Export<CFileConvartCSV>(s, TextSiteFile(), CsvFile(), kTextSites + kTextFolders); }
void BM_CsvPlainIO(benchmark::State& s) { PlainCopy(s, CsvFile(), kTextSites + kTextFolders); }
void BM_TheSkyImport(benchmark::State& s) { Import<CFileConvartTheSky32V1>(s, TheSkyFile(), kTheSkySites); }
void BM_TheSkyExport(benchmark::State& s) { Export<CFileConvartTheSky32V1>(s, TheSkySiteFile(), TheSkyFile(), kTheSkySites); }
void BM_TheSkyPlainIO(benchmark::State& s) { PlainCopy(s, TheSkyFile(), kTheSkySites); }

void BM_JsonImport(benchmark::State& s) { Import<CFileConvartJson>(s, JsonFile(), kTextSites + kTextFolders); }
void BM_JsonExport(benchmark::State& s) { Export<CFileConvartJson>(s, TextSiteFile(), JsonFile(), kTextSites + kTextFolders); }
void BM_JsonPlainIO(benchmark::State& s) { PlainCopy(s, JsonFile(), kTextSites + kTextFolders); }
void BM_KStarsImport(benchmark::State& s) { Import<CFileConvartKStars>(s, KStarsFile(), kTextSites); }
void BM_KStarsExport(benchmark::State& s) { Export<CFileConvartKStars>(s, TextSiteFile(), KStarsFile(), kTextSites); }
void BM_KStarsPlainIO(benchmark::State& s) { PlainCopy(s, KStarsFile(), kTextSites); }

} // namespace

BENCHMARK(BM_TextPlainIO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvPlainIO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TheSkyPlainIO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TheSkyImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TheSkyExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonPlainIO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KStarsPlainIO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KStarsImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KStarsExport)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    platform::ScriptedPrompt quiet;
    platform::ScopedPrompt use(quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
