// The map window at 1920 x 1080 on the built map data: how long a change of
// magnification takes until the window shows the finished vector image of
// the new view (x1, x16, x64), and how long the user-interface thread itself
// spends on such a change (goal: well under one frame, 16 ms). Reads the map
// data folder of the build it belongs to (MARIVANE_MAP_DATA names another).
#include "explorer/map/MapDataFolder.h"
#include "explorer/map/WorldMapData.h"
#include "explorer/ui/map/MapView.h"
#include "explorer/ui/map/MapWnd.h"
#include "explorer/ui/views/tests/ViewsFixture.h"

#include <QElapsedTimer>
#include <QTimer>

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct World {
    std::unique_ptr<viewstest::Sandbox> sandbox;
    platform::SilentPrompt prompt;
    std::unique_ptr<platform::ScopedPrompt> scope;
    CWorldMapData data;
    std::unique_ptr<CMapView> view;
    bool ready = false;

    World()
    {
        scope = std::make_unique<platform::ScopedPrompt>(prompt);
        sandbox = std::make_unique<viewstest::Sandbox>("mapwinbench");
        const std::string folder = mapdata::DefaultDataFolder();
        if (!sandbox->Started() || !data.Load(folder, folder, "")) return;
        CMarivaneDoc* doc = sandbox->Doc();
        const int site = sandbox->Add(CMarivaneDoc::kFavoriteRoot, {"Tokyo", "", 1, 139, 45, 0, 1, 35, 40, 0, 40, 1, 9, 0, 0});
        doc->m_iCurrentFolder = CMarivaneDoc::kFavoriteRoot;
        doc->m_iCurrentItem = site;
        doc->m_ctrl.m_iContour = 0;
        doc->m_ctrl.m_strHeightDataPath = folder;
        view = std::make_unique<CMapView>(doc, &data);
        view->resize(kWidth, kHeight);
        view->show();
        ready = WaitVectorImage();
    }

    // Until the main map shows a whole image of its current state (or a minute passed).
    bool WaitVectorImage()
    {
        CMainMapWnd& map = *view->MapWnd();
        QElapsedTimer deadline;
        deadline.start();
        // Sleeps until an event comes, as the program's own loop does (given a
        // time, processEvents does not wait but spins, and the spinning took a
        // core from the drawing threads); the timer keeps a wait from lasting.
        QTimer wake;
        wake.start(50);
        for (;;) {
            if (map.RedrawNeeded()) map.repaint();
            if (!map.RedrawNeeded() && map.ImageGeneration() >= map.State().Generation()) return true;
            if (deadline.elapsed() > 60000) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

// From the magnification command to the finished vector image of the new view.
void BM_MagnifyToVectorImage(benchmark::State& state)
{
    World& world = TheWorld();
    if (!world.ready) return state.SkipWithError("map data not built (or set MARIVANE_MAP_DATA)");
    const double magnify = double(state.range(0));
    const double other = magnify > 1 ? magnify / 2 : 2;
    for (auto _ : state) {
        world.view->SetMagnify(other);
        world.WaitVectorImage();
        const auto start = std::chrono::steady_clock::now();
        world.view->SetMagnify(magnify);
        if (!world.WaitVectorImage()) return state.SkipWithError("no image within a minute");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_MagnifyToVectorImage)->Arg(1)->Arg(16)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);

// The user-interface thread's own share: the command and the paint that hands the view to the thread.
void BM_MagnifyOnTheInterfaceThread(benchmark::State& state)
{
    World& world = TheWorld();
    if (!world.ready) return state.SkipWithError("map data not built (or set MARIVANE_MAP_DATA)");
    const double magnify = double(state.range(0));
    const double other = magnify > 1 ? magnify / 2 : 2;
    bool flip = false;
    for (auto _ : state) {
        world.view->SetMagnify(flip ? other : magnify);
        world.view->MapWnd()->repaint();
        flip = !flip;
    }
    world.WaitVectorImage();
}
BENCHMARK(BM_MagnifyOnTheInterfaceThread)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv, "mapwin_bench", [] {
        TheWorld().view.reset();
        TheWorld().sandbox.reset();
    });
}
