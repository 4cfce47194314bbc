// Reading and writing single records: link blocks, entries, URL chains and
// the free list, and the undo of a failed change. Every byte that moves
// between the file and memory goes through IoRead / IoWrite, and every
// transfer is judged by Transfer, which records why it failed.
#include "sitefile/LocationFile.h"
#include "sitefile/SiteFileStrings.h"

#include "platform/Prompt.h"
#include "platform/SharedFile.h"
#include "platform/TimeZone.h"
#include "sitefile/RecordLayout.h"
#include "sitefile/WalkGuard.h"

#include <algorithm>
#include <cerrno>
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

int CLocationFile::Transfer(ssize_t done, size_t wanted, bool write, int64_t offset)
{
    if (done == ssize_t(wanted)) return 1;
    const int error = m_File.LastError();
    if (done < 0) {
        reportIoError(error);
        return FailErrno(error ? error : EIO);
    }
    if (write) return FailErrno(error ? error : EIO);
    // A short read: the file ends inside the record.
    const int record = int((offset - GetHeaderLength()) / GetRecordSize());
    return Fail(CLocationFileStatus::damaged,
                sitefile::Text(sitefile::IDS_FAULT_ENDS_INSIDE, {std::to_string(record)}));
}

// ---- batches ----

namespace {
// The tail is appended once it grows past this; what it holds lies beyond the
// end of the file as it was, so a failed batch only has to cut it off again.
constexpr size_t kBatchFlushBytes = size_t(4) << 20;
constexpr size_t kBatchStartBytes = size_t(64) << 10;
}

void CLocationFile::BlockAt(int64_t offset, int64_t* start, int64_t* size) const
{
    if (offset < m_iHeaderBytes) {
        *start = 0;
        *size = m_iHeaderBytes;
        return;
    }
    *start = offset - (offset - m_iHeaderBytes) % m_iRecordBytes;
    *size = m_iRecordBytes;
}

// Bytes before the tail: the file, with the blocks the batch has changed laid
// over it.
ssize_t CLocationFile::ReadBelowTail(unsigned char* out, size_t size, int64_t offset)
{
    const ssize_t n = m_File.ReadAt(out, size, offset);
    if (n <= 0 || m_BatchBlocks.empty() || offset >= m_iBatchBase) return n;
    const int64_t end = offset + n;
    int64_t first = 0, firstSize = 0;
    BlockAt(offset, &first, &firstSize);
    for (auto b = m_BatchBlocks.lower_bound(first); b != m_BatchBlocks.end() && b->first < end; ++b) {
        const int64_t from = std::max(offset, b->first);
        const int64_t to = std::min(end, b->first + int64_t(b->second.now.size()));
        if (from < to) std::memcpy(out + (from - offset), b->second.now.data() + (from - b->first), size_t(to - from));
    }
    return n;
}

int CLocationFile::WriteBelowBase(const unsigned char* in, size_t size, int64_t offset)
{
    for (size_t done = 0; done < size;) {
        const int64_t at = offset + int64_t(done);
        int64_t start = 0, blockSize = 0;
        BlockAt(at, &start, &blockSize);
        blockSize = std::min(blockSize, m_iBatchBase - start);
        auto found = m_BatchBlocks.find(start);
        if (found == m_BatchBlocks.end()) {
            BatchBlock block;
            block.before.resize(size_t(blockSize));
            const ssize_t n = m_File.ReadAt(block.before.data(), block.before.size(), start);
            if (n < 0) return 0;
            block.before.resize(size_t(n)); // a file that ends inside the block: what it had
            block.now = block.before;
            block.now.resize(size_t(blockSize), 0);
            found = m_BatchBlocks.emplace(start, std::move(block)).first;
        }
        const size_t within = size_t(at - start);
        const size_t n = std::min(size - done, found->second.now.size() - within);
        std::memcpy(found->second.now.data() + within, in + done, n);
        done += n;
    }
    return 1;
}

ssize_t CLocationFile::IoRead(void* buffer, size_t size, int64_t offset)
{
    if (!m_bBatch) return m_File.ReadAt(buffer, size, offset);
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    if (offset < m_iTailStart) {
        const size_t head = size_t(std::min<int64_t>(int64_t(size), m_iTailStart - offset));
        const ssize_t n = ReadBelowTail(out, head, offset);
        if (n < 0 || size_t(n) < head) return n;
        done = head;
        if (done == size) return ssize_t(done);
    }
    const size_t rel = size_t(offset + int64_t(done) - m_iTailStart);
    if (rel < m_Tail.size()) {
        const size_t n = std::min(size - done, m_Tail.size() - rel);
        std::memcpy(out + done, m_Tail.data() + rel, n);
        done += n;
    }
    return ssize_t(done);
}

