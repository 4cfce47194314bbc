// Tree operations: linking, unlinking, deleting, copying, moving and
// counting entries. Every walk is bounded by the records the file really
// holds and stops at the first record it reaches twice, so links that a
// damaged file makes circular end in a failure, never in a hang.
#include "sitefile/LocationFile.h"
#include "sitefile/SiteFileStrings.h"

#include "sitefile/WalkGuard.h"

#include <string>
#include <vector>

using sitefile::RepeatGuard;

namespace {

struct Links : CLocationDataPtr {
    explicit Links(int record) { m_iRecord = record; }
};

} // namespace

int CLocationFile::GetLastChildren(int first, int* last)
{
    int r = first;
    RepeatGuard guard;
    for (int steps = 0;; ++steps) {
        if (steps > RecordBound() || guard.Repeats(r))
            return Fail(CLocationFileStatus::damaged, sitefile::Text(sitefile::IDS_FAULT_CIRCLE, {std::to_string(r)}));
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
    else // the back link does not lead to this record: a damaged tree
        return Fail(CLocationFileStatus::damaged,
                    sitefile::Text(sitefile::IDS_FAULT_WRONG_BACK_LINK, {std::to_string(record)}));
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
    int budget = RecordBound();
    std::vector<CLocationDataPtr> pending;
    int r = record;
    auto released = [&](int x) {
        return m_bVerified && size_t(x) < m_States.size() && m_States[size_t(x)] == stateFree;
    };
    for (;;) {
        while (r != -1) {
            if (--budget < 0 || !ValidRecord(r) || released(r))
                return Fail(CLocationFileStatus::damaged,
                            sitefile::Text(sitefile::IDS_FAULT_CANNOT_RELEASE, {std::to_string(r)}));
            Links p(r);
            if (!ReadPtr(&p)) return 0;
            if (p.m_iChild != -1) {
                pending.push_back(p);
                r = p.m_iChild;
                continue;
            }
            if (p.m_iUrl != -1 && !ReleaseChain(p.m_iUrl, true, &budget)) return 0;
            const CLocationDataPtr before = p;
            p.m_iChild = m_iFirstFree == m_iSlotCount ? -1 : m_iFirstFree;
            m_iFirstFree = r;
            if (!WritePtr(&p, &before)) return 0;
            MarkState(r, stateFree);
            r = p.m_iNext;
        }
        if (pending.empty()) break;
        CLocationDataPtr p = pending.back();
        pending.pop_back();
        if (p.m_iUrl != -1 && !ReleaseChain(p.m_iUrl, true, &budget)) return 0;
        const int next = p.m_iNext;
        const CLocationDataPtr before = p;
        p.m_iChild = m_iFirstFree == m_iSlotCount ? -1 : m_iFirstFree;
        m_iFirstFree = p.m_iRecord;
        if (!WritePtr(&p, &before)) return 0;
        MarkState(p.m_iRecord, stateFree);
        r = next;
    }
    return 1;
}

int CLocationFile::DeleteRecord(int record)
{
    m_Status = {};
    if (!PrepareWrite()) return 0;
    if (record == 0) return Fail(CLocationFileStatus::notAnEntry, sitefile::Text(sitefile::IDS_FAULT_ROOT_DELETE));
    if (!RequireEntry(record)) return 0;
    UndoScope undo(*this);
    if (!RemoveRecord(record) || !DoDeleteRecord(record) || !WriteFreeHeader()) return 0;
    undo.Commit();
    m_iModified = 1;
    return 1;
}

int CLocationFile::GetParent(int record, int* parent, int* budget)
{
    // A back link names the parent only from a folder's first child; from any
    // other entry it names the previous sibling.
    int x = record;
    RepeatGuard guard;
    for (;;) {
        if (--*budget < 0 || guard.Repeats(x)) return 0;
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
    int budget = RecordBound();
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
        if (--*budget < 0 || !ValidRecord(level.next) || size_t(level.next) >= m_pCopyVisited->size() ||
            (*m_pCopyVisited)[size_t(level.next)])
            return Fail(CLocationFileStatus::damaged,
                        sitefile::Text(sitefile::IDS_FAULT_REACHED_TWICE, {std::to_string(level.next)}));
        (*m_pCopyVisited)[size_t(level.next)] = true;
        if (!ReadData(level.next, &data, &ptr)) return 0;
        int copy = -1;
        const bool added = level.previousCopy == -1
                               ? destination->AddRecord(level.parentCopy, &copy, &data, posFirstChild)
                               : destination->AddRecord(level.previousCopy, &copy, &data, posNextSibling);
        if (!added) {
            m_Status = destination->m_Status;
            return 0;
        }
        level.previousCopy = copy;
        level.next = ptr.m_iNext;
        if (ptr.m_iChild != -1) stack.push_back({ptr.m_iChild, -1, copy});
    }
    return 1;
}

int CLocationFile::CopyRecord(int source, int target, int position, CLocationFile* destination, int* newRecord)
{
    m_Status = {};
    if (!destination) return Fail(CLocationFileStatus::notOpen);
    destination->m_Status = {};
    if (!destination->PrepareWrite(target)) {
        m_Status = destination->m_Status;
        return 0;
    }
    if (!m_File.IsOpen()) return Fail(CLocationFileStatus::notOpen);
    if (!ValidRecord(source))
        return Fail(CLocationFileStatus::noSuchRecord,
                    sitefile::Text(sitefile::IDS_FAULT_RECORD_OUTSIDE, {std::to_string(source)}));
    // A file being edited knows its free records; a damaged one is still
    // read as far as it can be.
    if (IsEnableWriteAccess() && !m_bVerified) RunCheck();
    if (m_bVerified && !RequireEntry(source)) return 0;
    if (destination == this) {
        // Copying a folder into itself or below itself would copy its own copy.
        const bool into = position == posFirstChild || position == posLastChild || target == 0;
        if (target != source ? IsInSubtree(source, target) : into)
            return Fail(CLocationFileStatus::intoItself, sitefile::Text(sitefile::IDS_STATUS_INTO_ITSELF));
    }
    // A folder's copy appends entry after entry: gather them in one batch
    // unless the caller runs one already.
    const bool ownBatch = !destination->m_bBatch && destination->BeginBatch();
    // The batch is written inside the undo: a copy that cannot reach the
    // file is taken back whole.
    UndoScope undo(*destination);
    const int copied = CopyTree(source, target, position, destination, newRecord);
    const int flushed = ownBatch ? destination->EndBatch() : 1;
    if (!flushed && copied) m_Status = destination->m_Status;
    if (!copied || !flushed) return 0;
    undo.Commit();
    return 1;
}

int CLocationFile::CopyTree(int source, int target, int position, CLocationFile* destination, int* newRecord)
{
    // Every source record is read once at most: a damaged tree that reaches
    // a record twice is refused rather than copied over and over.
    std::vector<bool> visited(size_t(RecordBound()), false);
    m_pCopyVisited = &visited;
    const int copied = DoCopyEntry(source, target, position, destination, newRecord);
    m_pCopyVisited = nullptr;
    return copied;
}

int CLocationFile::DoCopyEntry(int source, int target, int position, CLocationFile* destination, int* newRecord)
{
    CLocationData data(GetNoteSize());
    CLocationDataPtr ptr;
    (*m_pCopyVisited)[size_t(source)] = true;
    if (!ReadData(source, &data, &ptr)) return 0;
    int copy = -1;
    if (!destination->AddRecord(target, &copy, &data, position)) {
        m_Status = destination->m_Status;
        return 0;
    }
    if (newRecord) *newRecord = copy;
    if (ptr.m_iChild == -1) return 1;
    int budget = RecordBound();
    return DoCopyRecord(ptr.m_iChild, copy, destination, &budget);
}

int CLocationFile::MoveRecord(int source, int target, int position, CLocationFile* destination, int* newRecord)
{
    m_Status = {};
    if (!PrepareWrite()) return 0;
    if (source == 0) return Fail(CLocationFileStatus::notAnEntry, sitefile::Text(sitefile::IDS_FAULT_ROOT_MOVE));
    if (!RequireEntry(source)) return 0;
    if (!destination) return Fail(CLocationFileStatus::notOpen);
    // Either both the copy and the removal of the source, or neither.
    UndoScope undoHere(*this);
    UndoScope undoThere(*destination);
    if (!CopyRecord(source, target, position, destination, newRecord)) return 0;
    if (!DeleteRecord(source)) return 0;
    undoThere.Commit();
    undoHere.Commit();
    return 1;
}

int CLocationFile::DoGetRecordCount(int single, int record, int* budget)
{
    // -1 as soon as the tree shows damage: a partial count would pass for a
    // smaller tree. A file that passed the check has no record twice in its
    // tree; any other is watched for one.
    std::vector<bool> visited(m_bVerified ? 0 : size_t(RecordBound()), false);
    const bool watch = !m_bVerified;
    int count = 0;
    std::vector<int> pending; // next siblings still to visit
    int r = record;
    bool first = true;
    for (;;) {
        while (r != -1) {
            if (--*budget < 0 || !ValidRecord(r)) return -1;
            if (watch) {
                if (visited[size_t(r)]) return -1;
                visited[size_t(r)] = true;
            }
            Links p(r);
            if (!ReadPtr(&p)) return -1;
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
    if (!subtree) return GetSlotCount();
    if (!m_File.IsOpen() || !ValidRecord(record)) return -1;
    int budget = RecordBound();
    return DoGetRecordCount(1, record, &budget);
}
