// The drawing thread, its snapshot of the map state and the map state's
// setters. Also run under ThreadSanitizer in a build of its own:
//   cmake -S . -B build-tsan -G Ninja -DMARIVANE_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread
//         -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
//   ninja -C build-tsan map_test
//   TSAN_OPTIONS=suppressions=explorer/map/tests/tsan.supp QT_QPA_PLATFORM=offscreen
//         build-tsan/tests/map_test --gtest_filter='MapDrawThread*:MapState*' --gtest_repeat=5
// (the suppressions cover Qt's own thread ending, which the sanitizer cannot see).
#include "explorer/map/MapDrawThread.h"
#include "explorer/map/MapState.h"
#include "explorer/map/WorldMap.h"
#include "explorer/map/tests/MapFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <thread>

using namespace maptest;

namespace {

// Waits for a condition the thread brings about, with a generous deadline
// so that a fault fails the test instead of hanging it.
template <class Pred> bool WaitFor(Pred pred)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QThread::msleep(1);
    }
    return true;
}

struct Shown {
    QImage image;
    QRect area;
    quint64 generation;
};

class MapDrawThreadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureGuiApplication(); }

    void SetUp() override
    {
        const std::string folder = NewFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        MapSet set;
        const Ring square = {{116, 16}, {124, 16}, {124, 24}, {116, 24}};
        const Ring lake = {{119, 19}, {121, 19}, {121, 21}, {119, 21}};
        for (int level = 0; level < 3; ++level) {
            set.land[level][CellOf(120, 20)] = {square};
            set.lakes[level][CellOf(120, 20)] = {lake};
        }
        WriteMapSet(folder, set);
        WriteTile(folder, 16, 40);
        ASSERT_EQ(data.Load(folder, folder, ""), 1);
        CMapLayers layers;
        layers.m_iContour = 1;
        layers.m_iGrid = 0; // its lines cross at the centre
        layers.m_siteSelected = {121.5, 22.5, 0, "site", 0, 0, 0};
        state.SetLayers(layers);
        CMapViewState view;
        view.m_dMagnify = 4;
        view.m_dCenterLongitude = 120;
        view.m_dCenterLatitude = 20;
        view.m_rect = QRect(0, 0, 320, 240);
        state.SetView(view);
        QObject::connect(&thread, &CMapDrawThread::Presented, &thread,
                         [this](const QImage& image, const QRect& area, quint64 generation) {
                             // What a window does: paste each part into its own copy.
                             std::unique_lock<std::mutex> lock(mutex);
                             if (last.size() != image.size() && area.topLeft() == QPoint(0, 0))
                                 last = QImage(area.size(), QImage::Format_RGB32);
                             QPainter paste(&last);
                             paste.drawImage(area.topLeft(), image);
                             paste.end();
                             if (keep) shown.push_back({image, area, generation});
                             ++presented;
                             gate.wait(lock, [this] { return !hold; });
                         },
                         Qt::DirectConnection);
        QObject::connect(&thread, &CMapDrawThread::Drawn, &thread, [this](quint64 generation) {
            lastDrawn = generation;
            ++drawn;
        }, Qt::DirectConnection);
    }

    QImage Last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return last;
    }

    void Hold(bool on)
    {
        std::lock_guard<std::mutex> lock(mutex);
        hold = on;
        gate.notify_all();
    }

    QRgb ContourColor(unsigned char sample) const { return CWorldMap::ToQColor(drawMap.ColorTable().Color(sample)).rgb(); }

    CWorldMapData data;
    CMapState state;
    CWorldMap drawMap; // for colours and reference images
    std::mutex mutex;
    std::condition_variable gate;
    bool hold = false;
    bool keep = false;
    std::vector<Shown> shown;
    QImage last;
    std::atomic<int> presented{0};
    std::atomic<int> drawn{0};
    std::atomic<quint64> lastDrawn{0};
    CMapDrawThread thread{&state, &data}; // last: stopped before what its handlers use goes
};

} // namespace

