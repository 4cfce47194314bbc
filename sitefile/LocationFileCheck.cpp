// The whole-file check, the reasons of failures and the gate every write
// passes: a file is written only once it has passed the check.
#include "sitefile/LocationFile.h"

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
    m_Status.code = code;
    m_Status.error = error;
    m_Status.fault = fault;
    return 0;
}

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
    case EWOULDBLOCK: code = S::locked; break;
    case EROFS: code = S::readOnly; break;
    default: code = S::ioError; break;
    }
    return Fail(code, {}, error);
}

std::string CLocationFile::StatusText(const CLocationFileStatus& status)
{
    using S = CLocationFileStatus;
    auto with = [&](const std::string& text) { return status.fault.empty() ? text : text + ": " + status.fault; };
    switch (status.code) {
    case S::ok: return "no error";
    case S::missing: return with("no such file");
    case S::notSiteFile: return with("not a Marivane site file");
    case S::damaged: return with("the file is damaged");
    case S::locked: return with("in use by another program");
    case S::readOnly: return with("the file is read-only");
    case S::permissionDenied: return with("permission denied");
    case S::diskFull: return with("the disk is full");
    case S::isDirectory: return with("is a directory");
    case S::notRegularFile: return with("not a regular file");
    case S::ioError:
        // A failure the system named otherwise ("File exists") is not called an input/output error.
        return with(status.error && status.error != EIO ? platform::SystemErrorText(status.error)
                                                        : std::string("input/output error"));
    case S::notOpen: return with("no site file is open");
    case S::openedForReading: return with("the file is open for reading only");
    case S::noSuchRecord: return with("no such record");
    case S::notAnEntry: return with("not an entry of the tree");
    case S::doesNotFit: return with("the entry does not fit into a record");
    case S::intoItself: return with("a folder cannot be copied into itself");
    }
    return "unknown error";
}

std::string CLocationFile::GetLastErrorText() const { return StatusText(m_Status); }

// ---- the gate of writes ----

int CLocationFile::PrepareWrite(int record)
{
    if (!m_File.IsOpen()) return Fail(CLocationFileStatus::notOpen);
    if (!IsEnableWriteAccess()) return Fail(CLocationFileStatus::openedForReading);
    if (!m_bVerified) {
        const CLocationFileCheck check = RunCheck();
        if (!check.ok) return Fail(CLocationFileStatus::damaged, check.fault);
    }
    return record < 0 ? 1 : RequireEntry(record);
}

int CLocationFile::RequireEntry(int record)
{
    if (IsEntry(record)) return 1;
    if (!ValidRecord(record))
        return Fail(CLocationFileStatus::noSuchRecord, "record " + std::to_string(record) + " is outside the file");
    return Fail(CLocationFileStatus::notAnEntry,
                "record " + std::to_string(record) + " is not an entry of the tree (it is free or holds a URL)");
}

int64_t CLocationFile::WorkingSize()
{
    if (m_bBatch) return m_iTailStart + int64_t(m_Tail.size());
    return m_File.Size();
}

// ---- the check ----

CLocationFileCheck CLocationFile::CheckFile()
{
    m_Status = {};
    CLocationFileCheck result = RunCheck();
    if (!result.ok) Fail(m_File.IsOpen() ? CLocationFileStatus::damaged : CLocationFileStatus::notOpen, result.fault);
    return result;
}

CLocationFileCheck CLocationFile::CheckPath(const std::string& path)
{
    CLocationFile file;
    std::string name = path;
    CLocationFileCheck result;
    // Reading a missing file would show an empty tree; there is nothing to check.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        result.fault = StatusText({CLocationFileStatus::missing, errno, {}});
        return result;
    }
    if (!(file.Open(name, typeStandard, modeRead) & resultOpen)) {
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
    CLocationFile probe;
    auto why = [&](int error) {
        probe.FailErrno(error);
        return probe.m_Status;
    };
    struct stat st {};
    if (path.empty()) return why(ENOENT);
    if (::stat(path.c_str(), &st) != 0) return why(errno);
    if (S_ISDIR(st.st_mode)) return {CLocationFileStatus::isDirectory, 0, {}};
    if (!S_ISREG(st.st_mode)) return {CLocationFileStatus::notRegularFile, 0, {}};
    if (!platform::EndsWithNoCase(path, ".obs"))
        return {CLocationFileStatus::notSiteFile, 0, "the name does not end in .obs"};
    platform::SharedFile file;
    if (!file.Open(path, platform::ShareMode::ReadUnlocked, false, false, O_NOCTTY)) return why(file.LastError());
    // The name may lead elsewhere by now.
    if (::fstat(file.Descriptor(), &st) != 0 || !S_ISREG(st.st_mode))
        return {CLocationFileStatus::notRegularFile, 0, {}};
    if (st.st_size == 0 || probe.CheckHeader(file) != headerOk)
        return {CLocationFileStatus::notSiteFile, 0, "no site file header"};
    return {};
}

