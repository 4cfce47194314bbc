/*
 * Reads the map files of a folder whole into memory and unpacks them for drawing. Load drops the
 * old data, hands each file's bytes to SetPolygonFile, SetPolylineFile or SetNameFile, then opens
 * the elevation tiles; a map file that cannot be read empties everything again. Coordinates stay
 * floats in file order, with cosines and sines beside the coarse polygons and the polylines. Names
 * become groups that point into one list by record number.
 */
#include "explorer/map/WorldMapData.h"

#include "explorer/map/MapProjection.h"

#include "platform/CodePage.h"
#include "platform/SharedFile.h"
#include "platform/QtCodePage.h"

#include <algorithm>

namespace {

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    // Only plain files: opening a pipe would wait for a writer, a device has no size.
    if (!mapformat::IsRegularFile(path)) return false;
    platform::SharedFile file;
    if (!file.Open(path, platform::ShareMode::ReadDenyWrite)) return false;
    const int64_t size = file.Size();
    if (size < 0) return false;
    bytes.assign(size_t(size), 0);
    const ssize_t got = file.ReadAt(bytes.data(), bytes.size(), 0);
    // A short read is a failure, so true means bytes holds the whole file; after false its content
    // is not to be used.
    if (got != ssize_t(size)) return false;
    return true;
}

// Floats of a file, with room for two more: the buffer is the file's size
// rounded down to whole floats plus 8 bytes, the extra floats zero.
std::vector<float> FloatBuffer(const unsigned char* data, size_t size)
{
    std::vector<float> floats(size / 4 + 2, 0.0f);
    for (size_t i = 0; i < size / 4; ++i) floats[i] = mapformat::ReadFloat(data + i * 4);
    return floats;
}

std::vector<float> TrigTable(const std::vector<float>& floats)
{
    // The float at position p has its pair at 2p and 2p + 1: float 5 is found at 10 and 11. Counts
    // in the data get entries too, which keeps the rule free of exceptions.
    std::vector<float> trig(floats.size() * 2);
    for (size_t i = 0; i < floats.size(); ++i) CMapProjection::FloatTrig(floats[i], &trig[2 * i], &trig[2 * i + 1]);
    return trig;
}

// Text of a 40-byte name field, up to its 0 byte (or the field's end).
QString NameText(const unsigned char* field)
{
    const auto* end = std::find(field, field + mapformat::kNameTextBytes, 0);
    const std::string_view bytes(reinterpret_cast<const char*>(field), size_t(end - field));
    // Plain ASCII skips the code page conversion; a single byte from 0x80 up sends the whole field
    // through it.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; }))
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return platform::Cp932ToQString(bytes);
}

} // namespace

void CWorldMapData::SetPolygonFile(int file, const unsigned char* index, size_t indexSize, const unsigned char* data,
                                   size_t dataSize)
{
    auto& cells = m_aIndex[size_t(file)];
    for (int n = 0; n < mapformat::kIndexCells; ++n) {
        const size_t at = size_t(n) * mapformat::kIndexCellBytes;
        cells[size_t(n)] = {};
        // A cell cut off by the end of the index stays 0, 0, which ForEachPolygon passes over.
        if (at + mapformat::kIndexCellBytes <= indexSize)
            cells[size_t(n)] = {mapformat::ReadInt32(index + at), mapformat::ReadInt32(index + at + 4)};
    }
    m_aPolygons[size_t(file)] = FloatBuffer(data, dataSize);
    // PolygonFile numbers files as layer * 3 + level, so level 2 is file 2 for land and 5 for
    // lakes.
    const bool coarse = file % 3 == 2;
    if (coarse) m_aPolygonTrig[size_t(file)] = TrigTable(m_aPolygons[size_t(file)]);
    else std::vector<float>().swap(m_aPolygonTrig[size_t(file)]);
}

void CWorldMapData::SetPolylineFile(int file, const unsigned char* data, size_t size)
{
    m_aPolylines[size_t(file)] = FloatBuffer(data, size);
    m_aPolylineTrig[size_t(file)] = TrigTable(m_aPolylines[size_t(file)]);
}

