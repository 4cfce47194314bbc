// Elevation colours: nine user colours pinned to sample values, blended
// linearly into one colour per sample value 0..228. Colours are stored as
// settings store them: red in the lowest byte, then green, then blue.
#pragma once

#include "explorer/map/MapFormat.h"

#include <array>
#include <cstdint>

class CContourColorTable {
public:
    static constexpr int kStops = 9;
    // Sample values of the nine stops: -400, 0, 200, 400, 800, 1600, 3200, 6400 and 8720 m.
    static constexpr std::array<int, kStops> kStopSamples = {0, 10, 15, 20, 30, 50, 90, 170, 228};

    void Build(const std::array<uint32_t, kStops>& stops);
    // Colour of a sample; samples above the last stop take its colour.
    uint32_t Color(unsigned char sample) const
    {
        return m_auiTable[sample < mapformat::kColorTableSize ? sample : mapformat::kColorTableSize - 1];
    }
    const std::array<uint32_t, mapformat::kColorTableSize>& Table() const { return m_auiTable; }

private:
    std::array<uint32_t, mapformat::kColorTableSize> m_auiTable{};
};