ssize_t CLocationFile::IoWrite(const void* buffer, size_t size, int64_t offset, const void* before)
{
    if (m_iUndoDepth > 0 && offset < RecordOffset(m_iUndoSlotCount)) {
        // What the write replaces. Records appended by this operation need no
        // saving, and a part of a record just read or written is known already.
        const size_t at = m_UndoBytes.size();
        if (before) {
            const auto* known = static_cast<const unsigned char*>(before);
            m_UndoBytes.insert(m_UndoBytes.end(), known, known + size);
            m_Undo.push_back({offset, size, at});
        } else if (const unsigned char* known = KnownBytes(offset, size)) {
            m_UndoBytes.insert(m_UndoBytes.end(), known, known + size);
            m_Undo.push_back({offset, size, at});
        } else {
            m_UndoBytes.resize(at + size);
            const ssize_t old = IoRead(m_UndoBytes.data() + at, size, offset);
            const size_t kept = old > 0 ? size_t(old) : 0;
            m_UndoBytes.resize(at + kept);
            if (kept) m_Undo.push_back({offset, kept, at});
        }
    }
    if (m_iUndoDepth > 0) UpdateImages(buffer, size, offset);
    if (!m_bBatch) return m_File.WriteAt(buffer, size, offset);
    if (m_bBatchFailed) {
        m_Status = m_BatchFailure;
        return -1;
    }
    const auto* in = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    if (offset < m_iBatchBase) {
        // The file as it was stays untouched until the batch is written.
        const size_t n = size_t(std::min<int64_t>(int64_t(size), m_iBatchBase - offset));
        if (!WriteBelowBase(in, n, offset)) return -1;
        done = n;
    }
    if (done < size && offset + int64_t(done) < m_iTailStart) {
        // Records this batch appended and has already written.
        const size_t n = size_t(std::min<int64_t>(int64_t(size - done), m_iTailStart - offset - int64_t(done)));
        const ssize_t w = m_File.WriteAt(in + done, n, offset + int64_t(done));
        if (w < 0 || size_t(w) < n) {
            // The batch no longer stands in the file as it is held: like a
            // tail that cannot be written, it is taken back whole when it ends.
            const int error = m_File.LastError();
            FailErrno(error ? error : EIO);
            m_bBatchFailed = true;
            m_BatchFailure = m_Status;
            return w < 0 ? w : ssize_t(done) + w;
        }
        done += n;
    }
    if (done == size) return ssize_t(size);
    const size_t rel = size_t(offset + int64_t(done) - m_iTailStart);
    if (rel + (size - done) > m_Tail.size()) m_Tail.resize(rel + (size - done), 0);
    std::memcpy(m_Tail.data() + rel, in + done, size - done);
    if (m_Tail.size() >= kBatchFlushBytes && !FlushTail()) return -1;
    return ssize_t(size);
}

int CLocationFile::FlushTail()
{
    if (m_Tail.empty()) return 1;
    const ssize_t n = m_File.WriteAt(m_Tail.data(), m_Tail.size(), m_iTailStart);
    if (!Transfer(n, m_Tail.size(), true, m_iTailStart)) {
        // Nothing more of this batch can reach the file: every later write
        // fails the same way, and EndBatch takes the batch back.
        m_bBatchFailed = true;
        m_BatchFailure = m_Status;
        return 0;
    }
    m_iTailStart += int64_t(m_Tail.size());
    m_Tail.clear();
    return 1;
}

namespace {
bool g_batchesOn = true;
}

void CLocationFile::SetBatchesForTesting(bool on) { g_batchesOn = on; }

int CLocationFile::BeginBatch()
{
    if (m_bBatch) return 1;
    m_Status = {};
    if (!PrepareWrite()) return 0;
    if (!g_batchesOn) return 1;
    const int64_t size = m_File.Size();
    if (size < 0) return FailErrno(errno ? errno : EIO);
    m_iBatchBase = m_iTailStart = size;
    m_Tail.clear();
    m_BatchBlocks.clear();
    m_bHeaderDirty = false;
    m_bBatchFailed = false;
    m_iBatchFirstFree = m_iFirstFree;
    m_iBatchSlotCount = m_iSlotCount;
    m_iBatchHeld = m_iHeld;
    m_iBatchModified = m_iModified;
    m_bBatch = true;
    return 1;
}

