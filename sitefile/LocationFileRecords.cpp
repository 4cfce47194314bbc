// Reading and writing single records: link blocks, entries, URL chains and
// the free list. Every byte that moves between the file and memory goes
// through ReadBlock / WriteBlock, which check the record number and the size.
#include "sitefile/LocationFile.h"

#include "platform/Prompt.h"
#include "platform/SharedFile.h"
#include "platform/TimeZone.h"
#include "sitefile/RecordLayout.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>

using namespace sitefile;

namespace {

void reportIoError(int error)
{
    platform::MessageBox(platform::SystemErrorText(error), platform::Icon::Exclamation, platform::Buttons::Ok);
}

void decodeLinks(const unsigned char* p, CLocationDataPtr* ptr)
{
    ptr->m_iBack = GetI32(p + kBackAt);
    ptr->m_iNext = GetI32(p + kNextAt);
    ptr->m_iChild = GetI32(p + kChildAt);
    ptr->m_iUrl = GetI32(p + kUrlAt);
}

void encodeLinks(unsigned char* p, const CLocationDataPtr* ptr)
{
    PutI32(p + kBackAt, ptr->m_iBack);
    PutI32(p + kNextAt, ptr->m_iNext);
    PutI32(p + kChildAt, ptr->m_iChild);
    PutI32(p + kUrlAt, ptr->m_iUrl);
}

std::string textAt(const unsigned char* p, size_t limit)
{
    return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), limit));
}

} // namespace

int64_t CLocationFile::RecordOffset(int record) const
{
    return int64_t(GetHeaderLength()) + int64_t(record) * GetRecordSize();
}

namespace {

// 1 when all bytes moved; 0 on a short transfer (silent) or an error (reported).
int finishTransfer(ssize_t done, size_t wanted, int error)
{
    if (done == ssize_t(wanted)) return 1;
    if (done < 0) reportIoError(error);
    return 0;
}

} // namespace

// ---- batches ----

namespace {
constexpr size_t kBatchFlushBytes = size_t(4) << 20;
}

ssize_t CLocationFile::IoRead(void* buffer, size_t size, int64_t offset)
{
    if (!m_bBatch || offset + int64_t(size) <= m_iTailStart) return m_File.ReadAt(buffer, size, offset);
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    if (offset < m_iTailStart) {
        const size_t head = size_t(m_iTailStart - offset);
        const ssize_t n = m_File.ReadAt(out, head, offset);
        if (n < 0 || size_t(n) < head) return n;
        done = head;
    }
    const size_t rel = size_t(offset + int64_t(done) - m_iTailStart);
    if (rel < m_Tail.size()) {
        const size_t n = std::min(size - done, m_Tail.size() - rel);
        std::memcpy(out + done, m_Tail.data() + rel, n);
        done += n;
    }
    return ssize_t(done);
}

ssize_t CLocationFile::IoWrite(const void* buffer, size_t size, int64_t offset)
{
    if (!m_bBatch || offset + int64_t(size) <= m_iTailStart) return m_File.WriteAt(buffer, size, offset);
    const auto* in = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    if (offset < m_iTailStart) {
        const size_t head = size_t(m_iTailStart - offset);
        const ssize_t n = m_File.WriteAt(in, head, offset);
        if (n < 0 || size_t(n) < head) return n;
        done = head;
    }
    const size_t rel = size_t(offset + int64_t(done) - m_iTailStart);
    if (rel + (size - done) > m_Tail.size()) m_Tail.resize(rel + (size - done), 0);
    std::memcpy(m_Tail.data() + rel, in + done, size - done);
    if (m_Tail.size() >= kBatchFlushBytes && !FlushBatch()) return -1;
    return ssize_t(size);
}

int CLocationFile::FlushBatch()
{
    if (!m_Tail.empty()) {
        const ssize_t n = m_File.WriteAt(m_Tail.data(), m_Tail.size(), m_iTailStart);
        if (!finishTransfer(n, m_Tail.size(), m_File.LastError())) return 0;
        m_iTailStart += int64_t(m_Tail.size());
        m_Tail.clear();
    }
    if (m_bHeaderDirty) {
        unsigned char fields[8];
        PutI32(fields, m_iFirstFree);
        PutI32(fields + 4, m_iSlotCount);
        if (!finishTransfer(m_File.WriteAt(fields, sizeof fields, kFirstFreeAt), sizeof fields, m_File.LastError()))
            return 0;
        m_bHeaderDirty = false;
    }
    return 1;
}