TEST_F(MapDrawThreadTest, DrawsTheVectorMapThenTheElevationColoursThenTellsTheWindow)
{
    EXPECT_EQ(thread.State(), CMapDrawThread::DrawState::RedrawNeeded);
    thread.StartDrawing();
    ASSERT_TRUE(WaitFor([&] { return drawn.load() == 1; }));
    EXPECT_EQ(lastDrawn.load(), state.Generation());
    EXPECT_EQ(thread.State(), CMapDrawThread::DrawState::Done);
    thread.AcknowledgeDrawn();
    EXPECT_EQ(thread.State(), CMapDrawThread::DrawState::Idle);
    EXPECT_TRUE(thread.IsIdle());
    // Vector pass, one copy per strip, then the overlay.
    EXPECT_GE(presented.load(), 3);
    const QImage image = Last();
    EXPECT_EQ(image.pixel(135, 120), ContourColor(40)); // land with elevation colours
    EXPECT_EQ(image.pixel(160, 120), CWorldMap::ToQColor(state.Layers().m_uiSeaColor).rgb()); // the lake over them
    // The markers of that pass are what the marker search sees.
    EXPECT_EQ(state.MarkersGeneration(), state.Generation());
    CMapSite site;
    ASSERT_TRUE(state.Marker(CWorldMap::kSelectedMarker, site));
    ASSERT_EQ(site.m_iDrawn, 1);
    EXPECT_EQ(state.FindMarker(site.m_iX + 3, site.m_iY, 8), CWorldMap::kSelectedMarker);
    EXPECT_EQ(state.FindMarker(site.m_iX + 30, site.m_iY, 8), CWorldMap::kNoMarker);
    EXPECT_TRUE(state.SiteText(CWorldMap::kSelectedMarker, true).startsWith("site\n"));

    // A change after the pass asks for a new one.
    state.SetMagnify(8);
    EXPECT_EQ(thread.State(), CMapDrawThread::DrawState::RedrawNeeded);
    thread.Stop();
    EXPECT_FALSE(thread.isRunning());
}

// As a window receives them: queued to its own thread's event loop.
TEST_F(MapDrawThreadTest, TheWindowGetsTheImagesAndTheEndOfThePassThroughItsEventLoop)
{
    QObject window;
    QImage shownImage;
    quint64 drawnGeneration = 0;
    int markerAnswers = 0;
    QObject::connect(&thread, &CMapDrawThread::Presented, &window,
                     [&](const QImage& image, const QRect& area, quint64) {
                         EXPECT_EQ(QThread::currentThread(), window.thread());
                         if (shownImage.isNull()) shownImage = QImage(320, 240, QImage::Format_RGB32);
                         QPainter paste(&shownImage);
                         paste.drawImage(area.topLeft(), image);
                     });
    QObject::connect(&thread, &CMapDrawThread::Drawn, &window, [&](quint64 generation) {
        drawnGeneration = generation;
        thread.AcknowledgeDrawn();
    });
    QObject::connect(&state, &CMapState::markersPlaced, &window, [&] { ++markerAnswers; });
    thread.StartDrawing();
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return drawnGeneration != 0;
    }));
    EXPECT_EQ(drawnGeneration, state.Generation());
    EXPECT_EQ(thread.State(), CMapDrawThread::DrawState::Idle);
    EXPECT_EQ(markerAnswers, 1);
    EXPECT_EQ(shownImage, Last());
    thread.Stop();
}

TEST_F(MapDrawThreadTest, StopsWithinTheElevationPassAndStartsAgain)
{
    for (int round = 0; round < 20; ++round) {
        thread.StartDrawing();
        if (round % 2) QThread::usleep(200 * unsigned(round));
        thread.Stop();
        EXPECT_FALSE(thread.isRunning());
    }
    const int before = drawn.load();
    thread.StartDrawing();
    ASSERT_TRUE(WaitFor([&] { return drawn.load() > before; }));
    thread.Stop();
    EXPECT_EQ(Last().pixel(135, 120), ContourColor(40));
}