// The order keeps a half-written batch harmless to the file's tree: first
// the new records past the old end, then the changed old records that link
// to them, last the free-list fields of the header.
int CLocationFile::WriteBatch()
{
    if (m_bBatchFailed) {
        m_Status = m_BatchFailure;
        RollBackBatch(0, false);
        return 0;
    }
    if (!FlushTail()) {
        RollBackBatch(0, false);
        return 0;
    }
    size_t written = 0;
    for (const auto& [offset, block] : m_BatchBlocks) {
        if (block.now == block.before) {
            ++written;
            continue;
        }
        if (!Transfer(m_File.WriteAt(block.now.data(), block.now.size(), offset), block.now.size(), true, offset)) {
            RollBackBatch(written + 1, false);
            return 0;
        }
        ++written;
    }
    if (m_bHeaderDirty) {
        unsigned char fields[8];
        PutI32(fields, m_iFirstFree);
        PutI32(fields + 4, m_iSlotCount);
        if (!Transfer(m_File.WriteAt(fields, sizeof fields, kFirstFreeAt), sizeof fields, true, kFirstFreeAt)) {
            RollBackBatch(written, true);
            return 0;
        }
    }
    return 1;
}

void CLocationFile::RollBackBatch(size_t blocksWritten, bool headerWritten)
{
    const CLocationFileStatus reason = m_Status;
    // The old records the batch reached, the header fields and the size of
    // the file, as they were; the reason of the failure stays the one reported.
    size_t i = 0;
    for (const auto& [offset, block] : m_BatchBlocks) {
        if (i++ >= blocksWritten) break;
        if (block.now != block.before) m_File.WriteAt(block.before.data(), block.before.size(), offset);
    }
    if (headerWritten) {
        unsigned char fields[8];
        PutI32(fields, m_iBatchFirstFree);
        PutI32(fields + 4, m_iBatchSlotCount);
        m_File.WriteAt(fields, sizeof fields, kFirstFreeAt);
    }
    const int64_t size = m_File.Size();
    if (size > m_iBatchBase) m_File.Truncate(m_iBatchBase);
    m_iFirstFree = m_iBatchFirstFree;
    m_iSlotCount = m_iBatchSlotCount;
    m_iHeld = m_iBatchHeld;
    m_iModified = m_iBatchModified;
    // What each record is gets worked out again before the next write.
    m_bVerified = false;
    ForgetImages();
    m_Status = reason;
}

int CLocationFile::EndBatch()
{
    if (!m_bBatch) return 1;
    const int ok = WriteBatch();
    LeaveBatch();
    return ok;
}

void CLocationFile::LeaveBatch()
{
    m_bBatch = false;
    m_bBatchFailed = false;
    m_Tail.clear();
    m_Tail.shrink_to_fit();
    m_BatchBlocks.clear();
    m_bHeaderDirty = false;
}