CLocationFileCheck CLocationFile::RunCheck()
{
    CLocationFileCheck result;
    auto fault = [&](const std::string& what) {
        result.fault = what;
        return result;
    };
    if (!m_File.IsOpen()) return fault("no site file is open");
    m_bVerified = false;
    const int slotCount = m_iSlotCount;
    const int64_t R = GetRecordSize(), H = GetHeaderLength();
    const int64_t size = WorkingSize();
    if (slotCount < 1) return fault("the header's record count is " + std::to_string(slotCount));
    if (size < 0) return fault("the size of the file cannot be read");
    const int64_t needed = H + int64_t(slotCount) * R;
    if (size < needed)
        return fault("the file is truncated: " + std::to_string(slotCount) + " records need " + std::to_string(needed) +
                     " bytes, it has " + std::to_string(size));
    const int firstFree = m_iFirstFree;
    if (firstFree < 0 || firstFree > slotCount)
        return fault("the first free record " + std::to_string(firstFree) + " is out of range");

    // Every record is claimed once at most: by the tree, a URL chain or the
    // free list. That alone bounds the walks below.
    std::vector<uint8_t> seen(size_t(slotCount), stateLost);
    auto claim = [&](int record, uint8_t as, const std::string& from) -> std::string {
        if (record < 0 || record >= slotCount)
            return from + " links to record " + std::to_string(record) + ", outside the file";
        if (seen[size_t(record)]) return "record " + std::to_string(record) + " is reached twice (" + from + ")";
        seen[size_t(record)] = as;
        return {};
    };
    auto links = [&](int record, CLocationDataPtr& p) {
        p.m_iRecord = record;
        return ReadPtr(&p) != 0;
    };
    std::string problem = claim(0, stateEntry, "the root");
    int entries = 0;
    std::vector<int> stack{0};
    while (problem.empty() && !stack.empty()) {
        const int r = stack.back();
        stack.pop_back();
        ++entries;
        CLocationDataPtr p;
        if (!links(r, p)) {
            problem = "record " + std::to_string(r) + " cannot be read";
            break;
        }
        for (int u = p.m_iUrl, from = r; u != -1 && problem.empty();) {
            problem = claim(u, stateUrl, "the URL of record " + std::to_string(from));
            if (!problem.empty()) break;
            CLocationDataPtr up;
            if (!links(u, up)) problem = "URL record " + std::to_string(u) + " cannot be read";
            from = u;
            u = up.m_iUrl;
        }
        int expectedBack = r;
        for (int c = p.m_iChild; c != -1 && problem.empty();) {
            problem = claim(c, stateEntry, "record " + std::to_string(expectedBack));
            if (!problem.empty()) break;
            CLocationDataPtr cp;
            if (!links(c, cp)) {
                problem = "record " + std::to_string(c) + " cannot be read";
                break;
            }
            if (cp.m_iBack != expectedBack)
                problem = "record " + std::to_string(c) + " has back link " + std::to_string(cp.m_iBack) +
                          ", expected " + std::to_string(expectedBack);
            stack.push_back(c);
            expectedBack = c;
            c = cp.m_iNext;
        }
    }
    if (problem.empty()) {
        for (int f = firstFree; f != slotCount && f != -1 && problem.empty();) {
            problem = claim(f, stateFree, "the free list");
            if (!problem.empty()) break;
            CLocationDataPtr p;
            if (!links(f, p)) {
                problem = "free record " + std::to_string(f) + " cannot be read";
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
                problem = "record " + std::to_string(r) + " cannot be read";
    }
    if (!problem.empty()) return fault(problem);
    result.ok = true;
    result.entries = entries;
    for (uint8_t s : seen) result.lost += s == stateLost;
    // A file being edited keeps what each record is, so every later change
    // can be checked against it.
    if (IsEnableWriteAccess()) {
        m_States = std::move(seen);
        m_bVerified = true;
    }
    return result;
}
