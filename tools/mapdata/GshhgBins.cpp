/*
 * Reads shorelines or borders that are stored bin by bin and turns them into polygons or lines in
 * degrees. Load fills the shared tables and decides which kind of file it holds, and that choice
 * makes either Polygons or Lines return without output. Polygons handles each bin by itself: it
 * emits closed rings directly, then chains the pieces that cross the bin by walking along its edge
 * from one exit to the next entry. Lines only converts coordinates. Load must succeed before
 * either is called.
 */
#include "tools/mapdata/GshhgBins.h"

#include "explorer/map/MapFormat.h"
#include "tools/mapdata/NetCdfFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kNoSide = 4;
constexpr double kFull = 65535.0;

// Position round the bin's edge, counter-clockwise from the south-west corner:
// south side 0..1, east 1..2, north 2..3, west 3..4. Corner k sits at k.
double EdgePosition(double x, double y, int side)
{
    // A point on the west side at y = 0.75 gives 3.25, a quarter of the way down from the
    // north-west corner.
    switch (side) {
    case 0: return x;
    case 1: return 1 + y;
    case 2: return 2 + (1 - x);
    default: return 3 + (1 - y);
    }
}

// Distance from a to b going round the edge in the walk's direction.
double EdgeDistance(double from, double to, bool counterClockwise)
{
    // Counter-clockwise from 3.5 to 0.5 is -3, which wraps to 1; clockwise it is 3. Equal
    // positions give 0, not a full turn.
    const double d = counterClockwise ? to - from : from - to;
    return d < 0 ? d + 4 : d;
}

} // namespace

bool CGshhgBins::Load(const std::string& path)
{
    CNetCdfFile file;
    if (!file.Open(path)) {
        m_strError = file.Error();
        return false;
    }
    m_strVersion = file.TextAttribute("", "version");
    const auto binSize = file.Ints("Bin_size_in_minutes");
    const auto binsX = file.Ints("N_bins_in_360_longitude_range");
    if (binSize.empty() || binsX.empty() || binSize[0] <= 0 || binsX[0] <= 0) {
        m_strError = path + ": not a binned GSHHG file";
        return false;
    }
    m_dBinSize = binSize[0] / 60.0;
    m_iBinsX = binsX[0];
    m_firstSegment = file.Ints("Id_of_first_segment_in_a_bin");
    m_segmentCount = file.Shorts("N_segments_in_a_bin");
    m_firstPoint = file.Ints("Id_of_first_point_in_a_segment");
    m_dx = file.UShorts("Relative_longitude_from_SW_corner_of_bin");
    m_dy = file.UShorts("Relative_latitude_from_SW_corner_of_bin");
    // The packed segment table marks a shoreline file. Without it the file is taken as borders,
    // which keep point counts and levels in separate tables.
    m_bBorders = !file.HasVariable("Embedded_npts_levels_exit_entry_for_a_segment");
    if (m_bBorders) {
        m_segmentPoints = file.Shorts("N_points_for_a_segment");
        m_segmentLevel = file.Shorts("Hierarchial_level_of_a_segment");
    } else {
        m_nodeLevels = file.Shorts("Embedded_node_levels_in_a_bin");
        m_segmentInfo = file.Ints("Embedded_npts_levels_exit_entry_for_a_segment");
    }
    // Missing variables load as empty vectors. Only these two pairs of tables are compared here;
    // Polygons and Lines check segment and point ranges as they go.
    if (m_firstSegment.size() != m_segmentCount.size() || m_dx.size() != m_dy.size()) {
        m_strError = path + ": inconsistent bin tables";
        return false;
    }
    return true;
}

// Cells 0 to 539 are 36 columns of 10 degrees with 15 bands each, numbered down a column first;
// 540 to 543 are 90-degree sectors south of 60 S. A bin at 20 E, 30 N gives column 2, band 5, cell
// 35. The small epsilon stops rounding error at an exact multiple of ten from pushing the bin into
// the next band.
int CGshhgBins::CellOfBin(double lonWest, double latSouth)
{
    if (latSouth < -60.0) return 540 + std::min(3, int(lonWest / 90.0));
    const int row = std::min(35, int(lonWest / 10.0));
    // Band b covers latitudes 80 - 10b to 90 - 10b.
    const int band = std::clamp(int(std::ceil((80.0 - latSouth) / 10.0 - 1e-9)), 0, 14);
    return row * 15 + band;
}