int CLocationFile::BeginBatch()
{
    if (!IsEnableWriteAccess()) return 0;
    if (m_bBatch) return 1;
    const int64_t size = m_File.Size();
    if (size < 0) return 0;
    m_iTailStart = size;
    m_Tail.clear();
    m_bHeaderDirty = false;
    m_bBatch = true;
    return 1;
}

int CLocationFile::EndBatch()
{
    if (!m_bBatch) return 1;
    const int ok = FlushBatch();
    m_bBatch = false;
    m_Tail.clear();
    m_bHeaderDirty = false;
    return ok;
}

// ---- links ----

int CLocationFile::ReadPtr(CLocationDataPtr* ptr)
{
    if (!m_File.IsOpen() || !ValidRecord(ptr->m_iRecord)) return 0;
    unsigned char block[kLinkBlockSize];
    ssize_t n = IoRead(block, sizeof block, RecordOffset(ptr->m_iRecord));
    if (!finishTransfer(n, sizeof block, m_File.LastError())) return 0;
    decodeLinks(block, ptr);
    return 1;
}

int CLocationFile::WritePtr(const CLocationDataPtr* ptr)
{
    if (!m_File.IsOpen() || !ValidRecord(ptr->m_iRecord)) return 0;
    unsigned char block[kLinkBlockSize];
    encodeLinks(block, ptr);
    return finishTransfer(IoWrite(block, sizeof block, RecordOffset(ptr->m_iRecord)), sizeof block,
                          m_File.LastError());
}

int CLocationFile::WriteFreeHeader()
{
    if (m_bBatch) {
        m_bHeaderDirty = true;
        return 1;
    }
    unsigned char fields[8];
    PutI32(fields, m_iFirstFree);
    PutI32(fields + 4, m_iSlotCount);
    return finishTransfer(IoWrite(fields, sizeof fields, kFirstFreeAt), sizeof fields, m_File.LastError());
}

// ---- entries ----

int CLocationFile::ReadData(int record, CLocationData* data, CLocationDataPtr* ptr)
{
    return DoReadData(record, data, ptr, true);
}

int CLocationFile::ReadStoredData(int record, CLocationData* data, CLocationDataPtr* ptr)
{
    return DoReadData(record, data, ptr, false);
}

int CLocationFile::DoReadData(int record, CLocationData* data, CLocationDataPtr* ptr, bool localZoneForCodeOne)
{
    if (!m_File.IsOpen() || !ValidRecord(record)) return 0;
    const int R = GetRecordSize();
    const int L = m_lfileInfo.m_iLabelLength;
    const int N = m_lfileInfo.m_iNoteSize;
    // Links and data area in one read.
    unsigned char* rec = m_Buffer.data();
    if (!finishTransfer(IoRead(rec, size_t(R), RecordOffset(record)), size_t(R), m_File.LastError()))
        return 0;
    ptr->m_iRecord = record;
    decodeLinks(rec, ptr);

    data->m_iKind = rec[kKindAt];
    data->m_strName1 = textAt(rec + kName1At, size_t(L));
    data->m_strName2 = textAt(rec + Name2At(L), size_t(L));
    if (data->m_iKind == 0) {
        CLocationOnEarth& p = data->m_Position;
        p.m_iLongitudeE = rec[kLongitudeEastAt];
        p.m_uiLongitudeD = rec[kLongitudeDAt];
        p.m_uiLongitudeM = rec[kLongitudeMAt];
        p.m_uiLongitudeS = rec[kLongitudeSAt];
        p.m_iLatitudeN = rec[kLatitudeNorthAt];
        p.m_uiLatitudeD = rec[kLatitudeDAt];
        p.m_uiLatitudeM = rec[kLatitudeMAt];
        p.m_uiLatitudeS = rec[kLatitudeSAt];
        const int magnitude = GetU16(rec + kElevationAt);
        p.m_iLandHeight = rec[kElevationSignAt] ? magnitude : -magnitude;
        data->m_iTimeDifferencePlus = rec[kTimePlusAt];
        data->m_iTimeDifferenceH = rec[kTimeHAt];
        data->m_iTimeDifferenceM = rec[kTimeMAt];
        data->m_iDstCode = GetU16(rec + kDstCodeAt);
        data->m_Notes.assign(rec + NotesAt(L), rec + NotesAt(L) + N);
        if (data->m_iDstCode == 1 && localZoneForCodeOne) {
            // Code 1 follows the computer's own zone, read afresh each time.
            TIME_ZONE_INFORMATION tz;
            platform::GetTimeZoneInformation(tz);
            const long offset = -long(tz.Bias) * 60;
            data->m_iTimeDifferencePlus = offset >= 0 ? 1 : 0;
            const long magnitudeSeconds = std::labs(offset);
            data->m_iTimeDifferenceH = int(magnitudeSeconds / 3600);
            data->m_iTimeDifferenceM = int(magnitudeSeconds / 60 % 60);
        }
    }
    data->m_strUrl.clear();
    return ReadUrlData(record, data->m_strUrl, ptr->m_iUrl);
}

