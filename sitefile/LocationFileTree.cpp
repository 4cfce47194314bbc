// Tree operations: linking, unlinking, deleting, copying, moving and
// counting entries. Every walk is bounded by the file's slot count, so links
// that a damaged file makes circular end in a failure, never in a hang.
#include "sitefile/LocationFile.h"

#include <vector>

namespace {

struct Links : CLocationDataPtr {
    explicit Links(int record) { m_iRecord = record; }
};

} // namespace

int CLocationFile::GetLastChildren(int first, int* last)
{
    int r = first;
    for (int steps = 0;; ++steps) {
        if (steps > m_iSlotCount) return 0;
        Links x(r);
        if (!ReadPtr(&x)) return 0;
        if (x.m_iNext == -1) break;
        r = x.m_iNext;
    }
    *last = r;
    return 1;
}

int CLocationFile::InsertRecord(int target, int record, int position)
{
    Links t(target), e(record);
    if (!ReadPtr(&t) || !ReadPtr(&e)) return 0;
    if (target == 0) position = position == posFirstChild ? posFirstChild : posLastChild;
    else if (position != posFirstChild && position != posLastChild) position = posNextSibling;

    e.m_iChild = -1;
    if (position == posNextSibling) {
        const int old = t.m_iNext;
        t.m_iNext = record;
        e.m_iBack = target;
        e.m_iNext = old;
        if (old != -1) {
            Links x(old);
            if (!ReadPtr(&x)) return 0;
            x.m_iBack = record;
            if (!WritePtr(&x)) return 0;
        }
    } else if (t.m_iChild == -1) {
        t.m_iChild = record;
        e.m_iBack = target;
        e.m_iNext = -1;
    } else if (position == posFirstChild) {
        Links x(t.m_iChild);
        if (!ReadPtr(&x)) return 0;
        x.m_iBack = record;
        if (!WritePtr(&x)) return 0;
        e.m_iBack = target;
        e.m_iNext = t.m_iChild;
        t.m_iChild = record;
    } else {
        int lastChild = -1;
        if (!GetLastChildren(t.m_iChild, &lastChild)) return 0;
        Links x(lastChild);
        if (!ReadPtr(&x)) return 0;
        x.m_iNext = record;
        if (!WritePtr(&x)) return 0;
        e.m_iBack = lastChild;
        e.m_iNext = -1;
    }
    return WritePtr(&e) && WritePtr(&t) ? 1 : 0;
}

int CLocationFile::RemoveRecord(int record)
{
    Links r(record);
    if (!ReadPtr(&r) || r.m_iBack == -1) return 0;
    Links b(r.m_iBack);
    if (!ReadPtr(&b)) return 0;
    if (b.m_iChild == record)
        b.m_iChild = r.m_iNext;
    else if (b.m_iNext == record)
        b.m_iNext = r.m_iNext;
    else
        return 0; // the back link does not lead to this record: a damaged tree
    if (r.m_iNext != -1) {
        Links s(r.m_iNext);
        if (!ReadPtr(&s)) return 0;
        s.m_iBack = r.m_iBack;
        if (!WritePtr(&s)) return 0;
    }
    if (!WritePtr(&b)) return 0;
    r.m_iBack = r.m_iNext = -1;
    return WritePtr(&r);
}

int CLocationFile::DoDeleteRecord(int record)
{
    // Depth first, each entry released after its children and its URL, in the
    // order a recursive walk would take; an explicit stack keeps deep trees
    // off the call stack.
    int budget = m_iSlotCount;
    std::vector<CLocationDataPtr> pending;
    int r = record;
    for (;;) {
        while (r != -1) {
            if (--budget < 0 || !ValidRecord(r)) return 0;
            Links p(r);
            if (!ReadPtr(&p)) return 0;
            if (p.m_iChild != -1) {
                pending.push_back(p);
                r = p.m_iChild;
                continue;
            }
            if (p.m_iUrl != -1 && !ReleaseChain(p.m_iUrl, true, &budget)) return 0;
            p.m_iChild = m_iFirstFree == m_iSlotCount ? -1 : m_iFirstFree;
            m_iFirstFree = r;
            if (!WritePtr(&p)) return 0;
            r = p.m_iNext;
        }
        if (pending.empty()) break;
        CLocationDataPtr p = pending.back();
        pending.pop_back();
        if (p.m_iUrl != -1 && !ReleaseChain(p.m_iUrl, true, &budget)) return 0;
        const int next = p.m_iNext;
        p.m_iChild = m_iFirstFree == m_iSlotCount ? -1 : m_iFirstFree;
        m_iFirstFree = p.m_iRecord;
        if (!WritePtr(&p)) return 0;
        r = next;
    }
    return 1;
}

