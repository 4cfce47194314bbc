/*
 * Fills the table by blending each pair of neighbouring stops, one colour channel at a time.
 */
#include "explorer/map/ContourColorTable.h"

namespace {

int Component(uint32_t color, int shift) { return int((color >> shift) & 0xFF); }

} // namespace

void CContourColorTable::Build(const std::array<uint32_t, kStops>& stops)
{
    for (int j = 0; j + 1 < kStops; ++j) {
        const int s0 = kStopSamples[size_t(j)], s1 = kStopSamples[size_t(j) + 1];
        const uint32_t c0 = stops[size_t(j)], c1 = stops[size_t(j) + 1];
        const int n = s1 - s0;
        // Stops are copied whole, while blended entries carry only the low 24 bits.
        m_auiTable[size_t(s0)] = c0;
        m_auiTable[size_t(s1)] = c1;
        for (int k = 1; k < n; ++k) {
            uint32_t blended = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int a = Component(c0, shift), b = Component(c1, shift);
                // Going from 0 to 255 over 10 samples, k = 5 gives 127.5, which the conversion
                // below cuts to 127.
                const double value = a + double(k) * (b - a) / n;
                blended |= uint32_t(int(value)) << shift;
            }
            m_auiTable[size_t(s0 + k)] = blended;
        }
    }
}
