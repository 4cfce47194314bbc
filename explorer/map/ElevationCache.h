// Caller-owned block cache for elevation look-ups: once the map is zoomed in
// far enough, many pixels fall in one 30-second cell block, so a whole block
// is read once instead of one byte per pixel.
#pragma once

#include "explorer/map/MapFormat.h"

struct CElevationCache {
    int m_iValid = 0;
    int m_iU = -1;
    int m_iV = -1;
    unsigned char m_aucBlock[mapformat::kBlockBytes] = {};

    void Invalidate()
    {
        m_iValid = 0;
        m_iU = -1;
        m_iV = -1;
    }
};
