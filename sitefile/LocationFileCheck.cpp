// The whole-file check, the reasons of failures and the gate every write
// passes: a file is written only once it has passed the check.
#include "sitefile/LocationFile.h"

#include "sitefile/SiteFileStrings.h"

#include "platform/Paths.h"
#include "platform/SharedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <vector>

// ---- reasons ----

int CLocationFile::Fail(CLocationFileStatus::Code code, const std::string& fault, int error)
{
    // The status is replaced whole, so no error number or detail of an earlier failure survives.
    // The constant 0 lets a failing operation end with "return Fail(...)".
    m_Status.code = code;
    m_Status.error = error;
    m_Status.fault = fault;
    return 0;
}

// Sorts errno values into the codes a caller can act on. The number is kept beside the code, which
// is what lets StatusText word an ioError in the system's own terms.
int CLocationFile::FailErrno(int error)
{
    using S = CLocationFileStatus;
    S::Code code;
    switch (error) {
    case ENOENT: code = S::missing; break;
    case EACCES:
    case EPERM: code = S::permissionDenied; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: code = S::diskFull; break;
    case EISDIR: code = S::isDirectory; break;
    // What a non-blocking lock request reports when another holder has the file.
    case EWOULDBLOCK: code = S::locked; break;
    case EROFS: code = S::readOnly; break;
    default: code = S::ioError; break;
    }
    return Fail(code, {}, error);
}

std::string CLocationFile::StatusText(const CLocationFileStatus& status)
{
    using S = CLocationFileStatus;
    using namespace sitefile;
    // Puts the detail behind the general text when there is one; an empty fault gives the text
    // alone.
    auto with = [&](unsigned id) {
        const std::string text = Text(id);
        return status.fault.empty() ? text : Text(IDS_STATUS_WITH_FAULT, {text, status.fault});
    };
    switch (status.code) {
    case S::ok: return Text(IDS_STATUS_OK);
    case S::missing: return with(IDS_STATUS_MISSING);
    case S::notSiteFile: return with(IDS_STATUS_NOT_SITE_FILE);
    case S::damaged: return with(IDS_STATUS_DAMAGED);
    case S::locked: return with(IDS_STATUS_LOCKED);
    case S::readOnly: return with(IDS_STATUS_READ_ONLY);
    case S::permissionDenied: return with(IDS_STATUS_PERMISSION);
    case S::diskFull: return with(IDS_STATUS_DISK_FULL);
    case S::isDirectory: return with(IDS_STATUS_IS_DIRECTORY);
    case S::notRegularFile: return with(IDS_STATUS_NOT_REGULAR);
    case S::ioError: {
        // A failure the system named otherwise ("File exists") is not called an input/output error.
        const std::string text =
            status.error && status.error != EIO ? platform::SystemErrorText(status.error) : Text(IDS_STATUS_IO_ERROR);
        return status.fault.empty() ? text : Text(IDS_STATUS_WITH_FAULT, {text, status.fault});
    }
    case S::notOpen: return with(IDS_STATUS_NOT_OPEN);
    case S::openedForReading: return with(IDS_STATUS_READING_ONLY);
    case S::noSuchRecord: return with(IDS_STATUS_NO_SUCH_RECORD);
    case S::notAnEntry: return with(IDS_STATUS_NOT_AN_ENTRY);
    case S::doesNotFit: return with(IDS_STATUS_DOES_NOT_FIT);
    case S::intoItself: return with(IDS_STATUS_INTO_ITSELF);
    }
    // Reached only by a code value the switch does not list.
    return Text(IDS_STATUS_UNKNOWN);
}

std::string CLocationFile::GetLastErrorText() const { return StatusText(m_Status); }

// ---- the gate of writes ----

int CLocationFile::PrepareWrite(int record)
{
    // The order matters: RunCheck marks a file verified only when it has write access, so a file
    // opened for reading has to be turned away before the check, which would otherwise run on
    // every attempt.
    if (!m_File.IsOpen()) return Fail(CLocationFileStatus::notOpen);
    if (!IsEnableWriteAccess()) return Fail(CLocationFileStatus::openedForReading);
    // A failed check leaves m_bVerified false, so the next attempted change walks the whole file
    // again and is refused again.
    if (!m_bVerified) {
        const CLocationFileCheck check = RunCheck();
        if (!check.ok) return Fail(CLocationFileStatus::damaged, check.fault);
    }
    // A negative number means that no record is named and skips the entry test. 0 is the root, a
    // real entry, and is tested.
    return record < 0 ? 1 : RequireEntry(record);
}

int CLocationFile::RequireEntry(int record)
{
    if (IsEntry(record)) return 1;
    // The range only decides which reason is given. With 10 records, number 12 is noSuchRecord,
    // while number 7 lying in the free list is notAnEntry.
    if (!ValidRecord(record))
        return Fail(CLocationFileStatus::noSuchRecord,
                    sitefile::Text(sitefile::IDS_FAULT_RECORD_OUTSIDE, {std::to_string(record)}));
    return Fail(CLocationFileStatus::notAnEntry,
                sitefile::Text(sitefile::IDS_FAULT_RECORD_NOT_ENTRY, {std::to_string(record)}));
}