// Place names drawn by one run of the thread, then by the next one after the
// first ended: what the first laid out must not be drawn by the second (the
// font caches it was laid out in end with the thread that made them).
TEST_F(MapDrawThreadTest, DrawsPlaceNamesAgainAfterTheThreadEndedAndStarted)
{
    thread.Stop();
    const std::string folder = NewFolder("PlaceNamesAcrossRuns");
    MapSet set;
    const Ring square = {{116, 16}, {124, 16}, {124, 24}, {116, 24}};
    for (int level = 0; level < 3; ++level) set.land[level][CellOf(120, 20)] = {square};
    for (int i = 0; i < 40; ++i)
        set.names.push_back({0, 117.0f + float(i % 8), 17.0f + float(i / 8), "Place " + std::to_string(i),
                             "\x93\x8c\x8b\x9e" + std::to_string(i)});
    WriteMapSet(folder, set);
    ASSERT_EQ(data.Load(folder, folder, ""), 1);
    CMapLayers layers;
    layers.m_iLabel = 1;
    layers.m_iContour = 0;
    for (int round = 0; round < 30; ++round) {
        layers.m_iLabelJapanese = round % 3 == 0 ? 1 : 0;
        state.SetLayers(layers);
        // The map follows the sites picked: the names land elsewhere each time.
        CMapViewState view;
        view.m_dMagnify = 2 + round % 4;
        view.m_dCenterLongitude = 119.3 + 0.37 * (round % 7);
        view.m_dCenterLatitude = 18.7 + 0.29 * (round % 5);
        view.m_rect = QRect(0, 0, 320 + round % 3, 240);
        state.SetView(view);
        const int before = drawn.load();
        thread.StartDrawing();
        ASSERT_TRUE(WaitFor([&] { return drawn.load() > before; })) << "round " << round;
        thread.Stop(); // the thread ends, as when the map gives way to the list
    }
    EXPECT_FALSE(thread.isRunning());
}

// Stopping a pass half way leaves a redraw to be made, not an idle window.
TEST_F(MapDrawThreadTest, AStoppedPassStillNeedsARedraw)
{
    Hold(true);
    thread.StartDrawing();
    ASSERT_TRUE(WaitFor([&] { return presented.load() == 1; }));
    // The pass is held inside its vector-pass hand-over; Stop asks it to end
    // there and the gate opens once the request is made.
    std::thread release([this] {
        QThread::msleep(50);
        Hold(false);
    });
    thread.Stop();
    release.join();
    EXPECT_EQ(drawn.load(), 0);
    EXPECT_EQ(thread.State(), CMapDrawThread::DrawState::RedrawNeeded);
    thread.StartDrawing();
    ASSERT_TRUE(WaitFor([&] { return drawn.load() == 1; }));
    EXPECT_EQ(thread.State(), CMapDrawThread::DrawState::Done);
    thread.Stop();
}

TEST_F(MapDrawThreadTest, SkipsTheElevationPassAtLowMagnification)
{
    state.SetMagnify(2);
    thread.StartDrawing();
    ASSERT_TRUE(WaitFor([&] { return drawn.load() == 1; }));
    thread.Stop();
    EXPECT_EQ(presented.load(), 1);
    EXPECT_EQ(Last().pixel(150, 120), CWorldMap::ToQColor(state.Layers().m_uiLandColor).rgb());
}

TEST_F(MapDrawThreadTest, StoppingAThreadThatNeverStartedReturns)
{
    thread.Stop();
    EXPECT_FALSE(thread.isRunning());
}

// The window's thread is never made to wait for a pass: with the pass held
// inside its first hand-over, changing the state and asking for a new pass
// both return, and the pass picks the change up once it goes on.
TEST_F(MapDrawThreadTest, AskingForAPassNeverWaitsForTheRunningOne)
{
    Hold(true);
    thread.StartDrawing();
    ASSERT_TRUE(WaitFor([&] { return presented.load() == 1; }));
    EXPECT_EQ(thread.State(), CMapDrawThread::DrawState::Drawing);
    state.SetCenter(121, 21);
    EXPECT_EQ(thread.State(), CMapDrawThread::DrawState::RedrawNeeded);
    thread.StartDrawing();
    thread.StartDrawing();
    Hold(false);
    ASSERT_TRUE(WaitFor([&] { return lastDrawn.load() == state.Generation(); }));
    thread.Stop();
}