// An addition inside a batch while the free list is empty: the entry and
// its URL records are laid out straight into the tail, in the bytes and
// the record order the step-by-step addition (take a record, write the
// entry, store the URL, link it in) would give, and only the links of the
// neighbours it is linked to go through the ordinary writes, which keep
// what they replace for the undo. Everything that can fail (reading the
// neighbours, making room in the tail) comes before the first change.
// -1 when the addition has to take the step-by-step way.
int CLocationFile::AppendInBatch(int target, int* newRecord, const CLocationData* data, int position)
{
    if (!m_bBatch || m_bBatchFailed || m_iFirstFree != m_iSlotCount) return -1;
    const size_t R = size_t(m_iRecordBytes);
    const size_t piece = size_t(UrlPieceSize(m_iRecordBytes));
    const size_t urlRecords = (data->m_strUrl.size() + piece - 1) / piece;
    const int record = m_iSlotCount;
    if (urlRecords >= size_t(INT32_MAX - record)) return -1;
    const size_t bytes = (1 + urlRecords) * R;

    // The neighbours, as InsertRecord finds them.
    if (target == 0) position = position == posFirstChild ? posFirstChild : posLastChild;
    else if (position != posFirstChild && position != posLastChild) position = posNextSibling;
    CLocationDataPtr t;
    t.m_iRecord = target;
    if (!ReadPtr(&t)) return 0;
    CLocationDataPtr tNow = t, x, xNow;
    int back = target, next = -1;
    if (position == posNextSibling) {
        next = t.m_iNext;
        tNow.m_iNext = record;
        x.m_iRecord = next;
    } else if (t.m_iChild == -1) {
        tNow.m_iChild = record;
    } else if (position == posFirstChild) {
        next = t.m_iChild;
        tNow.m_iChild = record;
        x.m_iRecord = next;
    } else {
        int last = -1;
        if (!GetLastChildren(t.m_iChild, &last)) return 0;
        back = last;
        x.m_iRecord = last;
    }
    if (x.m_iRecord != -1) {
        if (!ReadPtr(&x)) return 0;
        xNow = x;
        if (back == x.m_iRecord) xNow.m_iNext = record;
        else xNow.m_iBack = record;
    }

    // Room in the tail, right where the new records go.
    if (!m_Tail.empty() && m_Tail.size() + bytes > kBatchFlushBytes && !FlushTail()) return 0;
    if (RecordOffset(record) != m_iTailStart + int64_t(m_Tail.size())) return -1;
    // A small batch (most imports) takes 64 KiB; one that outgrows it the
    // whole piece at once, so its fresh memory is touched once and never
    // copied on the way (fresh memory is dear here, under a fuzzer's
    // sanitizer more so).
    if (m_Tail.capacity() < m_Tail.size() + bytes)
        m_Tail.reserve(m_Tail.size() + bytes <= kBatchStartBytes ? kBatchStartBytes : kBatchFlushBytes + bytes);

    const size_t at = m_Tail.size();
    m_Tail.resize(at + bytes);
    unsigned char* rec = m_Tail.data() + at;
    CLocationDataPtr e;
    e.m_iRecord = record;
    e.m_iBack = back;
    e.m_iNext = next;
    e.m_iChild = -1;
    e.m_iUrl = urlRecords ? record + 1 : -1;
    encodeLinks(rec, &e);
    EncodeEntry(rec, data);
    const std::string& url = data->m_strUrl;
    for (size_t i = 0; i < urlRecords; ++i) {
        unsigned char* u = rec + (i + 1) * R;
        CLocationDataPtr links;
        links.m_iRecord = record + 1 + int(i);
        links.m_iUrl = i + 1 < urlRecords ? links.m_iRecord + 1 : -1;
        encodeLinks(u, &links);
        const size_t pos = i * piece;
        std::memcpy(u + kLinkBlockSize, url.data() + pos, std::min(piece, url.size() - pos));
    }
    // Only a copy or a move around this addition may have images of these
    // record numbers (from records it released); this addition read none.
    if (m_iUndoDepth > 1) UpdateImages(rec, bytes, RecordOffset(record));
    m_iSlotCount = record + 1 + int(urlRecords);
    m_iFirstFree = m_iSlotCount;
    if (m_iHeld < m_iSlotCount) m_iHeld = m_iSlotCount;
    m_bHeaderDirty = true;
    if (m_bVerified) {
        m_States.resize(std::max(m_States.size(), size_t(m_iSlotCount)), stateLost);
        m_States[size_t(record)] = stateEntry;
        std::fill_n(m_States.begin() + record + 1, urlRecords, uint8_t(stateUrl));
    }

    // Neighbours still in the tail are changed there, when nothing around
    // this addition may have to be taken back (no copy or move runs it) and
    // no write of them can fail; otherwise both take the ordinary writes.
    auto inTail = [&](int r) {
        const int64_t offset = RecordOffset(r);
        return offset >= m_iTailStart && offset + kLinkBlockSize <= m_iTailStart + int64_t(m_Tail.size());
    };
    if (m_iUndoDepth == 1 && inTail(target) && (x.m_iRecord == -1 || inTail(x.m_iRecord))) {
        if (x.m_iRecord != -1) encodeLinks(m_Tail.data() + (RecordOffset(x.m_iRecord) - m_iTailStart), &xNow);
        encodeLinks(m_Tail.data() + (RecordOffset(target) - m_iTailStart), &tNow);
    } else {
        if (x.m_iRecord != -1 && !WritePtr(&xNow, &x)) return 0;
        if (!WritePtr(&tNow, &t)) return 0;
    }
    *newRecord = record;
    return 1;
}

int CLocationFile::CancelBatch()
{
    if (!m_bBatch) return 0;
    const CLocationFileStatus status = m_Status;
    RollBackBatch(0, false);
    LeaveBatch();
    m_Status = status;
    return 1;
}