int64_t CLocationFile::WorkingSize()
{
    // Records appended in a batch may still be in memory only. With a tail starting at offset 5000
    // and holding 300 bytes the size is 5300; the size on disk alone would make RunCheck call the
    // file truncated.
    if (m_bBatch) return m_iTailStart + int64_t(m_Tail.size());
    return m_File.Size();
}

// ---- the check ----

CLocationFileCheck CLocationFile::CheckFile()
{
    // Cleared first, so that a check that passes does not leave the reason of an earlier failure
    // standing.
    m_Status = {};
    CLocationFileCheck result = RunCheck();
    if (!result.ok) Fail(m_File.IsOpen() ? CLocationFileStatus::damaged : CLocationFileStatus::notOpen, result.fault);
    return result;
}

CLocationFileCheck CLocationFile::CheckPath(const std::string& path)
{
    CLocationFile file;
    // Open takes the name by non-const reference, so it gets a copy.
    std::string name = path;
    CLocationFileCheck result;
    // Reading a missing file would show an empty tree; there is nothing to check.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        result.fault = StatusText({CLocationFileStatus::missing, errno, {}});
        return result;
    }
    // Only the resultOpen bit counts. An existing empty file gives 0x0009, opened and initialized,
    // and goes on to be checked as a new tree.
    if (!(file.Open(name, typeStandard, modeRead) & resultOpen)) {
        // The text is fetched before Close, which reports through the same status.
        result.fault = file.GetLastErrorText();
        file.Close(0, 0);
        return result;
    }
    result = file.CheckFile();
    file.Close(0, 0);
    return result;
}

CLocationFileStatus CLocationFile::ProbePath(const std::string& path)
{
    // Never opened itself: it lends its error mapping and its header check, which are not static,
    // to a separate file handle.
    CLocationFile probe;
    auto why = [&](int error) {
        probe.FailErrno(error);
        return probe.m_Status;
    };
    struct stat st {};
    if (path.empty()) return why(ENOENT);
    // This comes before the open so that a folder, pipe or device is recognised without being
    // opened. A link that leads nowhere ends here as missing.
    if (::stat(path.c_str(), &st) != 0) return why(errno);
    if (S_ISDIR(st.st_mode)) return {CLocationFileStatus::isDirectory, 0, {}};
    if (!S_ISREG(st.st_mode)) return {CLocationFileStatus::notRegularFile, 0, {}};
    if (!platform::EndsWithNoCase(path, ".obs"))
        return {CLocationFileStatus::notSiteFile, 0, sitefile::Text(sitefile::IDS_FAULT_NOT_OBS_NAME)};
    platform::SharedFile file;
    // O_NOCTTY keeps a terminal from becoming the controlling one, should the name have come to
    // mean a terminal since the stat above.
    if (!file.Open(path, platform::ShareMode::ReadUnlocked, false, false, O_NOCTTY)) return why(file.LastError());
    // The name may lead elsewhere by now.
    if (::fstat(file.Descriptor(), &st) != 0 || !S_ISREG(st.st_mode))
        return {CLocationFileStatus::notRegularFile, 0, {}};
    // The size is now that of the opened file. An empty file is refused here, although Open
    // accepts one for reading as a new file.
    if (st.st_size == 0 || probe.CheckHeader(file) != headerOk)
        return {CLocationFileStatus::notSiteFile, 0, sitefile::Text(sitefile::IDS_FAULT_NO_HEADER)};
    return {};
}