// Many changes of the view while passes run: every whole image handed out is
// the complete vector pass or the complete pass of exactly one of the views
// set, every strip belongs to that view's elevation colours, and the last
// image is the last view's.
TEST_F(MapDrawThreadTest, ChangingTheViewWhileDrawingHandsOutOnlyWholePassesOfOneView)
{
    struct View {
        double magnify, lon, lat;
    };
    const View views[] = {{4, 120, 20}, {4, 118, 22}, {8, 121, 19}, {4, 123, 17}};
    constexpr int kViews = 4;
    // References drawn without a thread: vector pass, with elevation colours, and finished.
    QImage vector[kViews], elevated[kViews], finished[kViews];
    for (int k = 0; k < kViews; ++k) {
        CWorldMap map(&data);
        CMapSnapshot snapshot = state.Snapshot();
        snapshot.view.m_dMagnify = views[k].magnify;
        snapshot.view.m_dCenterLongitude = views[k].lon;
        snapshot.view.m_dCenterLatitude = views[k].lat;
        map.ApplySnapshot(snapshot);
        QImage image(320, 240, QImage::Format_RGB32);
        int step = 0;
        map.Render(image, {}, [&](const QRect& area) {
            if (step++ == 0) vector[k] = image.copy();
            else if (area == image.rect()) finished[k] = image.copy();
        });
        elevated[k] = vector[k].copy();
        map.m_iContour = 0;
        ASSERT_EQ(map.DrawElevation(elevated[k]), 1);
        ASSERT_NE(vector[k], finished[k]);
    }

    keep = true;
    std::map<quint64, int> viewOf;
    viewOf[state.Generation()] = 0;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause(0, 4000);
    thread.StartDrawing();
    for (int i = 1; i <= 300; ++i) {
        const View& v = views[i % kViews];
        CMapViewState view = state.View();
        view.m_dMagnify = v.magnify;
        view.m_dCenterLongitude = v.lon;
        view.m_dCenterLatitude = v.lat;
        state.SetView(view);
        viewOf[state.Generation()] = i % kViews;
        if (i % 3) thread.StartDrawing();
        QThread::usleep(unsigned(pause(random)));
    }
    thread.StartDrawing();
    const quint64 final = state.Generation();
    ASSERT_TRUE(WaitFor([&] { return lastDrawn.load() == final && thread.IsIdle(); }));
    thread.Stop();

    std::lock_guard<std::mutex> lock(mutex);
    int wholes = 0, strips = 0;
    quint64 previous = 0;
    for (const Shown& s : shown) {
        ASSERT_EQ(viewOf.count(s.generation), 1u) << "an image of a state that was never set whole: " << s.generation;
        EXPECT_GE(s.generation, previous) << "an older pass handed out after a newer one";
        previous = s.generation;
        const int k = viewOf[s.generation];
        if (s.area == QRect(0, 0, 320, 240)) {
            ++wholes;
            EXPECT_TRUE(s.image == vector[k] || s.image == finished[k]) << "generation " << s.generation;
        } else {
            ++strips;
            EXPECT_EQ(s.image, elevated[k].copy(s.area)) << "generation " << s.generation;
        }
    }
    EXPECT_GT(wholes, 1);
    EXPECT_GT(strips, 0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().generation, final);
    EXPECT_EQ(shown.back().image, finished[viewOf[final]]);
    EXPECT_EQ(last, finished[viewOf[final]]);
}