void CGshhgBins::Polygons(int level, double minExtent,
                          const std::function<void(int, const std::vector<float>&)>& emit) const
{
    if (m_bBorders) return;
    // Land lies left of its shoreline pieces, lakes right of theirs.
    const bool counterClockwise = level % 2 == 1;
    const size_t bins = m_firstSegment.size();
    for (size_t b = 0; b < bins; ++b) {
        // Bins run from west to east in rows from the north. With 360 one-degree bins per row, bin
        // 361 has its corner at 1 E, 88 N.
        const double lonWest = double(b % size_t(m_iBinsX)) * m_dBinSize;
        const double latSouth = 90.0 - double(b / size_t(m_iBinsX) + 1) * m_dBinSize;
        const int cell = CellOfBin(lonWest, latSouth);
        auto lonOf = [&](double x) { return float(lonWest + x * m_dBinSize); };
        auto latOf = [&](double y) { return float(latSouth + y * m_dBinSize); };

        struct Piece {
            size_t first;
            int count;
            int entry, exit;
            double entryAt, exitAt;
        };
        // Collects the pieces that enter and leave through the bin's sides; they can be joined
        // only once all of them are known.
        std::vector<Piece> open;
        const int32_t firstSeg = m_firstSegment[b];
        for (int s = firstSeg; s < firstSeg + m_segmentCount[b] && s >= 0 && size_t(s) < m_segmentInfo.size(); ++s) {
            // One integer packs the exit side in bits 0-2, the entry side in bits 3-5, the level
            // in bits 6-8 and the point count above. 2648 means 5 points, level 1, entry side 3
            // and exit side 0.
            const int32_t info = m_segmentInfo[size_t(s)];
            if (((info >> 6) & 7) != level) continue;
            Piece piece{size_t(m_firstPoint[size_t(s)]), info >> 9, (info >> 3) & 7, info & 7, 0, 0};
            if (piece.count < 2 || piece.first + size_t(piece.count) > m_dx.size()) continue;
            // An entry side of 4 marks a ring closed within the bin, which needs no walk along the
            // edge.
            if (piece.entry == kNoSide) {
                uint16_t minX = 65535, maxX = 0, minY = 65535, maxY = 0;
                for (int i = 0; i < piece.count; ++i) {
                    minX = std::min(minX, m_dx[piece.first + size_t(i)]);
                    maxX = std::max(maxX, m_dx[piece.first + size_t(i)]);
                    minY = std::min(minY, m_dy[piece.first + size_t(i)]);
                    maxY = std::max(maxY, m_dy[piece.first + size_t(i)]);
                }
                // The larger of the two spans decides: 13107 units in a 2-degree bin is 0.4
                // degrees.
                if (std::max(maxX - minX, maxY - minY) / kFull * m_dBinSize < minExtent) continue;
                std::vector<float> ring;
                for (int i = 0; i < piece.count; ++i) {
                    ring.push_back(lonOf(m_dx[piece.first + size_t(i)] / kFull));
                    ring.push_back(latOf(m_dy[piece.first + size_t(i)] / kFull));
                }
                emit(cell, ring);
                continue;
            }
            const size_t last = piece.first + size_t(piece.count) - 1;
            piece.entryAt = EdgePosition(m_dx[piece.first] / kFull, m_dy[piece.first] / kFull, piece.entry);
            piece.exitAt = EdgePosition(m_dx[last] / kFull, m_dy[last] / kFull, piece.exit);
            open.push_back(piece);
        }

        // Each corner's level takes three bits, with corner 0 (south-west) highest and corner 3
        // lowest: octal 1002 means level 1 at corner 0 and 2 at corner 3.
        const int nodes = m_nodeLevels.empty() ? 0 : m_nodeLevels[b];
        auto cornerLevel = [&](int k) { return (nodes >> (9 - 3 * k)) & 7; };
        // South and north sides are parallels, east and west sides meridians:
        // a point reached along one is written with the marker that says so.
        auto addAlong = [&](std::vector<float>& ring, double x, double y, int side) {
            // Only the coordinate that changes along the side is written; the marker takes the
            // place of the other.
            if (side == 0 || side == 2) ring.insert(ring.end(), {lonOf(x), mapformat::kFollowMarker});
            else ring.insert(ring.end(), {mapformat::kFollowMarker, latOf(y)});
        };
        // The inverse of EdgePosition: 3.25 gives x = 0, y = 0.75. Position 4 wraps to corner 0.
        auto pointAt = [](double position, double& x, double& y) {
            const double p = std::fmod(position + 4.0, 4.0);
            switch (int(p)) {
            case 0: x = p; y = 0; break;
            case 1: x = 1; y = p - 1; break;
            case 2: x = 3 - p; y = 1; break;
            default: x = 0; y = 4 - p; break;
            }
        };
        // Round the edge from one position to another, through the corners in between.
        auto walk = [&](std::vector<float>& ring, double from, double to) {
            // Counter-clockwise from 0.5 to 2.5 covers a distance of 2 and stops at corner 1
            // (0.5), corner 2 (1.5) and the target. The starting point is not written, as the ring
            // already ends there.
            const double total = EdgeDistance(from, to, counterClockwise);
            std::vector<std::pair<double, double>> stops; // distance along the walk, edge position
            for (int k = 0; k < 4; ++k) {
                const double d = EdgeDistance(from, k, counterClockwise);
                // The tolerance leaves out corners that coincide with either end, which would
                // otherwise add a zero-length leg.
                if (d > 1e-12 && d < total - 1e-12) stops.push_back({d, double(k)});
            }
            std::sort(stops.begin(), stops.end());
            stops.push_back({total, to});
            double prevDistance = 0, prevPosition = from;
            for (auto [d, position] : stops) {
                const double half = (d - prevDistance) / 2;
                // A corner belongs to two sides, so the middle of the leg tells which one is
                // followed: from 0.5 to corner 1 the middle is 0.75, the south side. Adding 8
                // keeps the fmod argument positive when a clockwise walk passes corner 0.
                const double middle = counterClockwise ? prevPosition + half : prevPosition - half;
                const int side = int(std::floor(std::fmod(middle + 8.0, 4.0))) & 3;
                double x, y;
                pointAt(position, x, y);
                addAlong(ring, x, y, side);
                prevDistance = d;
                prevPosition = position;
            }
        };

        if (open.empty()) {
            // No shoreline of this level crosses the bin: it is all inside or all outside.
            if (cornerLevel(0) >= level) {
                // The ring follows the whole bin edge and returns to the south-west corner, in the
                // same direction that walk uses for this level.
                const float m = mapformat::kFollowMarker;
                std::vector<float> ring = counterClockwise
                    ? std::vector<float>{lonOf(0), latOf(0), lonOf(1), m, m, latOf(1), lonOf(0), m, m, latOf(0)}
                    : std::vector<float>{lonOf(0), latOf(0), m, latOf(1), lonOf(1), m, m, latOf(0), lonOf(0), m};
                emit(cell, ring);
            }
            continue;
        }
        std::vector<bool> used(open.size(), false);
        // Each piece not yet used starts a new ring, so one bin can yield several polygons.
        for (size_t start = 0; start < open.size(); ++start) {
            if (used[start]) continue;
            std::vector<float> ring;
            size_t current = start;
            // The guard bounds the chain at one pass more than there are pieces.
            for (size_t guard = 0; guard <= open.size(); ++guard) {
                used[current] = true;
                const Piece& piece = open[current];
                // After the first piece, point 0 is skipped because walk has just written that
                // entry point.
                for (int i = ring.empty() ? 0 : 1; i < piece.count; ++i) {
                    ring.push_back(lonOf(m_dx[piece.first + size_t(i)] / kFull));
                    ring.push_back(latOf(m_dy[piece.first + size_t(i)] / kFull));
                }
                // The next piece is the first entry met going round the edge from this exit.
                size_t next = start;
                // The search begins with closing the ring at its own start; another piece is taken
                // only if its entry comes strictly sooner.
                double best = EdgeDistance(piece.exitAt, open[start].entryAt, counterClockwise);
                for (size_t j = 0; j < open.size(); ++j) {
                    if (used[j]) continue;
                    const double d = EdgeDistance(piece.exitAt, open[j].entryAt, counterClockwise);
                    if (d < best) {
                        best = d;
                        next = j;
                    }
                }
                // The walk runs before the closing test, so the last edge back to the starting
                // entry is written too.
                walk(ring, piece.exitAt, open[next].entryAt);
                if (next == start) break;
                current = next;
            }
            emit(cell, ring);
        }
    }
}

