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
    for (double magnify : {1.0, 8.0, 64.0}) {
        for (double lon : {0.0, 135.0, 250.0}) {
            map.m_dMagnify = magnify;
            map.m_dCenterLongitude = lon;
            map.m_dCenterLatitude = magnify > 1 ? 35.0 : -60.0;
            map.SetViewRect(0, 0, image.width(), image.height());
            map.Draw(painter);
        }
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