int CLocationFile::DeleteRecord(int record)
{
    if (!IsEnableWriteAccess() || record == 0 || !ValidRecord(record)) return 0;
    if (!RemoveRecord(record)) return 0;
    const int released = DoDeleteRecord(record);
    const int header = WriteFreeHeader();
    if (!released || !header) return 0;
    m_iModified = 1;
    return 1;
}

int CLocationFile::GetParent(int record, int* parent, int* budget)
{
    // A back link names the parent only from a folder's first child; from any
    // other entry it names the previous sibling.
    int x = record;
    for (;;) {
        if (--*budget < 0) return 0;
        Links p(x);
        if (!ReadPtr(&p) || p.m_iBack == -1) return 0;
        Links b(p.m_iBack);
        if (!ReadPtr(&b)) return 0;
        if (b.m_iChild == x) {
            *parent = b.m_iRecord;
            return 1;
        }
        if (b.m_iNext != x) return 0;
        x = b.m_iRecord;
    }
}

int CLocationFile::IsInSubtree(int record, int candidate)
{
    int budget = m_iSlotCount;
    for (int x = candidate;;) {
        if (x == record) return 1;
        if (!GetParent(x, &x, &budget)) return 0;
    }
}

int CLocationFile::DoCopyRecord(int sourceFirstChild, int newParent, CLocationFile* destination, int* budget)
{
    // One level per frame: the next source entry of the level and the copy
    // made last at that level. An entry's children are copied before its
    // next sibling, as a recursive copy would.
    struct Level {
        int next;
        int previousCopy;
        int parentCopy;
    };
    std::vector<Level> stack{{sourceFirstChild, -1, newParent}};
    CLocationData data(GetNoteSize());
    CLocationDataPtr ptr;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == -1) {
            stack.pop_back();
            continue;
        }
        if (--*budget < 0 || !ReadData(level.next, &data, &ptr)) return 0;
        int copy = -1;
        const bool added = level.previousCopy == -1
                               ? destination->AddRecord(level.parentCopy, &copy, &data, posFirstChild)
                               : destination->AddRecord(level.previousCopy, &copy, &data, posNextSibling);
        if (!added) return 0;
        level.previousCopy = copy;
        level.next = ptr.m_iNext;
        if (ptr.m_iChild != -1) stack.push_back({ptr.m_iChild, -1, copy});
    }
    return 1;
}

int CLocationFile::CopyRecord(int source, int target, int position, CLocationFile* destination, int* newRecord)
{
    if (!destination || !destination->IsEnableWriteAccess() || !ValidRecord(source)) return 0;
    if (destination == this) {
        // Copying a folder into itself or below itself would copy its own copy.
        const bool into = position == posFirstChild || position == posLastChild || target == 0;
        if (target != source ? IsInSubtree(source, target) : into) return 0;
    }
    // A folder's copy appends entry after entry: gather them in one batch
    // unless the caller runs one already.
    const bool ownBatch = !destination->m_bBatch && destination->BeginBatch();
    const int copied = DoCopyEntry(source, target, position, destination, newRecord);
    const int flushed = ownBatch ? destination->EndBatch() : 1;
    return copied && flushed ? 1 : 0;
}

int CLocationFile::DoCopyEntry(int source, int target, int position, CLocationFile* destination, int* newRecord)
{
    CLocationData data(GetNoteSize());
    CLocationDataPtr ptr;
    if (!ReadData(source, &data, &ptr)) return 0;
    int copy = -1;
    if (!destination->AddRecord(target, &copy, &data, position)) return 0;
    if (newRecord) *newRecord = copy;
    if (ptr.m_iChild == -1) return 1;
    int budget = m_iSlotCount;
    return DoCopyRecord(ptr.m_iChild, copy, destination, &budget);
}

int CLocationFile::MoveRecord(int source, int target, int position, CLocationFile* destination, int* newRecord)
{
    if (!IsEnableWriteAccess() || source == 0) return 0;
    if (!CopyRecord(source, target, position, destination, newRecord)) return 0;
    return DeleteRecord(source);
}

int CLocationFile::DoGetRecordCount(int single, int record, int* budget)
{
    int count = 0;
    std::vector<int> pending; // next siblings still to visit
    int r = record;
    bool first = true;
    for (;;) {
        while (r != -1) {
            if (--*budget < 0) return count;
            Links p(r);
            if (!ReadPtr(&p)) return count;
            ++count;
            const int next = (first && single) ? -1 : p.m_iNext;
            first = false;
            if (p.m_iChild != -1) {
                if (next != -1) pending.push_back(next);
                r = p.m_iChild;
            } else {
                r = next;
            }
        }
        if (pending.empty()) return count;
        r = pending.back();
        pending.pop_back();
    }
}

int CLocationFile::GetRecordCount(int record, int subtree)
{
    if (!subtree) return m_iSlotCount;
    if (!m_File.IsOpen() || !ValidRecord(record)) return 0;
    int budget = m_iSlotCount;
    return DoGetRecordCount(1, record, &budget);
}
