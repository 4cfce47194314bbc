// The drawing thread's stop and restart. Also run under ThreadSanitizer in a
// build of its own:
//   cmake -S . -B build-tsan -G Ninja -DMARIVANE_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread
//         -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
//   ninja -C build-tsan map_test
//   QT_QPA_PLATFORM=offscreen build-tsan/tests/map_test --gtest_filter='MapDrawThread*'
#include "explorer/map/MapDrawThread.h"
#include "explorer/map/WorldMap.h"
#include "explorer/map/tests/MapFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include <QPainter>

using namespace maptest;

namespace {

class MapDrawThreadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureGuiApplication(); }

    void SetUp() override
    {
        const std::string folder = NewFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        MapSet set;
        const Ring square = {{116, 16}, {124, 16}, {124, 24}, {116, 24}};
        for (int level = 0; level < 3; ++level) set.land[level][CellOf(120, 20)] = {square};
        WriteMapSet(folder, set);
        WriteTile(folder, 16, 40);
        ASSERT_EQ(data.Load(folder, folder, ""), 1);
        map.SetData(&data);
        map.m_iContour = 1;
        map.m_iGrid = 0; // its lines cross at the centre
        map.m_dMagnify = 4;
        map.m_dCenterLongitude = 120;
        map.m_dCenterLatitude = 20;
        map.SetViewRect(0, 0, 320, 240);
        bitmap = QImage(320, 240, QImage::Format_RGB32);
        QObject::connect(&thread, &CMapDrawThread::Presented, &thread,
                         [this](const QImage& image, const QRect& area) {
                             // What a window does: paste each part into its own copy.
                             std::lock_guard<std::mutex> lock(mutex);
                             if (last.size() != bitmap.size()) last = QImage(bitmap.size(), QImage::Format_RGB32);
                             QPainter paste(&last);
                             paste.drawImage(area.topLeft(), image);
                             ++presented;
                         },
                         Qt::DirectConnection);
        QObject::connect(&thread, &CMapDrawThread::Drawn, &thread, [this] { ++drawn; }, Qt::DirectConnection);
    }

    QImage Last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return last;
    }

    CWorldMapData data;
    CWorldMap map;
    QImage bitmap;
    CMapDrawThread thread;
    std::mutex mutex;
    QImage last;
    std::atomic<int> presented{0};
    std::atomic<int> drawn{0};
};

} // namespace

TEST_F(MapDrawThreadTest, DrawsTheVectorMapThenTheElevationColoursThenTellsTheWindow)
{
    thread.StartDrawing(&map, &bitmap, QRect(0, 0, 320, 240));
    while (drawn.load() == 0) QThread::msleep(2);
    EXPECT_TRUE(thread.IsIdle());
    thread.Stop();
    EXPECT_FALSE(thread.isRunning());
    // Vector pass, one copy per strip, then the overlay.
    EXPECT_GE(presented.load(), 3);
    EXPECT_EQ(Last().pixel(160, 120), CWorldMap::ToQColor(map.ColorTable().Color(40)).rgb());
    EXPECT_EQ(bitmap.pixel(160, 120), Last().pixel(160, 120));
    EXPECT_EQ(map.m_iContour, 1); // switched off only for the vector pass
}

TEST_F(MapDrawThreadTest, StopsWithinTheElevationPassAndStartsAgain)
{
    for (int round = 0; round < 20; ++round) {
        thread.StartDrawing(&map, &bitmap, QRect(0, 0, 320, 240));
        if (round % 2) QThread::usleep(200 * unsigned(round));
        thread.Stop();
        EXPECT_FALSE(thread.isRunning());
    }
    const int before = drawn.load();
    thread.StartDrawing(&map, &bitmap, QRect(0, 0, 320, 240));
    while (drawn.load() == before) QThread::msleep(2);
    thread.Stop();
    EXPECT_EQ(Last().pixel(160, 120), CWorldMap::ToQColor(map.ColorTable().Color(40)).rgb());
}

TEST_F(MapDrawThreadTest, SkipsTheElevationPassAtLowMagnification)
{
    map.m_dMagnify = 2;
    map.SetViewRect(0, 0, 320, 240);
    thread.StartDrawing(&map, &bitmap, QRect(0, 0, 320, 240));
    while (drawn.load() == 0) QThread::msleep(2);
    thread.Stop();
    EXPECT_EQ(presented.load(), 1);
    EXPECT_EQ(Last().pixel(160, 120), CWorldMap::ToQColor(map.m_uiLandColor).rgb());
}

TEST_F(MapDrawThreadTest, StoppingAThreadThatNeverStartedReturns)
{
    thread.Stop();
    EXPECT_FALSE(thread.isRunning());
}