int CLocationFile::ReadRecord(int record, CLocationDataPtr* ptr, CLocationData* data)
{
    return ReadData(record, data, ptr);
}

int CLocationFile::ReadUrlData(int, std::string& url, int firstUrlRecord)
{
    const int R = GetRecordSize();
    unsigned char* rec = m_Buffer.data();
    int next = firstUrlRecord;
    // A chain can never be longer than the file has records.
    for (int steps = 0; next != -1; ++steps) {
        if (steps >= m_iSlotCount || !ValidRecord(next)) return 0;
        if (!finishTransfer(IoRead(rec, size_t(R), RecordOffset(next)), size_t(R), m_File.LastError()))
            return 0;
        url += textAt(rec + kLinkBlockSize, size_t(R - kLinkBlockSize));
        next = GetI32(rec + kUrlAt);
    }
    return 1;
}

int CLocationFile::WriteData(int record, CLocationData* data)
{
    const int R = GetRecordSize();
    const int L = m_lfileInfo.m_iLabelLength;
    const int N = m_lfileInfo.m_iNoteSize;
    unsigned char* area = m_Buffer.data() + kLinkBlockSize; // record offset 16 at area[0]
    std::memset(area, 0, size_t(R - kLinkBlockSize));
    auto at = [&](int recordOffset) { return m_Buffer.data() + recordOffset; };
    *at(kKindAt) = data->m_iKind ? 1 : 0;
    if (!data->m_iKind) {
        const CLocationOnEarth& p = data->m_Position;
        *at(kLongitudeEastAt) = uint8_t(p.m_iLongitudeE);
        *at(kLongitudeDAt) = uint8_t(p.m_uiLongitudeD);
        *at(kLongitudeMAt) = uint8_t(p.m_uiLongitudeM);
        *at(kLongitudeSAt) = uint8_t(p.m_uiLongitudeS);
        *at(kLatitudeNorthAt) = uint8_t(p.m_iLatitudeN);
        *at(kLatitudeDAt) = uint8_t(p.m_uiLatitudeD);
        *at(kLatitudeMAt) = uint8_t(p.m_uiLatitudeM);
        *at(kLatitudeSAt) = uint8_t(p.m_uiLatitudeS);
        *at(kTimePlusAt) = uint8_t(data->m_iTimeDifferencePlus);
        *at(kTimeHAt) = uint8_t(data->m_iTimeDifferenceH);
        *at(kTimeMAt) = uint8_t(data->m_iTimeDifferenceM);
        *at(kElevationSignAt) = p.m_iLandHeight >= 0 ? 1 : 0;
        PutU16(at(kElevationAt), uint16_t(std::abs(p.m_iLandHeight)));
        PutU16(at(kDstCodeAt), uint16_t(data->m_iDstCode));
        std::memcpy(at(NotesAt(L)), data->m_Notes.data(), std::min<size_t>(size_t(N), data->m_Notes.size()));
    }
    std::memcpy(at(kName1At), data->m_strName1.data(), data->m_strName1.size());
    std::memcpy(at(Name2At(L)), data->m_strName2.data(), data->m_strName2.size());
    if (!finishTransfer(IoWrite(area, size_t(R - kLinkBlockSize), RecordOffset(record) + kLinkBlockSize),
                        size_t(R - kLinkBlockSize), m_File.LastError()))
        return 0;
    return WriteUrlData(record, data->m_strUrl);
}