void CWorldMapData::SetNameFile(const unsigned char* data, size_t size)
{
    using namespace mapformat;
    // Whole records plus two zero ones: a file of 3.5 records gives 5, of which 3 are copied and
    // the half is dropped.
    const size_t records = size / kNameRecordBytes + 2;
    m_nameRecords.assign(records * kNameRecordBytes, 0);
    std::copy(data, data + std::min(size, (records - 2) * kNameRecordBytes), m_nameRecords.begin());
    m_groups.clear();
    m_names.assign(records, PlaceName{});

    const unsigned char* base = m_nameRecords.data();
    auto isEnd = [&](size_t r) { return ReadInt32(base + r * kNameRecordBytes) == kNameEndMark; };
    size_t r = 0;
    while (r < records && !isEnd(r)) {
        const unsigned char* header = base + r * kNameRecordBytes;
        // The fourth limit lies at byte 56, apart from the other three. The names follow their
        // header directly, hence r + 1.
        NameGroup group{ReadFloat(header + 8), ReadFloat(header + 12), ReadFloat(header + 16), ReadFloat(header + 56),
                        int(r + 1), 0};
        const int32_t count = ReadInt32(header + 4);
        const size_t wanted = count > 0 ? size_t(count) : 0;
        bool ended = false;
        size_t k = 0;
        for (; k < wanted && r + 1 + k < records; ++k) {
            const size_t at = r + 1 + k;
            if (isEnd(at)) {
                ended = true;
                break;
            }
            const unsigned char* rec = base + at * kNameRecordBytes;
            m_names[at] = PlaceName{ReadInt32(rec + 4), ReadFloat(rec + 8), ReadFloat(rec + 12),
                                    NameText(rec + kNameEnglishOffset), NameText(rec + kNameJapaneseOffset)};
        }
        // Names really read, not the header's claim: 10 claimed with 4 records left gives 4, so a
        // group never reaches past m_names.
        group.m_iCount = int(k);
        m_groups.push_back(group);
        if (ended) break;
        // From header 0 with 3 names to header 4. The 1 keeps the loop moving when a group is
        // empty.
        r += 1 + k;
    }
}

int CWorldMapData::Load(const std::string& mapFolder, const std::string& elevationFolder,
                        const std::string& cdromFolder)
{
    Free();
    m_strMapFolder = mapFolder;
    std::vector<unsigned char> index, data;
    for (int f = 0; f < mapformat::kPolygonFiles; ++f) {
        // A short index leaves its missing cells empty: the map draws what it can.
        if (!ReadWholeFile(mapFolder + mapformat::PolygonIndexName(f), index)) return Free(), 0;
        if (!ReadWholeFile(mapFolder + mapformat::PolygonDataName(f), data)) return Free(), 0;
        SetPolygonFile(f, index.data(), std::min(index.size(), size_t(mapformat::kIndexFileBytes)), data.data(),
                       data.size());
    }
    for (int f = 0; f < mapformat::kPolylineFiles; ++f) {
        if (!ReadWholeFile(mapFolder + mapformat::PolylineName(f), data)) return Free(), 0;
        SetPolylineFile(f, data.data(), data.size());
    }
    if (!ReadWholeFile(mapFolder + mapformat::kNameFile, data)) return Free(), 0;
    SetNameFile(data.data(), data.size());
    m_tiles.OpenTiles(elevationFolder, cdromFolder);
    m_bLoaded = true;
    return 1;
}

// Swapping with an empty vector gives the memory back, where clear may keep it. Pointers obtained
// from PolygonTrig, PolylineTrig or the data buffers are invalid afterwards. The folder name
// stays.
void CWorldMapData::Free()
{
    m_bLoaded = false;
    for (auto& cells : m_aIndex) cells.fill(IndexCell{});
    for (auto& buffer : m_aPolygons) std::vector<float>().swap(buffer);
    for (auto& buffer : m_aPolylines) std::vector<float>().swap(buffer);
    for (auto& buffer : m_aPolygonTrig) std::vector<float>().swap(buffer);
    for (auto& buffer : m_aPolylineTrig) std::vector<float>().swap(buffer);
    std::vector<unsigned char>().swap(m_nameRecords);
    m_groups.clear();
    m_names.clear();
    m_tiles.CloseTiles();
}

// The limits start at 1 because data[0] is the polyline count ForEachPolyline reads. On false the
// arguments are left as they were.
bool CWorldMapData::PolylineLayerBox(int file, double& lat1, double& lat2, double& lon1, double& lon2) const
{
    const std::vector<float>& data = m_aPolylines[size_t(file)];
    if (data.size() < size_t(mapformat::kPolylineHeaderFloats)) return false;
    lat1 = data[1];
    lat2 = data[2];
    lon1 = data[3];
    lon2 = data[4];
    return true;
}
