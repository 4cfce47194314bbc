// Shared by the map fuzz targets: a map object that draws the fuzzed data
// into a small image at a few magnifications, so the walks, the projection
// and the clipping all see the damaged values.
#pragma once

#include "explorer/map/WorldMap.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <string>
#include <vector>

namespace mapfuzz {

inline void EnsureApplication()
{
    if (QGuiApplication::instance()) return;
    static int argc = 1;
    static char name[] = "map_fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
}

inline void DrawEverything(CWorldMapData& data)
{
    data.SetLoaded(true);
    // One map object for every run: making one costs more than drawing a
    // small input. What it keeps of a run (laid-out names) goes at the end.
    static CWorldMap map;
    map.SetData(&data);
    // The grid reads nothing of the data: it only costs the fuzzer time.
    map.m_iGrid = 0;
    map.m_iLabel = 1;
    map.m_iLabelJapanese = 1;
    static QImage image(96, 64, QImage::Format_RGB32);
    QPainter painter(&image);
    // Each magnification (its level of data, its steps and box tests) and
    // both sides of the globe: the whole disc with the rim and the south cap,
    // the seeds' cells near Japan, and the far side of the date line.
    struct View {
        double magnify, lon, lat;
    };
    for (const View& v : {View{1, 0, -60}, View{1, 250, -60}, View{8, 135, 35}, View{8, 250, 35}, View{64, 135, 35}}) {
        map.m_dMagnify = v.magnify;
        map.m_dCenterLongitude = v.lon;
        map.m_dCenterLatitude = v.lat;
        map.SetViewRect(0, 0, image.width(), image.height());
        map.Draw(painter);
    }
    painter.end();
    map.ReleaseThreadText();
    map.SetData(nullptr);
}

inline void AppendFloats(std::string& out, const std::vector<float>& values)
{
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
}

} // namespace mapfuzz