// ---- images of records ----

void CLocationFile::RememberImage(int record, const unsigned char* bytes, bool links, bool data)
{
    // Only a change in progress needs them; they are forgotten when it ends.
    if (m_iUndoDepth == 0) return;
    const size_t R = size_t(m_iRecordBytes);
    RecordImage* image = nullptr;
    for (RecordImage& i : m_Images)
        if (i.record == record) image = &i;
    if (!image) {
        image = &m_Images[m_iNextImage];
        m_iNextImage = (m_iNextImage + 1) % kImages;
        image->record = record;
        image->links = image->data = false;
    }
    image->bytes.resize(R);
    // bytes holds the parts it is given at their record offsets.
    if (links) {
        std::memcpy(image->bytes.data(), bytes, kLinkBlockSize);
        image->links = true;
    }
    if (data) {
        std::memcpy(image->bytes.data() + kLinkBlockSize, bytes + kLinkBlockSize, R - kLinkBlockSize);
        image->data = true;
    }
}

void CLocationFile::ForgetImages()
{
    for (RecordImage& i : m_Images) i.record = -1;
}

const unsigned char* CLocationFile::KnownBytes(int64_t offset, size_t size) const
{
    if (offset < m_iHeaderBytes) return nullptr;
    const int64_t record = (offset - m_iHeaderBytes) / m_iRecordBytes;
    const int64_t within = (offset - m_iHeaderBytes) % m_iRecordBytes;
    for (const RecordImage& i : m_Images) {
        if (i.record != record) continue;
        if (within == 0 && size == kLinkBlockSize && i.links) return i.bytes.data();
        if (within == kLinkBlockSize && size == size_t(m_iRecordBytes - kLinkBlockSize) && i.data)
            return i.bytes.data() + kLinkBlockSize;
    }
    return nullptr;
}

void CLocationFile::UpdateImages(const void* buffer, size_t size, int64_t offset)
{
    const int64_t R = m_iRecordBytes;
    const int64_t first = offset < m_iHeaderBytes ? -1 : (offset - m_iHeaderBytes) / R;
    const int64_t last = offset + int64_t(size) <= m_iHeaderBytes ? -1 : (offset + int64_t(size) - 1 - m_iHeaderBytes) / R;
    for (RecordImage& i : m_Images) {
        if (i.record < 0 || i.record < first || i.record > last) continue;
        const int64_t start = RecordOffset(i.record);
        const auto* in = static_cast<const unsigned char*>(buffer);
        if (offset == start && size == kLinkBlockSize) {
            std::memcpy(i.bytes.data(), in, kLinkBlockSize);
            i.links = true;
        } else if (offset == start + kLinkBlockSize && int64_t(size) == R - kLinkBlockSize) {
            std::memcpy(i.bytes.data() + kLinkBlockSize, in, size);
            i.data = true;
        } else {
            i.record = -1;
        }
    }
}

// ---- links ----

int CLocationFile::ReadPtr(CLocationDataPtr* ptr)
{
    if (!m_File.IsOpen()) return Fail(CLocationFileStatus::notOpen);
    if (!ValidRecord(ptr->m_iRecord))
        return Fail(CLocationFileStatus::noSuchRecord,
                    sitefile::Text(sitefile::IDS_FAULT_RECORD_OUTSIDE, {std::to_string(ptr->m_iRecord)}));
    unsigned char block[kLinkBlockSize];
    const int64_t offset = RecordOffset(ptr->m_iRecord);
    if (!Transfer(IoRead(block, sizeof block, offset), sizeof block, false, offset)) return 0;
    decodeLinks(block, ptr);
    RememberImage(ptr->m_iRecord, block, true, false);
    return 1;
}