void CGshhgBins::Lines(int level, const std::function<void(const std::vector<float>&)>& emit) const
{
    if (!m_bBorders) return;
    const size_t bins = m_firstSegment.size();
    for (size_t b = 0; b < bins; ++b) {
        const double lonWest = double(b % size_t(m_iBinsX)) * m_dBinSize;
        const double latSouth = 90.0 - double(b / size_t(m_iBinsX) + 1) * m_dBinSize;
        const int32_t firstSeg = m_firstSegment[b];
        for (int s = firstSeg; s < firstSeg + m_segmentCount[b] && s >= 0 && size_t(s) < m_segmentPoints.size(); ++s) {
            if (m_segmentLevel[size_t(s)] != level) continue;
            const size_t first = size_t(m_firstPoint[size_t(s)]);
            const int count = m_segmentPoints[size_t(s)];
            if (count < 2 || first + size_t(count) > m_dx.size()) continue;
            std::vector<float> line;
            for (int i = 0; i < count; ++i) {
                // Latitude comes first here, whereas Polygons writes longitude first.
                line.push_back(float(latSouth + m_dy[first + size_t(i)] / kFull * m_dBinSize));
                // Whole bins move to -180..180, so no piece crosses the date line.
                double lon = lonWest + m_dx[first + size_t(i)] / kFull * m_dBinSize;
                // The bin's west edge decides, not the point: longitude 180 stays +180 in the bin
                // that ends there and becomes -180 in the bin that starts there.
                if (lonWest >= 180.0) lon -= 360.0;
                line.push_back(float(lon));
            }
            emit(line);
        }
    }
}
