// The whole explorer process, from its start to the first painted window, with
// two site files of 10,000 sites each (100 folders of 100). Each iteration
// starts bin/marivane on a private virtual X server with
// MARIVANE_QUIT_AFTER_PAINT=1 and MARIVANE_START_TIMES=1 and waits for it to
// end. The time is the first paint's, counted from the process's start as the
// kernel recorded it (closing the window afterwards is not counted); the
// counters give each phase of the start. Goal: under 200 ms.
//
// MARIVANE_START_BENCH_ROOT=DIR runs DIR/bin/marivane (and DIR/bin/marivane-cli)
// instead of the build tree's: an installed copy, or an older build set aside
// to compare with.
//
// Needs Xvfb (package xvfb); skipped without it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 100;
constexpr int kSitesPerFolder = 100;

int Run(const std::string& command) { return std::system(command.c_str()); }

fs::path ProgramRoot()
{
    if (const char* root = std::getenv("MARIVANE_START_BENCH_ROOT"); root && *root) return root;
    return MARIVANE_BUILD_DIR_PATH;
}

struct Session {
    fs::path root;
    std::string display;
    pid_t xvfb = -1;
    std::string error;

    Session()
    {
        const fs::path build = ProgramRoot();
        root = fs::temp_directory_path() / ("marivane-startbench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char* sub : {"home/Documents/Marivane", "config", "data", "run", "tmp"})
            fs::create_directories(root / sub);
        fs::permissions(root / "run", fs::perms::owner_all);
        // A virtual X server on a free display that it chooses itself.
        int fds[2];
        if (::pipe(fds) != 0) {
            error = "pipe";
            return;
        }
        xvfb = ::fork();
        if (xvfb == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // -noreset: no server reset between the starts, so none overlaps the next one.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The number and its newline come in two writes; the server ends
        // when the second finds the pipe closed, so read up to the newline.
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n' && number.size() < 16) number += c;
        ::close(fds[0]);
        if (number.empty() || c != '\n') {
            error = "Xvfb did not start (package xvfb)";
            return;
        }
        display = ":" + number;
        // The two files where a first start looks for them.
        const fs::path csv = root / "sites.csv";
        {
            std::ofstream out(csv);
            out << "path,type,name1,name2,latitude,longitude,elevation,utc_offset,dst_code,url,notes\n";
            for (int f = 0; f < kFolders; ++f)
                for (int s = 0; s < kSitesPerFolder; ++s)
                    out << "Folder " << f << ",site,Site " << f << "-" << s << ",," << (s % 90) << ".5,"
                        << (f % 180) << ".25," << (s * 37) % 4000 << ",+09:00,0,,\n";
        }
        const std::string cli = (build / "bin" / "marivane-cli").string();
        const fs::path folder = root / "home" / "Documents" / "Marivane";
        const std::string env = "HOME=" + (root / "home").string() + " XDG_CONFIG_HOME=" + (root / "config").string();
        for (const char* name : {"Standard.obs", "Favorite.obs"}) {
            const std::string file = (folder / name).string();
            const bool favourites = std::string(name) == "Favorite.obs";
            if (Run(env + " '" + cli + "' new '" + file + "'" + (favourites ? " --favorites" : "") + " >/dev/null") != 0 ||
                Run(env + " '" + cli + "' import --format csv '" + csv.string() + "' '" + file + "' >/dev/null") != 0) {
                error = "could not build the site files";
                return;
            }
        }
        // One start records the two files in the settings as the defaults.
        StartOnce();
    }

    ~Session()
    {
        if (xvfb > 0) {
            ::kill(xvfb, SIGTERM);
            ::waitpid(xvfb, nullptr, 0);
        }
        fs::remove_all(root);
    }

    // Starts the explorer and waits for it to close after its first paint.
    bool StartOnce()
    {
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("QT_QPA_PLATFORM");
            ::setenv("HOME", (root / "home").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
            ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
            ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
            ::setenv("MARIVANE_QUIT_AFTER_PAINT", "1", 1);
            ::setenv("MARIVANE_START_TIMES", "1", 1);
            const int log = ::open((root / "start-times.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (log >= 0) ::dup2(log, 2);
            const std::string program = (ProgramRoot() / "bin" / "marivane").string();
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ReadTimes();
        std::fprintf(stderr, "marivane ended with %s %d\n", WIFEXITED(status) ? "exit code" : "signal",
                     WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        return false;
    }

    // The phases of the last start: "marivane: start <phase>  <ms> ms (at <ms> ms)".
    std::vector<std::pair<std::string, double>> phases;
    double firstPaint = 0;
    bool ReadTimes()
    {
        phases.clear();
        firstPaint = 0;
        std::ifstream in(root / "start-times.txt");
        std::string line;
        const std::string mark = "marivane: start ";
        while (std::getline(in, line)) {
            if (line.rfind(mark, 0) != 0) continue;
            const size_t ms = line.find(" ms (at ");
            if (ms == std::string::npos) continue;
            size_t number = line.rfind(' ', ms - 1);
            while (number > 0 && line[number - 1] == ' ') --number;
            const std::string phase = line.substr(mark.size(), number - mark.size());
            const double took = std::atof(line.c_str() + line.rfind(' ', ms - 1) + 1);
            phases.emplace_back(phase, took);
            if (phase == "first paint") firstPaint = std::atof(line.c_str() + ms + 8);
        }
        return firstPaint > 0;
    }
};

void BM_StartToFirstPaint(benchmark::State& state)
{
    static Session session;
    if (!session.error.empty()) {
        state.SkipWithError(session.error.c_str());
        return;
    }
    std::vector<std::pair<std::string, double>> sums;
    for (auto _ : state) {
        if (!session.StartOnce()) {
            state.SkipWithError("the explorer did not end normally or reported no first paint");
            return;
        }
        state.SetIterationTime(session.firstPaint / 1000.0);
        for (const auto& [phase, took] : session.phases) {
            auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& p) { return p.first == phase; });
            if (it == sums.end()) sums.emplace_back(phase, took);
            else it->second += took;
        }
    }
    // Each phase's mean in milliseconds, in the order of the start.
    for (size_t i = 0; i < sums.size(); ++i) {
        std::string name = std::to_string(i) + " " + sums[i].first;
        std::replace(name.begin(), name.end(), ' ', '_');
        state.counters[name] = sums[i].second / double(state.iterations());
    }
}
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

BENCHMARK_MAIN();