// Values a record cannot hold are refused rather than cut: a cut value would
// read back as something else.
static bool fitsRecord(const CLocationData* data, int labelLength)
{
    if (data->m_strName1.size() > size_t(labelLength) || data->m_strName2.size() > size_t(labelLength)) return false;
    if (data->m_iKind) return true;
    const CLocationOnEarth& p = data->m_Position;
    const unsigned parts[] = {p.m_uiLongitudeD, p.m_uiLongitudeM, p.m_uiLongitudeS,
                              p.m_uiLatitudeD,  p.m_uiLatitudeM,  p.m_uiLatitudeS};
    for (unsigned v : parts)
        if (v > 255) return false;
    const int bytes[] = {p.m_iLongitudeE, p.m_iLatitudeN, data->m_iTimeDifferencePlus, data->m_iTimeDifferenceH,
                         data->m_iTimeDifferenceM};
    for (int v : bytes)
        if (v < 0 || v > 255) return false;
    return std::abs(p.m_iLandHeight) <= 65535 && data->m_iDstCode >= 0 && data->m_iDstCode <= 65535;
}

int CLocationFile::WriteUrlData(int record, const std::string& url)
{
    CLocationDataPtr current;
    current.m_iRecord = record;
    if (!ReadPtr(&current)) return 0;
    if (current.m_iUrl != -1) {
        int budget = m_iSlotCount;
        if (!ReleaseChain(current.m_iUrl, true, &budget)) return 0;
        if (!WriteFreeHeader()) return 0;
    }
    current.m_iUrl = -1;
    const int R = GetRecordSize();
    const size_t piece = size_t(R - 18);
    unsigned char* area = m_Buffer.data() + kLinkBlockSize;
    for (size_t pos = 0; pos < url.size(); pos += piece) {
        int p = -1;
        if (!GetFreeRecord(&p)) return 0;
        current.m_iUrl = p;
        std::memset(area, 0, size_t(R - kLinkBlockSize));
        const size_t n = std::min(piece, url.size() - pos);
        std::memcpy(area, url.data() + pos, n);
        if (!finishTransfer(IoWrite(area, size_t(R - kLinkBlockSize), RecordOffset(p) + kLinkBlockSize),
                            size_t(R - kLinkBlockSize), m_File.LastError()))
            return 0;
        if (!WritePtr(&current)) return 0;
        current = CLocationDataPtr();
        current.m_iRecord = p;
    }
    current.m_iUrl = -1;
    return WritePtr(&current);
}

// ---- free list ----

int CLocationFile::GetFreeRecord(int* record)
{
    const int taken = m_iFirstFree;
    if (taken == m_iSlotCount) {
        ++m_iSlotCount;
        m_iFirstFree = m_iSlotCount;
    } else {
        CLocationDataPtr freePtr;
        freePtr.m_iRecord = taken;
        if (!ReadPtr(&freePtr)) return 0;
        const int next = freePtr.m_iChild == -1 ? m_iSlotCount : freePtr.m_iChild;
        if (next < 0 || next > m_iSlotCount) return 0; // a damaged free list
        m_iFirstFree = next;
    }
    CLocationDataPtr fresh;
    fresh.m_iRecord = taken;
    if (!WritePtr(&fresh)) return 0;
    if (!WriteFreeHeader()) return 0;
    *record = taken;
    return 1;
}

int CLocationFile::ReleaseChain(int first, bool byUrlLinks, int* budget)
{
    for (int r = first; r != -1;) {
        if (--*budget < 0 || !ValidRecord(r)) return 0;
        CLocationDataPtr ptr;
        ptr.m_iRecord = r;
        if (!ReadPtr(&ptr)) return 0;
        const int next = byUrlLinks ? ptr.m_iUrl : ptr.m_iNext;
        ptr.m_iChild = m_iFirstFree == m_iSlotCount ? -1 : m_iFirstFree;
        m_iFirstFree = r;
        if (!WritePtr(&ptr)) return 0;
        r = next;
    }
    return 1;
}

// ---- public record operations ----

int CLocationFile::UpdateRecord(int record, CLocationData* data)
{
    if (!IsEnableWriteAccess() || !ValidRecord(record) || !fitsRecord(data, m_lfileInfo.m_iLabelLength)) return 0;
    if (!WriteData(record, data)) return 0;
    m_iModified = 1;
    return 1;
}

int CLocationFile::AddRecord(int target, int* newRecord, CLocationData* data, int position)
{
    if (!IsEnableWriteAccess() || !ValidRecord(target) || !fitsRecord(data, m_lfileInfo.m_iLabelLength)) return 0;
    int record = -1;
    if (!GetFreeRecord(&record)) return 0;
    if (!WriteData(record, data)) return 0;
    if (!InsertRecord(target, record, position)) return 0;
    if (newRecord) *newRecord = record;
    m_iModified = 1;
    return 1;
}