// Checks the header counts, then walks the tree from the root, then the free list, and last reads
// every entry in full. The first fault ends it.
CLocationFileCheck CLocationFile::RunCheck()
{
    using namespace sitefile;
    CLocationFileCheck result;
    auto fault = [&](const std::string& what) {
        result.fault = what;
        return result;
    };
    if (!m_File.IsOpen()) return fault(Text(IDS_STATUS_NOT_OPEN));
    // Withdrawn before the walk, so a check that ends early leaves the file closed to changes.
    m_bVerified = false;
    const int slotCount = m_iSlotCount;
    const int64_t R = GetRecordSize(), H = GetHeaderLength();
    const int64_t size = WorkingSize();
    if (slotCount < 1) return fault(Text(IDS_CHECK_RECORD_COUNT, {std::to_string(slotCount)}));
    if (size < 0) return fault(Text(IDS_CHECK_SIZE_UNREADABLE));
    // Computed in 64 bits, since count times record size can exceed an int. Bytes beyond the
    // needed size are accepted.
    const int64_t needed = H + int64_t(slotCount) * R;
    if (size < needed)
        return fault(Text(IDS_CHECK_TRUNCATED,
                          {std::to_string(slotCount), std::to_string(needed), std::to_string(size)}));
    const int firstFree = m_iFirstFree;
    // A first free number equal to the slot count is valid and means an empty free list.
    if (firstFree < 0 || firstFree > slotCount)
        return fault(Text(IDS_CHECK_FIRST_FREE, {std::to_string(firstFree)}));

    // Every record is claimed once at most: by the tree, a URL chain or the
    // free list. That alone bounds the walks below.
    std::vector<uint8_t> seen(size_t(slotCount), stateLost);
    // Returns an empty string on success. stateLost is 0 and the other states are not, so one byte
    // serves both as the visited mark and as the record's kind.
    auto claim = [&](int record, uint8_t as, const std::string& from) -> std::string {
        if (record < 0 || record >= slotCount)
            return Text(IDS_CHECK_LINK_OUTSIDE, {from, std::to_string(record)});
        if (seen[size_t(record)]) return Text(IDS_CHECK_REACHED_TWICE_FROM, {std::to_string(record), from});
        seen[size_t(record)] = as;
        return {};
    };
    auto links = [&](int record, CLocationDataPtr& p) {
        p.m_iRecord = record;
        return ReadPtr(&p) != 0;
    };
    std::string problem = claim(0, stateEntry, Text(IDS_CHECK_FROM_ROOT));
    int entries = 0;
    // An explicit stack keeps deeply nested folders from using up the call stack.
    std::vector<int> stack{0};
    while (problem.empty() && !stack.empty()) {
        const int r = stack.back();
        stack.pop_back();
        ++entries;
        CLocationDataPtr p;
        if (!links(r, p)) {
            problem = Text(IDS_CHECK_CANNOT_READ, {std::to_string(r)});
            break;
        }
        // Follows the chain through m_iUrl up to -1. A loop such as 8, 9, 8 ends when 8 is claimed
        // a second time.
        for (int u = p.m_iUrl, from = r; u != -1 && problem.empty();) {
            problem = claim(u, stateUrl, Text(IDS_CHECK_FROM_URL, {std::to_string(from)}));
            if (!problem.empty()) break;
            CLocationDataPtr up;
            if (!links(u, up)) problem = Text(IDS_CHECK_URL_CANNOT_READ, {std::to_string(u)});
            from = u;
            u = up.m_iUrl;
        }
        // The first child points back to its folder, each later one to the sibling before it. In
        // folder 2 with children 5 and 6, record 5 must hold 2 and record 6 must hold 5.
        int expectedBack = r;
        for (int c = p.m_iChild; c != -1 && problem.empty();) {
            problem = claim(c, stateEntry, Text(IDS_CHECK_FROM_RECORD, {std::to_string(expectedBack)}));
            if (!problem.empty()) break;
            CLocationDataPtr cp;
            if (!links(c, cp)) {
                problem = Text(IDS_CHECK_CANNOT_READ, {std::to_string(c)});
                break;
            }
            if (cp.m_iBack != expectedBack)
                problem = Text(IDS_CHECK_BACK_LINK,
                               {std::to_string(c), std::to_string(cp.m_iBack), std::to_string(expectedBack)});
            // Its own children and URL chain are followed when it is taken off the stack.
            stack.push_back(c);
            expectedBack = c;
            c = cp.m_iNext;
        }
    }
    if (problem.empty()) {
        // Free records are linked through m_iChild, and both the slot count and -1 end the list.
        // With 10 slots, first free 7 and a 10 in record 7, just record 7 is claimed. Coming after
        // the tree, this also catches a free record that is still in use.
        for (int f = firstFree; f != slotCount && f != -1 && problem.empty();) {
            problem = claim(f, stateFree, Text(IDS_CHECK_FROM_FREE_LIST));
            if (!problem.empty()) break;
            CLocationDataPtr p;
            if (!links(f, p)) {
                problem = Text(IDS_CHECK_FREE_CANNOT_READ, {std::to_string(f)});
                break;
            }
            f = p.m_iChild;
        }
    }
    if (problem.empty()) {
        // Every entry must also read back whole (names, URL).
        CLocationData d(GetNoteSize());
        CLocationDataPtr p;
        for (int r = 0; r < slotCount && problem.empty(); ++r)
            if (seen[size_t(r)] == stateEntry && !ReadStoredData(r, &d, &p))
                problem = Text(IDS_CHECK_CANNOT_READ, {std::to_string(r)});
    }
    if (!problem.empty()) return fault(problem);
    result.ok = true;
    result.entries = entries;
    // Lost records are counted but do not fail the check.
    for (uint8_t s : seen) result.lost += s == stateLost;
    // A file being edited keeps what each record is, so every later change
    // can be checked against it.
    if (IsEnableWriteAccess()) {
        // Moved only after the count above, which still needs it. A file opened for reading gets
        // no states and stays unverified.
        m_States = std::move(seen);
        m_bVerified = true;
    }
    return result;
}