int CLocationFile::WritePtr(const CLocationDataPtr* ptr, const CLocationDataPtr* before)
{
    if (!m_File.IsOpen()) return Fail(CLocationFileStatus::notOpen);
    if (!ValidRecord(ptr->m_iRecord))
        return Fail(CLocationFileStatus::noSuchRecord,
                    sitefile::Text(sitefile::IDS_FAULT_RECORD_OUTSIDE, {std::to_string(ptr->m_iRecord)}));
    unsigned char block[kLinkBlockSize], old[kLinkBlockSize];
    encodeLinks(block, ptr);
    if (before) encodeLinks(old, before);
    const int64_t offset = RecordOffset(ptr->m_iRecord);
    return Transfer(IoWrite(block, sizeof block, offset, before ? old : nullptr), sizeof block, true, offset);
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
    return Transfer(IoWrite(fields, sizeof fields, kFirstFreeAt), sizeof fields, true, kFirstFreeAt);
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
    if (!m_File.IsOpen()) return Fail(CLocationFileStatus::notOpen);
    if (!ValidRecord(record))
        return Fail(CLocationFileStatus::noSuchRecord,
                    sitefile::Text(sitefile::IDS_FAULT_RECORD_OUTSIDE, {std::to_string(record)}));
    const int R = GetRecordSize();
    const int L = m_lfileInfo.m_iLabelLength;
    const int N = m_lfileInfo.m_iNoteSize;
    // Links and data area in one read.
    unsigned char* rec = m_Buffer.data();
    if (!Transfer(IoRead(rec, size_t(R), RecordOffset(record)), size_t(R), false, RecordOffset(record))) return 0;
    ptr->m_iRecord = record;
    decodeLinks(rec, ptr);
    RememberImage(record, rec, true, true);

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

int CLocationFile::ReadUrlData(int record, std::string& url, int firstUrlRecord)
{
    const int R = GetRecordSize();
    const int bound = RecordBound();
    unsigned char* rec = m_Buffer.data();
    RepeatGuard guard;
    int next = firstUrlRecord;
    // A chain can never be longer than the file has records, nor pass a
    // record twice.
    for (int steps = 0; next != -1; ++steps) {
        if (steps >= bound || !ValidRecord(next) || guard.Repeats(next))
            return Fail(CLocationFileStatus::damaged,
                        sitefile::Text(sitefile::IDS_FAULT_URL_DAMAGED, {std::to_string(record)}));
        if (m_pCopyVisited) {
            if (size_t(next) >= m_pCopyVisited->size() || (*m_pCopyVisited)[size_t(next)])
                return Fail(CLocationFileStatus::damaged,
                            sitefile::Text(sitefile::IDS_FAULT_REACHED_TWICE, {std::to_string(next)}));
            (*m_pCopyVisited)[size_t(next)] = true;
        }
        if (!Transfer(IoRead(rec, size_t(R), RecordOffset(next)), size_t(R), false, RecordOffset(next))) return 0;
        url += textAt(rec + kLinkBlockSize, size_t(DataAreaSize(R)));
        next = GetI32(rec + kUrlAt);
    }
    return 1;
}

// The data area of an entry as it is stored, at record offset 16 of rec
// (the link block before it is left alone).
void CLocationFile::EncodeEntry(unsigned char* rec, const CLocationData* data)
{
    const int R = GetRecordSize();
    const int L = m_lfileInfo.m_iLabelLength;
    const int N = m_lfileInfo.m_iNoteSize;
    std::memset(rec + kLinkBlockSize, 0, size_t(DataAreaSize(R)));
    rec[kKindAt] = data->m_iKind ? 1 : 0;
    if (!data->m_iKind) {
        const CLocationOnEarth& p = data->m_Position;
        rec[kLongitudeEastAt] = uint8_t(p.m_iLongitudeE);
        rec[kLongitudeDAt] = uint8_t(p.m_uiLongitudeD);
        rec[kLongitudeMAt] = uint8_t(p.m_uiLongitudeM);
        rec[kLongitudeSAt] = uint8_t(p.m_uiLongitudeS);
        rec[kLatitudeNorthAt] = uint8_t(p.m_iLatitudeN);
        rec[kLatitudeDAt] = uint8_t(p.m_uiLatitudeD);
        rec[kLatitudeMAt] = uint8_t(p.m_uiLatitudeM);
        rec[kLatitudeSAt] = uint8_t(p.m_uiLatitudeS);
        rec[kTimePlusAt] = uint8_t(data->m_iTimeDifferencePlus);
        rec[kTimeHAt] = uint8_t(data->m_iTimeDifferenceH);
        rec[kTimeMAt] = uint8_t(data->m_iTimeDifferenceM);
        rec[kElevationSignAt] = p.m_iLandHeight >= 0 ? 1 : 0;
        PutU16(rec + kElevationAt, uint16_t(std::abs(p.m_iLandHeight)));
        PutU16(rec + kDstCodeAt, uint16_t(data->m_iDstCode));
        std::memcpy(rec + NotesAt(L), data->m_Notes.data(), std::min<size_t>(size_t(N), data->m_Notes.size()));
    }
    std::memcpy(rec + kName1At, data->m_strName1.data(), data->m_strName1.size());
    std::memcpy(rec + Name2At(L), data->m_strName2.data(), data->m_strName2.size());
}

int CLocationFile::WriteData(int record, CLocationData* data)
{
    const int R = GetRecordSize();
    EncodeEntry(m_Buffer.data(), data);
    const unsigned char* area = m_Buffer.data() + kLinkBlockSize;
    const int64_t offset = RecordOffset(record) + kLinkBlockSize;
    if (!Transfer(IoWrite(area, size_t(DataAreaSize(R)), offset), size_t(DataAreaSize(R)), true, offset)) return 0;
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
        int budget = RecordBound();
        if (!ReleaseChain(current.m_iUrl, true, &budget)) return 0;
        if (!WriteFreeHeader()) return 0;
    }
    current.m_iUrl = -1;
    const int R = GetRecordSize();
    const size_t piece = size_t(UrlPieceSize(R));
    unsigned char* area = m_Buffer.data() + kLinkBlockSize;
    for (size_t pos = 0; pos < url.size(); pos += piece) {
        int p = -1;
        if (!GetFreeRecord(&p, stateUrl)) return 0;
        current.m_iUrl = p;
        std::memset(area, 0, size_t(DataAreaSize(R)));
        const size_t n = std::min(piece, url.size() - pos);
        std::memcpy(area, url.data() + pos, n);
        const int64_t offset = RecordOffset(p) + kLinkBlockSize;
        if (!Transfer(IoWrite(area, size_t(DataAreaSize(R)), offset), size_t(DataAreaSize(R)), true, offset)) return 0;
        if (!WritePtr(&current)) return 0;
        current = CLocationDataPtr();
        current.m_iRecord = p;
    }
    current.m_iUrl = -1;
    return WritePtr(&current);
}