TEST_F(MapDrawThreadTest, RenderIsTheWholeSequenceAndStopsWhenAsked)
{
    CWorldMap map(&data);
    map.ApplySnapshot(state.Snapshot());
    QImage image(320, 240, QImage::Format_RGB32);
    std::vector<QRect> areas;
    EXPECT_EQ(map.Render(image, {}, [&](const QRect& area) { areas.push_back(area); }), CWorldMap::kRenderDone);
    ASSERT_GE(areas.size(), 3u);
    EXPECT_EQ(areas.front(), image.rect());
    EXPECT_EQ(areas.back(), image.rect());
    for (size_t i = 1; i + 1 < areas.size(); ++i) EXPECT_EQ(areas[i].width(), 320) << i;
    EXPECT_EQ(image.pixel(135, 120), ContourColor(40));
    EXPECT_EQ(map.m_iContour, 1); // switched off only for the vector pass

    areas.clear();
    EXPECT_EQ(map.Render(image, [] { return true; }, [&](const QRect& area) { areas.push_back(area); }),
              CWorldMap::kRenderStopped);
    EXPECT_EQ(areas.size(), 1u);
    EXPECT_EQ(map.m_iContour, 1);

    // While the user drags: the vector map alone.
    areas.clear();
    map.m_iQuick = 1;
    map.SetViewRect(0, 0, 320, 240);
    EXPECT_EQ(map.Render(image, {}, [&](const QRect& area) { areas.push_back(area); }), CWorldMap::kRenderDone);
    EXPECT_EQ(areas.size(), 1u);
    EXPECT_EQ(image.pixel(135, 120), CWorldMap::ToQColor(map.m_uiLandColor).rgb());
}

TEST(MapStateTest, SettersCountChangesSayWhatChangedAndNormaliseTheCentre)
{
    CMapState state;
    int views = 0, layers = 0;
    QObject::connect(&state, &CMapState::viewChanged, [&] { ++views; });
    QObject::connect(&state, &CMapState::layersChanged, [&] { ++layers; });
    const uint64_t start = state.Generation();
    EXPECT_EQ(start, 1u);

    state.SetCenter(-10, 95);
    EXPECT_EQ(state.View().m_dCenterLongitude, 350);
    EXPECT_EQ(state.View().m_dCenterLatitude, 90);
    state.SetCenter(350, 90); // the same centre: nothing changes
    state.SetMagnify(8);
    state.SetMagnify(8);
    state.SetQuick(true);
    state.SetViewRect(QRect(0, 0, 100, 80));
    EXPECT_EQ(views, 4);
    EXPECT_EQ(state.Generation(), start + 4);

    state.SetSelectedSite({135, 35, 10, "a", 0, 0, 0});
    state.SetSelectedSite({135, 35, 10, "a", 0, 0, 0});
    state.SetFolderSites({{136, 36, 0, "b", 0, 0, 0}});
    state.SetFrameCorners(1, 2, 3, 4);
    state.SetFrameCorners(1, 2, 3, 4);
    state.EditLayers([](CMapLayers& l) { l.m_iBorder = 0; });
    EXPECT_EQ(layers, 4);
    EXPECT_EQ(state.Generation(), start + 8);
    EXPECT_EQ(state.Layers().m_iBorder, 0);

    const CMapSnapshot snapshot = state.Snapshot();
    EXPECT_EQ(snapshot.generation, state.Generation());
    EXPECT_EQ(snapshot.view.m_dMagnify, 8);
    EXPECT_EQ(snapshot.view.m_iQuick, 1);
    EXPECT_EQ(snapshot.layers.m_siteSelected.m_strName, "a");
    ASSERT_EQ(snapshot.layers.m_sitesFolder.size(), 1u);
    EXPECT_EQ(snapshot.layers.m_dFrameLatitude2, 4);

    // No pass has placed markers yet: the search finds nothing.
    EXPECT_EQ(state.FindMarker(0, 0, 8), CWorldMap::kNoMarker);
    CMapSite site;
    EXPECT_FALSE(state.Marker(CWorldMap::kSelectedMarker, site));
    // An older pass's markers never replace a newer one's.
    CMapLayers placed = snapshot.layers;
    placed.m_siteSelected.m_iDrawn = 1;
    placed.m_siteSelected.m_iX = 50;
    placed.m_siteSelected.m_iY = 40;
    state.PublishMarkers(5, placed);
    placed.m_siteSelected.m_iX = 10;
    state.PublishMarkers(4, placed);
    EXPECT_EQ(state.MarkersGeneration(), 5u);
    EXPECT_EQ(state.FindMarker(52, 40, 8), CWorldMap::kSelectedMarker);
}