// ---- free list ----

void CLocationFile::MarkState(int record, uint8_t state)
{
    if (!m_bVerified || record < 0) return;
    if (size_t(record) >= m_States.size()) m_States.resize(size_t(record) + 1, stateLost);
    m_States[size_t(record)] = state;
}

int CLocationFile::IsEntry(int record) const
{
    return m_bVerified && ValidRecord(record) && size_t(record) < m_States.size() &&
                   m_States[size_t(record)] == stateEntry
               ? 1
               : 0;
}

int CLocationFile::GetFreeRecord(int* record, uint8_t as)
{
    const int taken = m_iFirstFree;
    if (taken == m_iSlotCount) {
        ++m_iSlotCount;
        m_iFirstFree = m_iSlotCount;
        if (m_iHeld < m_iSlotCount) m_iHeld = m_iSlotCount;
    } else {
        if (m_bVerified && (!ValidRecord(taken) || size_t(taken) >= m_States.size() ||
                            m_States[size_t(taken)] != stateFree))
            return Fail(CLocationFileStatus::damaged,
                        sitefile::Text(sitefile::IDS_FAULT_FREE_LIST_DAMAGED, {std::to_string(taken)}));
        // The whole record in one read: what an undo would save of it.
        CLocationDataPtr freePtr;
        freePtr.m_iRecord = taken;
        if (!ValidRecord(taken))
            return Fail(CLocationFileStatus::damaged,
                        sitefile::Text(sitefile::IDS_FAULT_FREE_LIST_DAMAGED, {std::to_string(taken)}));
        unsigned char* rec = m_Buffer.data();
        if (!Transfer(IoRead(rec, size_t(GetRecordSize()), RecordOffset(taken)), size_t(GetRecordSize()), false,
                      RecordOffset(taken)))
            return 0;
        decodeLinks(rec, &freePtr);
        RememberImage(taken, rec, true, true);
        const int next = freePtr.m_iChild == -1 ? m_iSlotCount : freePtr.m_iChild;
        if (next < 0 || next > m_iSlotCount)
            return Fail(CLocationFileStatus::damaged,
                        sitefile::Text(sitefile::IDS_FAULT_FREE_LIST_DAMAGED, {std::to_string(taken)}));
        m_iFirstFree = next;
    }
    CLocationDataPtr fresh;
    fresh.m_iRecord = taken;
    if (!WritePtr(&fresh)) return 0;
    if (!WriteFreeHeader()) return 0;
    MarkState(taken, as);
    *record = taken;
    return 1;
}

int CLocationFile::ReleaseChain(int first, bool byUrlLinks, int* budget)
{
    for (int r = first; r != -1;) {
        if (--*budget < 0 || !ValidRecord(r) ||
            (m_bVerified && size_t(r) < m_States.size() && m_States[size_t(r)] == stateFree))
            return Fail(CLocationFileStatus::damaged,
                        sitefile::Text(sitefile::IDS_FAULT_CANNOT_RELEASE, {std::to_string(r)}));
        CLocationDataPtr ptr;
        ptr.m_iRecord = r;
        if (!ReadPtr(&ptr)) return 0;
        const int next = byUrlLinks ? ptr.m_iUrl : ptr.m_iNext;
        const CLocationDataPtr before = ptr;
        ptr.m_iChild = m_iFirstFree == m_iSlotCount ? -1 : m_iFirstFree;
        m_iFirstFree = r;
        if (!WritePtr(&ptr, &before)) return 0;
        MarkState(r, stateFree);
        r = next;
    }
    return 1;
}

// ---- undo ----

void CLocationFile::BeginUndo()
{
    if (m_iUndoDepth++ > 0) return;
    m_Undo.clear();
    m_UndoBytes.clear();
    m_iUndoFirstFree = m_iFirstFree;
    m_iUndoSlotCount = m_iSlotCount;
    m_iUndoHeld = m_iHeld;
    m_iUndoModified = m_iModified;
}

void CLocationFile::EndUndo(bool success)
{
    if (--m_iUndoDepth > 0) return;
    const bool wrote = !m_Undo.empty() || m_iSlotCount != m_iUndoSlotCount || m_iFirstFree != m_iUndoFirstFree;
    if (!success && wrote) {
        // Put back every byte the operation replaced, newest first, and the
        // free-list fields; the reason of the failure stays the one reported.
        const CLocationFileStatus reason = m_Status;
        // Records past the old end need nothing back: they are beyond the
        // slot count again.
        const int64_t end = RecordOffset(m_iUndoSlotCount);
        for (auto e = m_Undo.rbegin(); e != m_Undo.rend(); ++e)
            if (e->offset < end) IoWrite(m_UndoBytes.data() + e->at, e->size, e->offset);
        m_iFirstFree = m_iUndoFirstFree;
        m_iSlotCount = m_iUndoSlotCount;
        m_iHeld = m_iUndoHeld;
        m_iModified = m_iUndoModified;
        WriteFreeHeader();
        // Records appended by the failed operation need not reach the file.
        if (m_bBatch && end >= m_iTailStart && size_t(end - m_iTailStart) < m_Tail.size())
            m_Tail.resize(size_t(end - m_iTailStart));
        // What each record is gets worked out again before the next write.
        m_bVerified = false;
        ForgetImages();
        m_Status = reason;
    }
    m_Undo.clear();
    m_UndoBytes.clear();
    ForgetImages();
}

// ---- public record operations ----

int CLocationFile::UpdateRecord(int record, CLocationData* data)
{
    m_Status = {};
    if (!PrepareWrite(record)) return 0;
    if (!fitsRecord(data, m_lfileInfo.m_iLabelLength))
        return Fail(CLocationFileStatus::doesNotFit, sitefile::Text(sitefile::IDS_FAULT_VALUE_DOES_NOT_FIT));
    UndoScope undo(*this);
    if (!WriteData(record, data)) return 0;
    undo.Commit();
    m_iModified = 1;
    return 1;
}

int CLocationFile::AddRecord(int target, int* newRecord, CLocationData* data, int position)
{
    m_Status = {};
    if (!PrepareWrite(target)) return 0;
    if (!fitsRecord(data, m_lfileInfo.m_iLabelLength))
        return Fail(CLocationFileStatus::doesNotFit, sitefile::Text(sitefile::IDS_FAULT_VALUE_DOES_NOT_FIT));
    // A failure after the record was taken gives it back with everything
    // else the addition wrote.
    UndoScope undo(*this);
    int record = -1;
    const int appended = AppendInBatch(target, &record, data, position);
    if (appended == 0) return 0;
    if (appended < 0) {
        if (!GetFreeRecord(&record, stateEntry)) return 0;
        if (!WriteData(record, data)) return 0;
        if (!InsertRecord(target, record, position)) return 0;
    }
    undo.Commit();
    if (newRecord) *newRecord = record;
    m_iModified = 1;
    return 1;
}
